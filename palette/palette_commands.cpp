/*
 * Carries out the palette editor's commands on the document's PLAYPAL entry. RunPaletteCommand
 * looks the command up in a table, has PlaypalIndex check the entry and passes a Target to the
 * handler. Handlers that change colours work on a copy of all the entry's bytes and hand it to
 * WritePlaypal, which stores it and redraws the swatches, so a cancelled or failed command leaves
 * the document as it was. EditSwatchColor takes the same path for a single colour. The copied
 * palette and the custom colours are shared by all editors.
 */
#include "palette/palette_commands.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fosker.h"
#include "lumps.h"
#include "pellam.h"
#include "resource.h"
#include "ui/app_state.h"
#include "ui/chosen_iwad.h"
#include "ui/document.h"
#include "ui/file_dialogs.h"
#include "ui/message_box.h"

namespace {

// Copy's palette, which Paste puts into any editor's palette.
std::optional<LumpsPalette> copiedPalette;
// The colour dialog's custom colours, kept from one use to the next.
COLORREF customColors[16];

// What a command acts on: the editor, the document's PLAYPAL entry and the palette it shows; and
// the command's name, for the step it makes.
struct Target {
    HWND editor;
    // The entry's index, looked up afresh for each command, as it may shift when the document
    // changes.
    int32_t playpal;
    // Counted from 0; its colours start at palette * kPaletteBytes in the entry.
    int palette;
    const char* label;
};

// The document's PLAYPAL entry, which the commands change; -1 after a warning when it is gone
// or no longer has the size of 14 palettes.
int32_t PlaypalIndex()
{
    const int32_t index = PellamGetEntryIndex(app.currentWad, "PLAYPAL");
    if (index < 0) {
        Tell(app.frameWnd, "Cannot find PLAYPAL in wad", MB_ICONWARNING);
        return -1;
    }
    // A second test, since an entry can have the right name and the wrong size. The functions
    // below copy by fixed offsets and rely on this check.
    if (PlaypalOf(*app.currentWad) == nullptr) {
        Tell(app.frameWnd, "PLAYPAL entry is wrong size", MB_ICONWARNING);
        return -1;
    }
    return index;
}

// A copy to edit. It reads kPlaypalSize bytes without looking at the entry's size, so the index
// must come from PlaypalIndex.
std::vector<uint8_t> PlaypalBytes(int32_t index)
{
    const uint8_t* data = app.currentWad->lumpData[static_cast<size_t>(index)];
    return std::vector<uint8_t>(data, data + kPlaypalSize);
}

// Returned by value, so a copied palette outlives later changes to the entry, or the document it
// came from.
LumpsPalette PaletteOf(const uint8_t* playpal, int palette)
{
    LumpsPalette colours;
    std::copy_n(playpal + palette * kPaletteBytes, kPaletteBytes, colours.begin());
    return colours;
}

// Numbered from 0 with two digits: the first palette is "Palette 00".
std::string PaletteName(int palette)
{
    char name[16];
    std::snprintf(name, sizeof name, "Palette %02d", palette);
    return name;
}

// Stores all the palettes at once under the command's label, then has this editor's swatches drawn
// again.
void WritePlaypal(const Target& target, const std::vector<uint8_t>& bytes)
{
    WriteEntryBytes(target.editor, target.playpal, bytes, target.label);
    InvalidateRect(GetDlgItem(target.editor, IDC_SWATCHVIEW), nullptr, FALSE);
}

// Replaces one palette in the copy; the others are written back with the bytes they had.
void SetShownPalette(const Target& target, const LumpsPalette& colours)
{
    std::vector<uint8_t> bytes = PlaypalBytes(target.playpal);
    std::copy(colours.begin(), colours.end(), bytes.begin() + target.palette * kPaletteBytes);
    WritePlaypal(target, bytes);
}

void CopyPalette(const Target& target)
{
    copiedPalette =
        PaletteOf(app.currentWad->lumpData[static_cast<size_t>(target.playpal)], target.palette);
}

void PastePalette(const Target& target)
{
    // Empty until the first Copy. Pasting does not use it up, so it can go into several palettes
    // in turn.
    if (!copiedPalette) {
        Tell(app.frameWnd, "Nothing to paste: copy a palette first", MB_ICONINFORMATION);
        return;
    }
    SetShownPalette(target, *copiedPalette);
}

void ImportPalette(const Target& target)
{
    char path[kPathSize] = "";
    // Cancelling the dialog ends the command without a message.
    if (!ChoosePaletteToImport(path))
        return;
    uint8_t* data = nullptr;
    int32_t size = 0;
    if (!FoskerLoadLump(&data, &size, path)) {
        // Freed on failure too; std::free accepts the null that data starts with.
        std::free(data);
        Tell(app.frameWnd, "Could not open file", MB_ICONWARNING);
        return;
    }
    LumpsPalette colours;
    // The colours are read into their own array, so the file's bytes can be freed before the
    // result is looked at. Anything but ok, a damaged file included, leaves the palette unchanged.
    const LumpsResult read = LumpsReadPaletteFile(data, static_cast<size_t>(size), &colours);
    std::free(data);
    if (read.status != LumpsStatus::ok) {
        Tell(app.frameWnd, "Cannot import the palette. " + read.reason, MB_ICONWARNING);
        return;
    }
    SetShownPalette(target, colours);
}

void ExportPalette(const Target& target)
{
    char path[kPathSize] = "";
    bool raw = false;
    if (!ChoosePaletteToExport(path, &raw))
        return;
    const LumpsPalette colours =
        PaletteOf(app.currentWad->lumpData[static_cast<size_t>(target.playpal)], target.palette);
    // The dialog sets raw along with the path, and it alone picks the format; the document is only
    // read.
    const std::vector<uint8_t> bytes =
        raw ? LumpsWriteRawPalette(colours) : LumpsWriteJascPalette(colours);
    if (!FoskerSaveLump(bytes.data(), static_cast<int32_t>(bytes.size()), path))
        Tell(app.frameWnd, "Error saving file", MB_ICONWARNING);
}

// Where Reset takes its colours: the chosen IWAD's PLAYPAL, else PLAYPAL as the document was
// loaded. Null, after a warning, when there is neither.
const uint8_t* ResetSource(std::string* description)
{
    if (const WadRecord* iwad = ChosenIwad()) {
        // An IWAD without a PLAYPAL of the right size does not end the search: the loaded PLAYPAL
        // is tried next. The pointer returned belongs to its source, so the caller copies from it
        // and does not free it.
        if (const uint8_t* playpal = PlaypalOf(*iwad)) {
            *description = std::string("the PLAYPAL of the chosen IWAD, ") + ChosenIwadPath();
            return playpal;
        }
    }
    // The size test also rules out a WAD that had no PLAYPAL when it was loaded.
    if (LoadedPlaypal().size() == static_cast<size_t>(kPlaypalSize)) {
        *description = "PLAYPAL as it was when the WAD was loaded";
        return LoadedPlaypal().data();
    }
    Tell(app.frameWnd,
         "Cannot reset: no IWAD with a PLAYPAL is chosen (Options > Choose IWAD), and the WAD had "
         "no PLAYPAL of 14 palettes when it was loaded",
         MB_ICONWARNING);
    return nullptr;
}

void Reset(const Target& target, bool all)
{
    std::string description;
    const uint8_t* source = ResetSource(&description);
    if (source == nullptr)
        return;
    std::vector<uint8_t> bytes = PlaypalBytes(target.playpal);
    // Source and target use the same offset, so palette 3 is reset from the source's palette 3.
    // For all of them the copy starts at 0 and covers kPaletteCount palettes.
    const int first = all ? 0 : target.palette;
    const int count = all ? kPaletteCount : 1;
    std::copy_n(source + first * kPaletteBytes, count * kPaletteBytes,
                bytes.begin() + first * kPaletteBytes);
    WritePlaypal(target, bytes);
    const std::string reset = all ? std::string("All 14 palettes") : PaletteName(first);
    Tell(app.frameWnd, reset + " reset from " + description + ".", MB_ICONINFORMATION);
}

// This and ResetAll give Reset the one-argument form that the command table calls.
void ResetPalette(const Target& target)
{
    Reset(target, false);
}

void ResetAll(const Target& target)
{
    Reset(target, true);
}

}  // namespace

// A command that is not in the table does nothing. The label goes into the Target and names the
// step that a change makes.
void RunPaletteCommand(HWND editor, int command, int palette)
{
    const struct {
        int command;
        void (*run)(const Target& target);
        const char* label;
    } commands[] = {
        {IDM_COPY, CopyPalette, "Copy"},
        {IDM_PASTE, PastePalette, "Paste"},
        {IDM_IMPORT, ImportPalette, "Import Palette"},
        {IDM_EXPORT, ExportPalette, "Export Palette"},
        {IDM_RESETPAL, ResetPalette, "Reset Palette"},
        {IDM_RESETALL, ResetAll, "Reset All"},
    };
    for (const auto& entry : commands) {
        if (entry.command != command)
            continue;
        // Checked before any handler runs, so Copy and Export also warn and stop when PLAYPAL is
        // missing or of the wrong size.
        const int32_t index = PlaypalIndex();
        if (index >= 0)
            entry.run({editor, index, palette, entry.label});
        return;
    }
}

void EditSwatchColor(HWND editor, int palette, int swatch)
{
    // Swatch 256 would already be the first colour of the next palette, so anything outside 0 to
    // 255 is ignored.
    if (swatch < 0 || swatch >= 256)
        return;
    const int32_t index = PlaypalIndex();
    if (index < 0)
        return;
    std::vector<uint8_t> bytes = PlaypalBytes(index);
    // Three bytes a colour, in the order red, green, blue. With 768 bytes a palette, swatch 5 of
    // palette 2 starts at 2 * 768 + 15 = 1551. The pointer leads into the local copy, which must
    // not be resized while it is in use.
    uint8_t* colour = bytes.data() + palette * kPaletteBytes + 3 * swatch;
    CHOOSECOLORA choose = {};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = app.frameWnd;
    choose.rgbResult = RGB(colour[0], colour[1], colour[2]);
    choose.lpCustColors = customColors;
    // CC_RGBINIT makes the dialog start from the swatch's present colour, given in rgbResult.
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    // Cancel returns before anything is written, so it makes no step.
    if (!ChooseColorA(&choose))
        return;
    colour[0] = GetRValue(choose.rgbResult);
    colour[1] = GetGValue(choose.rgbResult);
    colour[2] = GetBValue(choose.rgbResult);
    WritePlaypal({editor, index, palette, "Color Change"}, bytes);
}
