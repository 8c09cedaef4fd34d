// What the Win32 benchmarks that drive the program share: the WAD they measure, and a session of
// the UI driver that prints every problem it reports and counts them.
#pragma once

#include <cstdio>
#include <string>

#include "tests/ui/driver.h"

// The WAD named on the command line, else the installed freedoom2.wad.
inline const char* BenchWad(int argc, char** argv)
{
    return argc > 1 ? argv[1] : "Z:\\usr\\share\\games\\doom\\freedoom2.wad";
}

// Begins the driver's session; the count of problems it has reported so far.
inline int& BeginBenchSession()
{
    static int problems = 0;
    ui::BeginSession([](const std::string& problem) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        ++problems;
    });
    return problems;
}
