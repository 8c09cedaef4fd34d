// The whole program started in-process for a Wine benchmark, driven by the UI tests' driver
// (tests/ui/driver.h), whose problems go to stderr.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "app/frame_window.h"
#include "app/startup.h"
#include "fosker.h"
#include "tests/ui/driver.h"
#include "ui/app_state.h"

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

// Loads the WAD at path as the document and opens its directory window; false, having said so,
// when it does not load.
inline bool OpenBenchWad(const char* path)
{
    if (!FoskerLoadWadFile(path, app.currentWad)) {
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
