// Feeds arbitrary bytes to the device library's readers: the first byte picks a device name,
// the next two split the rest into the index (read as text) and the data file (LibraryInput.h).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/LibraryInput.h"
#include "model/DeviceData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < FuzzHeaderSize) return 0;
    const std::string_view name = FuzzDeviceNames[data[0] % std::size(FuzzDeviceNames)];
    const size_t split = (size_t(data[1]) << 8 | data[2]) % (size - 2);
    const std::string_view bytes(reinterpret_cast<const char*>(data + FuzzHeaderSize), size - FuzzHeaderSize);
    const std::string_view rawIndex = bytes.substr(0, split);
    const std::string_view file = bytes.substr(split);

    const std::string index = translateTextMode(rawIndex);
    const IndexEntry entry = findDevice(index, name);
    if (!entry.found) return 0;

    // The data file as a seek and one read: whatever lies at the offset, up to the count's need.
    std::string_view block;
    if (entry.dataOffset >= 0 && uint64_t(entry.dataOffset) <= file.size() && entry.count > 0)
        block = file.substr(size_t(entry.dataOffset), size_t(entry.count) * DevicePointSize);
    DevicePoint points[MaxDevicePoints];
    if (decodeDevicePoints(block, entry.count, points) == DeviceCheck::Good) {
        for (int i = 0; i < entry.count; ++i)
            if (!(points[i].frequency > 0.0) || !std::isfinite(points[i].inputResistance) ||
                !std::isfinite(points[i].outputReactance))
                __builtin_trap();  // a refused value got through
    }
    readCountField(index.substr(0, IndexFieldSize));
    return 0;
}
