// Directory operations on a WadRecord.
#pragma once

#include <cstdint>
#include <string>

#include "wad_record.h"

// The record holds a new, empty PWAD in place of whatever it held. False when memory ran out.
bool PellamAllocWad(WadRecord* wad);

// Releases every lump buffer (found through the arrays, so a just-created record with unset header
// words is fine) and leaves the record empty.
void PellamDeallocWad(WadRecord* wad);

// Rewrites the text (a buffer of at least 9 bytes) in place into a valid entry name whose first
// 8 bytes are the name, NUL-padded, with the ninth byte zero.
void PellamValidateEntryName(char* name);

// Index of the entry of that name (the last one when names repeat), negative when there is none.
int32_t PellamGetEntryIndex(const WadRecord* wad, const char* name);

// Inserts an entry of that name with no data before the entry at index.
void PellamInsertEntry(WadRecord* wad, int32_t index, const char* name);

// Removes entry index and its data; the entries behind it move down by one.
void PellamDeleteEntry(WadRecord* wad, int32_t index);

// Entry index takes the name and a copy of the size bytes at data; its old data is released.
void PellamReplaceEntry(WadRecord* wad, int32_t index, const char* name, const uint8_t* data,
                        int32_t size);

// Replaces text with a hexadecimal dump of entry index of at most maxLines lines.
void PellamGetHexEntry(std::string& text, int32_t index, const WadRecord* wad, int32_t maxLines);
