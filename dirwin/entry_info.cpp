#include "dirwin/entry_info.h"

void RefreshEntryInfo(HWND, int32_t) {}
