// What the palette editor changes: its Edit menu (Copy, Paste, Import Palette, Export Palette,
// Reset Palette, Reset All) and the colour of a swatch. Each change writes PLAYPAL back into the
// document, marks it changed and repaints the editor's swatch view.
#pragma once

#include <windows.h>

// Runs a PLAYPALMENU Edit command on the palette that the editor shows; other commands do
// nothing.
void RunPaletteCommand(HWND editor, int command);

// Opens the standard colour dialog on colour swatch (0 to 255) of the shown palette; OK sets it.
void EditSwatchColor(HWND editor, int swatch);

// Keeps PLAYPAL as the document holds it now (nothing when it has no PLAYPAL of 14 palettes),
// for Reset without an IWAD; called when a document is loaded, created or closed.
void KeepLoadedPlaypal();
