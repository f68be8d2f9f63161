// The device library's two files as bytes: the index of names and point counts
// ("devfile.asc") and the points themselves ("datafile.bin"). No files, no screen: the lookup,
// the library tool's reader and writer, the tests and the fuzzer all read through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr size_t IndexFieldSize = 12;
constexpr size_t IndexRecordSize = 2 * IndexFieldSize;  // name field, then count field
constexpr size_t DevicePointSize = 20;                  // five little-endian floats
constexpr int MaxDevicePoints = 11;
constexpr std::string_view IndexEndMarker = "LASTZPT @";
constexpr const char* DeviceIndexFile = "devfile.asc";
constexpr const char* DeviceDataFile = "datafile.bin";
// An index is a few kilobytes; the lookup reads no more than this, so that a wrong file cannot
// eat the memory. A library whose index grows past it cannot be read whole.
constexpr size_t MaxIndexBytes = size_t(1) << 20;

// The entry screen builds a device name from one of these prefixes and a typed number of at
// most six characters, rounded to a whole number and written in decimal digits.
constexpr const char* DevicePrefixes[4] = {"7R", "ZPT", "KE", "WD"};
constexpr int DeviceNumberDigits = 6;

// The index is read in text mode: CR LF arrives as LF, and a byte 0x1A ends the file.
std::string translateTextMode(std::string_view raw);

// A count field: leading blanks, then decimal digits up to the first other character, as a
// 16-bit number (larger values wrap as they always did).
int16_t readCountField(std::string_view field);

// The name a name field holds: its text up to the NUL; nothing when the field has no NUL.
std::optional<std::string_view> nameInField(std::string_view field);

struct IndexEntry {
    bool found = false;      // false: the end marker came first, or the index ended without it
    int16_t count = 0;       // the device's count field
    int64_t dataOffset = 0;  // where its block starts in the data file; may be negative if damaged
};

// The first record named exactly `name`. Each earlier record moves the block by count x 20
// bytes, the count x 5 product taken in 16 bits and summed in 32 as the files were made.
IndexEntry findDevice(std::string_view index, std::string_view name);

struct DevicePoint {
    double frequency = 0.0;  // MHz
    double inputResistance = 0.0;
    double inputReactance = 0.0;
    double outputResistance = 0.0;
    double outputReactance = 0.0;
    bool operator==(const DevicePoint&) const = default;
};

// An IEEE 754 single-precision number stored least significant byte first.
float decodeLittleEndianFloat(const unsigned char* bytes);
// The same four bytes, appended to `bytes`: what the library writer stores.
void appendLittleEndianFloat(std::string& bytes, float value);

enum class DeviceCheck {
    Good,
    BadCount,   // not 1..11 points
    ShortData,  // fewer bytes than the points need
    BadValue,   // a value that is not finite, or a frequency not above 0
};

// Decodes `count` points from the device's block; anything but Good leaves nothing to load.
DeviceCheck decodeDevicePoints(std::string_view block, int count, DevicePoint (&points)[MaxDevicePoints]);
