#include "ui/file_dialogs.h"

#include <cderr.h>
#include <commdlg.h>

#include <cstring>

#include "ui/app_state.h"
#include "ui/message_box.h"

namespace {

// The one record behind every file dialog; each use sets the fields that differ.
OPENFILENAMEA fileDialog;
HWND frameOwner;
bool dialogRunning;

const char kWadFilter[] = "Doom Files (*.WAD)\0*.wad\0All Files (*.*)\0*.*\0";
const char kLumpFilter[] = "Doom Lumps (*.LMP)\0*.lmp\0All Files (*.*)\0*.*\0";
const char kPaletteFilter[] =
    "Palettes (*.PAL, *.GPL, *.LMP)\0*.pal;*.gpl;*.lmp\0All Files (*.*)\0*.*\0";
// The file types of an exported palette: JASC-PAL first, raw second.
const char kPaletteExportFilter[] =
    "JASC-PAL Palette (*.PAL)\0*.pal\0Raw Palette, 768 Bytes (*.LMP)\0*.lmp\0";
const char kPngFilter[] = "PNG image (*.png)\0*.png\0";
const char kImageFilter[] =
    "Images (*.png, *.bmp, *.tga, *.gif, *.jpg)\0*.png;*.bmp;*.tga;*.gif;*.jpg;*.jpeg\0"
    "All Files (*.*)\0*.*\0";
const char kTextFilter[] = "Text Files (*.TXT)\0*.txt\0All Files (*.*)\0*.*\0";
const char kSoundImportFilter[] =
    "Sounds and Music (*.WAV, *.MID, *.MUS)\0*.wav;*.mid;*.midi;*.mus\0All Files (*.*)\0*.*\0";
const char kWavFilter[] = "WAV Sound (*.wav)\0*.wav\0";
const char kMidiFilter[] = "MIDI File (*.mid)\0*.mid\0";
constexpr DWORD kOpenFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
constexpr DWORD kSaveFlags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;

enum class Kind { Open, Save };

// refusal: the message for a chosen path that the caller's buffer cannot hold.
bool RunFileDialog(Kind kind, char* path, const char* filter, const char* defaultExtension,
                   const char* title, DWORD flags, const char* refusal, HWND owner = nullptr)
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
    // A path of at most 511 characters can take more than 511 bytes in UTF-8. Windows then fails
    // the dialog with FNERR_BUFFERTOOSMALL; Wine reports success and leaves the path's first 512
    // bytes without a terminator. Behind the empty initial name the buffer holds bytes that UTF-8
    // never uses, so a path that did not fit shows either way and is never taken cut.
    path[0] = '\0';
    std::memset(path + 1, 0xFF, kPathSize - 1);
    dialogRunning = true;
    BOOL chosen = kind == Kind::Open ? GetOpenFileNameA(&fileDialog) : GetSaveFileNameA(&fileDialog);
    dialogRunning = false;
    const bool tooLong = chosen ? std::memchr(path, '\0', kPathSize) == nullptr
                                : CommDlgExtendedError() == FNERR_BUFFERTOOSMALL;
    if (chosen && !tooLong)
        return true;
    path[0] = '\0';
    if (tooLong)
        Tell(fileDialog.hwndOwner, refusal, MB_ICONWARNING);
    return false;
}

// A path as Windows compares paths: in full, letters in any case.
std::string ComparablePath(const char* path)
{
    std::string full = FullPath(path);
    CharUpperBuffA(&full[0], static_cast<DWORD>(full.size()));
    return full;
}

// An export into the open WAD's own file would make it the exported bytes while the document
// still counts as saved: refused, the user told why, however the two paths are written.
bool RefusedAsOpenWad(const char* path, const char* exported)
{
    const bool openWad = app.currentPath[0] != '\0' &&
                         ComparablePath(path) == ComparablePath(app.currentPath);
    return Refused(openWad,
                   (std::string("Unable to export. That file is the open wad, which the ") +
                    exported + " would replace.")
                       .c_str(),
                   MB_ICONWARNING);
}

bool ChooseDocumentPath(Kind kind, char* path, DWORD flags, const char* refusal)
{
    if (!RunFileDialog(kind, path, kWadFilter, "wad", nullptr, flags, refusal))
        return false;
    std::memcpy(app.currentPath, path, std::strlen(path) + 1);
    return true;
}

// A file to write an export to: never the open WAD's own file.
bool ChooseExportFile(char* path, const char* filter, const char* extension, const char* title,
                      const char* what)
{
    return RunFileDialog(Kind::Save, path, filter, extension, title, kSaveFlags,
                         "Error saving file") &&
           !RefusedAsOpenWad(path, what);
}

bool ChooseImportFile(char* path, const char* filter, const char* extension, const char* title)
{
    return RunFileDialog(Kind::Open, path, filter, extension, title, kOpenFlags,
                         "Could not open file");
}

}  // namespace

void InitFileDialogs(HWND owner)
{
    frameOwner = owner;
    fileDialog = OPENFILENAMEA{};
    fileDialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    fileDialog.hwndOwner = owner;
    fileDialog.nMaxFile = kPathSize;
    fileDialog.nMaxFileTitle = kPathSize;
    fileDialog.lpstrInitialDir = "c:\\";
}

bool ChooseWadToOpen(char* path)
{
    return ChooseDocumentPath(Kind::Open, path, kOpenFlags, "Could not open file");
}

bool ChooseWadToSave(char* path)
{
    return ChooseDocumentPath(Kind::Save, path, kSaveFlags, "Could not save file");
}

bool ChooseIwadFile(char* path, HWND owner)
{
    return RunFileDialog(Kind::Open, path, kWadFilter, "wad", "OpenIWAD", kOpenFlags,
                         "Could not open file", owner);
}

bool ChooseLumpToImport(char* path)
{
    return ChooseImportFile(path, kLumpFilter, "lmp", "Import Lump");
}

bool ChooseLumpToExport(char* path)
{
    return ChooseExportFile(path, kLumpFilter, "lmp", "Export Lump", "lump");
}

bool ChoosePaletteToImport(char* path)
{
    return ChooseImportFile(path, kPaletteFilter, "pal", "Import Palette");
}

bool ChoosePaletteToExport(char* path, bool* raw)
{
    if (!ChooseExportFile(path, kPaletteExportFilter, "pal", "Export Palette", "palette"))
        return false;
    *raw = fileDialog.nFilterIndex == 2;
    return true;
}

bool ChoosePictureToExport(char* path)
{
    return ChooseExportFile(path, kPngFilter, "png", "Export Picture", "picture");
}

bool ChoosePictureToImport(char* path)
{
    return ChooseImportFile(path, kImageFilter, "png", "Import Picture");
}

bool ChooseTextToImport(char* path)
{
    return ChooseImportFile(path, kTextFilter, "txt", "Import Text");
}

bool ChooseTextToExport(char* path)
{
    return ChooseExportFile(path, kTextFilter, "txt", "Export Text", "text");
}

bool ChooseSoundToImport(char* path)
{
    return ChooseImportFile(path, kSoundImportFilter, "wav", "Import Sound");
}

bool ChooseSoundToExport(char* path, bool midi)
{
    return ChooseExportFile(path, midi ? kMidiFilter : kWavFilter, midi ? "mid" : "wav",
                            "Export Sound", "sound");
}

std::string FullPath(const char* path)
{
    std::string full(GetFullPathNameA(path, 0, nullptr, nullptr), '\0');
    const DWORD length =
        full.empty() ? 0
                     : GetFullPathNameA(path, static_cast<DWORD>(full.size()), &full[0], nullptr);
    return length > 0 && length < full.size() ? full.substr(0, length) : std::string(path);
}
