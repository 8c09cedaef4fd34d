// The ENDOOM editor's commands on the screen as edited: typing, erasing, and the Options and Edit
// commands on the selected cells; and the screen written back into its entry. The window shows
// what they did.
#pragma once

#include <windows.h>

#include "lumps.h"
#include "ui/entry_ref.h"

constexpr int kColumns = kLumpsEndoomColumns;
constexpr int kRows = kLumpsEndoomRows;

struct CellPos {
    int column;
    int row;
};

// The caret, and the anchor of the selection: the rectangle of cells from the anchor to the
// caret.
struct EndoomCursor {
    CellPos caret;
    CellPos anchor;
};

inline LumpsTextCell& CellAt(LumpsEndoom& screen, int column, int row)
{
    return screen.cells[static_cast<size_t>(row * kColumns + column)];
}

inline const LumpsTextCell& CellAt(const LumpsEndoom& screen, int column, int row)
{
    return screen.cells[static_cast<size_t>(row * kColumns + column)];
}

// The selected cells: columns [left, right), rows [top, bottom).
RECT SelectedCells(const EndoomCursor& cursor);

// The caret moved to a cell (the nearest one on the screen): the selection then runs from the
// anchor to it when extending, and is the caret's cell alone otherwise.
void MoveCursor(EndoomCursor& cursor, CellPos to, bool extend);

// What a command did, for the window to show.
struct EndoomEdit {
    bool cellsChanged = false;  // the cells go back into the entry
    bool caretMoved = false;
    const char* step = "";      // the name of the step that changed cells make
    bool typed = false;         // typing: a run of it is one step
};

// A character typed into the editor, in UTF-16: a printable one of code page 437 goes into the
// caret's cell and the caret on to the next cell in reading order; Backspace blanks the cell
// before the caret, which takes the caret; Enter goes to the start of the next row. A character
// that code page 437 lacks beeps.
EndoomEdit TypeIntoScreen(wchar_t typed, LumpsEndoom& screen, EndoomCursor& cursor);

// Options > Text Color or Back Color (the colour dialog, owned by owner, on the caret's cell's
// colours), Options > Blink, Del (the selected cells blanked) and Ctrl+A (the whole screen
// selected, the caret at its end); any other command does nothing.
EndoomEdit RunEndoomCommand(HWND owner, int command, LumpsEndoom& screen, EndoomCursor& cursor);

// The screen goes back into its entry, which source shows, as the step that edit names; false when
// the entry is no longer there as a screen of 4,000 bytes. Bytes that stay as they were do not
// change the document.
bool WriteScreenBack(HWND source, EntryRef& entry, const LumpsEndoom& screen,
                     const EndoomEdit& edit);
