// The entry that a window shows, followed through the directory's changes. ResolveEntry is the one
// place that finds it again; windows ask it, and read the entry's name through EntryName, never
// the fields themselves.
#pragma once

#include <cstdint>
#include <string>

#include "wad_record.h"

struct EntryRef {
    char name[8];   // the entry's 8 name bytes when the window took it
    int32_t index;  // where it stood when last found
};

EntryRef RefToEntry(const WadRecord& wad, int32_t index);

// Where the entry is in wad now, or -1 when it is gone. It is followed by its name: its last
// index when the entry there still has the name, else the nearest entry of that name (entries
// were added or removed before it), which ref then remembers; gone when no entry has the name
// any more (it was deleted or renamed).
int32_t ResolveEntry(const WadRecord& wad, EntryRef& ref);

// The entry's name as text, at most 8 characters: its bytes up to the first NUL.
std::string EntryName(const EntryRef& ref);

// What a window shows in place of an entry that is gone: "NAME is no longer in the WAD: it was
// deleted or renamed."
std::string EntryGoneMessage(const EntryRef& ref);
