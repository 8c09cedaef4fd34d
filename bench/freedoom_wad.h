// freedoom2.wad, loaded once for the benchmarks that read its lumps.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "fosker.h"
#include "pellam.h"

inline const WadRecord& Freedoom2()
{
    static WadRecord wad = [] {
        const char path[] = "/usr/share/games/doom/freedoom2.wad";
        WadRecord loaded;
        PellamDeallocWad(&loaded);
        if (!FoskerLoadWadFile(path, &loaded)) {
            std::fprintf(stderr, "cannot load %s\n", path);
            std::exit(1);
        }
        return loaded;
    }();
    return wad;
}
