// How an MDI child lives on the frame: its creation, its controls and their font, its menu on
// the frame while it is the active child, and how the children hear of changes to the document.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/app_state.h"

// Creates an MDI child of that class and title at the default place and size (WM_MDICREATE); null
// when the creation failed or the child refused it. The child finds createParam in the
// MDICREATESTRUCT of its WM_CREATE (MdiCreateParam).
HWND CreateMdiChild(const char* className, const char* title, LPARAM createParam = 0);

// The createParam that CreateMdiChild gave the child, from its WM_CREATE's lParam.
LPARAM MdiCreateParam(LPARAM createLParam);

// A control of a child window, without text, at that place in the child's client area.
HWND CreateChildControl(HWND child, const char* className, DWORD style, int id, int x, int y,
                        int width, int height);

// The font of a child window's lists and text areas ("Courier New", lfHeight -11, FW_NORMAL,
// every other field 0); the window deletes it in its WM_DESTROY.
HFONT CreateChildListFont();

// Puts menu on the frame (WM_MDISETMENU), brings the menus up to date and redraws the menu bar.
void ShowFrameMenu(const FrameMenu& menu);

// WM_MDIACTIVATE of a child with a menu of its own: its menu when it is the one being activated,
// DEFMENU otherwise.
void SwitchMenuOnActivate(HWND child, LPARAM activated, const FrameMenu& own);

// WM_SIZE of such a child: DEFMENU when minimised, its own menu otherwise.
void SwitchMenuOnSize(WPARAM sizeType, const FrameMenu& own);

// The rule of a child whose keyboard input belongs to one control, its list: the control takes the
// focus whenever the child gets it (the frame activated again, a box or dialog closed) or becomes
// the active child of the active frame. Called first in the child's window procedure with every
// message; control may be null while it does not exist.
void PassFocusToControl(HWND child, UINT message, LPARAM lParam, HWND control);

// What a change of the document touched: only the bytes of lumps, or the directory (entries
// added, removed, moved or renamed).
enum class DocumentChange : WPARAM { lump = 1, directory = 2 };

// The document has changed: docSaved cleared and the menus brought up to date, then every MDI
// child but source is sent MSG_DOCUMENT_CHANGED, so that the windows showing the document
// read it again.
void MarkDocumentChanged(HWND source, DocumentChange change);

// Entry index of the document takes these bytes (its name stays), then MarkDocumentChanged with
// DocumentChange::lump. Running out of memory for the copy ends the program.
void WriteEntryBytes(HWND source, int32_t index, const std::vector<uint8_t>& bytes);

// The MDI child of that class that shows entry index (MSG_SHOWS_ENTRY), or null.
HWND FindChildShowing(const char* className, int32_t index);

// Restores the child if it is minimised and makes it the active one.
void ActivateChild(HWND child);
