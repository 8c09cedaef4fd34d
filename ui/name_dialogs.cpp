#include "ui/name_dialogs.h"

#include "pellam.h"
#include "resource.h"
#include "ui/message_box.h"

namespace {

constexpr int kNameBufferSize = 9;
constexpr int kMaxNameLength = 8;

// What a running name dialog keeps between WM_INITDIALOG and OK; each kind has its own.
struct NameDialogState {
    char* nameBuffer;
};

NameDialogState newEntryState;
NameDialogState renameState;

// Reads the edit control's text into the caller's 9-byte buffer and makes it a valid name.
bool AcceptName(const NameDialogState& state, HWND dialog)
{
    HWND edit = GetDlgItem(dialog, IDC_NAMEEDIT);
    LRESULT length = SendMessageA(edit, EM_LINELENGTH, 0, 0);
    if (length > kMaxNameLength) {
        Tell(dialog, "Too many characters in the name - maximum is 8.", MB_ICONWARNING);
        return false;
    }
    // EM_GETLINE takes the buffer's capacity in its first word and writes no terminator.
    *reinterpret_cast<WORD*>(state.nameBuffer) = kNameBufferSize;
    SendMessageA(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(state.nameBuffer));
    state.nameBuffer[length] = '\0';
    PellamValidateEntryName(state.nameBuffer);
    return true;
}

INT_PTR NameDialogProc(NameDialogState& state, HWND dialog, UINT message, WPARAM wParam,
                       LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        state.nameBuffer = reinterpret_cast<char*>(lParam);
        SendDlgItemMessageA(dialog, IDC_NAMEEDIT, EM_LIMITTEXT, kMaxNameLength, 0);
        SendDlgItemMessageA(dialog, IDC_NAMEEDIT, WM_SETTEXT, 0,
                            reinterpret_cast<LPARAM>(state.nameBuffer));
        return TRUE;  // the focus goes to the first tab stop, OK, so Enter takes the offered name
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            if (AcceptName(state, dialog))
                EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK NewEntryNameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return NameDialogProc(newEntryState, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK RenameEntryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return NameDialogProc(renameState, dialog, message, wParam, lParam);
}
