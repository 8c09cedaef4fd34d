#include "app/open_entry.h"

#include <cstring>

#include "endoom/endoom_window.h"
#include "lumps.h"
#include "map/map_window.h"
#include "palette/palette_window.h"
#include "sound/sound_window.h"
#include "text/text_window.h"
#include "texture/texture_window.h"
#include "ui/app_state.h"
#include "ui/entry_ref.h"
#include "ui/mdi_child.h"

namespace {

// The window of that class that shows entry index comes to the front; without one, a new one
// opens on the entry.
void ShowEntryWindow(const char* className, int32_t index)
{
    if (HWND open = FindChildShowing(className, index))
        ActivateChild(open);
    else
        CreateEntryWindow(className, RefToEntry(*app.currentWad, index));
}

}  // namespace

void OpenEntryWindow(int32_t index)
{
    const WadRecord& wad = *app.currentWad;
    if (index < 0 || index >= wad.numEntries)
        return;
    // A case-sensitive 7-byte test, so PLAYPAL with any eighth character qualifies.
    if (std::memcmp(wad.entries[static_cast<size_t>(index)].name, "PLAYPAL", 7) == 0) {
        CreatePaletteWindow();
        return;
    }
    // Namespaces and maps decide what an entry is: it is typed in its place in the directory.
    switch (LumpsTypeEntry(wad, index)) {
    case LumpsType::endoom:
        ShowEntryWindow(kEndoomWindowClass, index);
        break;
    case LumpsType::mapMarker:
    case LumpsType::mapLump: {
        // A map's window follows its marker, whichever of its entries was opened.
        LumpsMapRange map;
        if (LumpsFindMap(wad, index, &map))
            ShowEntryWindow(kMapWindowClass, map.marker);
        break;
    }
    case LumpsType::picture:
    case LumpsType::flat:
    case LumpsType::rawScreen:
    case LumpsType::textures:
        ShowEntryWindow(kTextureWindowClass, index);
        break;
    case LumpsType::text:
        ShowEntryWindow(kTextWindowClass, index);
        break;
    case LumpsType::dmxSound:
    case LumpsType::speakerSound:
    case LumpsType::mus:
    case LumpsType::midi:
        ShowEntryWindow(kSoundWindowClass, index);
        break;
    default:
        break;
    }
}
