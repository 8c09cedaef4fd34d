#include "app/file_dialogs.h"

void InitFileDialogs(HWND) {}
bool ChooseWadToOpen(char*) { return false; }
bool ChooseWadToSave(char*) { return false; }
bool ChooseLumpToImport(char*) { return false; }
bool ChooseLumpToExport(char*) { return false; }
bool ChooseIwadFile(char*, HWND) { return false; }
