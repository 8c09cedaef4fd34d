// The sound window's plots, drawn into its memory bitmap over the whole of it: a digital sound's
// waveform, a PC speaker sound's tones as steps, and music as a piano roll.
#pragma once

#include "lumps.h"
#include "ui/memory_bitmap.h"

// One column a pixel, from the lowest to the highest sample it covers; 128 (silence) across the
// middle.
void DrawWaveform(MemoryBitmap& plot, const LumpsSound& sound, const LumpsWaveform& waveform);

// Each tick's tone at its height (tone 1 at the bottom, 127 at the top), joined by vertical
// steps; silence leaves a gap.
void DrawSpeakerSteps(MemoryBitmap& plot, const LumpsSpeakerSound& sound);

// Each note as a bar from its start to its end across the music's length, at its key's row
// (the keys the music plays fill the height), coloured by channel; a line at every C.
void DrawPianoRoll(MemoryBitmap& plot, const LumpsMusic& music);
