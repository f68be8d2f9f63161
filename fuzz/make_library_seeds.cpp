// Writes the library fuzz target's seeds from a device library: one input per device name the
// target knows, each over the whole index and data file, so that fuzzing starts from devices
// that are found and loaded rather than from bytes that never pass the index.
//
//   make_library_seeds INDEX_FILE DATA_FILE OUTPUT_DIRECTORY
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "fuzz/LibraryInput.h"

namespace {
bool readFile(const char* path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_library_seeds INDEX_FILE DATA_FILE OUTPUT_DIRECTORY\n";
        return 2;
    }
    std::string index, data;
    if (!readFile(argv[1], index) || !readFile(argv[2], data)) {
        std::cerr << "make_library_seeds: cannot read " << argv[1] << " or " << argv[2] << "\n";
        return 1;
    }
    const std::filesystem::path folder = argv[3];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (size_t k = 0; k < std::size(FuzzDeviceNames); ++k) {
        const std::string input = libraryInput(k, index, data);
        const std::filesystem::path path = folder / ("sample-" + std::to_string(k));
        std::ofstream out(path, std::ios::binary);
        out.write(input.data(), std::streamsize(input.size()));
        if (!out.flush()) {
            std::cerr << "make_library_seeds: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
