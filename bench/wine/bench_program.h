// The whole program started in-process for a Wine benchmark, driven by the UI tests' driver
// (tests/ui/driver.h), whose problems go to stderr.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "app/startup.h"
#include "tests/ui/driver.h"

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

// Ends the program and the session, and removes the settings file it wrote: the exit code.
inline int EndBenchProgram(int problems)
{
    ui::EndSession();
    DeleteFileA((ui::ExeFolder() + "TARVOK.INI").c_str());
    return problems == 0 ? 0 : 1;
}
