// One input of the library fuzz target: byte 0 picks a device name from FuzzDeviceNames, bytes
// 1 and 2 (high byte first) give where the index ends, and the rest is the index followed by
// the data file. The target reads it; the seed writer builds seeds from the sample library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::string_view FuzzDeviceNames[] = {"ZPT7777",   "7R1001",       "",
                                                "LASTZPT @", "KE2001XXXXXX", "A-NAME-LONGER-THAN-ANY-FIELD"};
constexpr size_t FuzzHeaderSize = 3;

// The input that looks name `nameIndex` up in the given index and data file. Index lengths
// above 65535 do not fit the header and are cut.
inline std::string libraryInput(size_t nameIndex, std::string_view index, std::string_view data) {
    index = index.substr(0, 0xFFFF);
    std::string input;
    input += char(nameIndex);
    input += char(index.size() >> 8);
    input += char(index.size() & 0xFF);
    input += index;
    input += data;
    return input;
}
