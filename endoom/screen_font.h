// The ENDOOM screen's own font: the 256 characters of code page 437 in 8x16 cells, as the VGA text
// mode showed them, one byte a scan line, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

extern const uint8_t kScreenFont[256][kGlyphHeight];
