// libFuzzer target: any bytes as a WAD file and as a lump file. A WAD that loads must keep the
// record invariants, hold in each non-empty entry the input's bytes where its directory entry
// points, and come back unchanged through a save and a second load.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fosker.h"
#include "fuzz_checks.h"
#include "pellam.h"

using fuzzcheck::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzcheck::TempFile input("input");
    static const fuzzcheck::TempFile copy("copy.wad");
    fuzzcheck::WriteWholeFile(input.path, data, size);

    WadRecord wad;
    PellamDeallocWad(&wad);
    if (FoskerLoadWadFile(input.path.c_str(), &wad)) {
        fuzzcheck::CheckRecord(wad);
        for (int32_t i = 0; i < wad.numEntries; ++i) {
            const WadDirEntry& entry = wad.entries[i];
            if (entry.size == 0)
                continue;
            Check(uint64_t{entry.filePos} + uint64_t(entry.size) <= size, "lump inside the file");
            Check(std::memcmp(wad.lumpData[i], data + entry.filePos, entry.size) == 0,
                  "lump bytes as in the file");
        }
        fuzzcheck::CheckRoundTrip(wad, copy.path);
    } else {
        Check(wad.numEntries == 0 && wad.entries.empty() && wad.lumpData.empty(), "failed load");
    }
    PellamDeallocWad(&wad);

    uint8_t* lump = nullptr;
    int32_t lumpSize = 0;
    Check(FoskerLoadLump(&lump, &lumpSize, input.path.c_str()), "lump load");
    Check(static_cast<size_t>(lumpSize) == size && (size == 0 || std::memcmp(lump, data, size) == 0),
          "lump bytes");
    std::free(lump);
    return 0;
}
