/*
 * Fills the About box's text control when the box opens and ends the box on OK or Cancel.
 */
#include "app/about_dialog.h"

#include "resource.h"

namespace {

const char kAboutText[] =
    "Tarvok " TARVOK_VERSION "\n"
    "\n"
    "An editor for WAD files, the archives of game data: it lists a WAD's entries, shows their "
    "bytes, and lets you add, rename, delete, copy, import and export entries, view the game's "
    "palettes and save the WAD again.\n"
    "\n"
    "Free to use and to pass on.";

}  // namespace

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextA(dialog, IDC_ABOUTTEXT, kAboutText);
        return TRUE;
    case WM_COMMAND:
        // Esc and the title bar's close button also arrive here as IDCANCEL, because the dialog
        // manager turns both into that command.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}
