// The document as every window changes it: the steps of the undo history that every change goes
// through, the notice that tells the other windows, the bytes of an entry, the WAD's type, and
// PLAYPAL as it was when the document was loaded.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "pellam.h"
#include "wad_record.h"

constexpr int kPaletteCount = 14;
constexpr int kPaletteBytes = 256 * 3;
constexpr int kPlaypalSize = kPaletteCount * kPaletteBytes;  // 10752

// What a change touched: only the bytes of lumps, the directory (entries added, removed, moved
// or renamed), or the chosen IWAD (which supplies what a WAD leaves out: a palette, patches).
enum class DocumentChange : WPARAM { lump = 1, directory = 2, chosenIwad = 3 };

// One command's change of the document, one step of the undo history, for as long as it lives.
// A command makes it before its first change and makes every change through the calls below
// while it lives; at its end, when the document changed, the changed mark is set, the menus are
// brought up to date and every window but source hears of it once (DocumentChange::directory
// when entries came, went or were renamed). A step made while another lives joins that one. The
// label is the command's name as the Undo item shows it ("Delete Entry"); a step with a mergeKey
// other than 0 joins the last one when that had the same key and nothing happened since (typing
// into one ENDOOM entry). A step of no source sends no notice: its caller sends it.
class DocumentStep {
public:
    DocumentStep(HWND source, const char* label, uint64_t mergeKey = 0);
    ~DocumentStep();
    DocumentStep(const DocumentStep&) = delete;
    DocumentStep& operator=(const DocumentStep&) = delete;
};

// The changes, each as one of the history's (libs/history/history.h) in the step that lives, or
// in a step of its own ("Change") when none does. False, with the whole step taken back and the
// caller still the owner of what it gave, when memory ran out.
bool DocumentDeleteEntries(const int32_t* indices);
bool DocumentInsertEntries(int32_t index, std::vector<PellamEntry>& entries);
bool DocumentRenameEntry(int32_t index, const char* name);
// Entry index takes the malloc'd buffer data of size bytes (null for none).
bool DocumentSetEntryData(int32_t index, uint8_t* data, int32_t size);

// Edit > Undo and Edit > Redo: the last step taken back, or the next one done again; the changed
// mark then says whether the document is as it was saved, and every window reads it again (the
// directory window as after a change of its entries). Nothing when there is no such step.
void UndoDocumentStep();
void RedoDocumentStep();
// The next step does not join the last one (the caret moved).
void EndMergingSteps();

// The history forgotten, before the record is replaced or emptied (New, Open, Close, a failed
// load).
void ForgetDocumentHistory();
// The document is as its file holds it now (after a load or a save): docSaved set, the menus
// brought up to date, and the history knows the point.
void MarkDocumentSaved();
// The history's bounds from the settings file: UndoSteps (1000) and UndoMegabytes (256) in its
// section "Undo".
void LoadUndoSettings();

// Every MDI child but source is sent MSG_DOCUMENT_CHANGED with change, so that the windows showing
// the document read it again. A command sends one notice, once all its changes are made.
void AnnounceChange(HWND source, DocumentChange change);

// Every MDI child is sent MSG_COMMIT_PENDING, so that edits a window holds are in the document:
// before a save, a close, or a command that reads the entries.
void CommitPendingEdits();

// The document has changed: docSaved cleared and the menus brought up to date, then the notice.
// While a step lives, its end does this, with the widest change either names.
void MarkDocumentChanged(HWND source, DocumentChange change);

// Entry index of the document takes these bytes (its name stays), in the step that lives or in
// one of its own; no notice yet. Running out of memory for the copy ends the program.
void ReplaceEntryBytes(int32_t index, const std::vector<uint8_t>& bytes);

// ReplaceEntryBytes, then MarkDocumentChanged with DocumentChange::lump, as one step named label:
// a command that changes one entry's bytes.
void WriteEntryBytes(HWND source, int32_t index, const std::vector<uint8_t>& bytes,
                     const char* label = "Change");

// Change IWAD/PWAD: the document's type tag switches between the two, and every window but
// source hears of the change (source shows it itself).
void SwitchWadType(HWND source);

// A PLAYPAL of 14 palettes in that record (the last entry of the name), or null.
const uint8_t* PlaypalOf(const WadRecord& wad);

// Keeps PLAYPAL as the document holds it now (nothing when it has no PLAYPAL of 14 palettes),
// for Reset without an IWAD; called when a document is loaded, created or closed.
void KeepLoadedPlaypal();

// PLAYPAL as KeepLoadedPlaypal kept it: kPlaypalSize bytes, or none.
const std::vector<uint8_t>& LoadedPlaypal();
