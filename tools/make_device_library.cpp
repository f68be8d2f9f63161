// Builds the device library from its readable source.
//
//   make_device_library SOURCE OUTPUT_DIRECTORY
//
// The source lists devices, each a line "device NAME" followed by one line per frequency:
// "freq Rin Xin Rout Xout" (MHz, ohms). Blank lines and text after "#" are ignored.
// Written: OUTPUT_DIRECTORY/devfile.asc, one 24-byte record per device (the name NUL-padded
// to 12 bytes, then the point count right-aligned in 11 characters and a line feed) and the
// closing "LASTZPT @" record; OUTPUT_DIRECTORY/datafile.bin, the points in the same order,
// five little-endian IEEE 754 singles each.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "entry/DeviceData.h"

namespace {
constexpr size_t MaxName = IndexFieldSize - 1;  // the name field keeps its NUL

struct Device {
    std::string name;
    std::vector<std::vector<float>> points;
    int line = 0;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    std::cerr << "make_device_library: " << where << ": " << what << "\n";
    std::exit(1);
}

void putRecord(std::string& index, const std::string& name, size_t count) {
    std::string nameField(12, '\0');
    std::memcpy(nameField.data(), name.data(), name.size());
    char countField[13];
    std::snprintf(countField, sizeof countField, "%11zu\n", count);
    index += nameField;
    index.append(countField, 12);
}

void putFloat(std::string& data, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int k = 0; k < 4; ++k) data += char((bits >> (8 * k)) & 0xFF);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) fail(path, "cannot write");
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_device_library SOURCE OUTPUT_DIRECTORY\n";
        return 2;
    }
    const std::string source = argv[1];
    std::ifstream in(source);
    if (!in) fail(source, "cannot read");

    std::vector<Device> devices;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        const std::string where = source + ":" + std::to_string(number);
        text = text.substr(0, text.find('#'));
        std::istringstream line(text);
        std::string first;
        if (!(line >> first)) continue;
        if (first == "device") {
            Device device;
            device.line = number;
            if (!(line >> device.name)) fail(where, "device without a name");
            if (device.name.size() > MaxName) fail(where, "name longer than 11 characters");
            if (device.name == IndexEndMarker) fail(where, "the end marker is not a device name");
            for (const Device& d : devices)
                if (d.name == device.name) fail(where, "device " + device.name + " listed twice");
            devices.push_back(device);
            continue;
        }
        if (devices.empty()) fail(where, "a point before the first device");
        std::istringstream numbers(text);
        std::vector<float> point;
        double value;
        while (numbers >> value) {
            const float single = float(value);
            if (!std::isfinite(single)) fail(where, "value out of range");
            point.push_back(single);
        }
        if (!numbers.eof() || point.size() != 5) fail(where, "expected: freq Rin Xin Rout Xout");
        if (!(point[0] > 0.0f)) fail(where, "frequency must be above 0");
        devices.back().points.push_back(point);
    }

    std::string index, data;
    for (const Device& device : devices) {
        const size_t count = device.points.size();
        if (count < 1 || count > size_t(MaxDevicePoints))
            fail(source + ":" + std::to_string(device.line), device.name + " needs 1 to 11 points");
        putRecord(index, device.name, count);
        for (const std::vector<float>& point : device.points)
            for (float value : point) putFloat(data, value);
    }
    putRecord(index, std::string(IndexEndMarker), 0);

    const std::string directory = argv[2];
    writeFile(directory + "/devfile.asc", index);
    writeFile(directory + "/datafile.bin", data);
    return 0;
}
