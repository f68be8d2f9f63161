// The standard 16-colour VGA palette: red, green, blue of each colour index.
#pragma once

#include <cstdint>

extern const uint8_t vgaPalette[16][3];
