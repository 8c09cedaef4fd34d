// What the fuzz targets share: a temporary file per process, and the checks that abort with the
// broken property's name, so that libFuzzer keeps the input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "fosker.h"
#include "pellam.h"

namespace fuzzcheck {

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

inline void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

inline void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr, "temporary file");
    Check(std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0, "temporary write");
}

// The invariants that every library call keeps.
inline void CheckRecord(const WadRecord& wad)
{
    Check(wad.numEntries >= 0, "count");
    Check(wad.entries.size() == static_cast<size_t>(wad.numEntries), "entries size");
    Check(wad.lumpData.size() == static_cast<size_t>(wad.numEntries), "lumpData size");
    for (int32_t i = 0; i < wad.numEntries; ++i) {
        Check(wad.entries[i].size >= 0, "entry size");
        Check(wad.entries[i].size == 0 || wad.lumpData[i] != nullptr, "data of a non-empty entry");
    }
}

// The record saves, and a load of the saved file gives back the same type, names and bytes.
inline void CheckRoundTrip(const WadRecord& saved, const std::string& copyPath)
{
    Check(FoskerSaveWadFile(copyPath.c_str(), &saved), "save");
    WadRecord again;
    PellamDeallocWad(&again);
    Check(FoskerLoadWadFile(copyPath.c_str(), &again), "load of a saved WAD");
    Check(again.numEntries == saved.numEntries, "count after the round trip");
    Check(std::memcmp(again.type, saved.type, 4) == 0, "type after the round trip");
    for (int32_t i = 0; i < saved.numEntries; ++i) {
        const WadDirEntry& a = saved.entries[i];
        const WadDirEntry& b = again.entries[i];
        Check(a.size == b.size && std::memcmp(a.name, b.name, 8) == 0, "entry after the round trip");
        Check(a.size == 0 || std::memcmp(saved.lumpData[i], again.lumpData[i], a.size) == 0,
              "bytes after the round trip");
    }
    PellamDeallocWad(&again);
}

}  // namespace fuzzcheck
