// Checks a shown dialog against its template, as the dialog manager built it.
#pragma once

#include <windows.h>

#include <vector>

namespace ui {

struct TemplateControl {
    int id;
    const char* className;
    const char* text;  // nullptr: not compared (a list box shows no window text)
    DWORD style;
    RECT units;        // x, y, width, height in dialog units
};

// Caption, window style, client size in dialog units, the "MS Sans Serif" 8-point font, and the
// controls in template order (child order): id, class, text, style, position and size.
void ExpectDialogTemplate(HWND dialog, const char* caption, DWORD style, SIZE units,
                          const std::vector<TemplateControl>& controls);

}  // namespace ui
