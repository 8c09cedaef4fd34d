/*
 * Splits the program name off a command line and turns the rest into a plain path.
 */
#include "app/command_line.h"

const char* CommandLineTail(const char* commandLine)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(commandLine ? commandLine : "");
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"')
            ++p;
        if (*p == '"')
            ++p;
    } else {
        // The bytes are unsigned, so a name byte above 127 does not count as a blank.
        while (*p > ' ')
            ++p;
    }
    while (*p >= 1 && *p <= ' ')
        ++p;
    return reinterpret_cast<const char*>(p);
}

std::string CommandLineWadPath(const char* tail)
{
    std::string path = tail;
    const size_t end = path.find_last_not_of(" \t");
    const size_t last = end == std::string::npos ? 0 : end;
    // For "a b.wad" in quotes, last is 8 and characters 1 to 7 remain; "a" "b" stays whole, as its
    // second quote comes before last.
    if (last >= 1 && path.front() == '"' && path[last] == '"' && path.find('"', 1) == last)
        path = path.substr(1, last - 1);
    return path;
}
