// Pictures in the VGA palette as PNG: the framebuffer, or any block of palette indices.
#pragma once

#include <cstdint>
#include <string>

// Writes width x height palette indices, row by row, as an indexed PNG in the VGA palette;
// false when the file cannot be written.
bool writeIndexedPng(const std::string& path, const uint8_t* indices, int width, int height);

// The same PNG as the bytes of a file; "" when it cannot be made.
std::string indexedPngBytes(const uint8_t* indices, int width, int height);
