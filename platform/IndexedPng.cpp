/*
 * Encodes blocks of palette indices as indexed PNG through libpng's simplified API, either to a
 * file or to memory, with the VGA palette as the colour map. The in-memory path writes twice:
 * first without a buffer to learn the size, then into a string of that size.
 */
#include "platform/IndexedPng.h"

#include <png.h>

#include "platform/Palette.h"

namespace {
png_image indexedImage(int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    // Sixteen colour-map entries, one per VGA palette colour.
    image.colormap_entries = 16;
    return image;
}
}  // namespace

bool writeIndexedPng(const std::string& path, const uint8_t* indices, int width, int height) {
    png_image image = indexedImage(width, height);
    // A row stride of width means rows lie packed one after another with no padding.
    return png_image_write_to_file(&image, path.c_str(), 0, indices, width, vgaPalette) != 0;
}

std::string indexedPngBytes(const uint8_t* indices, int width, int height) {
    png_image image = indexedImage(width, height);
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, indices, width, vgaPalette)) return "";
    std::string bytes(size, '\0');
    png_image another = indexedImage(width, height);
    if (!png_image_write_to_memory(&another, bytes.data(), &size, 0, indices, width, vgaPalette)) return "";
    bytes.resize(size);
    return bytes;
}
