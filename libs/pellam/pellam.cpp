#include "pellam.h"

bool PellamAllocWad(WadRecord*) { return false; }
void PellamDeallocWad(WadRecord*) {}
void PellamValidateEntryName(char*) {}
#include <cstring>
int32_t PellamGetEntryIndex(const WadRecord* wad, const char* name) { for (int32_t i = wad->numEntries - 1; i >= 0; --i) if (std::strncmp(wad->entries[i].name, name, 8) == 0) return i; return -1; }
void PellamInsertEntry(WadRecord*, int32_t, const char*) {}
void PellamDeleteEntry(WadRecord*, int32_t) {}
void PellamReplaceEntry(WadRecord*, int32_t, const char*, const uint8_t*, int32_t) {}
void PellamGetHexEntry(std::string&, int32_t, const WadRecord*, int32_t) {}
