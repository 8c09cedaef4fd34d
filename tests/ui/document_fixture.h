// A document built in the test, put into currentWad as a load would leave it, for UI tests that
// need entries of a particular shape.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

struct FixtureEntry {
    std::string name;           // up to 8 bytes, NULs included; padded with NULs to 8
    std::vector<uint8_t> data;  // the entry's bytes
    int64_t size = -1;          // the size field when it differs from data.size() (no data then)
};

// Replaces currentWad's contents with these entries and that 4-byte type tag (NULs allowed).
void FillDocument(const std::vector<FixtureEntry>& entries, const std::string& type = "PWAD");

// FillDocument, then opens it unchanged as an untitled document in a new directory window.
HWND OpenFixtureDocument(const std::vector<FixtureEntry>& entries,
                         const std::string& type = "PWAD");

// The bytes of a small PWAD file: a 4-byte lump LUMPA ("DATA") and a zero-size MARKER.
std::vector<uint8_t> SmallWad();

// Selects entry index alone in the directory window's list and sends the list's notification,
// as a user's click (LBN_SELCHANGE) or double-click (LBN_DBLCLK) does; then pumps.
void NotifyEntryList(int index, WORD notification);
inline void DoubleClickEntry(int index)
{
    NotifyEntryList(index, LBN_DBLCLK);
}

// n bytes counting up from first, for entries whose dump should differ.
std::vector<uint8_t> Bytes(size_t n, uint8_t first = 0);

}  // namespace ui
