#include "iwad/choose_iwad_dialog.h"

#include <cstdio>
#include <cstring>

#include "resource.h"
#include "ui/app_state.h"
#include "ui/file_dialogs.h"
#include "ui/message_box.h"

namespace {

const char kNoIwad[] = "(none)";

// List item 0 is "(none)", item n + 1 shows slot n.
constexpr int kFirstSlotItem = 1;
constexpr int kLastSlotItem = kIwadSlotCount;

bool IsSlotItem(LRESULT item)
{
    return item >= kFirstSlotItem && item <= kLastSlotItem;
}

char* SlotPathOfItem(LRESULT item)
{
    return app.iwadSlots[item - kFirstSlotItem].path;
}

// Explicit positions keep slot order although the list box sorts.
void InsertItem(HWND list, LRESULT item, const char* text)
{
    SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
}

// Shows an item's new text in its place and keeps it selected.
void ReplaceItem(HWND list, LRESULT item, const char* text)
{
    SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(item), 0);
    InsertItem(list, item, text);
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
}

// The selected item, or LB_ERR when there is none.
LRESULT SelectedItem(HWND list)
{
    return SendMessageA(list, LB_GETCURSEL, 0, 0);
}

void FillList(HWND list)
{
    InsertItem(list, 0, kNoIwad);
    for (int n = 0; n < kIwadSlotCount; ++n)
        InsertItem(list, kFirstSlotItem + n, app.iwadSlots[n].path);
    WPARAM selected = app.useIwad ? static_cast<WPARAM>(app.iwadIndex + kFirstSlotItem) : 0;
    SendMessageA(list, LB_SETCURSEL, selected, 0);
}

void OnOk(HWND dialog, LRESULT item)
{
    if (item == 0) {
        app.useIwad = 0;
        EndDialog(dialog, 0);
        return;
    }
    // With nothing selected there is no choice to take; the dialog stays open.
    if (!IsSlotItem(item))
        return;
    if (IsEmptySlot(SlotPathOfItem(item))) {
        Tell(dialog, "Bad Selection.\n\nUse \"(none)\" if you do not want to use an IWAD.",
                MB_ICONWARNING);
        return;
    }
    app.useIwad = 1;
    app.iwadIndex = static_cast<int32_t>(item - kFirstSlotItem);
    EndDialog(dialog, 0);
}

void OnAdd(HWND dialog, HWND list, LRESULT item)
{
    if (!IsSlotItem(item)) {
        Tell(dialog,
                "Cannot add an IWAD to this entry. Select the IWAD you want to replace from "
                "the list,\nthen try to add one.",
                MB_ICONWARNING);
        return;
    }
    // Owned by this dialog, the file dialog disables it, so Add cannot start a second one.
    char path[kPathSize] = "";
    if (!ChooseIwadFile(path, dialog))
        return;
    char* slot = SlotPathOfItem(item);
    std::snprintf(slot, kPathSize, "%s", path);  // at most 511 characters, whatever came back
    ReplaceItem(list, item, slot);
}

void OnRemove(HWND dialog, HWND list, LRESULT item)
{
    // No selection is answered like "(none)": there is no slot to empty.
    if (!IsSlotItem(item)) {
        Tell(dialog, "Not a WAD file, cannot remove.", MB_ICONINFORMATION);
        return;
    }
    ReplaceItem(list, item, kEmptySlot);
    std::strcpy(SlotPathOfItem(item), kEmptySlot);
}

}  // namespace

INT_PTR CALLBACK ChooseIwadProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    HWND list = GetDlgItem(dialog, IDC_IWADLIST);
    switch (message) {
    case WM_INITDIALOG:
        FillList(list);
        return TRUE;
    case WM_COMMAND:
        // Only the control id counts, whatever the notification.
        switch (LOWORD(wParam)) {
        case IDOK:
            OnOk(dialog, SelectedItem(list));
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_ADDIWAD:
            OnAdd(dialog, list, SelectedItem(list));
            return TRUE;
        case IDC_REMOVEIWAD:
            OnRemove(dialog, list, SelectedItem(list));
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
