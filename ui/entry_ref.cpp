/*
 * Tracks an entry by name and last known index while the directory changes around it. RefToEntry
 * takes both, and ResolveEntry corrects the index on later lookups. When the name is not found,
 * the reference stays unchanged.
 */
#include "ui/entry_ref.h"

#include <algorithm>
#include <cstring>

EntryRef RefToEntry(const WadRecord& wad, int32_t index)
{
    EntryRef ref = {};
    ref.index = index;
    if (index >= 0 && index < wad.numEntries)
        std::memcpy(ref.name, wad.entries[static_cast<size_t>(index)].name, sizeof ref.name);
    return ref;
}

int32_t ResolveEntry(const WadRecord& wad, EntryRef& ref)
{
    // All 8 bytes must match, including those behind a NUL.
    const auto named = [&](int32_t i) {
        return i >= 0 && i < wad.numEntries &&
               std::memcmp(wad.entries[static_cast<size_t>(i)].name, ref.name, sizeof ref.name) == 0;
    };
    if (named(ref.index))
        return ref.index;
    // Outwards from the old place; of two at the same distance, the earlier one.
    for (int32_t distance = 1; ref.index - distance >= 0 || ref.index + distance < wad.numEntries;
         ++distance) {
        // With index 5 of 8 entries the order is 4, 6, 3, 7, 2, 1, 0; named rejects places outside
        // the directory.
        for (int32_t i : {ref.index - distance, ref.index + distance}) {
            if (named(i)) {
                ref.index = i;
                return i;
            }
        }
    }
    return -1;
}

std::string EntryName(const EntryRef& ref)
{
    return std::string(ref.name, std::find(ref.name, ref.name + sizeof ref.name, '\0'));
}

std::string EntryGoneMessage(const EntryRef& ref)
{
    return EntryName(ref) + " is no longer in the WAD: it was deleted or renamed.";
}
