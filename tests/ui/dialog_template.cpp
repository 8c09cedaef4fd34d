/*
 * Compares a live dialog with the values of its resource template: first the window as a whole,
 * then its font, then its children one by one. Expected sizes are given in dialog units and
 * converted with the dialog's own font through MapDialogRect, so they follow the font's metrics.
 * The controls are walked in child order beside the expected list, so one missing or extra control
 * shifts each comparison after it.
 */
#include "tests/ui/dialog_template.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/harness.h"

namespace ui {

void ExpectDialogTemplate(HWND dialog, const char* caption, DWORD style, SIZE units,
                          const std::vector<TemplateControl>& controls)
{
    EXPECT_EQ(WindowText(dialog), caption);
    // A shown dialog also carries WS_VISIBLE, WS_CLIPSIBLINGS and DS_3DLOOK, which the system
    // adds.
    DWORD added = WS_VISIBLE | WS_CLIPSIBLINGS | DS_3DLOOK;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)) & ~added, style);
    EXPECT_EQ(GetMenu(dialog), nullptr);
    RECT size = {0, 0, units.cx, units.cy};
    MapDialogRect(dialog, &size);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);

    LOGFONTA font = {};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    HDC screen = GetDC(nullptr);
    // A negative height asks for character height without internal leading. At 96 dots per inch 8
    // points give 8 * 96 / 72, rounded to 11, so lfHeight is -11.
    EXPECT_EQ(font.lfHeight, -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");

    HWND child = GetWindow(dialog, GW_CHILD);
    for (const TemplateControl& c : controls) {
        SCOPED_TRACE("control " + std::to_string(c.id));
        ASSERT_NE(child, nullptr);
        // The cast brings a control id of 65535 back to -1, the way a template writes it.
        EXPECT_EQ(static_cast<short>(GetDlgCtrlID(child)), c.id);
        char className[32] = "";
        GetClassNameA(child, className, sizeof className);
        EXPECT_STREQ(className, c.className);
        if (c.text != nullptr) {
            EXPECT_EQ(WindowText(child), c.text);
        }
        // The dialog manager turns a control's WS_BORDER into WS_EX_CLIENTEDGE.
        DWORD childStyle = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
        if (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)
            childStyle |= WS_BORDER;
        EXPECT_EQ(childStyle, c.style);
        // Position and size are each converted from dialog units.
        RECT expected = c.units;
        MapDialogRect(dialog, &expected);
        RECT actual;
        GetWindowRect(child, &actual);
        // The two corners go as two points from screen to client coordinates, in which the
        // template's positions are measured.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        EXPECT_EQ(actual.right - actual.left, expected.right);
        EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr) << "more controls than the template has";
}

}  // namespace ui
