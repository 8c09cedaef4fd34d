// The entry that a child window shows, followed through the directory's changes by its name.
#pragma once

#include <cstdint>

#include "wad_record.h"

struct EntryRef {
    char name[8];   // the entry's 8 name bytes when the window took it
    int32_t index;  // where it stood when last found
};

EntryRef RefToEntry(const WadRecord& wad, int32_t index);

// The entry's index in wad now: its last index when the entry there still has the name, else
// the nearest entry of that name (entries were added or removed before it), which ref then
// remembers; -1 when no entry has the name any more (it was deleted or renamed).
int32_t ResolveEntry(const WadRecord& wad, EntryRef& ref);
