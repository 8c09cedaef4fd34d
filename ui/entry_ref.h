// The entry that a window shows, followed through the directory's changes. ResolveEntry is the one
// place that finds it again; windows ask it, and read the entry's name through EntryName, never
// the fields themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wad_record.h"

struct EntryRef {
    uint32_t id;    // the entry's id in the record (WadRecord::entryIds)
    char name[8];   // its 8 name bytes when last found, for the text that says it is gone
    int32_t index;  // where it stood when last found
};

EntryRef RefToEntry(const WadRecord& wad, int32_t index);

// Where the entry is in wad now, or -1 when it is gone. It is followed by its id, never by its
// name: through inserts and deletes before it, renames and new bytes, and back again when an undo
// brings it back; a namesake is another entry. ref then remembers its place and its name.
int32_t ResolveEntry(const WadRecord& wad, EntryRef& ref);

// The ids of entries [first, end) of wad: taken before a box or dialog and compared after it, so
// that a command changes only the entries it meant.
std::vector<uint32_t> EntryIdsOf(const WadRecord& wad, int32_t first, int32_t end);

// What a command says when, after its box or dialog, its window or the entries it meant are not
// there as they were any more: it then changes nothing.
constexpr char kChangedUnderBox[] =
    "The WAD changed while the box was open. Nothing was changed; try again.";

// The entry's name as text, at most 8 characters: its bytes up to the first NUL.
std::string EntryName(const EntryRef& ref);

// What a window shows in place of an entry that is gone: "NAME is no longer in the WAD: it was
// deleted."
std::string EntryGoneMessage(const EntryRef& ref);
