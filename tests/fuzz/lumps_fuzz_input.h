// How the lump fuzzer reads an input as a small directory: entries of an 8-byte name, a 16-bit
// little-endian size and that many bytes (cut short at the end of the input).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pellam.h"

namespace lumpfuzz {

constexpr size_t kEntryHead = 10;

inline void AppendEntry(std::vector<uint8_t>& input, const char* name,
                        const std::vector<uint8_t>& bytes)
{
    char padded[8] = {};
    std::strncpy(padded, name, 8);
    input.insert(input.end(), padded, padded + 8);
    const size_t size = std::min<size_t>(bytes.size(), 0xFFFF);
    input.push_back(static_cast<uint8_t>(size));
    input.push_back(static_cast<uint8_t>(size >> 8));
    input.insert(input.end(), bytes.begin(), bytes.begin() + size);
}

// Fills an empty record with the input's entries.
inline void ReadEntries(const uint8_t* data, size_t size, WadRecord* wad)
{
    size_t at = 0;
    while (size - at >= kEntryHead) {
        char name[9] = {};
        std::memcpy(name, data + at, 8);
        const size_t length = std::min<size_t>(data[at + 8] | data[at + 9] << 8, size - at - kEntryHead);
        PellamInsertEntry(wad, wad->numEntries, name);
        // All 8 name bytes as given, unvalidated, as a loaded WAD may hold them.
        PellamReplaceEntry(wad, wad->numEntries - 1, name, data + at + kEntryHead,
                           static_cast<int32_t>(length));
        at += kEntryHead + length;
    }
}

}  // namespace lumpfuzz
