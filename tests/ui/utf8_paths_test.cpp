// The application manifest and paths beyond ASCII: with the manifest's UTF-8 code page every "A"
// call takes and gives UTF-8, so a WAD in a folder named in any script opens, saves and shows its
// name, and a path that a 512-byte buffer cannot hold in UTF-8 is refused whole, never cut.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "resource.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "ui/file_dialogs.h"

using namespace ui;

namespace {

// é, ж and 日: two, two and three bytes in UTF-8.
const std::string kAccented = "\xC3\xA9";
const std::string kCyrillic = "\xD0\xB6";
const std::string kCjk = "\xE6\x97\xA5";

// A folder in the test's folder named with the three, created.
std::string ScriptsFolder()
{
    const std::string folder = TestFolder() + "caf" + kAccented + " " + kCyrillic + " " + kCjk + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// A path of far fewer characters than bytes in UTF-8, nearly all of them CJK characters of 3
// bytes (folders of 50 under the test's folder), the last of them ending at byte end, followed by
// the extension; so byte 512 of a long one can fall inside a character. The file dialogs take
// paths of up to 260 characters (Wine's overruns a buffer beyond that).
std::string PathOfBytes(size_t end, const std::string& extension = "")
{
    std::string folderName;
    for (int i = 0; i < 50; ++i)
        folderName += kCjk;
    std::string path = TestFolder();
    while (path.size() + folderName.size() + 60 < end) {
        path += folderName + "\\";
        CreateDirectoryA(path.c_str(), nullptr);
    }
    const size_t rest = end - path.size();
    path += std::string(rest % kCjk.size(), 'a');
    for (size_t i = 0; i < rest / kCjk.size(); ++i)
        path += kCjk;
    return path + extension;
}

size_t Characters(const std::string& utf8)
{
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The names in a folder, as FindFirstFileA gives them.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// The Window popup's list entry for the first MDI child.
std::string WindowMenuItem()
{
    char text[600] = "";
    GetMenuStringA(GetMenu(app.frameWnd), IDM_FIRSTCHILD, text, sizeof text, MF_BYCOMMAND);
    return text;
}

int HeaderCount(const std::vector<uint8_t>& bytes)
{
    return bytes.size() < 12 ? -1 : bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24;
}

std::string IniPath()
{
    return ExeFolder() + "TARVOK.INI";
}

std::string IniValue(const std::string& key)
{
    std::ifstream file(IniPath(), std::ios::binary);
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    }
    return "(missing)";
}

class Utf8PathsTest : public UiTest {};

}  // namespace

// The manifest reaches the process: the "A" calls take UTF-8, and the common controls are those
// of version 6 from the side-by-side store. Wine's version 6 copy reports 5.81 through
// DllGetVersion, so the copy is told by its path.
TEST_F(Utf8PathsTest, TheManifestGivesUtf8AndCommonControls6)
{
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
    HMODULE controls = LoadLibraryA("comctl32.dll");
    ASSERT_NE(controls, nullptr);
    char path[MAX_PATH] = "";
    GetModuleFileNameA(controls, path, sizeof path);
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(lower.find("winsxs"), std::string::npos) << path;
    EXPECT_NE(lower.find("common-controls_6595b64144ccf1df_6.0."), std::string::npos) << path;
    FreeLibrary(controls);
}

// Open from the command line and from the Open dialog, edit, save under another such name: the
// caption and the Window menu show the name, and the file is on disk under it.
TEST_F(Utf8PathsTest, AWadInAFolderNamedInThreeScriptsOpensSavesAndShowsItsName)
{
    for (bool fromDialog : {false, true}) {
        SCOPED_TRACE(fromDialog ? "Open dialog" : "command line");
        const std::string folder = ScriptsFolder();
        const std::string wad = folder + "d" + kAccented + "but " + kCyrillic + kCjk + ".wad";
        const std::string saved = folder + kCjk + kCjk + " " + kCyrillic + ".wad";
        WriteFile(wad, SmallWad());
        if (fromDialog) {
            Start();
            Expect("Open", ChooseFile(wad));
            Command(IDM_OPEN);
        } else {
            Start(("\"" + wad + "\"").c_str());
        }
        EXPECT_EQ(std::string(app.currentPath), wad);
        EXPECT_EQ(WindowText(app.dirWnd), wad);
        EXPECT_EQ(WindowMenuItem(), "&1 " + wad);
        ASSERT_EQ(app.currentWad->numEntries, 2);

        Expect("New Entry Name", Press(IDOK));
        Command(IDM_NEWENTRY);
        Expect("Save As", ChooseFile(saved));
        Command(IDM_SAVE);
        EXPECT_TRUE(app.docSaved);
        EXPECT_EQ(WindowText(app.dirWnd), saved);
        EXPECT_EQ(WindowMenuItem(), "&1 " + saved);
        EXPECT_EQ(HeaderCount(ReadFile(saved)), 3);
        EXPECT_EQ(ReadFile(wad), SmallWad());
        std::vector<std::string> names = FolderNames(folder);
        std::vector<std::string> expected = {saved.substr(folder.size()), wad.substr(folder.size())};
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        Restart();
    }
}

// Every file dialog takes a path of 511 bytes, and refuses one of 512 with its command's warning
// and nothing in the buffer, whether byte 512 ends a character or falls inside one.
TEST_F(Utf8PathsTest, FileDialogsRefuseAPathThatTheBufferCannotHoldInUtf8)
{
    const struct {
        const char* label;
        bool (*choose)(char*);
        const char* title;
        bool opens;  // the file must exist
        const char* refusal;
        const char* extension;
    } dialogs[] = {
        {"ChooseWadToOpen", ChooseWadToOpen, "Open", true, "Could not open file", ".wad"},
        {"ChooseWadToSave", ChooseWadToSave, "Save As", false, "Could not save file", ".wad"},
        {"ChooseIwadFile", [](char* path) { return ChooseIwadFile(path); }, "OpenIWAD", true,
         "Could not open file", ".wad"},
        {"ChooseLumpToImport", ChooseLumpToImport, "Import Lump", true, "Could not open file",
         ".lmp"},
        {"ChooseLumpToExport", ChooseLumpToExport, "Export Lump", false, "Error saving file",
         ".lmp"},
        {"ChoosePaletteToImport", ChoosePaletteToImport, "Import Palette", true,
         "Could not open file", ".pal"},
        {"ChoosePaletteToExport",
         [](char* path) {
             bool raw = false;
             return ChoosePaletteToExport(path, &raw);
         },
         "Export Palette", false, "Error saving file", ".pal"},
    };
    const struct {
        const char* label;
        size_t end;  // of the last CJK character, before the 4 bytes of the extension
        size_t bytes;
    } paths[] = {{"511 bytes", 507, 511},
                 {"512 bytes", 508, 512},
                 {"byte 512 inside a character", 513, 517}};
    Start();
    for (const auto& d : dialogs) {
        for (const auto& p : paths) {
            SCOPED_TRACE(std::string(d.label) + ", " + p.label);
            const std::string path = PathOfBytes(p.end, d.extension);
            ASSERT_EQ(path.size(), p.bytes);
            ASSERT_LE(Characters(path), 260u);
            if (d.opens)
                WriteFile(path, SmallWad());
            const bool fits = p.bytes < kPathSize;
            Expect(d.title, ChooseFile(path));
            if (!fits)
                Expect(d.refusal, Press(IDOK));
            char buffer[kPathSize] = "";
            const std::string pathBefore = app.currentPath;
            EXPECT_EQ(d.choose(buffer), fits);
            std::vector<ShownWindow> shown = TakeShown();
            if (fits) {
                EXPECT_EQ(std::string(buffer), path);
                EXPECT_EQ(shown.size(), 1u);
            } else {
                EXPECT_EQ(buffer[0], '\0');
                ASSERT_EQ(shown.size(), 2u);
                EXPECT_EQ(shown[1].caption, "Tarvok");
                EXPECT_EQ(shown[1].icon, static_cast<UINT>(MB_ICONWARNING));
                EXPECT_EQ(shown[1].owner, app.frameWnd);
                EXPECT_EQ(std::string(app.currentPath), pathBefore);
            }
            DeleteFileA(path.c_str());
        }
    }
}

// The command line: a path of 511 bytes opens, one of 512 bytes is refused before any load.
TEST_F(Utf8PathsTest, ACommandLinePathOfMoreThan511BytesIsRefused)
{
    for (size_t bytes : {511, 512}) {
        SCOPED_TRACE(bytes);
        const std::string path = PathOfBytes(bytes);
        WriteFile(path, SmallWad());
        if (bytes >= kPathSize)
            Expect("Could not open file", Press(IDOK));
        Start(path.c_str());
        EXPECT_EQ(app.docOpen, bytes < kPathSize);
        EXPECT_EQ(std::string(app.currentPath), bytes < kPathSize ? path : "");
        Restart();
    }
}

// TARVOK.INI holds the slots' paths in UTF-8: read, shown in Choose IWAD's list, added through
// its file dialog, and written back as they are.
TEST_F(Utf8PathsTest, SlotPathsInThreeScriptsAreShownAddedAndWrittenBack)
{
    const std::string stored = "Z:\\wads\\" + kCyrillic + kAccented + kCjk + "\\doom2.wad";
    std::ofstream(IniPath(), std::ios::binary) << "[IWAD]\r\nIWAD0=" << stored << "\r\n";
    Start();
    const std::string added = ScriptsFolder() + kCjk + ".wad";
    WriteFile(added, SmallWad());
    Expect("Choose IWAD", Inspect(
                              [&](HWND dialog) {
                                  HWND list = GetDlgItem(dialog, IDC_IWADLIST);
                                  char text[kPathSize] = "";
                                  SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
                                  EXPECT_EQ(std::string(text), stored);
                                  SendMessageA(list, LB_SETCURSEL, 2, 0);
                                  Expect("OpenIWAD", ChooseFile(added));
                                  SendMessageA(GetDlgItem(dialog, IDC_ADDIWAD), BM_CLICK, 0, 0);
                                  SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
                                  EXPECT_EQ(std::string(text), added);
                              },
                              IDOK));
    Command(IDM_CHOOSEIWAD);
    EXPECT_EQ(app.iwadSlots[1].path, added);
    EXPECT_EQ(ExitProgram(), 0);
    EXPECT_EQ(IniValue("IWAD0"), stored);
    EXPECT_EQ(IniValue("IWAD1"), added);
    EXPECT_EQ(IniValue("UseIWAD"), "1");
    EXPECT_EQ(IniValue("IWADIndex"), "1");
}

// A stored path longer than a slot is cut to its 511 bytes after the last whole character: the
// cut falls before a character of 2 or 3 bytes that would straddle it, and nothing else of the
// buffer comes along.
TEST_F(Utf8PathsTest, ALongSlotPathIsCutAfterItsLastWholeCharacter)
{
    const struct {
        const char* label;
        std::string path;
        size_t kept;  // bytes
    } cases[] = {
        {"a 3-byte character ends at byte 511", "C:\\" + std::string(505, 'a') + kCjk + "xyz", 511},
        {"a 3-byte character from byte 510", "C:\\" + std::string(506, 'a') + kCjk + "xyz", 509},
        {"a 3-byte character from byte 511", "C:\\" + std::string(507, 'a') + kCjk + "xyz", 510},
        {"a 2-byte character from byte 511", "C:\\" + std::string(507, 'a') + kCyrillic + "z", 510},
        {"ASCII", "C:\\" + std::string(600, 'b'), 511},
    };
    std::string ini = "[IWAD]\r\n";
    for (size_t n = 0; n < std::size(cases); ++n)
        ini += "IWAD" + std::to_string(n) + "=" + cases[n].path + "\r\n";
    std::ofstream(IniPath(), std::ios::binary) << ini;
    Start();
    for (size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].label);
        EXPECT_EQ(std::string(app.iwadSlots[n].path), cases[n].path.substr(0, cases[n].kept));
    }
}
