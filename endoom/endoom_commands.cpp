#include "endoom/endoom_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "endoom/color_dialog.h"
#include "resource.h"
#include "ui/app_state.h"
#include "ui/document.h"

namespace {

// The typed character as a printable code page 437 byte; false for control characters and
// characters that code page 437 lacks.
bool TypedToCp437(wchar_t wide, uint8_t* cp437)
{
    if (wide < L' ' || wide == 0x7F)
        return false;
    char converted = 0;
    BOOL usedDefault = FALSE;
    if (WideCharToMultiByte(437, WC_NO_BEST_FIT_CHARS, &wide, 1, &converted, 1, nullptr,
                            &usedDefault) != 1 ||
        usedDefault)
        return false;
    // Wine gives the default '?' for a character the code page lacks without saying so: the
    // byte must come back as the character typed.
    wchar_t back = 0;
    if (MultiByteToWideChar(437, 0, &converted, 1, &back, 1) != 1 || back != wide)
        return false;
    *cp437 = static_cast<uint8_t>(converted);
    return true;
}

template <typename Change>
EndoomEdit ChangeSelectedCells(const char* step, LumpsEndoom& screen, const EndoomCursor& cursor,
                               Change change)
{
    const RECT cells = SelectedCells(cursor);
    for (int row = cells.top; row < cells.bottom; ++row)
        for (int column = cells.left; column < cells.right; ++column)
            change(CellAt(screen, column, row));
    return {true, false, step};
}

constexpr char kTyping[] = "Typing";

EndoomEdit TypeCharacter(uint8_t character, LumpsEndoom& screen, EndoomCursor& cursor)
{
    CellAt(screen, cursor.caret.column, cursor.caret.row).character = character;
    // On to the next cell in reading order; the last cell keeps the caret.
    CellPos next = cursor.caret;
    if (++next.column == kColumns && next.row + 1 < kRows)
        next = {0, next.row + 1};
    MoveCursor(cursor, next, false);
    return {true, true, kTyping, true};
}

EndoomEdit EraseBack(LumpsEndoom& screen, EndoomCursor& cursor)
{
    CellPos before = cursor.caret;
    if (before.column > 0)
        --before.column;
    else if (before.row > 0)
        before = {kColumns - 1, before.row - 1};
    else
        return {};
    MoveCursor(cursor, before, false);
    CellAt(screen, before.column, before.row).character = ' ';
    return {true, true, kTyping, true};
}

}  // namespace

RECT SelectedCells(const EndoomCursor& cursor)
{
    // The caret may lie on either side of the anchor: caret (5, 2) and anchor (3, 4) give columns
    // [3, 6) and rows [2, 5).
    return {std::min(cursor.caret.column, cursor.anchor.column),
            std::min(cursor.caret.row, cursor.anchor.row),
            std::max(cursor.caret.column, cursor.anchor.column) + 1,
            std::max(cursor.caret.row, cursor.anchor.row) + 1};
}

void MoveCursor(EndoomCursor& cursor, CellPos to, bool extend)
{
    // Callers rely on the clamp and pass positions one step off the screen.
    cursor.caret = {std::clamp(to.column, 0, kColumns - 1), std::clamp(to.row, 0, kRows - 1)};
    if (!extend)
        cursor.anchor = cursor.caret;
}

EndoomEdit TypeIntoScreen(wchar_t typed, LumpsEndoom& screen, EndoomCursor& cursor)
{
    uint8_t character = 0;
    // Backspace and Enter are taken first, as TypedToCp437 refuses control characters.
    if (typed == '\b')
        return EraseBack(screen, cursor);
    if (typed == '\r') {
        // On the last row the clamp leaves the caret in that row, at its start.
        MoveCursor(cursor, {0, cursor.caret.row + 1}, false);
        return {false, true};
    }
    if (TypedToCp437(typed, &character))
        return TypeCharacter(character, screen, cursor);
    // Other control characters, such as Esc, are ignored silently.
    if (typed >= ' ')
        MessageBeep(0);
    return {};
}

EndoomEdit RunEndoomCommand(HWND owner, int command, LumpsEndoom& screen, EndoomCursor& cursor)
{
    switch (command) {
    case IDM_COLOR: {
        const LumpsTextCell& caret = CellAt(screen, cursor.caret.column, cursor.caret.row);
        CellColors colors = {caret.foreground, caret.background};
        // The screen and the cursor are the window's own: gone with it when it closed under the
        // dialog.
        if (!ChooseCellColors(owner, &colors) || !IsWindow(owner))
            return {};
        return ChangeSelectedCells("Color", screen, cursor, [&](LumpsTextCell& cell) {
            cell.foreground = colors.foreground;
            cell.background = colors.background;
        });
    }
    case IDM_BLINK:
        return ChangeSelectedCells("Blink", screen, cursor,
                                   [](LumpsTextCell& cell) { cell.blink = !cell.blink; });
    case IDM_DELETEENTRY:
        // The Del key, through its accelerator.
        return ChangeSelectedCells("Delete", screen, cursor,
                                   [](LumpsTextCell& cell) { cell.character = ' '; });
    case IDM_SELECTALL:
        // Ctrl+A, through its accelerator.
        cursor.anchor = {0, 0};
        MoveCursor(cursor, {kColumns - 1, kRows - 1}, true);
        return {false, true};
    }
    return {};
}

bool WriteScreenBack(HWND source, EntryRef& entry, const LumpsEndoom& screen,
                     const EndoomEdit& edit)
{
    const int32_t index = ResolveEntry(*app.currentWad, entry);
    const LumpsBytes old = LumpsEntryBytes(*app.currentWad, index);
    if (index < 0 || old.size != kLumpsEndoomSize)
        return false;
    const std::vector<uint8_t> bytes = LumpsWriteEndoom(screen);
    if (std::memcmp(bytes.data(), old.data, kLumpsEndoomSize) == 0)
        return true;
    // Typing into this entry joins the typing step before it; the entry's id keys it.
    const uint64_t mergeKey = edit.typed ? app.currentWad->entryIds[static_cast<size_t>(index)] : 0;
    const DocumentStep step(source, edit.step, mergeKey);
    ReplaceEntryBytes(index, bytes);
    return true;
}
