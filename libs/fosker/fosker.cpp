#include "fosker.h"

bool FoskerLoadWadFile(const char*, WadRecord*) { return false; }
bool FoskerSaveWadFile(const char*, const WadRecord*) { return false; }
bool FoskerLoadLump(uint8_t**, int32_t*, const char*) { return false; }
bool FoskerSaveLump(const uint8_t*, int32_t, const char*) { return false; }
