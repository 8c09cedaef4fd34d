// The menu rule for the document commands.
#pragma once

#include "ui/app_state.h"

// Enables or greys Close, Save, Save As and New Directory in all seven menus from the document
// flags, and names the steps of Undo and Redo in the six Edit menus from the history.
void UpdateMenuState();
