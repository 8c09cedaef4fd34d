// A window's own record: attached in its WM_CREATE, kept in GWLP_USERDATA, freed in its
// WM_NCDESTROY. One record per window, so that two windows of a class never share their state.
#pragma once

#include <windows.h>

#include <new>

#include "ui/app_state.h"
#include "ui/message_box.h"

// A new, value-initialised record, attached to window; without the memory for it the program ends.
template <typename Record>
Record& AttachRecord(HWND window)
{
    auto* record = new (std::nothrow) Record{};
    if (record == nullptr)
        FatalError("Memory allocation failed", MB_ICONINFORMATION);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
    return *record;
}

// The record of a window of the record's own class: null before AttachRecord and after
// FreeRecord. The window procedure asks with its own window.
template <typename Record>
Record* RecordOf(HWND window)
{
    return reinterpret_cast<Record*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The record of any window: null when the window is not of class className, whose windows alone
// hold a Record.
template <typename Record>
Record* RecordOf(HWND window, const char* className)
{
    char name[64] = "";
    if (GetClassNameA(window, name, sizeof name) == 0 || lstrcmpA(name, className) != 0)
        return nullptr;
    return RecordOf<Record>(window);
}

// Deletes the record and detaches it, so that the last messages find none.
template <typename Record>
void FreeRecord(HWND window)
{
    delete RecordOf<Record>(window);
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
}
