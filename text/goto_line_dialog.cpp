/*
 * Runs a modal dialog that asks for a line number and hands it back only when it lies in range.
 * AskLineNumber puts the line count into a record on its own stack, and the dialog procedure reads
 * the limit from it and writes the answer into it.
 */
#include "text/goto_line_dialog.h"

#include <cstdlib>
#include <string>

#include "resource.h"
#include "ui/app_state.h"
#include "ui/message_box.h"

namespace {

struct LineRequest {
    size_t lineCount;
    size_t line;
};

// The number typed, or 0 when there is none or it is longer than any line count.
size_t TypedNumber(HWND dialog)
{
    char typed[16] = "";
    GetDlgItemTextA(dialog, IDC_LINEEDIT, typed, sizeof typed);
    return std::strtoull(typed, nullptr, 10);
}

// The record's address comes with WM_INITDIALOG and is kept in DWLP_USER, from where later
// messages fetch it.
INT_PTR CALLBACK GoToLineProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* request = reinterpret_cast<LineRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        request = reinterpret_cast<LineRequest*>(lParam);
        const std::string range = "Line (1 to " + std::to_string(request->lineCount) + "):";
        SetDlgItemTextA(dialog, IDC_LINERANGE, range.c_str());
        // Ten digits hold every line count a lump can have.
        SendDlgItemMessageA(dialog, IDC_LINEEDIT, EM_LIMITTEXT, 10, 0);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            const size_t line = TypedNumber(dialog);
            // An empty field reads as 0, so it is refused like a number too large: with 120 lines,
            // 0 and 121 are refused and 120 is taken.
            if (line < 1 || line > request->lineCount) {
                const std::string why =
                    "Enter a line from 1 to " + std::to_string(request->lineCount) + ".";
                Tell(dialog, why, MB_ICONWARNING);
                SetFocus(GetDlgItem(dialog, IDC_LINEEDIT));
                return TRUE;
            }
            request->line = line;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

bool AskLineNumber(HWND owner, size_t lineCount, size_t* line)
{
    LineRequest request = {lineCount, 0};
    // Cancel and a dialog that could not be created both give something other than IDOK, and *line
    // is then left as it was.
    if (DialogBoxParamA(app.appInstance, "GOTOLINE", owner, GoToLineProc,
                        reinterpret_cast<LPARAM>(&request)) != IDOK)
        return false;
    *line = request.line;
    return true;
}
