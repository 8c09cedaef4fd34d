#include "ui/offsets_dialog.h"

#include <cstdlib>
#include <iterator>

#include "resource.h"
#include "ui/app_state.h"
#include "ui/message_box.h"

namespace {

constexpr int kLimit = 4095;  // offsets beyond it no longer type as a picture

// The radio buttons in the order of the modes.
constexpr int kModeButtons[] = {IDC_OFFSETABSOLUTE, IDC_OFFSETRELATIVE, IDC_OFFSETMONSTER,
                                IDC_OFFSETPROJECTILE, IDC_OFFSETWEAPON};

LumpsOffsetMode CheckedMode(HWND dialog)
{
    for (int i = 0; i < static_cast<int>(std::size(kModeButtons)); ++i)
        if (IsDlgButtonChecked(dialog, kModeButtons[i]) == BST_CHECKED)
            return static_cast<LumpsOffsetMode>(i);
    return LumpsOffsetMode::absolute;
}

// X and Y count for absolute and relative only; a preset works them out.
void EnableNumbers(HWND dialog)
{
    const LumpsOffsetMode mode = CheckedMode(dialog);
    const BOOL numbers = mode == LumpsOffsetMode::absolute || mode == LumpsOffsetMode::relative;
    EnableWindow(GetDlgItem(dialog, IDC_OFFSETX), numbers);
    EnableWindow(GetDlgItem(dialog, IDC_OFFSETY), numbers);
}

// The whole text of the edit as a number within the limit (GetDlgItemInt takes "12a" as 12
// under Wine); a longer text than the buffer holds is no such number either.
bool ReadNumber(HWND dialog, int id, int32_t* value)
{
    char text[16] = "";
    const UINT length = GetDlgItemTextA(dialog, id, text, sizeof text);
    if (length == 0 || length >= sizeof text - 1)
        return false;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < -kLimit || number > kLimit)
        return false;
    *value = static_cast<int32_t>(number);
    return true;
}

void SetNumbers(HWND dialog, int32_t x, int32_t y)
{
    SetDlgItemInt(dialog, IDC_OFFSETX, static_cast<UINT>(x), TRUE);
    SetDlgItemInt(dialog, IDC_OFFSETY, static_cast<UINT>(y), TRUE);
}

INT_PTR CALLBACK OffsetsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* change = reinterpret_cast<LumpsOffsetChange*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        change = reinterpret_cast<LumpsOffsetChange*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SetNumbers(dialog, change->x, change->y);
        CheckRadioButton(dialog, IDC_OFFSETABSOLUTE, IDC_OFFSETWEAPON,
                         kModeButtons[static_cast<int>(change->mode)]);
        EnableNumbers(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            LumpsOffsetChange answer;
            answer.mode = CheckedMode(dialog);
            if (!IsWindowEnabled(GetDlgItem(dialog, IDC_OFFSETX))) {
                *change = answer;
                EndDialog(dialog, IDOK);
            } else if (ReadNumber(dialog, IDC_OFFSETX, &answer.x) &&
                       ReadNumber(dialog, IDC_OFFSETY, &answer.y)) {
                *change = answer;
                EndDialog(dialog, IDOK);
            } else {
                Tell(dialog, "X and Y are whole numbers from -4,095 to 4,095.", MB_ICONWARNING);
            }
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            if (HIWORD(wParam) != BN_CLICKED)
                return FALSE;
            // Relative starts from no change, Absolute from the first picture's offsets again.
            if (LOWORD(wParam) == IDC_OFFSETRELATIVE || LOWORD(wParam) == IDC_OFFSETABSOLUTE) {
                const bool relative = LOWORD(wParam) == IDC_OFFSETRELATIVE;
                SetNumbers(dialog, relative ? 0 : change->x, relative ? 0 : change->y);
            }
            EnableNumbers(dialog);
            return FALSE;
        }
    }
    return FALSE;
}

}  // namespace

bool AskOffsets(HWND owner, LumpsOffsetChange* change)
{
    return DialogBoxParamA(app.appInstance, "OFFSETS", owner, OffsetsProc,
                           reinterpret_cast<LPARAM>(change)) == IDOK;
}
