// The menu rule for the document commands.
#pragma once

#include "ui/app_state.h"

// Enables or greys Close, Save, Save As and New Directory in all eight menus from the document
// flags, and names the steps of Undo and Redo in the Edit menus that take back the document's
// steps (all but the text window's, whose Undo is its edit control's).
void UpdateMenuState();
