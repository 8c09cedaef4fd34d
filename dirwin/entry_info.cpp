#include "dirwin/entry_info.h"

#include <cstdio>

#include "dirwin/entry_list.h"
#include "pellam.h"
#include "resource.h"
#include "ui/app_state.h"

// Only ASCII letters, digits and '_' are shown; every other byte of the 8, NUL included, is a
// blank, so the field is always 8 columns and bytes behind a NUL still show.
static char NameFieldChar(char byte)
{
    const bool shown = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '_';
    return shown ? byte : ' ';
}

std::string FormatInfoLine(const WadDirEntry& entry, const char (&type)[4])
{
    std::string line;
    for (char byte : entry.name)
        line += NameFieldChar(byte);
    const unsigned size = static_cast<uint32_t>(entry.size);
    char sizes[64];
    std::snprintf(sizes, sizeof sizes, "  %10u bytes dec  %8X bytes hex   Wad type: ", size, size);
    line += sizes;
    for (char byte : type) {
        if (byte == '\0')
            break;
        line += byte;
    }
    return line;
}

void RefreshEntryInfo(HWND window, int32_t dumpLines)
{
    std::string dump = "No Selection";
    std::string info = "No Selection";
    const int index = FirstSelected(GetDlgItem(window, IDC_ENTRYLIST));
    if (index < 0 || index >= app.currentWad->numEntries) {
        dump = info = "(Invalid selection)";
    } else {
        // A size with its top bit set counts as zero or less: nothing to dump.
        if (app.currentWad->entries[index].size <= 0)
            dump = "(Entry is zero length)";
        else
            PellamGetHexEntry(dump, index, app.currentWad, dumpLines);
        // Read afresh: the record's arrays are the library's to move.
        info = FormatInfoLine(app.currentWad->entries[index], app.currentWad->type);
    }
    SetDlgItemTextA(window, IDC_DUMPAREA, dump.c_str());
    SetDlgItemTextA(window, IDC_INFOLINE, info.c_str());
}
