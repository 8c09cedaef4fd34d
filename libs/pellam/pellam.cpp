#include "pellam.h"

bool PellamAllocWad(WadRecord*) { return false; }
void PellamDeallocWad(WadRecord*) {}
void PellamValidateEntryName(char*) {}
int32_t PellamGetEntryIndex(const WadRecord*, const char*) { return -1; }
void PellamInsertEntry(WadRecord*, int32_t, const char*) {}
void PellamDeleteEntry(WadRecord*, int32_t) {}
void PellamReplaceEntry(WadRecord*, int32_t, const char*, const uint8_t*, int32_t) {}
void PellamGetHexEntry(std::string&, int32_t, const WadRecord*, int32_t) {}
