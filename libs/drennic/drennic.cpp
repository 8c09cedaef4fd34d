#include "drennic.h"

void DrennicInitClipboard() {}
void DrennicDeinitClipboard() {}
void DrennicCutEntries(WadRecord*, const int32_t*) {}
void DrennicCopyEntries(WadRecord*, const int32_t*) {}
bool DrennicIsEmpty() { return true; }
void DrennicPasteEntries(WadRecord*, int32_t) {}
