#include "dirwin/entry_list.h"

#include <cstring>
#include <new>

#include "app/app_state.h"
#include "resource.h"

namespace {

constexpr int kNameBufferSize = 9;

int EntryCount()
{
    return app.currentWad != nullptr ? app.currentWad->numEntries : 0;
}

// CollectSelected, answering how many indices it wrote before the -1.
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

}  // namespace

void FillEntryList(HWND window)
{
    HWND list = GetDlgItem(window, IDC_ENTRYLIST);
    // Redraw stays off from the reset to the selection of item 0: without it a long directory
    // repaints once per item, and the reset and the selection would each paint the list once
    // more on their own.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    if (app.currentWad != nullptr) {
        char name[kNameBufferSize] = "";
        for (int32_t i = 0; i < app.currentWad->numEntries; ++i) {
            std::memcpy(name, app.currentWad->entries[i].name, 8);
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        }
    }
    SendMessageA(list, LB_SETSEL, TRUE, 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    // Turning redraw on does not repaint by itself on every Windows version.
    InvalidateRect(list, nullptr, TRUE);
}

void CollectSelected(HWND list, int* indices, int capacity)
{
    if (indices != nullptr)
        CollectUpTo(list, indices, capacity);
}

int FirstSelected(HWND list)
{
    int first[2];
    CollectSelected(list, first, 1);
    return first[0];
}

bool AnySelected(HWND list)
{
    return FirstSelected(list) >= 0;
}

bool OneSelected(HWND list)
{
    int firstTwo[3];
    CollectSelected(list, firstTwo, 2);
    return firstTwo[0] >= 0 && firstTwo[1] < 0;
}

int CountSelected(HWND list)
{
    return SelectedEntries(list).Count();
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
