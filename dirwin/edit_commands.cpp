#include "dirwin/edit_commands.h"

#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "app/file_dialogs.h"
#include "app/menus.h"
#include "dirwin/dir_window.h"
#include "dirwin/entry_info.h"
#include "dirwin/name_dialogs.h"
#include "drennic.h"
#include "fosker.h"
#include "pellam.h"
#include "resource.h"

namespace {

// The name being edited, with room for its terminator; the ninth byte is zero whenever a
// command starts.
char nameBuffer[9];

void Tell(const char* text, UINT icon)
{
    MessageBoxA(app.frameWnd, text, "Tarvok", icon);
}

void CopyEntryName(int index)
{
    std::memcpy(nameBuffer, app.currentWad->entries[static_cast<size_t>(index)].name, 8);
    nameBuffer[8] = '\0';
}

// The finishing steps: refill the list, describe its first entry, mark the document changed.
void Refill(HWND window)
{
    FillEntryList(window);
}

void Refresh(HWND window)
{
    RefreshEntryInfo(window, DirDumpLines());
}

void MarkChanged()
{
    app.docSaved = 0;
    UpdateMenuState();
}

void FinishEdit(HWND window)
{
    Refill(window);
    Refresh(window);
    MarkChanged();
}

// The selected indices in ascending order, ended by -1; the caller frees the list.
int32_t* SelectedIndexList(HWND list)
{
    int count = CountSelected(list);
    auto* indices = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (count + 1u)));
    if (indices == nullptr)
        FatalError("Memory allocation failure");
    CollectSelected(list, indices, count);
    return indices;
}

// Paste and New Entry go before the first selected entry, or to the top when none is selected.
int InsertPosition(HWND list)
{
    return CountSelected(list) != 0 ? FirstSelected(list) : 0;
}

bool SeveralSelected(HWND list)
{
    return !OneSelected(list) && CountSelected(list) != 0;
}

void Cut(HWND window, HWND list)
{
    if (!AnySelected(list)) {
        Tell("Cannot cut, no items selected.", MB_ICONINFORMATION);
        return;
    }
    int32_t* indices = SelectedIndexList(list);
    DrennicCutEntries(app.currentWad, indices);
    std::free(indices);
    FinishEdit(window);
}

void Copy(HWND window, HWND list)
{
    if (!AnySelected(list)) {
        Tell("Cannot copy, no items selected", MB_ICONINFORMATION);
        return;
    }
    int32_t* indices = SelectedIndexList(list);
    DrennicCopyEntries(app.currentWad, indices);
    std::free(indices);
    Refill(window);
    Refresh(window);
}

void Paste(HWND window, HWND list)
{
    if (SeveralSelected(list)) {
        Tell("Cannot paste. Select one location at\nwhich you want to paste", MB_ICONWARNING);
        return;
    }
    if (DrennicIsEmpty()) {
        Tell("Clipboard is empty", MB_ICONINFORMATION);
        return;
    }
    DrennicPasteEntries(app.currentWad, InsertPosition(list));
    FinishEdit(window);
}

void NewEntry(HWND window, HWND list)
{
    if (SeveralSelected(list)) {
        Tell("Cannot create a new entry. Select one location at\nwhich you want to insert a new "
             "entry",
             MB_ICONWARNING);
        return;
    }
    int position = InsertPosition(list);
    std::strcpy(nameBuffer, "NEWENTRY");
    if (DialogBoxParamA(app.appInstance, "NEWNAMEENTRY", window, NewEntryNameProc,
                        reinterpret_cast<LPARAM>(nameBuffer)) != 1)
        return;
    PellamInsertEntry(app.currentWad, position, nameBuffer);
    FinishEdit(window);
}

void DeleteEntries(HWND window, HWND list)
{
    if (!AnySelected(list)) {
        Tell("Unable to delete. Select at\nleast one entry to delete.", MB_ICONWARNING);
        return;
    }
    SetCursor(app.waitCursor);
    // From the top down, so every index still to be deleted stays valid; the list is not
    // touched, so its selection still describes the record as it was.
    for (int32_t i = app.currentWad->numEntries - 1; i >= 0; --i)
        if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
            PellamDeleteEntry(app.currentWad, i);
    SetCursor(app.arrowCursor);
    FinishEdit(window);
}

void RenameEntry(HWND window, HWND list)
{
    if (!OneSelected(list)) {
        Tell("Unable to rename. Select one entry to rename.", MB_ICONWARNING);
        return;
    }
    int index = FirstSelected(list);
    CopyEntryName(index);
    if (DialogBoxParamA(app.appInstance, "RENAMEENTRY", window, RenameEntryProc,
                        reinterpret_cast<LPARAM>(nameBuffer)) != 1)
        return;
    std::memcpy(app.currentWad->entries[static_cast<size_t>(index)].name, nameBuffer, 8);
    FinishEdit(window);
}

void ImportLump(HWND window, HWND list)
{
    if (!OneSelected(list)) {
        Tell("Unable to import. Select one entry to rename.", MB_ICONWARNING);
        return;
    }
    int index = FirstSelected(list);
    char path[kPathSize] = "";
    if (!ChooseLumpToImport(path))
        return;
    uint8_t* data = nullptr;
    int32_t size = 0;
    if (!FoskerLoadLump(&data, &size, path)) {
        // Unreadable, or too large for an entry: the entry keeps its bytes, and the user learns
        // that the import did not happen.
        std::free(data);
        Tell("Could not open file", MB_ICONWARNING);
        return;
    }
    CopyEntryName(index);
    PellamReplaceEntry(app.currentWad, index, nameBuffer, data, size);
    std::free(data);
    FinishEdit(window);
}

void ExportLump(HWND list)
{
    if (!OneSelected(list)) {
        Tell("Unable to export. Select one entry to rename.", MB_ICONWARNING);
        return;
    }
    auto index = static_cast<size_t>(FirstSelected(list));
    if (app.currentWad->entries[index].size == 0) {
        Tell("Unable to export. Entry is zero length.", MB_ICONWARNING);
        return;
    }
    char path[kPathSize] = "";
    if (!ChooseLumpToExport(path))
        return;
    if (!FoskerSaveLump(app.currentWad->lumpData[index], app.currentWad->entries[index].size, path))
        Tell("Error saving file", MB_ICONWARNING);
}

void ChangeWadType(HWND window)
{
    WadRecord* wad = app.currentWad;
    bool isPwad = WadTypeValue(wad->type) == WadTypeValue("PWAD");
    SetWadType(wad, WadTypeValue(isPwad ? "IWAD" : "PWAD"));
    Refresh(window);
    MarkChanged();
}

}  // namespace

void RunEditCommand(HWND window, int command)
{
    nameBuffer[8] = '\0';
    HWND list = GetDlgItem(window, IDC_ENTRYLIST);
    switch (command) {
    case IDM_CUT:
        Cut(window, list);
        break;
    case IDM_COPY:
        Copy(window, list);
        break;
    case IDM_PASTE:
        Paste(window, list);
        break;
    case IDM_NEWENTRY:
        NewEntry(window, list);
        break;
    case IDM_DELETEENTRY:
        DeleteEntries(window, list);
        break;
    case IDM_RENAMEENTRY:
        RenameEntry(window, list);
        break;
    case IDM_IMPORT:
        ImportLump(window, list);
        break;
    case IDM_EXPORT:
        ExportLump(list);
        break;
    case IDM_SELECTALL:
        SendMessageA(list, LB_SETSEL, TRUE, -1);
        break;
    case IDM_CHANGETYPE:
        ChangeWadType(window);
        break;
    case IDM_CLOSEWINDOW:
        SendMessageA(window, WM_CLOSE, 0, 0);
        break;
    }
}
