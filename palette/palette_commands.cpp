#include "palette/palette_commands.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/file_dialogs.h"
#include "app/mdi_child.h"
#include "fosker.h"
#include "iwad/chosen_iwad.h"
#include "lumps.h"
#include "palette/palette_window.h"
#include "pellam.h"
#include "resource.h"

namespace {

// Copy's palette, which Paste puts into any editor's palette.
std::optional<LumpsPalette> copiedPalette;
// PLAYPAL as the document was loaded; empty when it had none of 14 palettes.
std::vector<uint8_t> loadedPlaypal;
// The colour dialog's custom colours, kept from one use to the next.
COLORREF customColors[16];

void Tell(const std::string& text, UINT icon)
{
    MessageBoxA(app.frameWnd, text.c_str(), "Tarvok", icon);
}

// A PLAYPAL of 14 palettes in that record, or null.
const uint8_t* PlaypalOf(const WadRecord& wad)
{
    const int32_t index = PellamGetEntryIndex(&wad, "PLAYPAL");
    if (index < 0 || wad.entries[static_cast<size_t>(index)].size != kPlaypalSize)
        return nullptr;
    return wad.lumpData[static_cast<size_t>(index)];
}

// The document's PLAYPAL entry, which the commands change; -1 after a warning when it is gone
// or no longer has the size of 14 palettes.
int32_t PlaypalIndex()
{
    const int32_t index = PellamGetEntryIndex(app.currentWad, "PLAYPAL");
    if (index < 0) {
        Tell("Cannot find PLAYPAL in wad", MB_ICONWARNING);
        return -1;
    }
    if (PlaypalOf(*app.currentWad) == nullptr) {
        Tell("PLAYPAL entry is wrong size", MB_ICONWARNING);
        return -1;
    }
    return index;
}

std::vector<uint8_t> PlaypalBytes(int32_t index)
{
    const uint8_t* data = app.currentWad->lumpData[static_cast<size_t>(index)];
    return std::vector<uint8_t>(data, data + kPlaypalSize);
}

LumpsPalette PaletteOf(const uint8_t* playpal, int palette)
{
    LumpsPalette colours;
    std::copy_n(playpal + palette * kPaletteBytes, kPaletteBytes, colours.begin());
    return colours;
}

std::string PaletteName(int palette)
{
    char name[16];
    std::snprintf(name, sizeof name, "Palette %02d", palette);
    return name;
}

void WritePlaypal(HWND editor, int32_t index, const std::vector<uint8_t>& bytes)
{
    WriteEntryBytes(editor, index, bytes);
    InvalidateRect(GetDlgItem(editor, IDC_SWATCHVIEW), nullptr, FALSE);
}

void SetShownPalette(HWND editor, int32_t index, const LumpsPalette& colours)
{
    std::vector<uint8_t> bytes = PlaypalBytes(index);
    std::copy(colours.begin(), colours.end(), bytes.begin() + ShownPalette(editor) * kPaletteBytes);
    WritePlaypal(editor, index, bytes);
}

void CopyPalette(HWND editor, int32_t index)
{
    copiedPalette = PaletteOf(app.currentWad->lumpData[static_cast<size_t>(index)],
                              ShownPalette(editor));
}

void PastePalette(HWND editor, int32_t index)
{
    if (!copiedPalette) {
        Tell("Nothing to paste: copy a palette first", MB_ICONINFORMATION);
        return;
    }
    SetShownPalette(editor, index, *copiedPalette);
}

void ImportPalette(HWND editor, int32_t index)
{
    char path[kPathSize] = "";
    if (!ChoosePaletteToImport(path))
        return;
    uint8_t* data = nullptr;
    int32_t size = 0;
    if (!FoskerLoadLump(&data, &size, path)) {
        std::free(data);
        Tell("Could not open file", MB_ICONWARNING);
        return;
    }
    LumpsPalette colours;
    const LumpsResult read = LumpsReadPaletteFile(data, static_cast<size_t>(size), &colours);
    std::free(data);
    if (read.status != LumpsStatus::ok) {
        Tell("Cannot import the palette. " + read.reason, MB_ICONWARNING);
        return;
    }
    SetShownPalette(editor, index, colours);
}

void ExportPalette(HWND editor, int32_t index)
{
    char path[kPathSize] = "";
    bool raw = false;
    if (!ChoosePaletteToExport(path, &raw))
        return;
    const LumpsPalette colours =
        PaletteOf(app.currentWad->lumpData[static_cast<size_t>(index)], ShownPalette(editor));
    const std::vector<uint8_t> bytes =
        raw ? LumpsWriteRawPalette(colours) : LumpsWriteJascPalette(colours);
    if (!FoskerSaveLump(bytes.data(), static_cast<int32_t>(bytes.size()), path))
        Tell("Error saving file", MB_ICONWARNING);
}

// Where Reset takes its colours: the chosen IWAD's PLAYPAL, else PLAYPAL as the document was
// loaded. Null, after a warning, when there is neither.
const uint8_t* ResetSource(std::string* description)
{
    if (const WadRecord* iwad = ChosenIwad()) {
        if (const uint8_t* playpal = PlaypalOf(*iwad)) {
            *description = std::string("the PLAYPAL of the chosen IWAD, ") + ChosenIwadPath();
            return playpal;
        }
    }
    if (loadedPlaypal.size() == static_cast<size_t>(kPlaypalSize)) {
        *description = "PLAYPAL as it was when the WAD was loaded";
        return loadedPlaypal.data();
    }
    Tell("Cannot reset: no IWAD with a PLAYPAL is chosen (Options > Choose IWAD), and the WAD had "
         "no PLAYPAL of 14 palettes when it was loaded",
         MB_ICONWARNING);
    return nullptr;
}

void Reset(HWND editor, int32_t index, bool all)
{
    std::string description;
    const uint8_t* source = ResetSource(&description);
    if (source == nullptr)
        return;
    std::vector<uint8_t> bytes = PlaypalBytes(index);
    const int first = all ? 0 : ShownPalette(editor);
    const int count = all ? kPaletteCount : 1;
    std::copy_n(source + first * kPaletteBytes, count * kPaletteBytes,
                bytes.begin() + first * kPaletteBytes);
    WritePlaypal(editor, index, bytes);
    Tell((all ? std::string("All 14 palettes") : PaletteName(first)) + " reset from " +
             description + ".",
         MB_ICONINFORMATION);
}

void ResetPalette(HWND editor, int32_t index)
{
    Reset(editor, index, false);
}

void ResetAll(HWND editor, int32_t index)
{
    Reset(editor, index, true);
}

}  // namespace

void RunPaletteCommand(HWND editor, int command)
{
    const struct {
        int command;
        void (*run)(HWND editor, int32_t playpal);
    } commands[] = {
        {IDM_COPY, CopyPalette},     {IDM_PASTE, PastePalette},   {IDM_IMPORT, ImportPalette},
        {IDM_EXPORT, ExportPalette}, {IDM_RESETPAL, ResetPalette}, {IDM_RESETALL, ResetAll},
    };
    for (const auto& entry : commands) {
        if (entry.command != command)
            continue;
        const int32_t index = PlaypalIndex();
        if (index >= 0)
            entry.run(editor, index);
        return;
    }
}

void EditSwatchColor(HWND editor, int swatch)
{
    if (swatch < 0 || swatch >= 256)
        return;
    const int32_t index = PlaypalIndex();
    if (index < 0)
        return;
    std::vector<uint8_t> bytes = PlaypalBytes(index);
    uint8_t* colour = bytes.data() + ShownPalette(editor) * kPaletteBytes + 3 * swatch;
    CHOOSECOLORA choose = {};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = app.frameWnd;
    choose.rgbResult = RGB(colour[0], colour[1], colour[2]);
    choose.lpCustColors = customColors;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorA(&choose))
        return;
    colour[0] = GetRValue(choose.rgbResult);
    colour[1] = GetGValue(choose.rgbResult);
    colour[2] = GetBValue(choose.rgbResult);
    WritePlaypal(editor, index, bytes);
}

void KeepLoadedPlaypal()
{
    const uint8_t* playpal = PlaypalOf(*app.currentWad);
    if (playpal != nullptr)
        loadedPlaypal.assign(playpal, playpal + kPlaypalSize);
    else
        loadedPlaypal.clear();
}
