// The whole program started in-process for a Wine benchmark, driven by the UI tests' driver
// (tests/ui/driver.h), whose problems go to stderr.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame_window.h"
#include "app/startup.h"
#include "fosker.h"
#include "pellam.h"
#include "tests/ui/driver.h"
#include "ui/app_state.h"
#include "ui/document.h"

// The WAD named on the command line, or the installed freedoom2.wad.
inline const char* BenchWadPath(int argc, char** argv)
{
    return argc > 1 ? argv[1] : "Z:\\usr\\share\\games\\doom\\freedoom2.wad";
}

// Begins a driver session that counts its problems and starts the program; false when the
// program did not come up.
inline bool StartBenchProgram(int& problems)
{
    ui::BeginSession([&problems](const std::string& problem) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        ++problems;
    });
    return ui::StartProgram() == kStillRunning;
}

// The WAD at path into currentWad, the history forgotten first, as a load does.
inline bool LoadBenchWad(const char* path)
{
    ForgetDocumentHistory();
    return FoskerLoadWadFile(path, app.currentWad);
}

// currentWad replaced by count entries of 256 bytes each, named L0000000 on, the history forgotten
// first.
inline bool LoadSyntheticWad(int count)
{
    ForgetDocumentHistory();
    PellamDeallocWad(app.currentWad);
    std::vector<PellamEntry> entries(static_cast<size_t>(count), PellamEntry{});
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "L%07d", i);
        std::memcpy(entries[i].name, name, 8);
        entries[i].size = 256;
        entries[i].data = static_cast<uint8_t*>(std::malloc(256));
        std::memset(entries[i].data, i & 0xFF, 256);
    }
    return PellamInsertEntries(app.currentWad, 0, entries);
}

// Loads the WAD at path as the document and opens its directory window; false, having said so,
// when it does not load.
inline bool OpenBenchWad(const char* path)
{
    if (!LoadBenchWad(path)) {
        std::printf("%s: could not load it\n", path);
        return false;
    }
    OpenDocumentWindow(path);
    ui::Pump();
    return true;
}

// Ends the program and the session, and removes the settings file it wrote: the exit code.
inline int EndBenchProgram(int problems)
{
    ui::EndSession();
    DeleteFileA((ui::ExeFolder() + "TARVOK.INI").c_str());
    return problems == 0 ? 0 : 1;
}
