#include "ui/chosen_iwad.h"

#include <cstring>
#include <string>

#include "fosker.h"
#include "pellam.h"
#include "ui/app_state.h"

namespace {

// The last load: its path, and whether it succeeded. A failed load is remembered too, so that a
// window repainting without an IWAD does not read the file again at every paint.
struct ChosenIwadCache {
    WadRecord record;
    std::string path;
    bool tried = false;
    bool loaded = false;
};

ChosenIwadCache cache;

}  // namespace

const char* ChosenIwadPath()
{
    if (!app.useIwad || app.iwadIndex < 0 || app.iwadIndex >= kIwadSlotCount)
        return nullptr;
    const char* path = app.iwadSlots[app.iwadIndex].path;
    if (path == nullptr || path[0] == '\0' || IsEmptySlot(path))
        return nullptr;
    return path;
}

const WadRecord* ChosenIwad()
{
    const char* path = ChosenIwadPath();
    if (path == nullptr)
        return nullptr;
    if (!cache.tried || cache.path != path) {
        SetCursor(app.waitCursor);
        cache.loaded = FoskerLoadWadFile(path, &cache.record);
        SetCursor(app.arrowCursor);
        cache.path = path;
        cache.tried = true;
    }
    return cache.loaded ? &cache.record : nullptr;
}

bool ForgetFailedChosenIwad()
{
    if (!cache.tried || cache.loaded)
        return false;
    cache.tried = false;
    return true;
}

void ReleaseChosenIwad()
{
    PellamDeallocWad(&cache.record);
    cache.path.clear();
    cache.tried = cache.loaded = false;
}
