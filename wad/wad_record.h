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
    int32_t numEntries;   // equals lumpData.size() and entries.size()
    // The third header word, the directory's offset in the file: set by a load (12 for a new
    // WAD) and read by nobody, since a save works the offset out afresh. It stays because the
    // record mirrors the file's header of three words.
    uint32_t headerWord;
    std::vector<uint8_t*> lumpData;   // malloc'd buffers, null for an empty entry
    std::vector<WadDirEntry> entries; // directory order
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
