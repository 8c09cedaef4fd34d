// The undo history of the one document: its steps over the WAD record, with their bytes.
//
// A step is one command. The command opens it (HistoryBeginStep), makes every change to the
// record through the change calls below, each of which applies one change and keeps what takes
// it back, and closes it (HistoryEndStep). HistoryUndo then puts the record back exactly as it was
// before the step (type, names, sizes, bytes, ids, order), and HistoryRedo gives again exactly
// what the step gave. A new step after an undo drops the steps that could have been redone.
//
// Bytes are moved, never copied: a deleted entry's buffer goes into the history, a replaced
// entry's old buffer too, and undo and redo hand the same buffers back and forth. The history
// holds its bytes alone (no buffer is both in the record and in the history), and these bytes are
// what its bound counts. A merged step keeps only the oldest bytes of an entry it replaced.
//
// Every call runs on the one thread that owns the record, never throws, and leaves the record
// as it was when it reports failure. The only calls that change the record are the change calls,
// HistoryUndo and HistoryRedo; whoever changes the record by other means first clears the history.
#pragma once

#include <cstdint>
#include <vector>

#include "pellam.h"
#include "wad_record.h"

struct History;

constexpr int32_t kHistoryDefaultMaxSteps = 1000;
constexpr int64_t kHistoryDefaultMaxBytes = int64_t{256} << 20;

// A history of the changes to wad, which must outlive it, bounded as HistorySetBounds says. Null
// when memory ran out.
History* HistoryCreate(WadRecord* wad, int32_t maxSteps = kHistoryDefaultMaxSteps,
                       int64_t maxBytes = kHistoryDefaultMaxBytes);
// Frees the history and the bytes it holds; the record keeps its state.
void HistoryDestroy(History* history);

// At most maxSteps steps, holding at most maxBytes bytes together (negative bounds count as 0),
// from the next step's end on: then the oldest steps go first, and a step that the bounds cannot
// hold alone is done but cannot be undone (HistoryCannotUndoLastStep).
void HistorySetBounds(History* history, int32_t maxSteps, int64_t maxBytes);

// Forgets every step and the saved point, an open step included (its changes stay in the
// record): for New, Open, Close and a failed load. After a load call HistoryMarkSaved.
void HistoryClear(History* history);

// --- Steps ---

// Opens a step named label (the command's name as its menu item shows it: "Delete Entry",
// "Paste", "Typing"). A step with a mergeKey other than 0 merges into the step before it when that
// one has the same key and nothing else happened since (no other step, undo, redo, save,
// HistoryCloseMerging, clear): typing into one ENDOOM entry is one step. Each HistoryBeginStep is
// ended by one HistoryEndStep; a begin inside an open step nests, and its label and key go unused,
// so that shared helpers may open steps of their own inside a command. False when the step could
// not be prepared (memory): its changes are then refused.
bool HistoryBeginStep(History* history, const char* label, uint64_t mergeKey = 0);

// Ends the step opened last; the outermost end records it. True when the step is recorded, or
// when it changed nothing (then no step is recorded: a cancelled command leaves no trace). False
// when nothing is recorded because a change failed, the step was cancelled or memory ran out, or
// when no step is open; the record is then as it was before the step.
bool HistoryEndStep(History* history);

// Takes back every change of the open step and refuses the ones that follow, for a command that
// gives up half way; HistoryEndStep then returns false.
void HistoryCancelStep(History* history);

// The next step does not merge into the last one (the caret moved, the window changed).
void HistoryCloseMerging(History* history);

// --- Changes: each needs an open step and applies one change to the record. On false (no step
// open, arguments that name no entry, or no memory) the whole step has been taken back: the
// record is as it was at HistoryBeginStep, the step's later changes are refused, and the caller
// still owns what it gave to the call that failed. What it gave to a call that succeeded is the
// record's, and a step taken back frees it. ---

// Deletes the listed entries (ascending, ended by -1, as they stand before the call; indices out
// of range and any not above the one before are ignored, as PellamDeleteEntries does), in one
// pass. Their bytes move into the history.
bool HistoryDeleteEntries(History* history, const int32_t* indices);

// New entries (no negative size, data for a positive size; id 0, or one that an entry of this
// record had): HistoryPutEntries puts entries[k] at indices[k] as PellamPutEntries does,
// HistoryInsertEntries puts them before the entry at index as PellamInsertEntries does. On true
// the record owns their bytes and entries is emptied; their ids are in the record's entryIds at
// their indices.
bool HistoryPutEntries(History* history, const std::vector<int32_t>& indices,
                       std::vector<PellamEntry>& entries);
bool HistoryInsertEntries(History* history, int32_t index, std::vector<PellamEntry>& entries);

// Entry index takes the 8 bytes at name as they are.
bool HistoryRenameEntry(History* history, int32_t index, const char* name);

// Entry index takes the buffer data of size bytes (malloc'd, or null for an empty entry), which
// the record owns on true; its old buffer moves into the history.
bool HistorySetEntryData(History* history, int32_t index, uint8_t* data, int32_t size);

// As HistorySetEntryData with a copy of the size bytes at data, which stay the caller's.
bool HistoryReplaceEntryBytes(History* history, int32_t index, const uint8_t* data,
                              int32_t size);

// The record's type takes the 32-bit tag value (WadTypeValue("IWAD")).
bool HistorySetWadType(History* history, uint32_t type);

// --- Undo and redo: false, with nothing changed, when there is no step to take back or do again,
// or while a step is open. ---

bool HistoryUndo(History* history);
bool HistoryRedo(History* history);

// --- Queries ---

bool HistoryCanUndo(const History* history);
bool HistoryCanRedo(const History* history);
// The labels of the steps that HistoryUndo and HistoryRedo would take, "" when there is none.
const char* HistoryUndoLabel(const History* history);
const char* HistoryRedoLabel(const History* history);
// True when the last step was too big for the bounds: it was done, and the history forgotten, so
// that the menu says "Can't Undo". The next recorded step or a clear ends it.
bool HistoryCannotUndoLastStep(const History* history);
int32_t HistoryUndoCount(const History* history);
int32_t HistoryRedoCount(const History* history);
// The bytes of lump data that only the history holds, the open step's included.
int64_t HistoryHeldBytes(const History* history);

// --- The saved point ---

// The record as it is now is the one saved (after a save, or a load); merging stops here. Called
// with no step open.
void HistoryMarkSaved(History* history);
// Whether the record is as it was at the last HistoryMarkSaved: undo back to it clears the
// document's changed mark, redo away from it sets it again. A saved point that the history can no
// longer reach (dropped with the redo branch or the oldest steps, or cleared) is never answered.
bool HistoryIsAtSavedPoint(const History* history);
