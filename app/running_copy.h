// One running copy: a second start hands its file to the copy that runs, which comes to the front
// and opens it as Open would.
#pragma once

// A second start: hands the running copy's frame the WAD that the command-line tail names, or
// none. A path that no path buffer can hold is refused with "Could not open file" (no owner, as
// start-up's boxes) and only brings the running copy to the front.
void HandToRunningCopy(const char* commandLineTail);
