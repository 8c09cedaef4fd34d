/*
 * Turns the two-byte cells of an ENDOOM text screen into structured cells and back, and looks up
 * the RGB value of a text colour. A cell is stored as its character followed by an attribute byte,
 * and reader and writer must agree on that byte's bit layout. A lump of the wrong size is reported
 * as damaged, with the cells that could be read left in the screen.
 */
#include <algorithm>
#include <new>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

constexpr LumpsRgb kTextColors[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

}  // namespace

LumpsResult LumpsReadEndoom(const uint8_t* bytes, size_t size, LumpsEndoom* screen)
try {
    screen->cells.fill(LumpsTextCell());
    // Rounded down and capped at the screen: 5 bytes give 2 cells, and the rest keep their
    // default.
    const size_t there = bytes == nullptr ? 0 : std::min(size / 2, screen->cells.size());
    for (size_t i = 0; i < there; ++i) {
        const uint8_t attribute = bytes[2 * i + 1];
        LumpsTextCell& cell = screen->cells[i];
        cell.character = bytes[2 * i];
        // Attribute 0x9E splits into foreground 14, background 1 and blink on.
        cell.foreground = attribute & 0x0F;
        cell.background = (attribute >> 4) & 0x07;
        cell.blink = (attribute & 0x80) != 0;
    }
    LumpsResult result;
    if (size != kLumpsEndoomSize)
        Damage(result, "An ENDOOM screen is 4,000 bytes; this one is " + std::to_string(size) + ".");
    return result;
} catch (const std::bad_alloc&) {
    return OutOfMemory();
}

std::vector<uint8_t> LumpsWriteEndoom(const LumpsEndoom& screen)
try {
    std::vector<uint8_t> bytes;
    bytes.reserve(kLumpsEndoomSize);
    for (const LumpsTextCell& cell : screen.cells) {
        bytes.push_back(cell.character);
        // The masks stop an out-of-range colour from spilling into its neighbours' bits:
        // background 9 is written as 1.
        bytes.push_back(static_cast<uint8_t>((cell.foreground & 0x0F) | (cell.background & 0x07) << 4 |
                                             (cell.blink ? 0x80 : 0)));
    }
    return bytes;
} catch (const std::bad_alloc&) {
    return {};
}

LumpsRgb LumpsTextColor(int32_t index)
{
    // The mask wraps the index into the table: 16 gives 0, and -1 gives 15.
    return kTextColors[index & 15];
}
