// The clipboard of entries, one for the whole run.
#pragma once

#include <cstdint>

#include "wad_record.h"

void DrennicInitClipboard();
void DrennicDeinitClipboard();

// indices: ascending, ended by -1, as they stand in the record before the call; indices out of
// range and repeated ones are ignored. The clipboard's content is replaced by copies of the
// listed entries; Cut then removes them.
void DrennicCutEntries(WadRecord* wad, const int32_t* indices);
void DrennicCopyEntries(WadRecord* wad, const int32_t* indices);

// Nonzero when there is nothing to paste.
bool DrennicIsEmpty();

// Inserts copies of the clipboard's entries before the entry at position (a position past the
// end appends, a negative one inserts at 0); the clipboard keeps them.
void DrennicPasteEntries(WadRecord* wad, int32_t position);
