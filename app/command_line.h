// What the program's command line names.
#pragma once

#include <string>

// The process command line after the program name and the blanks behind it, unchanged.
const char* CommandLineTail(const char* commandLine);

// The WAD that the command-line tail names. Windows passes a path with blanks in one pair of
// double quotes, which blanks may follow (shortcuts often have one after "%1"); the file is the
// path inside them.
std::string CommandLineWadPath(const char* tail);
