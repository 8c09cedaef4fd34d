// One running copy: a second start hands its file to the copy that runs, which comes to the front
// and opens it as Open would.
#pragma once

#include <windows.h>

#include <string>

// The dwData of the WM_COPYDATA that carries a handed path ("TVKP"); the data is the path and its
// terminator, at most kPathSize bytes, or the terminator alone when the start named no file.
constexpr ULONG_PTR kHandedPathId = 0x54564B50;

// A second start: hands the running copy's frame the WAD that the command-line tail names, or
// none. A path that no path buffer can hold is refused with "Could not open file" (no owner, as
// start-up's boxes) and only brings the running copy to the front.
void HandToRunningCopy(const char* commandLineTail);

// The receiving side: the path of a WM_COPYDATA payload that is ours, has the size of a path
// buffer at most, and ends with its only terminator; false for any other payload.
bool ReadHandedPath(const COPYDATASTRUCT& data, std::string& path);
