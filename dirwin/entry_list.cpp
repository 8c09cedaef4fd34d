#include "dirwin/entry_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "resource.h"
#include "ui/app_state.h"
#include "ui/message_box.h"

namespace {

constexpr int kNameBufferSize = 9;

int EntryCount()
{
    return app.currentWad != nullptr ? app.currentWad->numEntries : 0;
}

// Writes at most capacity selected indices, ascending, then -1, and answers how many it wrote
// before the -1.
int CollectUpTo(HWND list, int* indices, int capacity)
{
    const LRESULT found = capacity > 0 ? SendMessageA(list, LB_GETSELITEMS,
                                                      static_cast<WPARAM>(capacity),
                                                      reinterpret_cast<LPARAM>(indices))
                                       : 0;
    // The list answers in ascending order; items past the record's end, when the list is longer,
    // come last and do not count.
    int written = 0;
    while (written < found && indices[written] < EntryCount())
        ++written;
    indices[written] = -1;
    return written;
}

// The letters typed in quick succession, and where the caret stood after the last one.
struct TypedRun {
    std::string letters;
    DWORD time = 0;
    LRESULT caret = LB_ERR;
};

TypedRun typedRun;

// The first item after start (-1: from the top) whose name starts with prefix, from the top again
// after the last item.
int FindPrefix(HWND list, LRESULT start, const std::string& prefix)
{
    const LRESULT found = SendMessageA(list, LB_FINDSTRING, static_cast<WPARAM>(start),
                                       reinterpret_cast<LPARAM>(prefix.c_str()));
    return found == LB_ERR ? -1 : static_cast<int>(found);
}

// Entries [first, end) of the record go in as items before item first.
void InsertItems(HWND list, int32_t first, int32_t end)
{
    char name[kNameBufferSize] = "";
    for (int32_t i = first; i < end; ++i) {
        std::memcpy(name, app.currentWad->entries[static_cast<size_t>(i)].name, 8);
        SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
    }
}

// LB_INSERTSTRING and LB_DELETESTRING move every item behind the one they change, so past this
// many items a refill costs less.
constexpr int32_t kMostItemsChangedInPlace = 512;

// What every command leaves: item 0 alone selected, the caret and the anchor on it, and the top
// of the list shown, as a refill leaves them.
void SelectFirstAtTop(HWND list)
{
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    SendMessageA(list, LB_SETSEL, TRUE, 0);
    SendMessageA(list, LB_SETANCHORINDEX, 0, 0);
    SendMessageA(list, LB_SETCARETINDEX, 0, FALSE);
    SendMessageA(list, LB_SETTOPINDEX, 0, 0);
}

// The list changed by change, then left as a refill leaves it. Redraw stays off throughout:
// without it a long directory repaints once per item.
template <typename Change>
void ChangeItems(HWND window, Change change)
{
    const Hourglass busy;
    HWND list = GetDlgItem(window, IDC_ENTRYLIST);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    change(list);
    // Items that no longer agree with the record in number are filled again; it never happens
    // after a change that named its items right.
    if (SendMessageA(list, LB_GETCOUNT, 0, 0) != EntryCount()) {
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        InsertItems(list, 0, EntryCount());
    }
    SelectFirstAtTop(list);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    // Turning redraw on does not repaint by itself on every Windows version.
    InvalidateRect(list, nullptr, TRUE);
}

}  // namespace

int FindTypedItem(HWND list, char letter, DWORD time)
{
    // A pause of four double-click times (two seconds by default) ends a run.
    const LRESULT caret = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
    if (time - typedRun.time > 4 * GetDoubleClickTime() || caret != typedRun.caret)
        typedRun.letters.clear();
    typedRun.time = time;
    typedRun.letters += letter;
    // A run may still match the item that its first letters found.
    int found = typedRun.letters.size() > 1 ? FindPrefix(list, caret - 1, typedRun.letters) : -1;
    if (found < 0) {
        typedRun.letters.assign(1, letter);
        found = FindPrefix(list, caret, typedRun.letters);
    }
    typedRun.caret = found >= 0 ? found : caret;
    return found;
}

void FillEntryList(HWND window)
{
    ChangeItems(window, [](HWND list) {
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        InsertItems(list, 0, EntryCount());
    });
}

void ListEntriesRemoved(HWND window, const std::vector<int32_t>& indices)
{
    const auto end = std::find(indices.begin(), indices.end(), -1);
    if (end - indices.begin() > kMostItemsChangedInPlace) {
        FillEntryList(window);
        return;
    }
    ChangeItems(window, [&](HWND list) {
        // From the last, so that each index still names the item it named before.
        for (auto i = end; i != indices.begin();) {
            --i;
            SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(*i), 0);
        }
    });
}

void ListEntriesInserted(HWND window, int32_t first, int32_t count)
{
    if (count > kMostItemsChangedInPlace) {
        FillEntryList(window);
        return;
    }
    ChangeItems(window, [&](HWND list) { InsertItems(list, first, first + count); });
}

void ListEntryRenamed(HWND window, int32_t index)
{
    ChangeItems(window, [&](HWND list) {
        SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
        InsertItems(list, index, index + 1);
    });
}

void ListSelectionReset(HWND window)
{
    // No item changes, so redraw stays on: turning it back on updates the scroll bar, which
    // costs as much as the one scroll to the top.
    SelectFirstAtTop(GetDlgItem(window, IDC_ENTRYLIST));
}

int FirstSelected(HWND list)
{
    int first[2];
    CollectUpTo(list, first, 1);
    return first[0];
}

EntrySelection SelectedEntries(HWND list)
{
    const LRESULT count = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
    const int capacity = count > 0 ? static_cast<int>(count) : 0;
    EntrySelection selection;
    try {
        selection.indices.resize(static_cast<size_t>(capacity) + 1);
    } catch (const std::bad_alloc&) {
        FatalError("Memory allocation failure");
    }
    const int written = CollectUpTo(list, selection.indices.data(), capacity);
    selection.indices.resize(static_cast<size_t>(written) + 1);
    return selection;
}

int EntryAtPoint(HWND list, POINT point)
{
    RECT client = {};
    GetClientRect(list, &client);
    const LRESULT itemHeight = SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
    if (!PtInRect(&client, point) || itemHeight <= 0)
        return -1;
    // Counted from the top item, as LB_ITEMFROMPOINT answers in 16 bits.
    const LRESULT index = SendMessageA(list, LB_GETTOPINDEX, 0, 0) + point.y / itemHeight;
    return index < EntryCount() ? static_cast<int>(index) : -1;
}
