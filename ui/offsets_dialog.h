// The Offsets dialog: X and Y, set as they are or added to each picture's own, or a preset that
// works them out from each picture's size.
#pragma once

#include <windows.h>

#include "lumps.h"

// Shows the dialog over owner, starting on change (absolute with the first picture's offsets,
// which Absolute shows again; Relative starts from 0, 0); true on OK with change holding the
// answer.
bool AskOffsets(HWND owner, LumpsOffsetChange* change);
