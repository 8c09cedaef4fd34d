#include "map/map_commands.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "drennic.h"
#include "pellam.h"
#include "resource.h"
#include "ui/app_state.h"
#include "ui/document.h"
#include "ui/mdi_child.h"
#include "ui/message_box.h"

namespace {

// The entries [marker, end) as the libraries take a list: ascending, ended by -1.
std::vector<int32_t> MapEntries(const LumpsMapRange& range)
{
    std::vector<int32_t> indices;
    for (int32_t i = range.marker; i < range.end; ++i)
        indices.push_back(i);
    indices.push_back(-1);
    return indices;
}

// The name of the map that the clipboard holds alone (a marker and its lumps, nothing else); an
// empty name when it holds anything else. Reads a copy of it.
std::string ClipboardMap()
{
    WadRecord clip = {};
    DrennicPasteEntries(&clip, 0);
    LumpsMapRange range;
    std::string name;
    if (LumpsFindMap(clip, 0, &range) && range.end == clip.numEntries)
        name = EntryName(RefToEntry(clip, 0));
    PellamDeallocWad(&clip);
    return name;
}

// Paste: the clipboard's map takes the place of this one, under this one's marker name, and the
// window goes on showing it.
bool PasteOverMap(HWND window, EntryRef& marker, const LumpsMapRange& range)
{
    if (DrennicIsEmpty()) {
        Tell(app.frameWnd, "Clipboard is empty", MB_ICONINFORMATION);
        return false;
    }
    const std::string pasted = ClipboardMap();
    if (pasted.empty()) {
        Tell(app.frameWnd,
             "The clipboard holds no map. Copy or cut a map (its marker and its lumps) first.",
             MB_ICONINFORMATION);
        return false;
    }
    const std::string name = EntryName(marker);
    const std::string question = "Replace the map " + name + " with the map " + pasted +
                                 " from the clipboard?\nIt keeps the name " + name + ".";
    const std::vector<uint32_t> meant = EntryIdsOf(*app.currentWad, range.marker, range.end);
    if (Tell(app.frameWnd, question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    // The marker is the window's own: gone with it when the window was closed under the box.
    LumpsMapRange now;
    if (!IsWindow(window) || !FindShownMap(marker, &now) ||
        EntryIdsOf(*app.currentWad, now.marker, now.end) != meant) {
        Tell(app.frameWnd, kChangedUnderBox, MB_ICONWARNING);
        return false;
    }
    // The marker stays, so that this window follows the map through Undo and Redo: it takes the
    // copy's marker bytes, and the copy's lumps go in behind the map before its own lumps go. A
    // step that runs out of memory on the way is taken back whole.
    std::vector<PellamEntry> copies;
    const DocumentStep step(window, "Paste");
    const bool taken = DrennicGetEntries(copies) && !copies.empty();
    PellamEntry pastedMarker = {};
    if (taken) {
        pastedMarker = copies.front();
        copies.erase(copies.begin());
    }
    LumpsMapRange lumps = now;
    ++lumps.marker;
    bool done = taken && DocumentInsertEntries(now.end, copies);
    if (done && DocumentSetEntryData(now.marker, pastedMarker.data, pastedMarker.size))
        pastedMarker.data = nullptr;  // the record's, which a step taken back frees
    else
        done = false;
    if (!done || !DocumentDeleteEntries(MapEntries(lumps).data())) {
        for (PellamEntry& copy : copies)
            std::free(copy.data);
        std::free(pastedMarker.data);
        Tell(app.frameWnd, "Memory allocation failed", MB_ICONWARNING);
        return false;
    }
    return true;
}

// Select All: the directory window (opened again when it was closed) selects the map alone.
void SelectMapEntries(const LumpsMapRange& range)
{
    if (!app.dirWindowOpen)
        SendMessageA(app.frameWnd, WM_COMMAND, IDM_NEWDIR, 0);
    if (!app.dirWindowOpen)
        return;
    SendMessageA(app.dirWnd, MSG_SELECT_ENTRIES, static_cast<WPARAM>(range.marker),
                 static_cast<LPARAM>(range.end));
    ActivateChild(app.dirWnd);
}

}  // namespace

bool FindShownMap(EntryRef& marker, LumpsMapRange* range)
{
    const int32_t index = ResolveEntry(*app.currentWad, marker);
    return index >= 0 && LumpsFindMap(*app.currentWad, index, range) && range->marker == index;
}

std::string MapMissing(EntryRef& marker)
{
    if (ResolveEntry(*app.currentWad, marker) < 0)
        return EntryGoneMessage(marker);
    return EntryName(marker) + " is no longer followed by the lumps of a map.";
}

bool RunMapCommand(HWND window, int command, EntryRef& marker)
{
    switch (command) {
    case IDM_CHANGETYPE:
        SwitchWadType(window);
        return false;
    case IDM_CLOSEWINDOW:
        SendMessageA(window, WM_CLOSE, 0, 0);
        return false;
    case IDM_CUT:
    case IDM_COPY:
    case IDM_PASTE:
    case IDM_SELECTALL:
        break;
    default:
        return false;
    }
    LumpsMapRange range;
    if (!FindShownMap(marker, &range)) {
        Tell(app.frameWnd, MapMissing(marker), MB_ICONWARNING);
        return false;
    }
    switch (command) {
    case IDM_COPY:
        if (!DrennicCopyEntries(app.currentWad, MapEntries(range).data()))
            Tell(app.frameWnd, "Memory allocation failed", MB_ICONWARNING);
        return false;
    case IDM_CUT: {
        const std::vector<int32_t> entries = MapEntries(range);
        if (!DrennicCopyEntries(app.currentWad, entries.data())) {
            Tell(app.frameWnd, "Memory allocation failed", MB_ICONWARNING);
            return false;
        }
        {
            const DocumentStep step(window, "Cut");
            if (!DocumentDeleteEntries(entries.data())) {
                Tell(app.frameWnd, "Memory allocation failed", MB_ICONWARNING);
                return false;
            }
        }
        SendMessageA(app.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
        return false;
    }
    case IDM_PASTE:
        return PasteOverMap(window, marker, range);
    case IDM_SELECTALL:
        SelectMapEntries(range);
        return false;
    }
    return false;
}
