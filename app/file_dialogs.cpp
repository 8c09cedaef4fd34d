/*
 * Runs the program's file dialogs through one shared record and makes paths absolute.
 * InitFileDialogs must come first, since it sets the record's size, path length and default owner.
 * Each chooser passes its own filter, title and flags to RunFileDialog and gets false on cancel,
 * on failure or while another dialog is running. The WAD choosers also make the chosen path the
 * document's.
 */
#include "app/file_dialogs.h"

#include <commdlg.h>

#include <cstring>

#include "app/app_state.h"

namespace {

// The one record behind every file dialog; each use sets the fields that differ.
OPENFILENAMEA fileDialog;
HWND frameOwner;
bool dialogRunning;

// Pairs of shown text and pattern, each ended by a null; the literal's own terminator adds the
// second null that ends the list.
const char kWadFilter[] = "Doom Files (*.WAD)\0*.wad\0All Files (*.*)\0*.*\0";
const char kLumpFilter[] = "Doom Lumps (*.LMP)\0*.lmp\0All Files (*.*)\0*.*\0";
const char kPaletteFilter[] =
    "Palettes (*.PAL, *.GPL, *.LMP)\0*.pal;*.gpl;*.lmp\0All Files (*.*)\0*.*\0";
// The file types of an exported palette: JASC-PAL first, raw second.
const char kPaletteExportFilter[] =
    "JASC-PAL Palette (*.PAL)\0*.pal\0Raw Palette, 768 Bytes (*.LMP)\0*.lmp\0";
const char kPngFilter[] = "PNG image (*.png)\0*.png\0";
constexpr DWORD kOpenFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
constexpr DWORD kSaveFlags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;

enum class Kind { Open, Save };

// path must hold kPathSize bytes, the length the record promises the dialog, and must be a valid
// string on entry, because its text is the name first shown.
bool RunFileDialog(Kind kind, char* path, const char* filter, const char* defaultExtension,
                   const char* title, DWORD flags, HWND owner = nullptr)
{
    // The record is shared: a second dialog while one is open would overwrite its fields.
    if (dialogRunning)
        return false;
    fileDialog.hwndOwner = owner ? owner : frameOwner;
    fileDialog.lpstrFile = path;
    fileDialog.lpstrFileTitle = nullptr;
    fileDialog.lpstrFilter = filter;
    // The dialog writes the user's choice of file type back; every dialog opens on the first.
    fileDialog.nFilterIndex = 1;
    fileDialog.lpstrDefExt = defaultExtension;
    fileDialog.lpstrTitle = title;
    fileDialog.Flags = flags;
    dialogRunning = true;
    BOOL chosen = kind == Kind::Open ? GetOpenFileNameA(&fileDialog) : GetSaveFileNameA(&fileDialog);
    dialogRunning = false;
    // Keeps the text terminated inside the buffer whatever the dialog left there, since
    // ChooseDocumentPath runs strlen on it.
    path[kPathSize - 1] = '\0';
    return chosen != FALSE;
}

bool ChooseDocumentPath(Kind kind, char* path, DWORD flags)
{
    if (!RunFileDialog(kind, path, kWadFilter, "wad", nullptr, flags))
        return false;
    // The document's path changes on the choice itself, before anything is loaded or written; a
    // cancelled dialog leaves it as it was.
    std::memcpy(app.currentPath, path, std::strlen(path) + 1);
    return true;
}

}  // namespace

void InitFileDialogs(HWND owner)
{
    frameOwner = owner;
    fileDialog = OPENFILENAMEA{};
    // The shorter layout of the structure, without the reserved and FlagsEx members at its end.
    fileDialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    fileDialog.hwndOwner = owner;
    fileDialog.nMaxFile = kPathSize;
    fileDialog.nMaxFileTitle = kPathSize;
    fileDialog.lpstrInitialDir = "c:\\";
}

bool ChooseWadToOpen(char* path)
{
    return ChooseDocumentPath(Kind::Open, path, kOpenFlags);
}

bool ChooseWadToSave(char* path)
{
    return ChooseDocumentPath(Kind::Save, path, kSaveFlags);
}

bool ChooseIwadFile(char* path, HWND owner)
{
    return RunFileDialog(Kind::Open, path, kWadFilter, "wad", "OpenIWAD", kOpenFlags, owner);
}

bool ChooseLumpToImport(char* path)
{
    return RunFileDialog(Kind::Open, path, kLumpFilter, "lmp", "Import Lump", kOpenFlags);
}

bool ChooseLumpToExport(char* path)
{
    return RunFileDialog(Kind::Save, path, kLumpFilter, "lmp", "Export Lump", kSaveFlags);
}

bool ChoosePaletteToImport(char* path)
{
    return RunFileDialog(Kind::Open, path, kPaletteFilter, "pal", "Import Palette", kOpenFlags);
}

// raw is written only when a path was chosen. The type picked in the list decides it, not the
// extension typed: the dialog leaves 1 for JASC-PAL or 2 for raw in nFilterIndex.
bool ChoosePaletteToExport(char* path, bool* raw)
{
    if (!RunFileDialog(Kind::Save, path, kPaletteExportFilter, "pal", "Export Palette",
                       kSaveFlags))
        return false;
    *raw = fileDialog.nFilterIndex == 2;
    return true;
}

bool ChoosePictureToExport(char* path)
{
    return RunFileDialog(Kind::Save, path, kPngFilter, "png", "Export Picture", kSaveFlags);
}

std::string FullPath(const char* path)
{
    // With no buffer the call returns the size needed, terminator included, or 0 on failure. For
    // C:\w\a.wad that is 11; the second call returns 10, the length without the terminator.
    std::string full(GetFullPathNameA(path, 0, nullptr, nullptr), '\0');
    const DWORD length =
        full.empty() ? 0
                     : GetFullPathNameA(path, static_cast<DWORD>(full.size()), &full[0], nullptr);
    // A length that reaches the buffer size means the path did not fit; then, as on failure, the
    // caller gets its path back unchanged.
    return length > 0 && length < full.size() ? full.substr(0, length) : std::string(path);
}
