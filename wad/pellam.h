// Directory operations on a WadRecord.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wad_record.h"

// Every call below that changes the record keeps entryIds beside the other arrays and leaves the
// record exactly as it was when it returns false or runs out of memory; none throws.

// The record holds a new, empty PWAD in place of whatever it held. False when memory ran out.
bool PellamAllocWad(WadRecord* wad);

// Releases every lump buffer (found through the arrays, so a just-created record with unset header
// words is fine) and leaves the record empty. The id counter goes on where it was.
void PellamDeallocWad(WadRecord* wad);

// Rewrites the text (a buffer of at least 9 bytes) in place into a valid entry name whose first
// 8 bytes are the name, NUL-padded, with the ninth byte zero: letters in upper case, the other
// printable ASCII characters kept, blanks, control characters and bytes 0x80-0xFF dropped, cut
// to 8 characters. A name left empty becomes "UNNAMED".
void PellamValidateEntryName(char* name);

// Index of the entry of that name (the last one when names repeat, as the game resolves them),
// negative when there is none. Case counts; bytes behind a stored name's NUL do not.
int32_t PellamGetEntryIndex(const WadRecord* wad, const char* name);

// The index of the entry with that id: hint first (where the caller last saw it), then outwards
// from there; -1 when no entry has it (it was deleted, or id is 0). At most one pass.
int32_t PellamFindEntryById(const WadRecord* wad, uint32_t id, int32_t hint);

// Inserts an entry of that name (up to its first NUL, at most 8 bytes) with no data and a new id
// before the entry at index; an index past the end appends, a negative one inserts at 0. False
// when memory ran out or the record holds INT32_MAX entries.
bool PellamInsertEntry(WadRecord* wad, int32_t index, const char* name);

// Removes entry index and its data; the entries behind it move down by one. An index out of
// range changes nothing.
void PellamDeleteEntry(WadRecord* wad, int32_t index);

// Removes the listed entries and their data in one pass; the others keep their order. indices:
// ascending, ended by -1, as they stand in the record before the call, so the result is that of
// PellamDeleteEntry on each of them from the highest down. Indices out of range, and any that is
// not above the one before it, are ignored.
void PellamDeleteEntries(WadRecord* wad, const int32_t* indices);

// Entry index takes the name (its 8 bytes as given, followed by a NUL) and a copy of the size
// bytes at data; its old data is released. False, with nothing changed, for an index out of
// range, a negative size, no data for a positive size, or no memory for the copy.
bool PellamReplaceEntry(WadRecord* wad, int32_t index, const char* name, const uint8_t* data,
                        int32_t size);

// As PellamReplaceEntry, the name kept.
bool PellamReplaceEntryBytes(WadRecord* wad, int32_t index, const uint8_t* data, int32_t size);

// Entry index takes the 8 bytes at name as they are (bytes behind a NUL included). False for an
// index out of range or no name.
bool PellamRenameEntry(WadRecord* wad, int32_t index, const char* name);

// Entry index takes the buffer *data of *size bytes without a copy (the record owns it now), and
// the caller gets the entry's old buffer and size in their place (the caller owns that one now;
// it may be null). False, with nothing exchanged, for an index out of range, a negative size or
// no buffer for a positive size.
bool PellamSwapEntryData(WadRecord* wad, int32_t index, uint8_t** data, int32_t* size);

// An entry outside any record.
struct PellamEntry {
    char name[8];   // as in WadDirEntry
    uint8_t* data;  // malloc'd, or null for an empty entry; owned by whoever holds the entry
    int32_t size;
    uint32_t id;    // the entry's id in the record it came from; 0 for a new entry
};

// Takes the entries at indices (strictly ascending, each naming an entry) out of the record in
// one pass, without copying or freeing their bytes: taken[k] becomes the entry that stood at
// indices[k], with its data, which the caller owns now. The others keep their order. False, with
// nothing changed, for a list that is not ascending or names an index out of range, or when
// taken needs memory it does not have (never when it already has room for them all).
bool PellamTakeEntries(WadRecord* wad, const std::vector<int32_t>& indices,
                       std::vector<PellamEntry>& taken);

// The inverse of PellamTakeEntries: puts entries[k] into the record so that it stands at
// indices[k] afterwards (strictly ascending, each below the new count), in one pass; the others
// keep their order. Taking entries and putting them back at their indices gives the record
// exactly as it was, ids included (filePos, which only a load sets and nobody reads, is 0 for
// an entry put in). The record takes ownership of the data: on true each element's data is set
// to null and its id to the entry's id, a new one where it was 0 (a nonzero id must be one the
// entry had in this record). The entries are taken as given, so they must keep the record's
// rules (no negative size, data for a positive size). False, with nothing changed and the caller
// still the owner, for indices that do not fit or when memory ran out; it needs no memory when
// the record has held as many entries since it was last emptied or loaded.
bool PellamPutEntries(WadRecord* wad, const std::vector<int32_t>& indices,
                      std::vector<PellamEntry>& entries);

// Puts the entries before the entry at index, in their order (an index past the end appends, a
// negative one inserts at 0), as PellamPutEntries does at consecutive indices. New entries from
// outside the record: false, with nothing changed, also for a negative size or a positive size
// without data.
bool PellamInsertEntries(WadRecord* wad, int32_t index, std::vector<PellamEntry>& entries);

// Replaces text with a hexadecimal dump of entry index of at most maxLines lines (none for
// maxLines <= 0 or an index out of range), 16 bytes a line: offset, hex bytes, characters, at
// most 76 columns, lines separated by "\r\n". Only the bytes shown are read.
void PellamGetHexEntry(std::string& text, int32_t index, const WadRecord* wad, int32_t maxLines);
