// What the palette editor changes: its Edit menu (Copy, Paste, Import Palette, Export Palette,
// Reset Palette, Reset All) and the colour of a swatch. Each change writes PLAYPAL back into the
// document, marks it changed and repaints the editor's swatch view.
#pragma once

#include <windows.h>

// Runs a PLAYPALMENU Edit command on palette (0 to 13), the one that the editor shows; other
// commands do nothing.
void RunPaletteCommand(HWND editor, int command, int palette);

// Opens the standard colour dialog on colour swatch (0 to 255) of palette; OK sets it.
void EditSwatchColor(HWND editor, int palette, int swatch);
