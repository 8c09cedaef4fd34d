#include "ui/document.h"


#include "pellam.h"
#include "ui/app_state.h"
#include "ui/mdi_child.h"
#include "ui/menus.h"
#include "ui/message_box.h"

namespace {

// PLAYPAL as the document was loaded; empty when it had none of 14 palettes.
std::vector<uint8_t> loadedPlaypal;

}  // namespace

void AnnounceChange(HWND source, DocumentChange change)
{
    // The list first, then the messages: a window that closes on the message must not break the
    // walk.
    std::vector<HWND> others;
    ForEachMdiChild([&](HWND child) {
        if (child != source)
            others.push_back(child);
    });
    for (HWND child : others)
        if (IsWindow(child))
            SendMessageA(child, MSG_DOCUMENT_CHANGED, static_cast<WPARAM>(change), 0);
}

void CommitPendingEdits()
{
    std::vector<HWND> children;
    ForEachMdiChild([&](HWND child) { children.push_back(child); });
    for (HWND child : children)
        if (IsWindow(child))
            SendMessageA(child, MSG_COMMIT_PENDING, 0, 0);
}

void MarkDocumentChanged(HWND source, DocumentChange change)
{
    app.docSaved = 0;
    UpdateMenuState();
    AnnounceChange(source, change);
}

void ReplaceEntryBytes(int32_t index, const std::vector<uint8_t>& bytes)
{
    if (!PellamReplaceEntryBytes(app.currentWad, index, bytes.data(),
                                 static_cast<int32_t>(bytes.size())))
        FatalError("Memory allocation failed");
}

void WriteEntryBytes(HWND source, int32_t index, const std::vector<uint8_t>& bytes)
{
    ReplaceEntryBytes(index, bytes);
    MarkDocumentChanged(source, DocumentChange::lump);
}

void SwitchWadType(HWND source)
{
    WadRecord* wad = app.currentWad;
    bool isPwad = WadTypeValue(wad->type) == WadTypeValue("PWAD");
    SetWadType(wad, WadTypeValue(isPwad ? "IWAD" : "PWAD"));
    MarkDocumentChanged(source, DocumentChange::lump);
}

const uint8_t* PlaypalOf(const WadRecord& wad)
{
    const int32_t index = PellamGetEntryIndex(&wad, "PLAYPAL");
    if (index < 0 || wad.entries[static_cast<size_t>(index)].size != kPlaypalSize)
        return nullptr;
    return wad.lumpData[static_cast<size_t>(index)];
}

void KeepLoadedPlaypal()
{
    const uint8_t* playpal = PlaypalOf(*app.currentWad);
    if (playpal != nullptr)
        loadedPlaypal.assign(playpal, playpal + kPlaypalSize);
    else
        loadedPlaypal.clear();
}

const std::vector<uint8_t>& LoadedPlaypal()
{
    return loadedPlaypal;
}
