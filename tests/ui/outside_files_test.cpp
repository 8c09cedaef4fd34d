// Files that come from outside the program: dropped on the frame or on the directory window from
// Explorer, or handed over by a second start. Drops are built as the shell builds them and posted
// as the real message; handed paths come as the WM_COPYDATA a second start sends.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "app/frame_window.h"
#include "lumps.h"
#include "resource.h"
#include "tests/libs/image_fixtures.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"

using namespace ui;

namespace {

// An HDROP as the shell makes one: DROPFILES, then each path in UTF-16 with its terminator, and
// one more terminator. point: in the client area of the window it is dropped on.
HDROP MakeDrop(const std::vector<std::string>& paths, POINT point)
{
    std::wstring list;
    for (const std::string& path : paths) {
        const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
        std::wstring wide(static_cast<size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &wide[0], length);
        list += wide;  // with its terminator
    }
    list += L'\0';
    const size_t bytes = list.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->pt = point;
    header->fNC = FALSE;
    header->fWide = TRUE;
    std::memcpy(header + 1, list.data(), bytes);
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

void Drop(HWND window, const std::vector<std::string>& paths, POINT point = {5, 5})
{
    PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths, point)), 0);
    Pump();
}

HWND List()
{
    return GetDlgItem(app.dirWnd, IDC_ENTRYLIST);
}

// The middle of a list item, in the directory window's client area.
POINT OverItem(int item)
{
    RECT rect = {};
    SendMessageA(List(), LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect));
    POINT point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    MapWindowPoints(List(), app.dirWnd, &point, 1);
    return point;
}

// The record's entries as "NAME:size", and the list's items, which must agree.
std::vector<std::string> Entries()
{
    std::vector<std::string> entries;
    for (const WadDirEntry& entry : app.currentWad->entries)
        entries.push_back(std::string(entry.name, strnlen(entry.name, 8)) + ":" +
                          std::to_string(entry.size));
    return entries;
}

std::vector<std::string> ListItems()
{
    std::vector<std::string> items;
    const LRESULT count = SendMessageA(List(), LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        char text[32] = "";
        SendMessageA(List(), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

std::vector<uint8_t> EntryData(int index)
{
    const int32_t size = app.currentWad->entries[static_cast<size_t>(index)].size;
    const uint8_t* data = app.currentWad->lumpData[static_cast<size_t>(index)];
    return data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>{};
}

// A path of at most 511 characters that takes more than the 511 bytes of a path buffer in UTF-8:
// folders named with 50 CJK characters each (150 bytes) under the test's folder.
std::string PathTooLongInUtf8(const std::string& fileName)
{
    std::string cjk;
    for (int i = 0; i < 50; ++i)
        cjk += "\xE6\x97\xA5";  // U+65E5
    std::string folder = TestFolder();
    while (folder.size() < 512) {
        folder += cjk + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    return folder + fileName;
}

// The WM_COPYDATA of a second start, sent as it sends it; the frame's answer.
LRESULT HandOver(const std::string& path)
{
    COPYDATASTRUCT data = {kHandedPathId, static_cast<DWORD>(path.size() + 1),
                           const_cast<char*>(path.c_str())};
    return SendMessageA(app.frameWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// How often a window heard that another one changed the document.
int documentChanges;

LRESULT CALLBACK CountDocumentChanges(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_DOCUMENT_CHANGED)
        ++documentChanges;
    return DefMDIChildProcA(window, message, wParam, lParam);
}

class OutsideFilesTest : public UiTest {
protected:
    // A WAD file in the test's folder, named with an accented, a Cyrillic and a CJK character.
    std::string WadFile(const std::string& name = "d\xC3\xA9j\xC3\xA0 \xD0\xB6 \xE6\x97\xA5.wad")
    {
        const std::string path = TestFolder() + name;
        WriteFile(path, SmallWad());
        return path;
    }

    // A changed document of three entries in the directory window.
    void ChangedDocument()
    {
        OpenFixtureDocument({{"FIRST", Bytes(2)}, {"SECOND", {}}, {"THIRD", Bytes(3)}});
        app.docSaved = 0;
    }
};

const char kOpenQuestion[] = "Save current wad before opening a new one?";
const char kCouldNotOpen[] = "Could not open file";

}  // namespace

// One WAD dropped on the frame, and one handed over by a second start, open as Open opens a file:
// after its question when the document is changed, Cancel keeping it.
TEST_F(OutsideFilesTest, ADroppedOrHandedWadOpensAfterTheSaveQuestion)
{
    const struct {
        const char* label;
        void (*deliver)(const std::string& path);
    } ways[] = {
        {"dropped on the frame", [](const std::string& path) { Drop(app.frameWnd, {path}); }},
        {"handed over", [](const std::string& path) {
             EXPECT_EQ(HandOver(path), TRUE);
             Pump();
         }},
    };
    const struct {
        const char* label;
        bool changed;  // the document before
        int answer;    // to the question, when it is asked
        bool opens;
    } cases[] = {
        {"no document", false, 0, true},
        {"changed document, No", true, IDNO, true},
        {"changed document, Cancel", true, IDCANCEL, false},
    };
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.label) + ", " + c.label);
            Start();
            const std::string wad = WadFile();
            if (c.changed) {
                ChangedDocument();
                Expect(kOpenQuestion, Press(c.answer));
            }
            way.deliver(wad);
            EXPECT_EQ(Shown().size(), c.changed ? 1u : 0u);
            if (c.opens) {
                EXPECT_EQ(std::string(app.currentPath), wad);
                EXPECT_EQ(WindowText(app.dirWnd), wad);
                EXPECT_EQ(Entries(), (std::vector<std::string>{"LUMPA:4", "MARKER:0"}));
                EXPECT_TRUE(app.docSaved);
            } else {
                EXPECT_EQ(Entries(), (std::vector<std::string>{"FIRST:2", "SECOND:0", "THIRD:3"}));
                EXPECT_FALSE(app.docSaved);
            }
            Restart();
        }
    }
}

// What the frame does not take is refused before the save question, and the changed document
// stays as it was.
TEST_F(OutsideFilesTest, AFrameDropThatIsNotOneReadableWadIsRefusedAndChangesNothing)
{
    Start();
    const std::string wad = WadFile();
    const std::string other = WadFile("other.wad");
    const std::string lump = TestFolder() + "lump.lmp";
    WriteFile(lump, Bytes(4));
    const std::string tooLong = PathTooLongInUtf8("long.wad");
    WriteFile(tooLong, SmallWad());
    const struct {
        const char* label;
        std::vector<std::string> paths;
        const char* message;
    } cases[] = {
        {"two WADs", {wad, other}, "Drop one WAD file at a time to open it."},
        {"a WAD and a lump", {wad, lump}, "Drop one WAD file at a time to open it."},
        {"a folder", {TestFolder().substr(0, TestFolder().size() - 1)},
         "A folder cannot be opened. Drop a WAD file to open it."},
        {"a lump", {lump},
         "Only a .wad file opens when dropped here.\nDrop lump files on the directory window to "
         "import them."},
        {"a WAD that is not there any more", {TestFolder() + "gone.wad"}, kCouldNotOpen},
        {"a path longer than a path buffer in UTF-8", {tooLong}, kCouldNotOpen},
    };
    ChangedDocument();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Expect(c.message, Press(IDOK));
        Drop(app.frameWnd, c.paths);
        std::vector<ShownWindow> shown = TakeShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "Tarvok");
        EXPECT_EQ(shown[0].icon, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(shown[0].owner, app.frameWnd);
        EXPECT_EQ(Entries(), (std::vector<std::string>{"FIRST:2", "SECOND:0", "THIRD:3"}));
        EXPECT_FALSE(app.docSaved);
        EXPECT_EQ(app.currentPath[0], '\0');
    }
}

// Files dropped on the directory window become entries before the entry under the drop point,
// named from their file names, in the order dropped, as one change of the document.
TEST_F(OutsideFilesTest, FilesDroppedOnTheDirectoryWindowBecomeEntriesBeforeTheOneUnderThePoint)
{
    const struct {
        std::string name;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"d_runnin.lmp", Bytes(5, 1)},
        {"my sound.lmp", Bytes(3, 7)},
        {"s\xC3\xA9" "ance.lmp", Bytes(1, 9)},  // é is no entry name character
        {"empty", {}},
        {"\xD0\xB6\xD0\xB6.lmp", Bytes(2)},      // nothing is left of the name
        {"demo.v2.lmp", Bytes(6)},
    };
    const std::vector<std::string> before = {"FIRST:2", "SECOND:0", "THIRD:3"};
    const std::vector<std::string> dropped = {"D_RUNNIN:5", "MYSOUND:3", "SANCE:1",
                                              "EMPTY:0",    "UNNAMED:2", "DEMO.V2:6"};
    const struct {
        const char* label;
        POINT (*point)();
        size_t position;
    } cases[] = {
        {"on the first entry", [] { return OverItem(0); }, 0},
        {"on the third entry", [] { return OverItem(2); }, 2},
        {"below the last entry", [] { return POINT{OverItem(2).x, OverItem(2).y + 100}; }, 3},
        {"on the dump area",
         [] {
             RECT dump = {};
             GetWindowRect(GetDlgItem(app.dirWnd, IDC_DUMPAREA), &dump);
             POINT point = {dump.left + 5, dump.top + 5};
             ScreenToClient(app.dirWnd, &point);
             return point;
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Start();
        std::vector<std::string> paths;
        for (const auto& file : files) {
            paths.push_back(TestFolder() + file.name);
            WriteFile(paths.back(), file.bytes);
        }
        OpenFixtureDocument({{"FIRST", Bytes(2)}, {"SECOND", {}}, {"THIRD", Bytes(3)}});
        // Another window on the document hears of the change once.
        HWND other = CreateDefaultChild("other");
        SetWindowLongPtrA(other, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountDocumentChanges));
        documentChanges = 0;
        SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
        Pump();

        Drop(app.dirWnd, paths, c.point());
        std::vector<std::string> expected = before;
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(c.position),
                        dropped.begin(), dropped.end());
        EXPECT_EQ(Entries(), expected);
        EXPECT_EQ(app.currentWad->numEntries, static_cast<int32_t>(expected.size()));
        EXPECT_EQ(ListItems().size(), expected.size());
        for (size_t i = 0; i < std::size(files); ++i)
            EXPECT_EQ(EntryData(static_cast<int>(c.position + i)), files[i].bytes) << files[i].name;
        EXPECT_EQ(app.currentWad->lumpData[c.position + 3], nullptr) << "an empty entry";
        EXPECT_FALSE(app.docSaved);
        EXPECT_FALSE(IsGreyed(GetMenu(app.frameWnd), IDM_SAVE));
        EXPECT_EQ(documentChanges, 1);
        EXPECT_TRUE(Shown().empty());
        Restart();
    }
}

// The drop point counts from the list's top item, also when the list is scrolled.
TEST_F(OutsideFilesTest, ADropOnAScrolledListGoesBeforeTheEntryShownThere)
{
    Start();
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < 300; ++i)
        entries.push_back({"E" + std::to_string(i), {}});
    OpenFixtureDocument(entries);
    SendMessageA(List(), LB_SETTOPINDEX, 250, 0);
    const LRESULT top = SendMessageA(List(), LB_GETTOPINDEX, 0, 0);
    ASSERT_GT(top, 200);
    const std::string lump = TestFolder() + "new.lmp";
    WriteFile(lump, Bytes(1));
    Drop(app.dirWnd, {lump}, OverItem(static_cast<int>(top) + 2));
    EXPECT_EQ(Entries()[static_cast<size_t>(top) + 2], "NEW:1");
    EXPECT_EQ(Entries()[static_cast<size_t>(top) + 3], "E" + std::to_string(top + 2) + ":0");
}

// A drop of which any one file cannot become an entry changes nothing, and says which file.
TEST_F(OutsideFilesTest, ADirectoryDropWithAFileThatCannotBeTakenChangesNothing)
{
    const struct {
        const char* label;
        std::vector<std::string> paths;  // in the test's folder; "<long>" the one too long
        int refused;                     // the index of the file the message names, or -1
        int64_t lumpBytes;               // of an entry in the document besides FIRST and SECOND
        std::string message;
    } cases[] = {
        {"a folder among lumps", {"good.lmp", "lumps"}, 1, -1, "Cannot import a folder"},
        {"a file that is not there", {"missing.lmp", "good.lmp"}, 0, -1, "Could not open file"},
        {"a path longer than a path buffer in UTF-8", {"good.lmp", "<long>"}, 1, -1,
         "Could not open file"},
        // With FIRST's 2 bytes, 2^31 - 16 bytes of lumps: the 4 of good.lmp are one too many.
        {"lumps the WAD could not save", {"good.lmp"}, -1, 2147483630,
         "Unable to import. With this lump the wad would hold more than 2 GB of lumps,\nmore than "
         "a wad file can hold."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Start();
        WriteFile(TestFolder() + "good.lmp", Bytes(4));
        CreateDirectoryA((TestFolder() + "lumps").c_str(), nullptr);
        const std::string tooLong = PathTooLongInUtf8("long.lmp");
        WriteFile(tooLong, Bytes(4));
        std::vector<std::string> paths;
        for (const std::string& name : c.paths)
            paths.push_back(name == "<long>" ? tooLong : TestFolder() + name);
        std::vector<FixtureEntry> document = {{"FIRST", Bytes(2)}, {"SECOND", {}}};
        if (c.lumpBytes >= 0)
            document.push_back({"HUGE", {}, c.lumpBytes});
        OpenFixtureDocument(document);
        const std::vector<std::string> before = Entries();
        const std::string message =
            c.refused >= 0 ? c.message + "\n" + paths[static_cast<size_t>(c.refused)] : c.message;
        Expect(message, Press(IDOK));
        Drop(app.dirWnd, paths, OverItem(1));
        std::vector<ShownWindow> shown = TakeShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].icon, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(shown[0].owner, app.frameWnd);
        EXPECT_EQ(Entries(), before);
        EXPECT_EQ(ListItems().size(), before.size());
        EXPECT_TRUE(app.docSaved);
        if (c.lumpBytes >= 0) {
            // One byte less, and they fit.
            app.currentWad->entries.back().size -= 1;
            Drop(app.dirWnd, paths, OverItem(1));
            EXPECT_EQ(Entries(), (std::vector<std::string>{"FIRST:2", "GOOD:4", "SECOND:0",
                                                           "HUGE:2147483629"}));
            EXPECT_FALSE(app.docSaved);
        }
        Restart();
    }
}

// Image files dropped on the directory window become pictures, or flats where the drop lands
// between flat markers, converted through the document's palette; lumps come in raw beside them.
// Every image that cannot be converted is named in one box at the end, and the rest are taken.
TEST_F(OutsideFilesTest, DroppedImagesBecomePicturesOrFlatsAndTheRefusedAreNamedOnce)
{
    std::vector<uint8_t> playpal(768);
    for (size_t i = 0; i < playpal.size(); ++i)
        playpal[i] = static_cast<uint8_t>(i / 3 + i % 3 * 85);
    LumpsPalette palette;
    std::copy(playpal.begin(), playpal.end(), palette.begin());
    const std::vector<uint8_t> small = imagetest::RgbaPng(
        2, 2, {0, 85, 170, 255, 1, 86, 171, 255, 0, 0, 0, 0, 9, 94, 179, 255});
    const std::vector<uint8_t> square =
        imagetest::PalettedPng(64, 64, playpal, {}, std::vector<uint8_t>(4096, 33));
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    auto converted = [&](const std::vector<uint8_t>& file, LumpsPictureKind kind) {
        std::vector<uint8_t> lump;
        LumpsImportImage(file.data(), file.size(), kind, palette, {}, &lump);
        return lump;
    };
    const struct {
        const char* label;
        int dropOn;  // the entry under the drop
        std::vector<std::string> names;
        std::vector<std::vector<uint8_t>> lumps;  // of the new entries, in order
        std::vector<std::string> refused;         // file names, each with its reason
    } cases[] = {
        {"among pictures", 1, {"SMALL", "SQUARE", "RAW"},
         {converted(small, LumpsPictureKind::picture),
          converted(square, LumpsPictureKind::picture), Bytes(3, 4)},
         {"words.png: The file is not an image that can be read: PNG, BMP, TGA, GIF or JPEG."}},
        {"between flat markers", 4, {"SQUARE", "RAW"},
         {converted(square, LumpsPictureKind::flat), Bytes(3, 4)},
         {"small.PNG: A flat is 64x64, 64x128, 128x128 or 256x256 pixels; this image is 2x2.",
          "words.png: The file is not an image that can be read: PNG, BMP, TGA, GIF or JPEG."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Start();
        const std::string folder = TestFolder();
        WriteFile(folder + "small.PNG", small);
        WriteFile(folder + "words.png", text);
        WriteFile(folder + "square.png", square);
        WriteFile(folder + "raw.lmp", Bytes(3, 4));
        OpenFixtureDocument({{"PLAYPAL", playpal},
                             {"PIC", imagetest::Bytes(8, 0)},
                             {"F_START", {}},
                             {"FLAT", Bytes(4096)},
                             {"F_END", {}}});
        std::string box = "These images were not taken:";
        for (const std::string& refused : c.refused)
            box += "\n" + folder + refused;
        Expect(box, Press(IDOK));
        Drop(app.dirWnd,
             {folder + "small.PNG", folder + "words.png", folder + "square.png",
              folder + "raw.lmp"},
             OverItem(c.dropOn));
        for (size_t i = 0; i < c.names.size(); ++i) {
            const int at = c.dropOn + static_cast<int>(i);
            EXPECT_EQ(Entries()[static_cast<size_t>(at)],
                      c.names[i] + ":" + std::to_string(c.lumps[i].size()));
            EXPECT_EQ(EntryData(at), c.lumps[i]) << c.names[i];
        }
        EXPECT_EQ(ListItems().size(), 5 + c.names.size());
        EXPECT_EQ(Shown().size(), 1u);
        Restart();
    }
}

// While a dialog of the program is open, a handed path waits: the frame comes to the front, and
// the WAD opens once the dialog has closed.
TEST_F(OutsideFilesTest, APathHandedOverWhileADialogIsOpenOpensWhenItCloses)
{
    Start();
    const std::string wad = WadFile();
    LRESULT taken = FALSE;
    Expect("Choose IWAD", Inspect(
                              [&](HWND dialog) {
                                  taken = HandOver(wad);
                                  Pump();
                                  EXPECT_EQ(app.docOpen, 0) << "nothing opens under the dialog";
                                  EXPECT_EQ(GetForegroundWindow(), dialog);
                              },
                              IDCANCEL));
    Command(IDM_CHOOSEIWAD);
    EXPECT_EQ(taken, TRUE);
    Pump();
    EXPECT_EQ(std::string(app.currentPath), wad);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"LUMPA:4", "MARKER:0"}));
}

// A second start without a file: the frame comes to the front, restored, and nothing else.
TEST_F(OutsideFilesTest, AnEmptyHandedPathBringsTheFrameToTheFrontOnly)
{
    Start();
    ChangedDocument();
    ShowWindow(app.frameWnd, SW_MINIMIZE);
    Pump();
    ASSERT_TRUE(IsIconic(app.frameWnd));
    EXPECT_EQ(HandOver(""), TRUE);
    Pump();
    EXPECT_FALSE(IsIconic(app.frameWnd));
    EXPECT_EQ(GetForegroundWindow(), app.frameWnd);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"FIRST:2", "SECOND:0", "THIRD:3"}));
    EXPECT_FALSE(app.docSaved);
    EXPECT_TRUE(Shown().empty());
}
