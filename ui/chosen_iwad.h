// The chosen IWAD as a second, read-only document: where a WAD without PLAYPAL or without a
// texture's patches finds them.
#pragma once

#include "wad_record.h"

// The WAD of the chosen slot (UseIWAD set, IWADIndex naming a slot whose file loads), loaded
// when first asked for and kept until the chosen path changes; null when there is none or it
// does not load. Never saved; the pointer is good until the next call.
const WadRecord* ChosenIwad();

// The path ChosenIwad reads, or null when no IWAD is chosen.
const char* ChosenIwadPath();

// Forgets a load of the chosen IWAD that failed, so that the next ChosenIwad reads the file again
// (it may be there now); true when there was one. A loaded IWAD is kept.
bool ForgetFailedChosenIwad();

// Gives the loaded IWAD's memory back (at shutdown).
void ReleaseChosenIwad();
