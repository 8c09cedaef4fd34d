#include "dirwin/open_entry.h"

#include <cstring>

#include "app/app_state.h"
#include "app/mdi_child.h"
#include "endoom/endoom_window.h"
#include "lumps.h"
#include "map/map_window.h"
#include "palette/palette_window.h"
#include "texture/texture_window.h"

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
        if (HWND open = FindChildShowing("MDIEndoomChild", index))
            ActivateChild(open);
        else
            CreateEndoomWindow(index);
        break;
    case LumpsType::mapMarker:
    case LumpsType::mapLump: {
        // A map's window follows its marker, whichever of its entries was opened.
        LumpsMapRange map;
        if (!LumpsFindMap(wad, index, &map))
            break;
        if (HWND open = FindChildShowing(kMapWindowClass, map.marker))
            ActivateChild(open);
        else
            CreateMapWindow(map.marker);
        break;
    }
    case LumpsType::picture:
    case LumpsType::flat:
    case LumpsType::rawScreen:
    case LumpsType::textures:
        if (HWND open = FindChildShowing("MDITextureChild", index))
            ActivateChild(open);
        else
            CreateTextureWindow(index);
        break;
    default:
        break;
    }
}
