#include "dirwin/edit_commands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dirwin/entry_info.h"
#include "dirwin/entry_list.h"
#include "drennic.h"
#include "fosker.h"
#include "pellam.h"
#include "resource.h"
#include "ui/app_state.h"
#include "ui/document.h"
#include "ui/dropped_files.h"
#include "ui/entry_ref.h"
#include "ui/file_dialogs.h"
#include "ui/message_box.h"
#include "ui/name_dialogs.h"
#include "ui/picture_entries.h"

namespace {

// The name being edited, with room for its terminator; the ninth byte is zero whenever a
// command starts.
char nameBuffer[9];

// The directory window that a command acts on.
struct DirView {
    HWND window;
    HWND list;
    int32_t dumpLines;  // the dump lines its panel has room for
};

// Whether the history made the change; when memory ran out it has taken the whole step back, so
// the document is as it was, and the user is told.
bool Made(bool changed)
{
    if (!changed)
        Tell(app.frameWnd, "Memory allocation failed", MB_ICONWARNING);
    return changed;
}

// Frees the bytes of entries that no record took.
void FreeEntries(std::vector<PellamEntry>& entries)
{
    for (PellamEntry& entry : entries)
        std::free(entry.data);
    entries.clear();
}

void CopyEntryName(int index)
{
    std::memcpy(nameBuffer, app.currentWad->entries[static_cast<size_t>(index)].name, 8);
    nameBuffer[8] = '\0';
}

// The finishing steps of a change that the list already follows: describe its first entry, mark
// the document changed.
void FinishEdit(const DirView& view)
{
    RefreshEntryInfo(view.window, view.dumpLines);
    MarkDocumentChanged(view.window, DocumentChange::directory);
}

// After a dialog: true, with a box, when the window is gone or the entry at index (none: past the
// last) is no longer the one meant, so that the command changes nothing.
bool ChangedUnderDialog(const DirView& view, const std::vector<uint32_t>& meant, int32_t index)
{
    return Refused(!IsWindow(view.window) ||
                       EntryIdsOf(*app.currentWad, index, index + 1) != meant,
                   kChangedUnderBox, MB_ICONWARNING);
}

// The size of the file at path; -1 when it cannot be read.
int64_t FileSize(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return -1;
    return static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// Whether entry index can take a lump of size bytes with the WAD still fit to be saved; the user
// is told when not. An unknown size (-1) is left to the load to report.
bool ImportFits(int index, int64_t size)
{
    return size < 0 ||
           !Refused(!FoskerLumpFits(app.currentWad, index, size),
                    "Unable to import. With this lump the wad would hold more than 2 GB of lumps,\n"
                    "more than a wad file can hold.",
                    MB_ICONWARNING);
}

// The one selected entry for Rename, Import and Export; -1 after telling the user that the
// command needs exactly one.
int SoleSelected(const EntrySelection& selection, const char* refusal)
{
    return Refused(selection.Count() != 1, refusal, MB_ICONWARNING) ? -1 : selection.First();
}

// Paste and New Entry go before the first selected entry, or to the top when none is selected.
int InsertPosition(const EntrySelection& selection)
{
    return selection.Count() != 0 ? selection.First() : 0;
}

void Cut(const DirView& view, const EntrySelection& selection)
{
    if (Refused(selection.Count() == 0, "Cannot cut, no items selected.", MB_ICONINFORMATION))
        return;
    const Hourglass busy;
    if (!Made(DrennicCopyEntries(app.currentWad, selection.indices.data())))
        return;
    const DocumentStep step(view.window, "Cut");
    if (!Made(DocumentDeleteEntries(selection.indices.data())))
        return;
    ListEntriesRemoved(view.window, selection.indices);
    FinishEdit(view);
}

void Copy(const DirView& view, const EntrySelection& selection)
{
    if (Refused(selection.Count() == 0, "Cannot copy, no items selected", MB_ICONINFORMATION))
        return;
    const Hourglass busy;
    if (!Made(DrennicCopyEntries(app.currentWad, selection.indices.data())))
        return;
    ListSelectionReset(view.window);
    RefreshEntryInfo(view.window, view.dumpLines);
}

void Paste(const DirView& view, const EntrySelection& selection)
{
    if (Refused(selection.Count() > 1,
                "Cannot paste. Select one location at\nwhich you want to paste", MB_ICONWARNING))
        return;
    if (Refused(DrennicIsEmpty(), "Clipboard is empty", MB_ICONINFORMATION))
        return;
    const Hourglass busy;
    std::vector<PellamEntry> copies;
    const DocumentStep step(view.window, "Paste");
    if (!Made(DrennicGetEntries(copies))) {
        FreeEntries(copies);
        return;
    }
    const auto count = static_cast<int32_t>(copies.size());
    if (!Made(DocumentInsertEntries(InsertPosition(selection), copies))) {
        FreeEntries(copies);
        return;
    }
    ListEntriesInserted(view.window, InsertPosition(selection), count);
    FinishEdit(view);
}

void NewEntry(const DirView& view, const EntrySelection& selection)
{
    if (Refused(selection.Count() > 1,
                "Cannot create a new entry. Select one location at\nwhich you want to insert a "
                "new entry",
                MB_ICONWARNING))
        return;
    std::strcpy(nameBuffer, "NEWENTRY");
    const int32_t position = InsertPosition(selection);
    const std::vector<uint32_t> meant = EntryIdsOf(*app.currentWad, position, position + 1);
    if (DialogBoxParamA(app.appInstance, "NEWNAMEENTRY", view.window, NewEntryNameProc,
                        reinterpret_cast<LPARAM>(nameBuffer)) != 1 ||
        ChangedUnderDialog(view, meant, position))
        return;
    const Hourglass busy;
    std::vector<PellamEntry> entry(1, PellamEntry{});
    std::memcpy(entry[0].name, nameBuffer, 8);
    const DocumentStep step(view.window, "New Entry");
    if (!Made(DocumentInsertEntries(position, entry)))
        return;
    ListEntriesInserted(view.window, position, 1);
    FinishEdit(view);
}

void DeleteEntries(const DirView& view, const EntrySelection& selection)
{
    if (Refused(selection.Count() == 0, "Unable to delete. Select at\nleast one entry to delete.",
                MB_ICONWARNING))
        return;
    const Hourglass busy;
    // One pass over the record; the indices are those of the record as it was.
    const DocumentStep step(view.window, "Delete Entry");
    if (!Made(DocumentDeleteEntries(selection.indices.data())))
        return;
    ListEntriesRemoved(view.window, selection.indices);
    FinishEdit(view);
}

void RenameEntry(const DirView& view, const EntrySelection& selection)
{
    const int index = SoleSelected(selection, "Unable to rename. Select one entry to rename.");
    if (index < 0)
        return;
    CopyEntryName(index);
    const std::vector<uint32_t> meant = EntryIdsOf(*app.currentWad, index, index + 1);
    if (DialogBoxParamA(app.appInstance, "RENAMEENTRY", view.window, RenameEntryProc,
                        reinterpret_cast<LPARAM>(nameBuffer)) != 1 ||
        ChangedUnderDialog(view, meant, index))
        return;
    const Hourglass busy;
    const DocumentStep step(view.window, "Rename Entry");
    if (!Made(DocumentRenameEntry(index, nameBuffer)))
        return;
    ListEntryRenamed(view.window, index);
    FinishEdit(view);
}

void ImportLump(const DirView& view, const EntrySelection& selection)
{
    const int index = SoleSelected(selection, "Unable to import. Select one entry to rename.");
    if (index < 0)
        return;
    char path[kPathSize] = "";
    const std::vector<uint32_t> meant = EntryIdsOf(*app.currentWad, index, index + 1);
    if (!ChooseLumpToImport(path) || ChangedUnderDialog(view, meant, index))
        return;
    // The file's size first, so that a lump too large is refused before it is read; its bytes
    // once read, whose size is the one that counts.
    if (!ImportFits(index, FileSize(path)))
        return;
    uint8_t* data = nullptr;
    int32_t size = 0;
    bool loaded;
    {
        const Hourglass busy;
        loaded = FoskerLoadLump(&data, &size, path);
    }
    if (!loaded) {
        // Unreadable: the entry keeps its bytes, and the user learns that the import did not
        // happen.
        std::free(data);
        Tell(app.frameWnd, "Could not open file", MB_ICONWARNING);
        return;
    }
    if (!ImportFits(index, size)) {
        std::free(data);
        return;
    }
    const Hourglass busy;
    if (size == 0) {
        std::free(data);  // an empty entry has no buffer
        data = nullptr;
    }
    const DocumentStep step(view.window, "Import Raw Lump");
    if (!Made(DocumentSetEntryData(index, data, size))) {
        std::free(data);
        return;
    }
    ListSelectionReset(view.window);  // the entry keeps its name
    FinishEdit(view);
}

void ExportLump(const DirView& view, const EntrySelection& selection)
{
    const int sole = SoleSelected(selection, "Unable to export. Select one entry to rename.");
    if (sole < 0)
        return;
    const auto index = static_cast<size_t>(sole);
    if (Refused(app.currentWad->entries[index].size == 0, "Unable to export. Entry is zero length.",
                MB_ICONWARNING))
        return;
    char path[kPathSize] = "";
    const std::vector<uint32_t> meant = EntryIdsOf(*app.currentWad, sole, sole + 1);
    if (!ChooseLumpToExport(path) || ChangedUnderDialog(view, meant, sole))
        return;
    bool saved;
    {
        const Hourglass busy;
        saved = FoskerSaveLump(app.currentWad->lumpData[index], app.currentWad->entries[index].size,
                               path);
    }
    if (!saved)
        Tell(app.frameWnd, "Error saving file", MB_ICONWARNING);
}

void ImportPicture(const DirView& view, const EntrySelection& selection)
{
    const int index =
        SoleSelected(selection, "Unable to import. Select one entry to import the picture into.");
    if (index >= 0 && ImportPictureInto(view.window, index))
        RefreshEntryInfo(view.window, view.dumpLines);
}

void ChangeOffsets(const DirView& view, const EntrySelection& selection)
{
    std::vector<int32_t> indices(selection.indices.begin(), selection.indices.end() - 1);
    if (ChangeOffsetsOf(view.window, indices))
        RefreshEntryInfo(view.window, view.dumpLines);
}

void ChangeWadType(const DirView& view)
{
    SwitchWadType(view.window);
    RefreshEntryInfo(view.window, view.dumpLines);
}

// A lump file that a drop brings in, read and named, not yet in the record.
struct DroppedLump {
    char name[9];
    uint8_t* data;  // FoskerLoadLump's buffer, which the record takes
    int32_t size;
};

// A lump file's entry name: its file name without folder and extension, through the entry name
// rules (so "d_runnin.lmp" gives D_RUNNIN).
void NameFromFile(const std::string& path, char* name)
{
    const size_t slash = path.find_last_of("\\/");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t end = path.find_last_of('.');
    if (end == std::string::npos || end <= start)
        end = path.size();
    std::memset(name, 0, 9);
    std::memcpy(name, path.data() + start, std::min<size_t>(end - start, 8));
    PellamValidateEntryName(name);
}

// Why a dropped file cannot become an entry, or null when it has been read into lump.
const char* ReadDroppedLump(const std::string& path, DroppedLump& lump)
{
    if (IsFolder(path))
        return "Cannot import a folder";
    // A path that no path buffer holds is refused as a path that names no file.
    if (path.size() >= kPathSize || !FoskerLoadLump(&lump.data, &lump.size, path.c_str()))
        return "Could not open file";
    NameFromFile(path, lump.name);
    return nullptr;
}

// An image file that a drop brings in, converted to kind through palette (havePalette false: the
// document and the IWAD have none); the reason it was not taken, or empty when lump holds it.
std::string ConvertDroppedImage(const std::string& path, LumpsPictureKind kind, bool havePalette,
                                const LumpsPalette& palette, DroppedLump& lump)
{
    if (!havePalette)
        return "No palette to convert with.";
    std::vector<uint8_t> bytes;
    const LumpsResult converted = ConvertImageFile(path.c_str(), kind, palette, {}, &bytes);
    if (converted.status != LumpsStatus::ok)
        return converted.reason;
    lump.data = static_cast<uint8_t*>(std::malloc(bytes.size()));
    if (lump.data == nullptr)
        FatalError("Memory allocation failure");
    std::memcpy(lump.data, bytes.data(), bytes.size());
    lump.size = static_cast<int32_t>(bytes.size());
    NameFromFile(path, lump.name);
    return "";
}

// The lumps become new entries before position, in their order, with one move of the entries
// behind them; the record takes their buffers. When memory runs out the buffers are freed, the
// user is told and nothing changes.
bool InsertLumps(int32_t position, const std::vector<DroppedLump>& lumps)
{
    std::vector<PellamEntry> entries;
    try {
        entries.resize(lumps.size());
    } catch (const std::bad_alloc&) {
        FatalError("Memory allocation failure");
    }
    for (size_t i = 0; i < lumps.size(); ++i) {
        std::memcpy(entries[i].name, lumps[i].name, 8);
        entries[i].size = lumps[i].size;
        entries[i].data = lumps[i].data;
        if (lumps[i].size == 0) {
            std::free(entries[i].data);  // an empty entry has no buffer
            entries[i].data = nullptr;
        }
    }
    if (Made(DocumentInsertEntries(position, entries)))
        return true;
    FreeEntries(entries);
    return false;
}

}  // namespace

void ImportDroppedFiles(HWND window, const std::vector<std::string>& paths, int32_t position,
                        int32_t dumpLines)
{
    // The files' sizes first, so that lumps too large together are refused before they are read;
    // their bytes once read, whose sizes are the ones that count.
    int64_t sizes = 0;
    for (const std::string& path : paths)
        sizes += std::max<int64_t>(FileSize(path.c_str()), 0);
    if (!ImportFits(-1, sizes))
        return;
    position = std::clamp(position, 0, app.currentWad->numEntries);
    // Image files become pictures, or flats where the drop lands between flat markers; one that
    // cannot be converted is named at the end, and the others are taken.
    const LumpsPictureKind imageKind = LumpsInFlatNamespace(*app.currentWad, position)
                                           ? LumpsPictureKind::flat
                                           : LumpsPictureKind::picture;
    LumpsPalette palette;
    const bool havePalette = ImportPalette(&palette);
    std::vector<std::string> notTaken;
    std::vector<DroppedLump> lumps;
    auto giveBack = [&lumps] {
        for (const DroppedLump& lump : lumps)
            std::free(lump.data);
    };
    int64_t total = 0;
    for (const std::string& path : paths) {
        DroppedLump lump = {};
        const char* refusal;
        if (!IsFolder(path) && IsImageFileName(path)) {
            std::string why;
            {
                const Hourglass busy;
                why = ConvertDroppedImage(path, imageKind, havePalette, palette, lump);
            }
            if (!why.empty()) {
                notTaken.push_back(path + ": " + why);
                continue;
            }
            lumps.push_back(lump);
            total += lump.size;
            continue;
        }
        {
            const Hourglass busy;
            refusal = ReadDroppedLump(path, lump);
        }
        if (refusal != nullptr) {
            giveBack();
            Tell(app.frameWnd, std::string(refusal) + "\n" + path, MB_ICONWARNING);
            return;
        }
        lumps.push_back(lump);
        total += lump.size;
    }
    if (!ImportFits(-1, total) || lumps.empty()) {
        giveBack();
    } else {
        const Hourglass busy;
        const DocumentStep step(window, lumps.size() == 1 ? "Drop File" : "Drop Files");
        if (InsertLumps(position, lumps)) {
            ListEntriesInserted(window, position, static_cast<int32_t>(lumps.size()));
            FinishEdit({window, GetDlgItem(window, IDC_ENTRYLIST), dumpLines});
        }
    }
    if (!notTaken.empty())
        Tell(app.frameWnd, "These images were not taken:" + ListForBox(notTaken), MB_ICONWARNING);
}

void RunEditCommand(HWND window, int command, int32_t dumpLines)
{
    nameBuffer[8] = '\0';
    const DirView view = {window, GetDlgItem(window, IDC_ENTRYLIST), dumpLines};
    // The commands that act on the selection; each takes it from the list once, here.
    const struct {
        int command;
        void (*run)(const DirView& view, const EntrySelection& selection);
    } onSelection[] = {
        {IDM_CUT, Cut},
        {IDM_COPY, Copy},
        {IDM_PASTE, Paste},
        {IDM_NEWENTRY, NewEntry},
        {IDM_DELETEENTRY, DeleteEntries},
        {IDM_RENAMEENTRY, RenameEntry},
        {IDM_IMPORT, ImportLump},
        {IDM_EXPORT, ExportLump},
        {IDM_IMPORTPICTURE, ImportPicture},
        {IDM_OFFSETS, ChangeOffsets},
    };
    for (const auto& c : onSelection) {
        if (c.command == command) {
            c.run(view, SelectedEntries(view.list));
            return;
        }
    }
    switch (command) {
    case IDM_SELECTALL: {
        const Hourglass busy;
        SendMessageA(view.list, LB_SETSEL, TRUE, -1);
        break;
    }
    case IDM_CHANGETYPE:
        ChangeWadType(view);
        break;
    case IDM_CLOSEWINDOW:
        SendMessageA(window, WM_CLOSE, 0, 0);
        break;
    }
}
