// Reference pictures: an area of the framebuffer kept as a small indexed PNG in
// tests/editor/reference. A missing reference is written out as "<name>.candidate.png" and the
// test fails until a person has looked at it and renamed it to "<name>.png"; a drawing that
// differs is left as "<name>.actual.png" in the working directory.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Palette.h"
#include "tests/support/Snapshot.h"

struct PictureArea {
    int x, y, width, height;
};

inline const std::filesystem::path ReferenceFolder =
    std::filesystem::path(__FILE__).parent_path() / "reference";

// Palette indices of the area, row by row; -1 (off screen) reads as 0.
inline std::vector<uint8_t> cropFramebuffer(const PictureArea& a) {
    std::vector<uint8_t> crop(size_t(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const int p = getPixel(a.x + x, a.y + y);
            crop[size_t(y) * a.width + x] = uint8_t(p < 0 ? 0 : p);
        }
    return crop;
}

// The picture as RGB triples, or empty when it is missing or not of the given size.
inline std::vector<uint8_t> readRgbPng(const std::filesystem::path& path, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (int(image.width) != width || int(image.height) != height ||
        !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return rgb;
}

inline void expectMatchesReference(const std::string& name, const PictureArea& area) {
    const std::vector<uint8_t> crop = cropFramebuffer(area);
    const auto reference = ReferenceFolder / (name + ".png");
    if (!std::filesystem::exists(reference)) {
        const auto candidate = ReferenceFolder / (name + ".candidate.png");
        writeIndexedPng(candidate.string(), crop.data(), area.width, area.height);
        ADD_FAILURE() << "no reference picture " << reference << "; look at " << candidate
                      << " and rename it if it is right";
        return;
    }
    const std::vector<uint8_t> rgb = readRgbPng(reference, area.width, area.height);
    ASSERT_EQ(rgb.size(), crop.size() * 3) << "unreadable reference " << reference;
    int differences = 0;
    for (size_t i = 0; i < crop.size(); ++i)
        differences += std::memcmp(&rgb[3 * i], vgaPalette[crop[i]], 3) != 0;
    if (differences) {
        writeIndexedPng(name + ".actual.png", crop.data(), area.width, area.height);
        ADD_FAILURE() << name << ": " << differences << " pixels differ from " << reference
                      << "; the drawing is in " << name << ".actual.png";
    }
}
