/*
 * Parses the device library from bytes already read. translateTextMode gives the text-mode view of
 * the index. findDevice walks its 24-byte records, reading names through nameInField and counts
 * through readCountField, to get a device's point count and block offset. decodeDevicePoints turns
 * that block into checked points. appendLittleEndianFloat writes floats in the byte order
 * decodeLittleEndianFloat reads.
 */
#include "model/DeviceData.h"

#include <cstring>
#include <cmath>
#include <limits>

static_assert(std::numeric_limits<float>::is_iec559, "the data file holds IEEE 754 singles");

std::string translateTextMode(std::string_view raw) {
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\x1A') break;
        // Only a CR directly followed by LF is dropped; a lone CR stays.
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text += c;
    }
    return text;
}

int16_t readCountField(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    uint16_t value = 0;  // unsigned, so that a long digit string wraps instead of overflowing
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = uint16_t(value * 10u + unsigned(field[i] - '0'));
    // The wrapped value is read as signed: "40000" gives -25536, and a field with no digits gives
    // 0.
    return int16_t(value);
}

std::optional<std::string_view> nameInField(std::string_view field) {
    const size_t end = field.find('\0');
    if (end == std::string_view::npos) return {};
    return field.substr(0, end);
}

namespace {
// A field without its NUL names nothing.
bool nameIs(std::string_view field, std::string_view name) {
    const std::optional<std::string_view> held = nameInField(field);
    return held && *held == name;
}
}  // namespace

IndexEntry findDevice(std::string_view index, std::string_view name) {
    uint32_t offset = 0;  // in units of 4 bytes, as the index's sums were made
    // Only whole records are read; a partial record at the end is ignored.
    for (size_t at = 0; at + IndexRecordSize <= index.size(); at += IndexRecordSize) {
        const std::string_view nameField = index.substr(at, IndexFieldSize);
        const int16_t count = readCountField(index.substr(at + IndexFieldSize, IndexFieldSize));
        // The end marker is tested before the wanted name, so no record after it is ever matched.
        if (nameIs(nameField, IndexEndMarker)) return {};
        if (nameIs(nameField, name)) return {true, count, int64_t(int32_t(offset)) * 4};
        // Counts 3 then 11: the second block starts 15 units, 60 bytes, in. A count of 7000 gives
        // 35000, which wraps to -30536 and moves later offsets back.
        const int16_t product = int16_t(uint16_t(count * 5));
        offset += uint32_t(int32_t(product));
    }
    return {};
}

float decodeLittleEndianFloat(const unsigned char* bytes) {
    const uint32_t bits =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    float value;  // std::memcpy rather than std::bit_cast, which not every library has yet
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Least significant byte first, the inverse of decodeLittleEndianFloat.
void appendLittleEndianFloat(std::string& bytes, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int k = 0; k < 4; ++k) bytes += char((bits >> (8 * k)) & 0xFF);
}

DeviceCheck decodeDevicePoints(std::string_view block, int count, DevicePoint (&points)[MaxDevicePoints]) {
    if (count < 1 || count > MaxDevicePoints) return DeviceCheck::BadCount;
    if (block.size() < size_t(count) * DevicePointSize) return DeviceCheck::ShortData;
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
    // Points decoded before a failing one stay written; only Good means all `count` points were
    // filled.
    for (int i = 0; i < count; ++i) {
        double value[5];
        for (int k = 0; k < 5; ++k) {
            value[k] = decodeLittleEndianFloat(bytes + i * DevicePointSize + 4 * k);
            if (!std::isfinite(value[k])) return DeviceCheck::BadValue;
        }
        if (!(value[0] > 0.0)) return DeviceCheck::BadValue;
        points[i] = {value[0], value[1], value[2], value[3], value[4]};
    }
    return DeviceCheck::Good;
}
