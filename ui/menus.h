// The menu rule for the document commands.
#pragma once

#include "ui/app_state.h"

// Enables or greys Close, Save, Save As and New Directory in all eight menus from the document
// flags.
void UpdateMenuState();
