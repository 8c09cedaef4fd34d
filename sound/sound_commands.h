// Export and Import of a sound window's entry. Export writes the sound as a listener's file:
// digital and PC speaker sounds as WAV, MUS converted to MIDI, MIDI as it is. Import takes a WAV
// (written as a DMX sound), a MIDI or a MUS file (stored as they are) into the entry through the
// document; a file that is none of these, or damaged, is refused with the reason and the entry
// keeps its bytes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lumps.h"

// The file that Export writes for a sound lump of that type: WAV for dmxSound and speakerSound,
// MIDI for mus and midi. Damaged or refused, with file empty, for a lump that does not read
// whole (Export refuses it: the raw lump stays exportable from the directory).
LumpsResult SoundFileOfLump(LumpsType type, const uint8_t* bytes, size_t size,
                            std::vector<uint8_t>* file);

// The lump that Import writes for a file's bytes: a DMX sound from a WAV file, a MIDI or MUS file
// as it is. Refused, with the reason and lump empty, for anything else or a damaged file.
LumpsResult SoundLumpOfFile(const uint8_t* bytes, size_t size, std::vector<uint8_t>* lump);

// Export (the file dialog, then the file) of entry index of the document, named name in boxes.
void ExportSound(int32_t index, const std::string& name);

// Import into entry index through the document, with window as the notice's source; true when
// the entry took the file's lump.
bool ImportSound(HWND window, int32_t index);
