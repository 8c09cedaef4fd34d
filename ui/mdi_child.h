// How an MDI child lives on the frame: its creation, its controls and their font, its menu on
// the frame while it is the active child, and how it is found among the others.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ui/app_state.h"
#include "ui/entry_ref.h"
#include "ui/window_record.h"

// Creates an MDI child of that class and title at the default place and size (WM_MDICREATE); null
// when the creation failed or the child refused it. The child finds createParam in the
// MDICREATESTRUCT of its WM_CREATE (MdiCreateParam).
HWND CreateMdiChild(const char* className, const char* title, LPARAM createParam = 0);

// The createParam that CreateMdiChild gave the child, from its WM_CREATE's lParam.
LPARAM MdiCreateParam(LPARAM createLParam);

// The one way an entry window opens: an MDI child of that class on the entry, titled with its
// name; the window takes the entry in its WM_CREATE (CreatedEntry). Null when the creation
// failed or the window refused the entry.
HWND CreateEntryWindow(const char* className, const EntryRef& entry);

// An entry window's caption, and its line in the Window menu, name its entry as ResolveEntry last
// found it: a rename, or its Undo, renames the window too.
void CaptionWithEntryName(HWND window, const EntryRef& entry);

// A child's caption set, and its line in the Window menu with it.
void SetChildCaption(HWND child, const char* caption);

// The entry that CreateEntryWindow gave the window, from its WM_CREATE's lParam; null for a
// window created otherwise.
const EntryRef* CreatedEntry(LPARAM createLParam);

// An entry window's WM_CREATE: its record attached, holding in its field entry the entry it was
// created on; null when it was created without one, and then refuses to open (WM_CREATE gives
// -1, and its WM_NCDESTROY frees whatever it attached).
template <typename Record>
Record* AttachEntryRecord(HWND window, LPARAM createLParam)
{
    const EntryRef* entry = CreatedEntry(createLParam);
    if (entry == nullptr)
        return nullptr;
    Record& record = AttachRecord<Record>(window);
    record.entry = *entry;
    return &record;
}

// An entry window's size as it opens, from its WM_CREATE: outer (the window's size that shows its
// content) cut to the MDI client's client area, at its top left. The window's smallest tracking
// size still holds when the client area is smaller.
void OpenAtSize(HWND child, SIZE outer);

// OpenAtSize for a window whose client area, without scroll bars of its own, is to be that size:
// its frame (caption and borders) measured in its WM_CREATE and added.
void OpenAtClientSize(HWND child, SIZE client);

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

// WM_SIZE of such a child while it is the active one: DEFMENU when minimised, its own menu
// otherwise. The size of another child (Tile, Cascade) leaves the menu as it is.
void SwitchMenuOnSize(HWND child, WPARAM sizeType, const FrameMenu& own);

// The rule of a child whose keyboard input belongs to one control, its list: the control takes the
// focus whenever the child gets it (the frame activated again, a box or dialog closed) or becomes
// the active child of the active frame. Called first in the child's window procedure with every
// message; control may be null while it does not exist.
void PassFocusToControl(HWND child, UINT message, LPARAM lParam, HWND control);

// Calls visit with each of the MDI client's own children, the MDI child windows, but for
// minimised children's icon titles (which have an owner).
template <typename Visit>
void ForEachMdiChild(Visit visit)
{
    for (HWND child = GetWindow(app.mdiClient, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindow(child, GW_OWNER) == nullptr)
            visit(child);
}

// The MDI child of that class that shows entry index (MSG_SHOWS_ENTRY), or null.
HWND FindChildShowing(const char* className, int32_t index);

// Restores the child if it is minimised and makes it the active one.
void ActivateChild(HWND child);
