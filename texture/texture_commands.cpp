#include "texture/texture_commands.h"

#include <cstring>

#include "fosker.h"
#include "pellam.h"
#include "resource.h"
#include "ui/app_state.h"
#include "ui/document.h"
#include "ui/message_box.h"
#include "ui/name_dialogs.h"

namespace {

// The textures cut or copied last; each patch keeps its name, which a paste finds again in (or
// adds to) the PNAMES of the lump it goes into.
std::vector<LumpsTexture> clipboard;

constexpr int16_t kNewWidth = 64;
constexpr int16_t kNewHeight = 128;

std::vector<LumpsTexture> Picked(const TextureLump& lump, const std::vector<int32_t>& selected)
{
    std::vector<LumpsTexture> picked;
    picked.reserve(selected.size());
    for (int32_t i : selected)
        picked.push_back(lump.textures[static_cast<size_t>(i)]);
    return picked;
}

// The textures without the selected ones, in one pass.
std::vector<LumpsTexture> Without(const TextureLump& lump, const std::vector<int32_t>& selected)
{
    std::vector<LumpsTexture> kept;
    kept.reserve(lump.textures.size() - selected.size());
    size_t next = 0;
    for (size_t i = 0; i < lump.textures.size(); ++i) {
        if (next < selected.size() && static_cast<size_t>(selected[next]) == i)
            ++next;
        else
            kept.push_back(lump.textures[i]);
    }
    return kept;
}

// Paste and New go before the first selected texture, or to the top when none is selected.
int32_t InsertPosition(const std::vector<int32_t>& selected)
{
    return selected.empty() ? 0 : selected.front();
}

// After Cut and Delete: the texture that took the first removed one's place, else the last one.
std::vector<int32_t> AfterRemoval(const std::vector<int32_t>& selected, size_t remaining)
{
    if (remaining == 0)
        return {};
    return {std::min(selected.front(), static_cast<int32_t>(remaining) - 1)};
}

std::vector<int32_t> Range(int32_t first, size_t count)
{
    std::vector<int32_t> range(count);
    for (size_t i = 0; i < count; ++i)
        range[i] = first + static_cast<int32_t>(i);
    return range;
}

// The texture name through a name dialog, which makes it a valid entry name; false on Cancel.
bool AskName(HWND window, const char* dialog, DLGPROC procedure, LumpsName* name)
{
    char buffer[9] = {};
    std::memcpy(buffer, name->data(), 8);
    if (DialogBoxParamA(app.appInstance, dialog, window, procedure,
                        reinterpret_cast<LPARAM>(buffer)) != 1)
        return false;
    *name = LumpsMakeName(buffer);
    return true;
}

bool Fits(int32_t index, size_t size)
{
    return !Refused(!FoskerLumpFits(app.currentWad, index, static_cast<int64_t>(size)),
                    "The textures would make the WAD too large to save.", MB_ICONWARNING);
}

// Writes textures into the lump's entry, and PNAMES when names were added to it: the document's
// last PNAMES, or a new one behind the texture lump when the names came from the IWAD; the other
// windows then hear of it once. False, after telling the user why, when they cannot be written;
// nothing has changed then.
bool WriteBack(HWND window, const char* label, const TextureLump& lump,
               const std::vector<LumpsTexture>& textures)
{
    std::vector<LumpsName> pnames = lump.pnames;
    std::vector<uint8_t> bytes;
    const LumpsResult written = LumpsWriteTextures(textures, &pnames, &bytes);
    if (Refused(written.status != LumpsStatus::ok, written.reason.c_str(), MB_ICONWARNING))
        return false;
    const bool namesAdded = pnames.size() != lump.pnames.size();
    const std::vector<uint8_t> names =
        namesAdded ? LumpsWritePatchNames(pnames) : std::vector<uint8_t>();
    int32_t namesEntry = PellamGetEntryIndex(app.currentWad, "PNAMES");
    if (!Fits(lump.entry, bytes.size()) || (namesAdded && !Fits(namesEntry, names.size())))
        return false;

    // PNAMES first: the names it gains do not change what the lump's other indices name.
    const DocumentStep step(window, label);
    if (namesAdded && namesEntry < 0) {
        namesEntry = lump.entry + 1;
        std::vector<PellamEntry> entry(1, PellamEntry{});
        std::memcpy(entry[0].name, "PNAMES", 6);
        if (!DocumentInsertEntries(namesEntry, entry))
            FatalError("Memory allocation failed");
    }
    if (namesAdded)
        ReplaceEntryBytes(namesEntry, names);
    ReplaceEntryBytes(lump.entry, bytes);
    return true;
}

}  // namespace

bool RunTextureCommand(HWND window, int command, const TextureLump& lump,
                       const std::vector<int32_t>& selected, std::vector<int32_t>* select)
{
    std::vector<LumpsTexture> textures;
    switch (command) {
    case IDM_CUT:
        if (Refused(selected.empty(), "Cannot cut, no textures selected.", MB_ICONINFORMATION))
            return false;
        textures = Without(lump, selected);
        if (!WriteBack(window, "Cut", lump, textures))
            return false;
        clipboard = Picked(lump, selected);
        *select = AfterRemoval(selected, textures.size());
        return true;
    case IDM_COPY:
        if (!Refused(selected.empty(), "Cannot copy, no textures selected.", MB_ICONINFORMATION))
            clipboard = Picked(lump, selected);
        return false;
    case IDM_PASTE: {
        if (Refused(clipboard.empty(), "The texture clipboard is empty.", MB_ICONINFORMATION))
            return false;
        const int32_t at = InsertPosition(selected);
        textures = lump.textures;
        textures.insert(textures.begin() + at, clipboard.begin(), clipboard.end());
        *select = Range(at, clipboard.size());
        return WriteBack(window, "Paste", lump, textures);
    }
    case IDM_NEWENTRY: {
        LumpsTexture texture;
        texture.name = LumpsMakeName("NEWTEX");
        texture.width = kNewWidth;
        texture.height = kNewHeight;
        if (!AskName(window, "NEWNAMEENTRY", NewEntryNameProc, &texture.name))
            return false;
        const int32_t at = InsertPosition(selected);
        textures = lump.textures;
        textures.insert(textures.begin() + at, texture);
        *select = {at};
        return WriteBack(window, "New Texture", lump, textures);
    }
    case IDM_DELETEENTRY:
        if (Refused(selected.empty(), "Unable to delete. Select at\nleast one texture to delete.",
                    MB_ICONWARNING))
            return false;
        textures = Without(lump, selected);
        *select = AfterRemoval(selected, textures.size());
        return WriteBack(window, "Delete Texture", lump, textures);
    case IDM_RENAMEENTRY: {
        if (Refused(selected.size() != 1, "Unable to rename. Select one texture to rename.",
                    MB_ICONWARNING))
            return false;
        textures = lump.textures;
        LumpsTexture& texture = textures[static_cast<size_t>(selected.front())];
        if (!AskName(window, "RENAMEENTRY", RenameEntryProc, &texture.name))
            return false;
        *select = selected;
        return WriteBack(window, "Rename Texture", lump, textures);
    }
    }
    return false;
}

void EmptyTextureClipboard()
{
    clipboard.clear();
}
