// The document as every window changes it: the notice that tells the other windows, the bytes of
// an entry, the WAD's type, and PLAYPAL as it was when the document was loaded.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "wad_record.h"

constexpr int kPaletteCount = 14;
constexpr int kPaletteBytes = 256 * 3;
constexpr int kPlaypalSize = kPaletteCount * kPaletteBytes;  // 10752

// What a change touched: only the bytes of lumps, the directory (entries added, removed, moved
// or renamed), or the chosen IWAD (which supplies what a WAD leaves out: a palette, patches).
enum class DocumentChange : WPARAM { lump = 1, directory = 2, chosenIwad = 3 };

// Every MDI child but source is sent MSG_DOCUMENT_CHANGED with change, so that the windows showing
// the document read it again. A command sends one notice, once all its changes are made.
void AnnounceChange(HWND source, DocumentChange change);

// Every MDI child is sent MSG_COMMIT_PENDING, so that edits a window holds are in the document:
// before a save, a close, or a command that reads the entries.
void CommitPendingEdits();

// The document has changed: docSaved cleared and the menus brought up to date, then the notice.
void MarkDocumentChanged(HWND source, DocumentChange change);

// Entry index of the document takes these bytes (its name stays); no notice yet. Running out of
// memory for the copy ends the program.
void ReplaceEntryBytes(int32_t index, const std::vector<uint8_t>& bytes);

// ReplaceEntryBytes, then MarkDocumentChanged with DocumentChange::lump: a command that changes
// one entry's bytes.
void WriteEntryBytes(HWND source, int32_t index, const std::vector<uint8_t>& bytes);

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
