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
// 8 bytes are the name, NUL-padded, with the ninth byte zero: letters in upper case, the other
// printable ASCII characters kept, blanks, control characters and bytes 0x80-0xFF dropped, cut
// to 8 characters. A name left empty becomes "UNNAMED".
void PellamValidateEntryName(char* name);

// Index of the entry of that name (the last one when names repeat, as the game resolves them),
// negative when there is none. Case counts; bytes behind a stored name's NUL do not.
int32_t PellamGetEntryIndex(const WadRecord* wad, const char* name);

// Inserts an entry of that name with no data before the entry at index; an index past the end
// appends, a negative one inserts at 0.
void PellamInsertEntry(WadRecord* wad, int32_t index, const char* name);

// Removes entry index and its data; the entries behind it move down by one. An index out of
// range changes nothing.
void PellamDeleteEntry(WadRecord* wad, int32_t index);

// Removes the listed entries and their data in one pass; the others keep their order. indices:
// ascending, ended by -1, as they stand in the record before the call, so the result is that of
// PellamDeleteEntry on each of them from the highest down. Indices out of range, and any that is
// not above the one before it, are ignored.
void PellamDeleteEntries(WadRecord* wad, const int32_t* indices);

// Entry index takes the name (its 8 bytes as given, followed by a NUL) and a copy of the size
// bytes at data; its old data is released. An index out of range or a negative size changes
// nothing.
void PellamReplaceEntry(WadRecord* wad, int32_t index, const char* name, const uint8_t* data,
                        int32_t size);

// Replaces text with a hexadecimal dump of entry index of at most maxLines lines (none for
// maxLines <= 0 or an index out of range), 16 bytes a line: offset, hex bytes, characters, at
// most 76 columns, lines separated by "\r\n". Only the bytes shown are read.
void PellamGetHexEntry(std::string& text, int32_t index, const WadRecord* wad, int32_t maxLines);
