// The directory window's entry list: filled from currentWad, and what is selected in it. An item
// counts as selected when the list marks it and its index is below numEntries.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Refills the entry list of the directory window from currentWad and selects item 0 alone (the
// caret and the anchor on it), with the top of the list shown.
void FillEntryList(HWND window);

// After a command, the list follows the directory by the items that changed and is then left as
// FillEntryList leaves it; a change of many items is a refill. Removed: the indices the entries
// had, ascending, up to a -1 or the end (an EntrySelection's). Inserted: entries [first,
// first + count) as they are now. Renamed: the one entry. Reset: no item changed (Copy).
void ListEntriesRemoved(HWND window, const std::vector<int32_t>& indices);
void ListEntriesInserted(HWND window, int32_t first, int32_t count);
void ListEntryRenamed(HWND window, int32_t index);
void ListSelectionReset(HWND window);

// The item that a letter typed into the list leads to, as the list box's own incremental search
// takes letters: letters typed in quick succession, with the caret left where the last one put
// it, make one run, and the first item from the caret on whose name starts with the run is found;
// a single letter, or a run that matches nothing, finds the next item after the caret that starts
// with the letter, from the top again after the last. Names compare in any case; -1 when no item
// matches. time: the message time of the WM_CHAR.
int FindTypedItem(HWND list, char letter, DWORD time);

// The first selected item, -1 when none is selected; it asks the list (LB_GETSELITEMS) for that
// one item alone.
int FirstSelected(HWND list);

// The entry under a point of the list's client area, or -1 when there is none (below the last
// item, or outside the list).
int EntryAtPoint(HWND list, POINT point);

// The selected indices at one moment, ascending and ended by -1: the index list that the libraries
// take. A command takes one and answers all its questions about the selection from it.
struct EntrySelection {
    std::vector<int32_t> indices;

    int Count() const { return static_cast<int>(indices.size()) - 1; }
    int First() const { return indices.front(); }  // -1 when none is selected
};
// LB_GETSELCOUNT, then LB_GETSELITEMS for that many. Without the memory for the indices the
// program ends with "Memory allocation failure".
EntrySelection SelectedEntries(HWND list);
