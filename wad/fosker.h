// WAD and lump file input and output.
#pragma once

#include <cstdint>

#include "wad_record.h"

// The record holds the WAD read from the file. On false the record may be partly filled but can
// be emptied with PellamDeallocWad.
bool FoskerLoadWadFile(const char* path, WadRecord* wad);

// Writes the record to a temporary file beside path and replaces path with it. On false the file
// at path is as it was.
bool FoskerSaveWadFile(const char* path, const WadRecord* wad);

// Reads the whole file into a new malloc'd buffer (*dataOut, to be freed by the caller) of
// *sizeOut bytes. On false the caller frees *dataOut if it is not null.
bool FoskerLoadLump(uint8_t** dataOut, int32_t* sizeOut, const char* path);

// Writes size bytes at data to the file at path, which is created or replaced.
bool FoskerSaveLump(const uint8_t* data, int32_t size, const char* path);
