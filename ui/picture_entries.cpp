/*
 * Converts image files into picture entries and changes the offsets of pictures, writing the
 * results to the document in app.currentWad. An import goes from a palette check through the file
 * dialog to conversion, a size check and one write. Because a dialog may be open while the
 * document changes, entries are held as EntryRef and resolved to an index again afterwards.
 * Changes are made in a separate buffer, so a refused one leaves the entry as it was.
 */
#include "ui/picture_entries.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fosker.h"
#include "pellam.h"
#include "ui/app_state.h"
#include "ui/chosen_iwad.h"
#include "ui/document.h"
#include "ui/entry_ref.h"
#include "ui/file_dialogs.h"
#include "ui/message_box.h"
#include "ui/offsets_dialog.h"

namespace {

constexpr char kNoPalette[] = "No palette to convert with";

bool Fits(int32_t index, size_t size)
{
    // Refused answers true when it has shown its box, so the result is turned round: true means
    // that the lump fits.
    return !Refused(!FoskerLumpFits(app.currentWad, index, static_cast<int64_t>(size)),
                    "Unable to import. With this picture the wad would hold more than 2 GB of "
                    "lumps,\nmore than a wad file can hold.",
                    MB_ICONWARNING);
}

std::string Lowered(std::string text)
{
    // The cast keeps characters above 127 from reaching tolower as negative values, which it does
    // not accept.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool PaletteZeroOf(const WadRecord* wad, LumpsPalette* palette)
{
    if (wad == nullptr)
        return false;
    const LumpsBytes bytes = LumpsEntryBytes(*wad, PellamGetEntryIndex(wad, "PLAYPAL"));
    // A lump shorter than one palette is refused, so the copy below stays within its bytes. A
    // longer one gives only its first palette.
    if (bytes.size < palette->size())
        return false;
    std::copy(bytes.data, bytes.data + palette->size(), palette->begin());
    return true;
}

bool ImportPalette(LumpsPalette* palette)
{
    // The chosen IWAD is asked only when the document gives no palette.
    return PaletteZeroOf(app.currentWad, palette) || PaletteZeroOf(ChosenIwad(), palette);
}

LumpsPictureKind PictureKindOf(const WadRecord& wad, int32_t index)
{
    const LumpsType type = LumpsTypeEntry(wad, index);
    // An entry stands between the markers when both its place and the one behind it are inside:
    // the end marker's own place counts as inside, the end marker itself does not.
    if (type == LumpsType::flat ||
        (LumpsInFlatNamespace(wad, index) && LumpsInFlatNamespace(wad, index + 1)))
        return LumpsPictureKind::flat;
    // The flat test comes first, so an entry between flat markers becomes a flat even when it is
    // typed as a raw screen.
    return type == LumpsType::rawScreen ? LumpsPictureKind::rawScreen : LumpsPictureKind::picture;
}

bool IsImageFileName(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("\\/");
    // A dot before the last slash belongs to a folder: in "C:\art.v2\title" the dot is at 6 and
    // the slash at 9, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string extension = Lowered(path.substr(dot + 1));
    for (const char* image : {"png", "bmp", "tga", "gif", "jpg", "jpeg"})
        if (extension == image)
            return true;
    return false;
}

LumpsResult ConvertImageFile(const char* path, LumpsPictureKind kind, const LumpsPalette& palette,
                             LumpsBytes oldLump, std::vector<uint8_t>* lump)
{
    // Emptied first, so that a file that cannot be read leaves no old bytes behind.
    lump->clear();
    uint8_t* data = nullptr;
    int32_t size = 0;
    // The length is tested first, so the loader never gets a path of kPathSize characters or more.
    if (std::strlen(path) >= kPathSize || !FoskerLoadLump(&data, &size, path)) {
        std::free(data);
        return {LumpsStatus::refused, "Could not open file."};
    }
    const LumpsResult result =
        LumpsImportImage(data, static_cast<size_t>(size), kind, palette, oldLump, lump);
    // The file's bytes are malloc memory owned here; both ways out free them, and free accepts
    // null.
    std::free(data);
    return result;
}

bool ImportPictureInto(HWND source, int32_t index)
{
    LumpsPalette palette;
    // Asked before the dialog, so that the user does not choose a file that could not be
    // converted.
    if (Refused(!ImportPalette(&palette), kNoPalette, MB_ICONWARNING))
        return false;
    EntryRef entry = RefToEntry(*app.currentWad, index);
    char path[kPathSize] = "";
    if (!ChoosePictureToImport(path))
        return false;
    // The document may have changed while the dialog was open: the entry is found again, and the
    // palette taken as it is now.
    index = ResolveEntry(*app.currentWad, entry);
    if (Refused(index < 0, EntryGoneMessage(entry).c_str(), MB_ICONWARNING) ||
        Refused(!ImportPalette(&palette), kNoPalette, MB_ICONWARNING))
        return false;
    std::vector<uint8_t> lump;
    LumpsResult converted;
    {
        // The block ends the hourglass before a box can appear.
        const Hourglass busy;
        converted = ConvertImageFile(path, PictureKindOf(*app.currentWad, index), palette,
                                     LumpsEntryBytes(*app.currentWad, index), &lump);
    }
    if (converted.status != LumpsStatus::ok) {
        Tell(app.frameWnd, std::string("Unable to import ") + path + "\n" + converted.reason,
             MB_ICONWARNING);
        return false;
    }
    // Checked before the write, while the entry still has its old bytes.
    if (!Fits(index, lump.size()))
        return false;
    WriteEntryBytes(source, index, lump, "Import Picture");
    return true;
}

bool ChangeOffsetsOf(HWND source, const std::vector<int32_t>& indices)
{
    const WadRecord& wad = *app.currentWad;
    std::vector<EntryRef> pictures;
    {
        // One typing of the directory for any number of entries.
        const std::vector<LumpsType> types = LumpsTypeDirectory(wad);
        // Indices outside the directory and entries of other types are dropped without a word;
        // only an empty result is refused.
        for (int32_t i : indices)
            if (i >= 0 && static_cast<size_t>(i) < types.size() &&
                types[static_cast<size_t>(i)] == LumpsType::picture)
                pictures.push_back(RefToEntry(wad, i));
    }
    if (Refused(pictures.empty(), "Unable to change offsets. Select at least one picture.",
                MB_ICONWARNING))
        return false;
    // The first picture's offsets fill the dialog.
    LumpsPictureHeader first;
    const LumpsBytes firstBytes = LumpsEntryBytes(wad, pictures.front().index);
    LumpsReadPictureHeader(firstBytes.data, firstBytes.size, &first);
    LumpsOffsetChange change;
    change.x = first.leftOffset;
    change.y = first.topOffset;
    // Cancel returns before the undo step below is opened.
    if (!AskOffsets(app.frameWnd, &change))
        return false;

    std::vector<std::string> refusals;
    bool changed = false;
    // Every picture's new offsets are one step of the undo history.
    const DocumentStep step(source, "Offsets");
    for (EntryRef& picture : pictures) {
        // Resolved for each picture, as the dialog has been open since the reference was made. An
        // entry that is gone is skipped.
        const int32_t index = ResolveEntry(*app.currentWad, picture);
        const LumpsBytes bytes = LumpsEntryBytes(*app.currentWad, index);
        if (index < 0 || bytes.data == nullptr)
            continue;
        // The change is made in a copy, so that it can be compared with the entry's present bytes.
        std::vector<uint8_t> lump(bytes.data, bytes.data + bytes.size);
        const LumpsResult result = LumpsChangePictureOffsets(lump.data(), lump.size(), change);
        if (result.status != LumpsStatus::ok)
            refusals.push_back(EntryName(picture) + ": " + result.reason);
        else if (!std::equal(lump.begin(), lump.end(), bytes.data)) {
            // Reached only when the bytes differ: setting offsets that a picture already has does
            // not count as a change. The notice waits until after the loop, so that many pictures
            // cause one.
            ReplaceEntryBytes(index, lump);
            changed = true;
        }
    }
    if (changed)
        MarkDocumentChanged(source, DocumentChange::lump);
    if (!refusals.empty())
        Tell(app.frameWnd, "These pictures keep their offsets:" + ListForBox(refusals),
             MB_ICONWARNING);
    // True also when some pictures were refused, as long as one changed.
    return changed;
}

bool NudgeOffsets(HWND source, int32_t index, int32_t dx, int32_t dy)
{
    const LumpsBytes bytes = LumpsEntryBytes(*app.currentWad, index);
    if (bytes.data == nullptr)
        return false;
    std::vector<uint8_t> lump(bytes.data, bytes.data + bytes.size);
    // Relative mode adds to the picture's own offsets: a left offset of 10 with dx -3 becomes 7.
    const LumpsResult result =
        LumpsChangePictureOffsets(lump.data(), lump.size(), {LumpsOffsetMode::relative, dx, dy});
    if (Refused(result.status != LumpsStatus::ok, result.reason.c_str(), MB_ICONWARNING))
        return false;
    WriteEntryBytes(source, index, lump, "Offsets");
    return true;
}
