/*
 * Keeps hold of an entry by id while its index and name may change: RefToEntry takes all three,
 * and ResolveEntry refreshes the last two on each successful lookup. A failed one leaves ref
 * untouched, so EntryGoneMessage can still name the entry.
 */
#include "ui/entry_ref.h"

#include <algorithm>
#include <cstring>

#include "pellam.h"

EntryRef RefToEntry(const WadRecord& wad, int32_t index)
{
    EntryRef ref = {};
    ref.index = index;
    if (index >= 0 && index < wad.numEntries &&
        static_cast<size_t>(index) < wad.entryIds.size()) {
        ref.id = wad.entryIds[static_cast<size_t>(index)];
        std::memcpy(ref.name, wad.entries[static_cast<size_t>(index)].name, sizeof ref.name);
    }
    return ref;
}

int32_t ResolveEntry(const WadRecord& wad, EntryRef& ref)
{
    const int32_t index = PellamFindEntryById(&wad, ref.id, ref.index);
    if (index < 0)
        return -1;
    ref.index = index;
    std::memcpy(ref.name, wad.entries[static_cast<size_t>(index)].name, sizeof ref.name);
    return index;
}

std::vector<uint32_t> EntryIdsOf(const WadRecord& wad, int32_t first, int32_t end)
{
    first = std::max(first, 0);
    // With 5 entries and 5 ids, [-1, 9) becomes [0, 5).
    end = std::min({end, wad.numEntries, static_cast<int32_t>(wad.entryIds.size())});
    if (first >= end)
        return {};
    return std::vector<uint32_t>(wad.entryIds.begin() + first, wad.entryIds.begin() + end);
}

std::string EntryName(const EntryRef& ref)
{
    // A full 8-byte name has no NUL; the search then ends at the array's end.
    return std::string(ref.name, std::find(ref.name, ref.name + sizeof ref.name, '\0'));
}

std::string EntryGoneMessage(const EntryRef& ref)
{
    return EntryName(ref) + " is no longer in the WAD: it was deleted.";
}
