// What the directory and the texture window both do to picture entries: image files converted
// into an entry's kind through the palette that the document draws with, and offsets changed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lumps.h"
#include "wad_record.h"

// Palette 0 of the document's PLAYPAL, else of the chosen IWAD's; false when neither has one.
bool PaletteZeroOf(const WadRecord* wad, LumpsPalette* palette);
bool ImportPalette(LumpsPalette* palette);

// What an image becomes in entry index: a flat when typed as one or standing between flat
// markers (an empty entry there too), a raw screen when typed as one, else a picture.
LumpsPictureKind PictureKindOf(const WadRecord& wad, int32_t index);

// Whether a file's name says it is an image that Import Picture reads (PNG, BMP, TGA, GIF, JPEG).
bool IsImageFileName(const std::string& path);

// The file at path read and converted to kind; oldLump gives a picture its offsets when the
// file has none. Refused with the reason (lump empty) when the file cannot be read or converted.
LumpsResult ConvertImageFile(const char* path, LumpsPictureKind kind, const LumpsPalette& palette,
                             LumpsBytes oldLump, std::vector<uint8_t>* lump);

// Import Picture into entry index: a file dialog, then the entry's bytes replaced through the
// document (source is not sent the notice). False, after a box that says why, when nothing
// changed (Cancel alone says nothing).
bool ImportPictureInto(HWND source, int32_t index);

// Offsets...: the dialog, then every picture among indices (ascending) takes the offsets; one
// notice for all. False when nothing changed (the user is told why, but for Cancel).
bool ChangeOffsetsOf(HWND source, const std::vector<int32_t>& indices);

// Moves the offsets of picture entry index by (dx, dy); false, after a box, when refused.
bool NudgeOffsets(HWND source, int32_t index, int32_t dx, int32_t dy);
