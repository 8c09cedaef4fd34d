// The map window's commands, on the whole map: the marker and the lumps behind it.
#pragma once

#include <windows.h>

#include <string>

#include "lumps.h"
#include "ui/entry_ref.h"

// The map whose marker ref is now; false when the marker is gone or starts no map any more.
bool FindShownMap(EntryRef& marker, LumpsMapRange* range);

// Why FindShownMap found no map, as a sentence that names the map.
std::string MapMissing(EntryRef& marker);

// Carries out one of IDM_CUT, IDM_COPY, IDM_PASTE, IDM_SELECTALL, IDM_CHANGETYPE and
// IDM_CLOSEWINDOW for the map window on the map of marker; any other id does nothing. True when
// the map's lumps changed, so that the window reads them again. Cut and Close destroy the window.
bool RunMapCommand(HWND window, int command, EntryRef& marker);
