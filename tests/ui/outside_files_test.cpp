// Files that come from outside the program: dropped on the frame or on the directory window from
// Explorer, or handed over by a second start. Drops are built as the shell builds them and posted
// as the real message; handed paths come as the WM_COPYDATA a second start sends.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <functional>

#include "app/frame_window.h"
#include "app/running_copy.h"
#include "dirwin/dir_window.h"
#include "endoom/endoom_window.h"
#include "lumps.h"
#include "map/map_window.h"
#include "pellam.h"
#include "resource.h"
#include "tests/libs/image_fixtures.h"
#include "texture/texture_window.h"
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
    return ListBoxItems(List());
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

// The open WAD itself from outside, after Yes to the question: it opens as it was just saved, not
// as it was read before the save.
TEST_F(OutsideFilesTest, TheOpenWadFromOutsideSavedFirstOpensAsSaved)
{
    const std::string wad = WadFile();
    Start(wad.c_str());
    NotifyEntryList(0, LBN_SELCHANGE);
    Command(IDM_DELETEENTRY);
    ASSERT_EQ(Entries(), (std::vector<std::string>{"MARKER:0"}));
    Expect(kOpenQuestion, Press(IDYES));
    Expect("Save As", ChooseFile(wad));
    Expect(kReplaceQuestion, Press(IDYES));
    Drop(app.frameWnd, {wad});
    EXPECT_EQ(Entries(), (std::vector<std::string>{"MARKER:0"}));
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"MARKER"}));
    EXPECT_TRUE(app.docSaved);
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

// A second start while the running copy is still starting, its frame not made yet (Wine takes a
// tenth of a second for a process's first window): the path waits for the frame and opens.
TEST_F(OutsideFilesTest, APathHandedOverBeforeTheFrameIsMadeOpensOnceItIs)
{
    static std::string wad;
    wad = WadFile();
    HANDLE second = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            HandToRunningCopy(wad.c_str());
            return 0;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(second, nullptr);
    Sleep(300);
    Start();
    while (MsgWaitForMultipleObjects(1, &second, FALSE, 10000, QS_ALLINPUT) != WAIT_OBJECT_0)
        Pump();
    CloseHandle(second);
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

namespace {

const char kDropRefused[] =
    "Nothing can be dropped while a box or dialog of Tarvok is open.\nClose it first, then drop "
    "the files again.";

// A small map: its marker and five lumps of one record each.
std::vector<FixtureEntry> SmallMap()
{
    return {{"MAP01", {}},
            {"THINGS", std::vector<uint8_t>(10)},
            {"LINEDEFS", std::vector<uint8_t>(14)},
            {"SIDEDEFS", std::vector<uint8_t>(30)},
            {"VERTEXES", std::vector<uint8_t>(4)},
            {"SECTORS", std::vector<uint8_t>(26)}};
}

HWND ActiveChild()
{
    return reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
}

}  // namespace

// Wine delivers drops to the disabled frame and its children while a box or dialog is open. Each
// drop there is refused in a box over the open one and changes nothing, and the command that
// opened it then does what it was asked to, on the entries it meant.
TEST_F(OutsideFilesTest, ADropWhileABoxOrDialogIsOpenIsRefusedAndTheCommandGoesOn)
{
    const struct {
        const char* label;
        bool freedoom;                              // freedoom2.wad, else the small map
        std::function<void()> prepare;              // opens the window, and what the command needs
        const char* caption;                        // of the box or dialog that is open
        std::function<void(HWND)> answer;           // in it, before its OK or Yes
        int press;
        std::function<void()> command;
        bool onDirectoryWindow;                     // the drop, else on the frame
        std::function<void()> check;
    } cases[] = {
        {"Paste over the map in its window, lumps dropped on its marker's row", false,
         [] {
             DoubleClickEntry(0);
             ASSERT_EQ(GetParent(ActiveChild()), app.mdiClient);
             Command(IDM_COPY);
         },
         "Replace the map MAP01 with the map MAP01 from the clipboard?\nIt keeps the name MAP01.",
         nullptr, IDYES, [] { Command(IDM_PASTE); }, true,
         [] {
             EXPECT_EQ(Entries(), (std::vector<std::string>{"MAP01:0", "THINGS:10", "LINEDEFS:14",
                                                            "SIDEDEFS:30", "VERTEXES:4",
                                                            "SECTORS:26"}));
             EXPECT_EQ(ListItems().size(), 6u);
             EXPECT_EQ(ChildrenOfClass(kMapWindowClass).size(), 1u);
             EXPECT_EQ(SendMessageA(ChildrenOfClass(kMapWindowClass)[0], MSG_SHOWS_ENTRY, 0, 0),
                       TRUE)
                 << "the window shows the pasted map";
         }},
        {"Text Color in the ENDOOM editor, a WAD dropped on the frame", true,
         [] {
             DoubleClickEntry(PellamGetEntryIndex(app.currentWad, "ENDOOM"));
             ASSERT_EQ(ChildrenOfClass(kEndoomWindowClass).size(), 1u);
             Command(IDM_SELECTALL);
         },
         "Cell Colors",
         [](HWND dialog) {
             SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_TEXTCOLOR0 + 14, BN_CLICKED), 0);
             SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_BACKCOLOR0 + 1, BN_CLICKED), 0);
         },
         IDOK, [] { Command(IDM_COLOR); }, false,
         [] {
             const int32_t index = PellamGetEntryIndex(app.currentWad, "ENDOOM");
             ASSERT_GE(index, 0);
             const uint8_t* screen = app.currentWad->lumpData[static_cast<size_t>(index)];
             int others = 0;
             for (int cell = 0; cell < 2000; ++cell)
                 others += (screen[2 * cell + 1] & 0x7F) != 0x1E;
             EXPECT_EQ(others, 0) << "every cell yellow on blue";
             EXPECT_EQ(ChildrenOfClass(kEndoomWindowClass).size(), 1u);
         }},
        {"Export Picture's dialog, a WAD dropped on the frame", true,
         [] {
             DoubleClickEntry(PellamGetEntryIndex(app.currentWad, "FLOOR0_1"));
             ASSERT_EQ(ChildrenOfClass(kTextureWindowClass).size(), 1u);
         },
         "Export Picture",
         [](HWND dialog) {
             const std::string file = TestFolder() + "floor.png";
             SendDlgItemMessageA(dialog, 0x47C, WM_SETTEXT, 0,
                                 reinterpret_cast<LPARAM>(file.c_str()));
         },
         IDOK, [] { Command(IDM_EXPORT); }, false,
         [] {
             EXPECT_GT(ReadFile(TestFolder() + "floor.png").size(), 8u) << "the PNG was written";
             EXPECT_EQ(ChildrenOfClass(kTextureWindowClass).size(), 1u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.freedoom) {
            const std::string freedoom = FreedoomPath("freedoom2.wad");
            ASSERT_FALSE(freedoom.empty());
            Start(freedoom.c_str());
        } else {
            Start();
            OpenFixtureDocument(SmallMap());
        }
        std::vector<std::string> lumps;
        for (const char* name : {"a.lmp", "b.lmp", "c.lmp"}) {
            lumps.push_back(TestFolder() + name);
            WriteFile(lumps.back(), Bytes(3));
        }
        const std::string wad = WadFile("other.wad");
        c.prepare();
        const std::string path = app.currentPath;
        const std::vector<std::string> before = Entries();
        TakeShown();
        Expect(c.caption, Inspect(
                              [&](HWND open) {
                                  Expect(kDropRefused, Press(IDOK));
                                  if (c.onDirectoryWindow)
                                      Drop(app.dirWnd, lumps, OverItem(0));
                                  else
                                      Drop(app.frameWnd, {wad});
                                  std::vector<ShownWindow> shown = TakeShown();
                                  ASSERT_EQ(shown.size(), 2u);
                                  EXPECT_EQ(shown[1].text, kDropRefused);
                                  EXPECT_EQ(shown[1].owner, open);
                                  EXPECT_EQ(Entries(), before);
                                  EXPECT_EQ(std::string(app.currentPath), path);
                                  if (c.answer)
                                      c.answer(open);
                              },
                              c.press));
        c.command();
        EXPECT_EQ(std::string(app.currentPath), path) << "the same document";
        c.check();
        Restart();
    }
}

// A WAD from outside that cannot be loaded keeps the open one, changed as it was, with its
// windows; the box names the file and the reason.
TEST_F(OutsideFilesTest, AWadFromOutsideThatDoesNotLoadKeepsTheOpenOne)
{
    const struct {
        const char* label;
        bool handedOver;  // else dropped on the frame
        char bad;         // 'f': a file that is not a WAD, 'm': not there, 'd': a folder
        const char* reason;
    } cases[] = {
        {"dropped, not a WAD", false, 'f',
         "It is not a WAD file that Tarvok can read: its header, directory or lumps do not lie "
         "inside it."},
        {"handed over, not a WAD", true, 'f',
         "It is not a WAD file that Tarvok can read: its header, directory or lumps do not lie "
         "inside it."},
        {"handed over, not there", true, 'm',
         "The file cannot be read: it is not there any more, or it is in use."},
        {"handed over, a folder", true, 'd', "It is a folder, not a WAD file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Start();
        const std::string bad = TestFolder() + "bad.wad";
        if (c.bad == 'f')
            WriteFile(bad, {'P', 'W', 'A', 'D', 9, 0, 0, 0, 99, 0, 0, 0});
        if (c.bad == 'd')
            CreateDirectoryA(bad.c_str(), nullptr);
        ChangedDocument();
        HWND directory = app.dirWnd;
        Expect(std::string(kCouldNotOpen) + "\n" + bad + "\n" + c.reason, Press(IDOK));
        if (c.handedOver) {
            EXPECT_EQ(HandOver(bad), TRUE);
            Pump();
        } else {
            Drop(app.frameWnd, {bad});
        }
        std::vector<ShownWindow> shown = TakeShown();
        ASSERT_EQ(shown.size(), 1u) << "no save question for a file that does not load";
        EXPECT_EQ(shown[0].icon, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(Entries(), (std::vector<std::string>{"FIRST:2", "SECOND:0", "THIRD:3"}));
        EXPECT_FALSE(app.docSaved);
        EXPECT_TRUE(app.docOpen);
        EXPECT_EQ(app.dirWnd, directory);
        EXPECT_TRUE(IsWindow(directory));
        EXPECT_EQ(ListItems(), (std::vector<std::string>{"FIRST", "SECOND", "THIRD"}));
        Restart();
    }
}

namespace {

// How many directory windows were made on this thread while it was installed.
int directoryWindowsMade;

LRESULT CALLBACK CountDirectoryWindows(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        char name[64] = "";
        GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name);
        directoryWindowsMade += lstrcmpA(name, kDirectoryWindowClass) == 0;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// Second starts in a burst, each handing over its path as a second start does (from another
// thread, each waiting for its answer): the WAD opens once, the last one handed over.
TEST_F(OutsideFilesTest, ABurstOfHandOversOpensTheLastWadOnce)
{
    Start();
    static std::string paths[2];
    paths[0] = WadFile("first.wad");
    paths[1] = WadFile("second.wad");
    static HWND frame;
    frame = app.frameWnd;
    constexpr int kHandOvers = 200;
    directoryWindowsMade = 0;
    HHOOK hook = SetWindowsHookExA(WH_CBT, CountDirectoryWindows, nullptr, GetCurrentThreadId());
    HANDLE sender = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            for (int i = 0; i < kHandOvers; ++i) {
                const std::string& path = paths[i % 2];
                COPYDATASTRUCT data = {kHandedPathId, static_cast<DWORD>(path.size() + 1),
                                       const_cast<char*>(path.c_str())};
                DWORD_PTR taken = FALSE;
                SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                    SMTO_ABORTIFHUNG, 10000, &taken);
            }
            return 0;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(sender, nullptr);
    while (MsgWaitForMultipleObjects(1, &sender, FALSE, 10000, QS_ALLINPUT) != WAIT_OBJECT_0)
        Pump();
    CloseHandle(sender);
    Pump();
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(std::string(app.currentPath), paths[1]);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"LUMPA:4", "MARKER:0"}));
    // Once, when the burst keeps coming; a loaded machine may split it in a few.
    EXPECT_LE(directoryWindowsMade, kHandOvers / 20);
    EXPECT_GE(directoryWindowsMade, 1);
}
