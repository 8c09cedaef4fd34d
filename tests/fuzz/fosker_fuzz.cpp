// libFuzzer target: any bytes as a WAD file and as a lump file. A WAD that loads must keep the
// record invariants and come back unchanged through a save and a second load.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "fosker.h"
#include "pellam.h"

namespace {

// A file of this process in the temporary folder, removed when the run ends.
struct TempFile {
    std::string path;
    explicit TempFile(const char* name)
        : path((std::filesystem::temp_directory_path() /
                ("tarvok_fuzz_" + std::to_string(getpid()) + "_" + name))
                   .string())
    {
    }
    ~TempFile() { std::remove(path.c_str()); }
};

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void CheckRecord(const WadRecord& wad)
{
    Check(wad.numEntries >= 0, "count");
    Check(wad.entries.size() == static_cast<size_t>(wad.numEntries), "entries size");
    Check(wad.lumpData.size() == static_cast<size_t>(wad.numEntries), "lumpData size");
    for (int32_t i = 0; i < wad.numEntries; ++i)
        Check(wad.entries[i].size == 0 || wad.lumpData[i] != nullptr, "data of a non-empty entry");
}

void CheckRoundTrip(const WadRecord& loaded, const std::string& copyPath)
{
    Check(FoskerSaveWadFile(copyPath.c_str(), &loaded), "save of a loaded WAD");
    WadRecord again;
    PellamDeallocWad(&again);
    Check(FoskerLoadWadFile(copyPath.c_str(), &again), "load of a saved WAD");
    Check(again.numEntries == loaded.numEntries, "count after the round trip");
    Check(std::memcmp(again.type, loaded.type, 4) == 0, "type after the round trip");
    for (int32_t i = 0; i < loaded.numEntries; ++i) {
        const WadDirEntry& a = loaded.entries[i];
        const WadDirEntry& b = again.entries[i];
        Check(a.size == b.size && std::memcmp(a.name, b.name, 8) == 0, "entry after the round trip");
        Check(a.size == 0 || std::memcmp(loaded.lumpData[i], again.lumpData[i], a.size) == 0,
              "bytes after the round trip");
    }
    PellamDeallocWad(&again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TempFile input("input");
    static const TempFile copy("copy.wad");
    const std::string& inputPath = input.path;
    const std::string& copyPath = copy.path;
    std::FILE* file = std::fopen(inputPath.c_str(), "wb");
    Check(file != nullptr, "temporary file");
    Check(std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0, "temporary write");

    WadRecord wad;
    PellamDeallocWad(&wad);
    if (FoskerLoadWadFile(inputPath.c_str(), &wad)) {
        CheckRecord(wad);
        CheckRoundTrip(wad, copyPath);
    } else {
        Check(wad.numEntries == 0 && wad.entries.empty() && wad.lumpData.empty(), "failed load");
    }
    PellamDeallocWad(&wad);

    uint8_t* lump = nullptr;
    int32_t lumpSize = 0;
    Check(FoskerLoadLump(&lump, &lumpSize, inputPath.c_str()), "lump load");
    Check(static_cast<size_t>(lumpSize) == size && (size == 0 || std::memcmp(lump, data, size) == 0),
          "lump bytes");
    std::free(lump);
    return 0;
}
