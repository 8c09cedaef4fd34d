#include "tests/ui/document_fixture.h"

#include <cstdlib>
#include <cstring>

#include "app/frame_window.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/driver.h"
#include "ui/app_state.h"
#include "ui/menus.h"

namespace ui {

void FillDocument(const std::vector<FixtureEntry>& entries, const std::string& type)
{
    WadRecord* wad = app.currentWad;
    PellamDeallocWad(wad);
    std::memset(wad->type, 0, 4);
    std::memcpy(wad->type, type.data(), type.size() < 4 ? type.size() : 4);
    for (const FixtureEntry& fixture : entries) {
        WadDirEntry entry = {};
        std::memcpy(entry.name, fixture.name.data(), fixture.name.size() < 8 ? fixture.name.size() : 8);
        uint8_t* data = nullptr;
        if (fixture.size < 0) {
            entry.size = static_cast<int32_t>(fixture.data.size());
            if (!fixture.data.empty()) {
                data = static_cast<uint8_t*>(std::malloc(fixture.data.size()));
                std::memcpy(data, fixture.data.data(), fixture.data.size());
            }
        } else {
            entry.size = static_cast<int32_t>(static_cast<uint32_t>(fixture.size));
        }
        wad->entries.push_back(entry);
        wad->lumpData.push_back(data);
    }
    wad->numEntries = static_cast<int32_t>(entries.size());
}

HWND OpenFixtureDocument(const std::vector<FixtureEntry>& entries, const std::string& type)
{
    FillDocument(entries, type);
    app.docOpen = 1;
    app.docSaved = 1;
    UpdateMenuState();
    HWND window = CreateDirectoryWindow();
    SendMessageA(window, MSG_UPDATE_TITLE, 0, 0);
    Pump();
    return window;
}

static void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

static void PutName(std::vector<uint8_t>& bytes, const char* name)
{
    char padded[8] = {};
    std::strncpy(padded, name, 8);
    bytes.insert(bytes.end(), padded, padded + 8);
}

std::vector<uint8_t> SmallWad()
{
    std::vector<uint8_t> bytes = {'P', 'W', 'A', 'D'};
    Put32(bytes, 2);
    Put32(bytes, 16);
    bytes.insert(bytes.end(), {'D', 'A', 'T', 'A'});
    Put32(bytes, 12);
    Put32(bytes, 4);
    PutName(bytes, "LUMPA");
    Put32(bytes, 16);
    Put32(bytes, 0);
    PutName(bytes, "MARKER");
    return bytes;
}

void NotifyEntryList(int index, WORD notification)
{
    HWND list = GetDlgItem(app.dirWnd, IDC_ENTRYLIST);
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    SendMessageA(list, LB_SETSEL, TRUE, index);
    SendMessageA(app.dirWnd, WM_COMMAND, MAKEWPARAM(IDC_ENTRYLIST, notification),
                 reinterpret_cast<LPARAM>(list));
    Pump();
}

std::vector<uint8_t> Bytes(size_t n, uint8_t first)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

}  // namespace ui
