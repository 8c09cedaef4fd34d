// WAD and lump file input and output.
#pragma once

#include <cstdint>

#include "wad_record.h"

// The record holds the IWAD or PWAD read from the file in place of whatever it held. A file whose
// header, directory or any non-empty lump does not lie inside it is refused, and so is one whose
// lumps add up to more than a saved WAD can hold (see FoskerLumpFits); on false the record is left
// empty (PellamDeallocWad on it is still fine).
bool FoskerLoadWadFile(const char* path, WadRecord* wad);

// Writes the record (header, lumps in directory order, directory last) to a new temporary file
// beside path and then replaces path with it. On false (no such folder, a read-only target, a
// failed write, lumps too large together for a WAD's offsets) the file at path is as it was and no
// temporary file is left.
bool FoskerSaveWadFile(const char* path, const WadRecord* wad);

// Reads the whole file into a new malloc'd buffer (*dataOut, to be freed by the caller) of
// *sizeOut bytes; an empty file gives a 1-byte buffer and a size of 0. A file of more than
// 2^31 - 13 bytes, more than any WAD can hold, is refused. On false *dataOut is null.
bool FoskerLoadLump(uint8_t** dataOut, int32_t* sizeOut, const char* path);

// Writes size bytes at data to the file at path, which is created or replaced with the same care
// as FoskerSaveWadFile.
bool FoskerSaveLump(const uint8_t* data, int32_t size, const char* path);

// Whether entry index can take a lump of size bytes in place of its own and the record still be
// saved: the lumps together must leave the directory at an offset the game reads as a signed
// 32-bit number (at most 2^31 - 13 bytes of lumps). An index out of range asks for a new entry.
bool FoskerLumpFits(const WadRecord* wad, int32_t index, int64_t size);
