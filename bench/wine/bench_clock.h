// Timing for the Win32 benchmarks: QueryPerformanceCounter in milliseconds, and medians.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

// Turns performance counter readings into milliseconds, where the difference of two is a duration,
// and picks the middle one of several.
inline double Milliseconds()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Needs at least one value; of 15, it takes index 7.
    return values[values.size() / 2];
}
