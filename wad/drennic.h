// The clipboard of entries, one for the whole run.
#pragma once

#include <cstdint>
#include <vector>

#include "pellam.h"
#include "wad_record.h"

void DrennicInitClipboard();
void DrennicDeinitClipboard();

// indices: ascending, ended by -1, as they stand in the record before the call; indices out of
// range and repeated ones are ignored. The clipboard's content is replaced by copies of the
// listed entries; Cut then removes them. False when memory ran out: the record and the clipboard
// are then as they were.
bool DrennicCutEntries(WadRecord* wad, const int32_t* indices);
bool DrennicCopyEntries(WadRecord* wad, const int32_t* indices);

// Nonzero when there is nothing to paste.
bool DrennicIsEmpty();

// Inserts copies of the clipboard's entries, with new ids, before the entry at position (a
// position past the end appends, a negative one inserts at 0); the clipboard keeps them. False
// when memory ran out, with the record as it was; an empty clipboard pastes nothing.
bool DrennicPasteEntries(WadRecord* wad, int32_t position);

// copies is replaced by copies of the clipboard's entries, in their order, each with bytes of its
// own (the caller's now) and id 0: what a paste inserts, for a caller that inserts them itself
// (PellamInsertEntries, or the undo history). False when memory ran out; copies is then empty.
bool DrennicGetEntries(std::vector<PellamEntry>& copies);
