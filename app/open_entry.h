// What a double-click (or Enter) on an entry opens: the window for what the entry holds.
#pragma once

#include <cstdint>

// Opens the window for entry index of the document, or activates the one already showing it;
// PLAYPAL opens a palette editor. An entry of a type without a window opens nothing.
void OpenEntryWindow(int32_t index);
