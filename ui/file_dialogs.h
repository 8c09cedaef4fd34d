// The common Open and Save As dialogs, through one shared OPENFILENAME record.
#pragma once

#include <windows.h>

#include <string>

// Prepares the shared record once, with the frame as owner.
void InitFileDialogs(HWND owner);

// Each takes a kPathSize-byte buffer, empty on entry, and answers true when the user chose a file;
// the buffer then holds its full path. The two WAD dialogs also copy the path into currentPath. A
// chosen path that the buffer cannot hold is refused with the warning of the command that asked
// ("Could not open file", "Could not save file", "Error saving file"), and the answer is false.
// The export dialogs refuse the open WAD's own file the same way ("Unable to export. That file is
// the open wad, which the lump would replace.").
bool ChooseWadToOpen(char* path);
bool ChooseWadToSave(char* path);
bool ChooseLumpToImport(char* path);
bool ChooseLumpToExport(char* path);
bool ChoosePaletteToImport(char* path);
// raw: the file type chosen in the dialog, true for 768 raw bytes, false for JASC-PAL.
bool ChoosePaletteToExport(char* path, bool* raw);
bool ChoosePictureToExport(char* path);
bool ChoosePictureToImport(char* path);
bool ChooseTextToImport(char* path);
bool ChooseTextToExport(char* path);
// A WAV, MIDI or MUS file to import into a sound entry.
bool ChooseSoundToImport(char* path);
// midi: the sound goes out as a MIDI file (music); a WAV file otherwise.
bool ChooseSoundToExport(char* path, bool midi);

// owner: the window that the file dialog disables while it is open (the Choose IWAD dialog), so
// that it cannot start a second file dialog; null keeps the frame as owner.
bool ChooseIwadFile(char* path, HWND owner = nullptr);

// The full path that path names now, as GetFullPathNameA makes it; path itself when it cannot be
// made. The dialogs change the current folder, after which a relative path names another file.
std::string FullPath(const char* path);
