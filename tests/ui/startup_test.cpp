// Start-up, the menus and accelerators, the menu rule, shutdown and the settings file.
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "app/command_line.h"
#include "app/startup.h"
#include "resource.h"
#include "tests/ui/harness.h"
#include "ui/menus.h"

using namespace ui;

namespace {

// One menu item as "caption=id", "caption=id grey", "-" for a separator or "caption>" for a popup.
std::vector<std::string> Items(HMENU menu)
{
    // Walks the menu by position, because separators and popups have no command id of their own to
    // be looked up by. A greyed item gets the suffix " grey", so one string comparison covers
    // caption, id, order and state together.
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char caption[128] = "";
        GetMenuStringA(menu, i, caption, sizeof caption, MF_BYPOSITION);
        UINT state = GetMenuState(menu, i, MF_BYPOSITION);
        // The popup test has to come first. For an item that opens a submenu, GetMenuState puts
        // the submenu's item count in the high byte, so the File popup with its 8 items gives
        // 0x800, which is the value of MF_SEPARATOR. Tested the other way round, it would be
        // listed as "-".
        if (GetSubMenu(menu, i))
            items.push_back(std::string(caption) + ">");
        else if (state & MF_SEPARATOR)
            items.push_back("-");
        else
            items.push_back(std::string(caption) + "=" + std::to_string(GetMenuItemID(menu, i)) +
                            ((state & MF_GRAYED) ? " grey" : ""));
    }
    return items;
}

// Lists the items of the popup at a position of the menu bar, counted from 0. Where that position
// holds no popup, GetSubMenu gives null, GetMenuItemCount then gives -1, the loop in Items does
// not run and the list is empty.
std::vector<std::string> Popup(HMENU menu, int index)
{
    return Items(GetSubMenu(menu, index));
}

// The File popup with nothing greyed. Tests add " grey" by index, and the separators count: Close
// is 2, Save is 4 and Save As is 5.
const std::vector<std::string> kFilePopup = {
    "&New=40001", "&Open...\tCtrl+O=40002", "&Close=40003", "-", "&Save\tCtrl+S=40004",
    "Save &As...=40005", "-", "E&xit=40006"};
const std::vector<std::string> kOptionsPopup = {"Choose &IWAD...\tF2=40201"};
const std::vector<std::string> kHelpPopup = {"&About Tarvok...=40401"};

// Builds the expected Window popup. arrangeGrey covers the six commands that arrange or close
// child windows, and newDirGrey covers New Directory alone, since that one follows the document
// state instead of the menu it sits in.
std::vector<std::string> WindowPopup(bool arrangeGrey, bool newDirGrey)
{
    std::string a = arrangeGrey ? " grey" : "";
    return {"&Cascade=40304" + a, "Tile &Horizontally=40301" + a, "&Tile Vertically=40302" + a,
            "&Arrange Icons=40303" + a, "-", "Clo&se=40306" + a, "C&lose All=40305" + a, "-",
            std::string("&New Directory\tF3=40307") + (newDirGrey ? " grey" : "")};
}

class StartupTest : public UiTest {};

}  // namespace

// The tail starts after the program name and the blanks and tabs that follow it, and is otherwise
// left as it stands: blanks at its end and quotes around an argument stay. A closing quote ends
// the program name even with no blank behind it, and a name whose quote never closes uses up the
// whole line, which leaves an empty tail.
TEST(CommandLineTail, SkipsTheProgramNameAndTheBlanksBehindIt)
{
    const struct {
        const char* commandLine;
        const char* tail;
    } cases[] = {
        {"tarvok.exe", ""},
        {"tarvok.exe doom.wad", "doom.wad"},
        {"C:\\bin\\tarvok.exe \t  doom.wad  ", "doom.wad  "},
        {"\"C:\\Program Files\\tarvok.exe\" doom.wad", "doom.wad"},
        {"\"C:\\Program Files\\tarvok.exe\"doom.wad", "doom.wad"},
        {"tarvok.exe \"C:\\My Wads\\doom.wad\"", "\"C:\\My Wads\\doom.wad\""},
        {"\"unterminated name", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CommandLineTail(c.commandLine), c.tail) << "command line: " << c.commandLine;
}

TEST_F(StartupTest, ShowsTheFrameWithDefmenuAndNoDocument)
{
    Start();
    EXPECT_EQ(WindowText(app.frameWnd), "Tarvok");
    EXPECT_EQ(GetMenu(app.frameWnd), app.defMenu.menu);
    EXPECT_TRUE(IsWindowVisible(app.frameWnd));
    char className[32] = "";
    GetClassNameA(app.mdiClient, className, sizeof className);
    EXPECT_STREQ(className, "MDIClient");
    EXPECT_EQ(app.docOpen, 0);
    // With no document there is nothing unsaved, so docSaved starts at 1, not 0. The menu rule
    // test takes the same pair, docOpen 0 and docSaved 1, as its "no document" state.
    EXPECT_EQ(app.docSaved, 1);
    EXPECT_EQ(app.hasFileName, 0);
    EXPECT_EQ(app.dirWindowOpen, 0);
    // Even without a document currentWad points to a WAD, one with no entries, so it can be read
    // here without a null check.
    EXPECT_EQ(app.currentWad->numEntries, 0);
    EXPECT_EQ(app.currentPath[0], '\0');
    EXPECT_TRUE(Shown().empty());
}

TEST_F(StartupTest, MenusHoldTheirItemsAsTheResourceGivesThem)
{
    Start();
    // Before any state changes the document items, compare the resource as loaded, with the
    // rule's greying of Close, Save, Save As and New Directory for "no document".
    std::vector<std::string> file = kFilePopup;
    file[2] += " grey";
    file[4] += " grey";
    file[5] += " grey";
    auto window = [](bool arrangeGrey) { return WindowPopup(arrangeGrey, true); };

    EXPECT_EQ(Items(app.defMenu.menu),
              (std::vector<std::string>{"&File>", "&Options>", "&Window>", "&Help>"}));
    EXPECT_EQ(Popup(app.defMenu.menu, 0), file);
    EXPECT_EQ(Popup(app.defMenu.menu, 1), kOptionsPopup);
    EXPECT_EQ(Popup(app.defMenu.menu, 2), window(true));
    EXPECT_EQ(Popup(app.defMenu.menu, 3), kHelpPopup);

    const std::vector<std::string> fiveTop = {"&File>", "&Edit>", "&Options>", "&Window>", "&Help>"};
    const std::vector<std::string> fiveTopD = {"&File>", "E&dit>", "&Options>", "&Window>", "&Help>"};
    const std::vector<std::string> cutCopyPaste = {"Cu&t\tCtrl+X=40101", "&Copy\tCtrl+C=40102",
                                                   "&Paste\tCtrl+V=40103"};
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Greyed while there is nothing to take back or do again.
    const std::vector<std::string> undoRedo = {"&Undo\tCtrl+Z=40113 grey",
                                               "&Redo\tCtrl+Y=40114 grey"};
    const std::vector<std::string> undoRedoSeparator = join(undoRedo, {"-"});
    const struct {
        const char* name;
        HMENU menu;
        std::vector<std::string> top;
        std::vector<std::string> edit;
    } menus[] = {
        {"DIRMENU", app.dirMenu.menu, fiveTop,
         join(undoRedoSeparator,
              join(cutCopyPaste,
                   {"-", "Select &All\tCtrl+A=40109", "-", "&New Entry...\tCtrl+N=40104",
                    "&Delete Entry\tDel=40105", "&Rename Entry...\tCtrl+R=40106", "-",
                    "&Import Raw Lump...\tCtrl+I=40107",
                    "Import &Picture...\tCtrl+Shift+I=40115",
                    "&Export Raw Lump...\tCtrl+E=40108", "-",
                    "&Offsets...\tCtrl+Shift+O=40116", "-", "C&hange IWAD/PWAD=40110"}))},
        {"PLAYPALMENU", app.playpalMenu.menu, fiveTop,
         join(undoRedoSeparator,
              {"&Copy\tCtrl+C=40102", "&Paste\tCtrl+V=40103", "-",
               "&Import Palette...\tCtrl+I=40107", "&Export Palette...\tCtrl+E=40108", "-",
               "&Reset Palette=40111", "Re&set All=40112"})},
        {"MAPMENU", app.mapMenu.menu, fiveTopD,
         join(undoRedoSeparator, join(cutCopyPaste, {"-", "Select &All\tCtrl+A=40109", "-",
                                                     "C&hange IWAD/PWAD=40110"}))},
        {"TEXMENU", app.texMenu.menu, fiveTopD,
         join(undoRedoSeparator,
              join(cutCopyPaste, {"-", "&New\tCtrl+N=40104", "&Delete\tDel=40105",
                                  "&Rename\tCtrl+R=40106", "-", "Select &All=40109", "-",
                                  "&Export Picture...\tCtrl+E=40108",
                                  "Import &Picture...\tCtrl+Shift+I=40115",
                                  "&Offsets...\tCtrl+Shift+O=40116"}))},
        {"SOUNDMENU", app.soundMenu.menu, fiveTop,
         join(undoRedoSeparator,
              {"&Play\tF5=40117", "&Stop\tShift+F5=40118", "-", "&Import Sound...\tCtrl+I=40107",
               "&Export Sound...\tCtrl+E=40108"})},
    };
    for (const auto& m : menus) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(Items(m.menu), m.top);
        EXPECT_EQ(Popup(m.menu, 0), file);
        EXPECT_EQ(Popup(m.menu, 1), m.edit);
        EXPECT_EQ(Popup(m.menu, 2), kOptionsPopup);
        EXPECT_EQ(Popup(m.menu, 3), window(false));
        EXPECT_EQ(Popup(m.menu, 4), kHelpPopup);
    }
    EXPECT_EQ(Items(app.endoomMenu.menu), fiveTop);
    EXPECT_EQ(Popup(app.endoomMenu.menu, 1), undoRedo);
    EXPECT_EQ(Popup(app.endoomMenu.menu, 2),
              (std::vector<std::string>{"&Text Color=40203", "&Back Color=40203", "Blin&k=40202",
                                        "-", "Choose &IWAD...\tF2=40201"}));
    EXPECT_EQ(Popup(app.endoomMenu.menu, 3), window(false));
    EXPECT_EQ(Items(app.textMenu.menu), fiveTop);
    EXPECT_EQ(Popup(app.textMenu.menu, 0), file);
    EXPECT_EQ(Popup(app.textMenu.menu, 1),
              join(join({"&Undo\tCtrl+Z=40113", "&Redo\tCtrl+Y=40114", "-"}, cutCopyPaste),
                   {"Select &All\tCtrl+A=40109", "-", "&Find...\tCtrl+F=41101",
                    "Find &Next\tF4=41102", "R&eplace...\tCtrl+H=41103",
                    "&Go To Line...\tCtrl+G=41104", "-", "&Import Text...\tCtrl+I=40107",
                    "E&xport Text...\tCtrl+E=40108"}));
    EXPECT_EQ(Popup(app.textMenu.menu, 2),
              (std::vector<std::string>{"&Word Wrap=41105", "-", "Choose &IWAD...\tF2=40201"}));
    EXPECT_EQ(Popup(app.textMenu.menu, 3), window(false));
    EXPECT_EQ(Popup(app.textMenu.menu, 4), kHelpPopup);

    // Each Window popup handle is the one the MDI client is given.
    EXPECT_EQ(app.defMenu.windowPopup, GetSubMenu(app.defMenu.menu, 2));
    EXPECT_EQ(app.dirMenu.windowPopup, GetSubMenu(app.dirMenu.menu, 3));
    EXPECT_EQ(app.playpalMenu.windowPopup, GetSubMenu(app.playpalMenu.menu, 3));
    EXPECT_EQ(app.endoomMenu.windowPopup, GetSubMenu(app.endoomMenu.menu, 3));
    EXPECT_EQ(app.mapMenu.windowPopup, GetSubMenu(app.mapMenu.menu, 3));
    EXPECT_EQ(app.texMenu.windowPopup, GetSubMenu(app.texMenu.menu, 3));
    EXPECT_EQ(app.textMenu.windowPopup, GetSubMenu(app.textMenu.menu, 3));
    EXPECT_EQ(app.soundMenu.windowPopup, GetSubMenu(app.soundMenu.menu, 3));
}

TEST_F(StartupTest, AcceleratorTableHasItsEntriesInOrder)
{
    Start();
    ACCEL entries[32];
    int count = CopyAcceleratorTableA(app.accelTable, entries, 32);
    const struct {
        BYTE virt;
        WORD key;
        WORD command;
    } expected[] = {
        {FVIRTKEY | FCONTROL | FNOINVERT, 'A', IDM_SELECTALL},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'C', IDM_COPY},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'E', IDM_EXPORT},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'I', IDM_IMPORT},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'N', IDM_NEWENTRY},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'O', IDM_OPEN},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'R', IDM_RENAMEENTRY},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'S', IDM_SAVE},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'V', IDM_PASTE},
        {FVIRTKEY | FNOINVERT, VK_DELETE, IDM_DELETEENTRY},
        {FVIRTKEY | FNOINVERT, VK_F2, IDM_CHOOSEIWAD},
        {FVIRTKEY | FNOINVERT, VK_F3, IDM_NEWDIR},
        {FVIRTKEY | FNOINVERT, VK_F5, IDM_PLAY},
        {FVIRTKEY | FSHIFT | FNOINVERT, VK_F5, IDM_STOP},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'X', IDM_CUT},
        {FVIRTKEY | FCONTROL | FSHIFT | FNOINVERT, 'I', IDM_IMPORTPICTURE},
        {FVIRTKEY | FCONTROL | FSHIFT | FNOINVERT, 'O', IDM_OFFSETS},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'F', IDM_FIND},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'G', IDM_GOTOLINE},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'H', IDM_REPLACE},
        {FVIRTKEY | FNOINVERT, VK_F4, IDM_FINDNEXT},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'Y', IDM_REDO},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'Z', IDM_UNDO},
    };
    ASSERT_EQ(count, static_cast<int>(std::size(expected)));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(entries[i].fVirt & ~0x80, expected[i].virt);
        EXPECT_EQ(entries[i].key, expected[i].key);
        EXPECT_EQ(entries[i].cmd, expected[i].command);
    }
}

TEST_F(StartupTest, MenuRuleGreysTheFourDocumentItemsInAllEightMenus)
{
    Start();
    const struct {
        const char* state;
        uint8_t docOpen, docSaved, dirWindowOpen;
        bool close, save, saveAs, newDir;  // enabled
    } cases[] = {
        {"no document", 0, 1, 0, false, false, false, false},
        {"open, unchanged, directory window open", 1, 1, 1, true, false, true, false},
        {"open, unchanged, no directory window", 1, 1, 0, true, false, true, true},
        {"open, changed, directory window open", 1, 0, 1, true, true, true, false},
        {"open, changed, no directory window", 1, 0, 0, true, true, true, true},
    };
    const std::pair<const char*, HMENU> menus[] = {
        {"DEFMENU", app.defMenu.menu},         {"DIRMENU", app.dirMenu.menu},
        {"PLAYPALMENU", app.playpalMenu.menu}, {"ENDOOMMENU", app.endoomMenu.menu},
        {"MAPMENU", app.mapMenu.menu},         {"TEXMENU", app.texMenu.menu},
        {"TEXTMENU", app.textMenu.menu},       {"SOUNDMENU", app.soundMenu.menu}};
    std::map<HMENU, std::vector<std::string>> untouched;
    auto otherItems = [](HMENU menu) {
        auto ruled = [](const std::string& item) {
            for (int command : {IDM_CLOSE, IDM_SAVE, IDM_SAVEAS, IDM_NEWDIR})
                if (item.find("=" + std::to_string(command)) != std::string::npos)
                    return true;
            return false;
        };
        std::vector<std::string> all;
        for (int p = 0; p < GetMenuItemCount(menu); ++p)
            for (const std::string& item : Popup(menu, p))
                if (!ruled(item))
                    all.push_back(item);
        return all;
    };
    for (const auto& [name, menu] : menus)
        untouched[menu] = otherItems(menu);

    for (const auto& c : cases) {
        app.docOpen = c.docOpen;
        app.docSaved = c.docSaved;
        app.dirWindowOpen = c.dirWindowOpen;
        UpdateMenuState();
        for (const auto& [name, menu] : menus) {
            SCOPED_TRACE(std::string(c.state) + ", " + name);
            EXPECT_EQ(IsGreyed(menu, IDM_CLOSE), !c.close);
            EXPECT_EQ(IsGreyed(menu, IDM_SAVE), !c.save);
            EXPECT_EQ(IsGreyed(menu, IDM_SAVEAS), !c.saveAs);
            EXPECT_EQ(IsGreyed(menu, IDM_NEWDIR), !c.newDir);
            EXPECT_EQ(otherItems(menu), untouched[menu]);
        }
    }
    app.docOpen = 0;
    app.docSaved = 1;
    app.dirWindowOpen = 0;
}

// Records the commands that reach a placeholder MDI child.
static std::vector<int> childCommands;
// The window procedure that RecordingChildProc replaced. It has to be set before the child handles
// messages, since each one is passed on to it.
static WNDPROC placeholderProc;
static LRESULT CALLBACK RecordingChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        childCommands.push_back(LOWORD(wParam));
    // Commands are recorded but not swallowed, so the child behaves as it would without the
    // recorder. The call goes through CallWindowProcA because what SetWindowLongPtrA returns may
    // be a handle that only this function can resolve, not a plain function address.
    return CallWindowProcA(placeholderProc, window, message, wParam, lParam);
}

TEST_F(StartupTest, AcceleratorsGoThroughTheMessageLoopAndObeyTheGreyRule)
{
    Start();
    HWND child = CreateDefaultChild("child");
    ASSERT_NE(child, nullptr);
    placeholderProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingChildProc)));
    Pump();
    // Drops what the child may have received while it was created and pumped, so that the checks
    // below see the commands of the key presses alone.
    childCommands.clear();

    // Greyed with no document: nothing reaches the frame or the child, and no box appears.
    PressKey('S', true);
    PressKey(VK_F3);
    EXPECT_TRUE(childCommands.empty());
    EXPECT_EQ(app.docOpen, 0);

    // Ctrl+N is New Entry for the active child, never New.
    PressKey('N', true);
    // Comparing the whole vector also shows that the command arrived exactly once.
    EXPECT_EQ(childCommands, std::vector<int>{IDM_NEWENTRY});
    EXPECT_EQ(app.docOpen, 0);
    EXPECT_FALSE(app.dirWindowOpen);
    EXPECT_TRUE(Shown().empty());
}

// Refuses the creation of the frame window, as a system out of window resources would.
LRESULT CALLBACK RefuseFrame(int code, WPARAM wParam, LPARAM lParam)
{
    // Stays empty for hook codes other than HCBT_CREATEWND, where wParam is not the handle of a
    // new window. The comparison with "MDIFrame" then fails and the call is passed on.
    char className[32] = "";
    if (code == HCBT_CREATEWND)
        GetClassNameA(reinterpret_cast<HWND>(wParam), className, sizeof className);
    // A nonzero answer to HCBT_CREATEWND makes the system give up the window, and CreateWindowEx
    // returns null to its caller. Windows of other classes are let through, message boxes
    // included, so the error can still be shown.
    if (std::strcmp(className, "MDIFrame") == 0)
        return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Every way out of start-up before the message loop that a test can bring about.
TEST_F(StartupTest, StartUpFailuresEndWithTheirExitCodeAndNoFrame)
{
    const char* const kClassError = "Window Class Registration Error";
    const char* const kFrameError = "Unable to create the main window";
    const struct {
        const char* label;
        // Each arrange function sets up the obstacle and returns a function that captured the
        // handle needed to remove it, which keeps set-up and clean-up of a case together.
        std::function<std::function<void()>()> arrange;  // returns what undoes it
        int exitCode;
        const char* box;  // nullptr: none
    } cases[] = {
        {"another instance holds the mutex",
         [] {
             // The mutex exists as long as a handle to it is open, so it must not be closed before
             // StartProgram has returned.
             HANDLE mutex = CreateMutexA(nullptr, FALSE, "Tarvok");
             return [mutex] { CloseHandle(mutex); };
         },
         0, nullptr},
        {"the mutex name is taken by another kind of object",
         [] {
             // Named events and mutexes share one namespace. With an event called "Tarvok" in
             // place, creating a mutex of that name fails outright and gives no handle, unlike the
             // case above, where a handle comes back with ERROR_ALREADY_EXISTS. Both are expected
             // to end quietly with 0.
             HANDLE event = CreateEventA(nullptr, FALSE, FALSE, "Tarvok");
             return [event] { CloseHandle(event); };
         },
         0, nullptr},
        {"a window class is taken",
         [] {
             WNDCLASSA taken = {};
             taken.lpfnWndProc = DefWindowProcA;
             taken.hInstance = GetModuleHandleA(nullptr);
             taken.lpszClassName = "MDIPlaypalChild";
             EXPECT_TRUE(RegisterClassA(&taken));
             return [] {};
         },
         1, kClassError},
        {"the frame cannot be created",
         [] {
             HHOOK hook = SetWindowsHookExA(WH_CBT, RefuseFrame, nullptr, GetCurrentThreadId());
             return [hook] { UnhookWindowsHookEx(hook); };
         },
         1, kFrameError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::function<void()> undo = c.arrange();
        // The answer has to be arranged before StartProgram is called, because the box is modal
        // and the call does not return until it has been dismissed.
        if (c.box)
            Expect(c.box, Press(IDOK));
        EXPECT_EQ(StartProgram(), c.exitCode);
        // Undone before the checks: the ASSERT below leaves the test when it fails, and a hook or
        // a named object left behind would disturb the tests that follow.
        undo();
        const std::vector<ShownWindow> shown = Shown();
        ASSERT_EQ(shown.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(shown[0].caption, "Tarvok");
            EXPECT_EQ(shown[0].icon, static_cast<UINT>(MB_ICONERROR));
            EXPECT_EQ(shown[0].owner, nullptr);
        }
        EXPECT_EQ(FindWindowA("MDIFrame", nullptr), nullptr);
        Restart();
    }
}

TEST_F(StartupTest, ExitWithNoDocumentAsksNothingAndReturnsZero)
{
    Start();
    EXPECT_EQ(ExitProgram(), 0);
    EXPECT_TRUE(Shown().empty());
    // IsWindow shows that the frame was destroyed, where a check of its visibility would also pass
    // for a hidden one.
    EXPECT_FALSE(IsWindow(app.frameWnd));
}

// The settings file: read with the integer rules and clamping, written with 34 keys in order.

namespace {

// ExeFolder ends in a backslash, so the name is simply appended. StartProgram and Start run inside
// the test program, so the folder is that of the test's own executable.
std::string IniPath()
{
    return ExeFolder() + "TARVOK.INI";
}

void WriteIni(const std::string& lines)
{
    // Binary mode keeps the line ends as the case gives them; text mode would turn "\r\n" into
    // "\r\r\n". The stream is a temporary, so the file is flushed and closed at the end of this
    // statement, before Start reads it.
    std::ofstream(IniPath(), std::ios::binary) << lines;
}

// Gives the lines without their line ends. A line break at the end of the file adds no empty line,
// and a missing file gives an empty list.
std::vector<std::string> IniLines()
{
    std::ifstream file(IniPath(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST_F(StartupTest, SettingsAreReadWithTheIntegerRulesAndClamped)
{
    // UseIWAD becomes 1 for a nonzero number, so 2 and +3 both give 1. IWADIndex is held to 0
    // through 31: -5 gives 0, and 40 and a number too big for an integer give 31. Digits count up
    // to the first other character, so 12xyz is 12, while x1 and abc are 0. Section and key names
    // match in either case, and keys in another section are ignored.
    const struct {
        const char* file;  // nullptr: no settings file at all
        uint8_t useIwad;
        int32_t iwadIndex;
    } cases[] = {
        {nullptr, 0, 0},
        {"[IWAD]\r\n", 0, 0},
        {"[IWAD]\r\nUseIWAD=1\r\nIWADIndex=7\r\n", 1, 7},
        {"[IWAD]\r\nUseIWAD=2\r\nIWADIndex=-5\r\n", 1, 0},
        {"[IWAD]\r\nUseIWAD=x1\r\nIWADIndex=40\r\n", 0, 31},
        {"[IWAD]\r\nUseIWAD=0\r\nIWADIndex=abc\r\n", 0, 0},
        {"[iwad]\nuseiwad= +3\niwadindex=12xyz\n", 1, 12},
        {"[IWAD]\r\nIWADIndex=99999999999999999999\r\n", 0, 31},
        {"[Other]\r\nUseIWAD=1\r\nIWADIndex=5\r\n", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        // Removes what the previous case left, so that the case with a null file really starts
        // without one. The call simply fails when there is nothing to delete.
        DeleteFileA(IniPath().c_str());
        if (c.file)
            WriteIni(c.file);
        Start();
        EXPECT_EQ(app.useIwad, c.useIwad);
        EXPECT_EQ(app.iwadIndex, c.iwadIndex);
        // None of the cases names a slot path, so the slots must hold the default text.
        for (const IwadSlot& slot : app.iwadSlots)
            EXPECT_STREQ(slot.path, "(empty)");
        Restart();
    }
}

TEST_F(StartupTest, SettingsFileIsWrittenAtExitWithItsThirtyFourKeysInOrder)
{
    Start();
    EXPECT_EQ(ExitProgram(), 0);
    // The section line is followed by 2 + 32 = 34 keys. Whole lists are compared, so a missing,
    // extra or misplaced line fails the test.
    std::vector<std::string> expected = {"[IWAD]", "UseIWAD=0", "IWADIndex=0"};
    for (int n = 0; n < 32; ++n)
        expected.push_back("IWAD" + std::to_string(n) + "=(empty)");
    EXPECT_EQ(IniLines(), expected);
}

TEST_F(StartupTest, SlotPathsSurviveARestartAndAreCutTo511Characters)
{
    std::string ini = "[IWAD]\r\nUseIWAD=1\r\nIWADIndex=3\r\n";
    std::vector<std::string> paths;
    for (int n = 0; n < 32; ++n) {
        // Slot n holds a path of 480 + n characters: the last ones are longer than a slot.
        std::string path = "C:\\wads\\" + std::string(static_cast<size_t>(468 + n), 'a' + n % 26) +
                           "\\" + std::to_string(n) + ".wad";
        // Letter, length and number vary with the slot, so a path that lands in the wrong slot is
        // noticed.
        paths.push_back(path);
        ini += "IWAD" + std::to_string(n) + "=" + path + "\r\n";
    }
    WriteIni(ini);
    Start();
    for (int n = 0; n < 32; ++n) {
        SCOPED_TRACE("slot " + std::to_string(n));
        // Slot 28 has 8 + 496 + 1 + 2 + 4 = 511 characters and is kept whole; slot 29 has 512 and
        // loses its final "d". substr leaves the shorter paths as they are.
        std::string expected = paths[static_cast<size_t>(n)].substr(0, 511);
        EXPECT_EQ(app.iwadSlots[n].path, expected);
    }
    EXPECT_EQ(app.useIwad, 1);
    EXPECT_EQ(app.iwadIndex, 3);
    EXPECT_EQ(ExitProgram(), 0);

    std::vector<std::string> lines = IniLines();
    // One section line, two settings and 32 slots make 35 lines, with slot n at index 3 + n. The
    // test must stop here on another count, as the lines are indexed below.
    ASSERT_EQ(lines.size(), 35u);
    EXPECT_EQ(lines[1], "UseIWAD=1");
    EXPECT_EQ(lines[2], "IWADIndex=3");
    for (int n = 0; n < 32; ++n)
        EXPECT_EQ(lines[static_cast<size_t>(3 + n)],
                  "IWAD" + std::to_string(n) + "=" + paths[static_cast<size_t>(n)].substr(0, 511));
}
