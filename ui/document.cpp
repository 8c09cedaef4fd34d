#include "ui/document.h"

#include <cstdlib>

#include "history.h"
#include "pellam.h"
#include "ui/app_state.h"
#include "ui/mdi_child.h"
#include "ui/menus.h"
#include "ui/message_box.h"

namespace {

// PLAYPAL as the document was loaded; empty when it had none of 14 palettes.
std::vector<uint8_t> loadedPlaypal;

// The step that lives, with the steps that joined it: what its end tells the windows.
struct LivingStep {
    int depth;
    HWND source;
    bool changed;    // a change went into the record and stays there
    bool directory;  // entries came, went or were renamed
    bool marked;     // MarkDocumentChanged was asked for while it lived
};
LivingStep living;

// A change call's outcome, counted into the step that lives.
bool Counted(bool applied, bool directory)
{
    if (!applied) {
        // The history has taken the whole step back.
        living.changed = false;
        return false;
    }
    living.changed = true;
    living.directory = living.directory || directory;
    return true;
}

// Every window reads the document again, after an undo or a redo.
void ShowUndoneOrRedone(bool done)
{
    if (!done) {
        Tell(app.frameWnd, "Memory allocation failed", MB_ICONWARNING);
        return;
    }
    app.docSaved = HistoryIsAtSavedPoint(app.history);
    UpdateMenuState();
    AnnounceChange(nullptr, DocumentChange::directory);
}

// A settings count of the section "Undo", as the settings file holds integers (optional blanks
// and sign, then digits); a negative one counts as 0.
long ReadUndoSetting(const char* key, const char* byDefault)
{
    char value[9];
    GetPrivateProfileStringA("Undo", key, byDefault, value, sizeof value, app.iniPath);
    const long read = std::strtol(value, nullptr, 10);
    return read < 0 ? 0 : read;
}

}  // namespace

DocumentStep::DocumentStep(HWND source, const char* label, uint64_t mergeKey)
{
    if (living.depth++ == 0)
        living = {1, source, false, false, false};
    HistoryBeginStep(app.history, label, mergeKey);
}

DocumentStep::~DocumentStep()
{
    const bool recorded = HistoryEndStep(app.history);
    if (--living.depth > 0)
        return;
    if (!recorded || !living.changed)
        return;
    app.docSaved = 0;
    UpdateMenuState();
    if (living.source != nullptr || living.marked)
        AnnounceChange(living.source,
                       living.directory ? DocumentChange::directory : DocumentChange::lump);
}

bool DocumentDeleteEntries(const int32_t* indices)
{
    const DocumentStep own(nullptr, "Change");
    return Counted(HistoryDeleteEntries(app.history, indices), true);
}

bool DocumentInsertEntries(int32_t index, std::vector<PellamEntry>& entries)
{
    const DocumentStep own(nullptr, "Change");
    return Counted(HistoryInsertEntries(app.history, index, entries), true);
}

bool DocumentRenameEntry(int32_t index, const char* name)
{
    const DocumentStep own(nullptr, "Change");
    return Counted(HistoryRenameEntry(app.history, index, name), true);
}

bool DocumentSetEntryData(int32_t index, uint8_t* data, int32_t size)
{
    const DocumentStep own(nullptr, "Change");
    return Counted(HistorySetEntryData(app.history, index, data, size), false);
}

void UndoDocumentStep()
{
    if (!HistoryCanUndo(app.history))
        return;
    const Hourglass busy;
    ShowUndoneOrRedone(HistoryUndo(app.history));
}

void RedoDocumentStep()
{
    if (!HistoryCanRedo(app.history))
        return;
    const Hourglass busy;
    ShowUndoneOrRedone(HistoryRedo(app.history));
}

void EndMergingSteps()
{
    HistoryCloseMerging(app.history);
}

void ForgetDocumentHistory()
{
    HistoryClear(app.history);
}

void MarkDocumentSaved()
{
    HistoryMarkSaved(app.history);
    app.docSaved = 1;
    UpdateMenuState();
}

void LoadUndoSettings()
{
    const long steps = ReadUndoSetting("UndoSteps", "1000");
    const long megabytes = ReadUndoSetting("UndoMegabytes", "256");
    HistorySetBounds(app.history, static_cast<int32_t>(steps), int64_t{megabytes} << 20);
}

void AnnounceChange(HWND source, DocumentChange change)
{
    // The list first, then the messages: a window that closes on the message must not break the
    // walk.
    std::vector<HWND> others;
    ForEachMdiChild([&](HWND child) {
        if (child != source)
            others.push_back(child);
    });
    // Handling the notice in one window may destroy another still waiting in the list.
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
    if (living.depth > 0) {
        living.marked = true;
        living.directory = living.directory || change == DocumentChange::directory;
        if (living.source == nullptr)
            living.source = source;
        return;
    }
    app.docSaved = 0;
    UpdateMenuState();
    AnnounceChange(source, change);
}

void ReplaceEntryBytes(int32_t index, const std::vector<uint8_t>& bytes)
{
    const DocumentStep own(nullptr, "Change");
    if (!Counted(HistoryReplaceEntryBytes(app.history, index, bytes.data(),
                                          static_cast<int32_t>(bytes.size())),
                 false))
        FatalError("Memory allocation failed");
}

void WriteEntryBytes(HWND source, int32_t index, const std::vector<uint8_t>& bytes,
                     const char* label)
{
    const DocumentStep step(source, label);
    ReplaceEntryBytes(index, bytes);
}

void SwitchWadType(HWND source)
{
    const DocumentStep step(source, "Change IWAD/PWAD");
    const bool isPwad = WadTypeValue(app.currentWad->type) == WadTypeValue("PWAD");
    if (!Counted(HistorySetWadType(app.history, WadTypeValue(isPwad ? "IWAD" : "PWAD")), false))
        FatalError("Memory allocation failed");
}

const uint8_t* PlaypalOf(const WadRecord& wad)
{
    // Only the entry found is tried: with a size other than 10752 the answer is null.
    const int32_t index = PellamGetEntryIndex(&wad, "PLAYPAL");
    if (index < 0 || wad.entries[static_cast<size_t>(index)].size != kPlaypalSize)
        return nullptr;
    // Points into the record's own lump data, so a caller that must outlast an edit copies it.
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
