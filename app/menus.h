// The menu rule for the document commands, and how MDI children put their menu on the frame.
#pragma once

#include "app/app_state.h"

// Enables or greys Close, Save, Save As and New Directory in all six menus from the document flags.
void UpdateMenuState();

// Puts menu on the frame (WM_MDISETMENU), brings the menus up to date and redraws the menu bar.
void ShowFrameMenu(const FrameMenu& menu);

// WM_MDIACTIVATE of a child with a menu of its own: its menu when it is the one being activated,
// DEFMENU otherwise.
void SwitchMenuOnActivate(HWND child, LPARAM activated, const FrameMenu& own);

// WM_SIZE of such a child: DEFMENU when minimised, its own menu otherwise.
void SwitchMenuOnSize(WPARAM sizeType, const FrameMenu& own);
