// The in-memory WAD document, shared by the program and the three WAD libraries.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// One entry of a WAD directory, in file order: 4 + 4 + 8 bytes.
struct WadDirEntry {
    uint32_t filePos;  // position in the WAD file, kept by the libraries only
    int32_t size;      // number of bytes of the entry's data
    char name[8];      // NUL-padded; a name of 8 characters has no terminator
};
static_assert(sizeof(WadDirEntry) == 16, "a directory entry is 16 bytes, as in the file");

struct WadRecord {
    char type[4];         // "IWAD" or "PWAD" in file order
    int32_t numEntries;   // equals lumpData.size(), entries.size() and entryIds.size()
    // The third header word, the directory's offset in the file: set by a load (12 for a new
    // WAD) and read by nobody, since a save works the offset out afresh. It stays because the
    // record mirrors the file's header of three words.
    uint32_t headerWord;
    std::vector<uint8_t*> lumpData;   // malloc'd buffers, null for an empty entry
    std::vector<WadDirEntry> entries; // directory order
    // Entry i's id, which names that one entry for the life of the record: it stays through
    // inserts and deletes around it, renames and new bytes, and comes back with the entry when
    // an undo puts it back, so that a window follows its own entry and never a namesake. Never
    // 0. The libraries keep this array; PellamFindEntryById finds an id's entry.
    std::vector<uint32_t> entryIds;
    // The id the next new entry gets. It only counts up, through loads and empties of the record
    // too, so that no id comes back for another entry (until 2^32 - 1 ids have been given).
    uint32_t nextEntryId = 1;
};

// The type tag is compared and assigned as one 32-bit value.
inline uint32_t WadTypeValue(const char* fourChars)
{
    uint32_t value;
    std::memcpy(&value, fourChars, 4);
    return value;
}

inline void SetWadType(WadRecord* wad, uint32_t value)
{
    std::memcpy(wad->type, &value, 4);
}

// A new id from the record's counter, for the libraries that make entries.
inline uint32_t NewEntryId(WadRecord* wad)
{
    if (wad->nextEntryId == 0)
        wad->nextEntryId = 1;  // the counter went round: 0 names no entry
    return wad->nextEntryId++;
}
