/*
 * Builds documents in memory, without reading a file, and drives the directory window's list over
 * them. Entries are assembled outside the record and inserted in one call; the record is
 * app.currentWad, the one the program itself works on. Order matters when a document is opened:
 * the record is filled and marked saved before the directory window is created.
 */
#include "tests/ui/document_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/frame_window.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/driver.h"
#include "ui/app_state.h"
#include "ui/document.h"

namespace ui {

void FillDocument(const std::vector<FixtureEntry>& entries, const std::string& type)
{
    WadRecord* wad = app.currentWad;
    ForgetDocumentHistory();
    PellamDeallocWad(wad);
    std::memset(wad->type, 0, 4);
    std::memcpy(wad->type, type.data(), type.size() < 4 ? type.size() : 4);
    std::vector<PellamEntry> made(entries.size(), PellamEntry{});
    for (size_t i = 0; i < entries.size(); ++i) {
        const FixtureEntry& fixture = entries[i];
        std::memcpy(made[i].name, fixture.name.data(), std::min<size_t>(fixture.name.size(), 8));
        // A fixture with a size of its own goes in with size 0 and no data; its number is written
        // after the insert.
        made[i].size = fixture.size < 0 ? static_cast<int32_t>(fixture.data.size()) : 0;
        if (made[i].size > 0) {
            made[i].data = static_cast<uint8_t*>(std::malloc(fixture.data.size()));
            std::memcpy(made[i].data, fixture.data.data(), fixture.data.size());
        }
    }
    if (!PellamInsertEntries(wad, 0, made))
        std::abort();
    // A size without data, which no library call makes: written in place.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].size >= 0)
            wad->entries[i].size = static_cast<int32_t>(static_cast<uint32_t>(entries[i].size));
}

HWND OpenFixtureDocument(const std::vector<FixtureEntry>& entries, const std::string& type)
{
    FillDocument(entries, type);
    app.docOpen = 1;
    MarkDocumentSaved();
    HWND window = CreateDirectoryWindow();
    SendMessageA(window, MSG_UPDATE_TITLE, 0, 0);
    Pump();
    return window;
}

static void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    // Lowest byte first, as WAD files store numbers: 16 becomes 10 00 00 00 in hex.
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
    // The directory starts at 16: 12 header bytes, then the 4 of DATA.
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
    // LB_SETSEL does not notify the parent, so the notification is sent by hand once the selection
    // stands.
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    SendMessageA(list, LB_SETSEL, TRUE, index);
    SendMessageA(app.dirWnd, WM_COMMAND, MAKEWPARAM(IDC_ENTRYLIST, notification),
                 reinterpret_cast<LPARAM>(list));
    Pump();
}

std::vector<uint8_t> Bytes(size_t n, uint8_t first)
{
    std::vector<uint8_t> bytes(n);
    // Values wrap after 255: with first 0, byte 256 is 0 again.
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

}  // namespace ui
