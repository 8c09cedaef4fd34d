// The Choose IWAD dialog: its template, the list it shows, its four buttons and their effect on
// the slots, the flag and the index, and how they reach the settings file.
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "iwad/choose_iwad_dialog.h"
#include "resource.h"
#include "tests/ui/harness.h"

using namespace ui;

namespace {

using Slots = std::vector<std::pair<int, const char*>>;  // filled slots; all others "(empty)"

std::vector<std::string> ListItems(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_IWADLIST);
    std::vector<std::string> items;
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::string text(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)), '\0');
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
        items.push_back(text);
    }
    return items;
}

int SelectedItem(HWND dialog)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, IDC_IWADLIST, LB_GETCURSEL, 0, 0));
}

void Select(HWND dialog, int item)
{
    SendDlgItemMessageA(dialog, IDC_IWADLIST, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
}

// A real click on one of the dialog's buttons; returns once its handling (and any box) is done.
void Click(HWND dialog, int button)
{
    SendMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
}

// What the list must show for the slots as they are now: "(none)", then the 32 slots in order.
std::vector<std::string> ListOfSlots()
{
    std::vector<std::string> items = {"(none)"};
    for (const IwadSlot& slot : app.iwadSlots)
        items.push_back(slot.path);
    return items;
}

// Whether the dialog is still running: EndDialog enables its owner, the frame, at once. (An answer
// may run before the dialog is first shown, so its visibility says nothing.)
bool StillOpen()
{
    return !IsWindowEnabled(app.frameWnd);
}

std::vector<std::string> SlotPaths()
{
    std::vector<std::string> paths;
    for (const IwadSlot& slot : app.iwadSlots)
        paths.push_back(slot.path);
    return paths;
}

void SetSlots(const Slots& filled)
{
    for (IwadSlot& slot : app.iwadSlots)
        std::strcpy(slot.path, "(empty)");
    for (const auto& [n, path] : filled)
        std::strcpy(app.iwadSlots[n].path, path);
}

std::string IniPath()
{
    return ExeFolder() + "TARVOK.INI";
}

std::string IniValue(const char* key)
{
    char value[kPathSize] = "";
    GetPrivateProfileStringA("IWAD", key, "(missing)", value, sizeof value, IniPath().c_str());
    return value;
}

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class ChooseIwadTest : public UiTest {};

}  // namespace

TEST_F(ChooseIwadTest, TemplateHasItsCaptionSizeFontAndFiveControls)
{
    Start();
    Expect(Inspect(
        [](HWND dialog) {
            EXPECT_EQ(WindowText(dialog), "Choose IWAD");
            // A shown dialog also carries WS_VISIBLE, WS_CLIPSIBLINGS and DS_3DLOOK, which the
            // system adds.
            DWORD added = WS_VISIBLE | WS_CLIPSIBLINGS | DS_3DLOOK;
            EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)) & ~added, 0x80C800C0u);
            RECT size = {0, 0, 247, 105};
            MapDialogRect(dialog, &size);
            RECT client;
            GetClientRect(dialog, &client);
            EXPECT_EQ(client.right, size.right);
            EXPECT_EQ(client.bottom, size.bottom);

            LOGFONTA font = {};
            GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)),
                       sizeof font, &font);
            HDC screen = GetDC(nullptr);
            EXPECT_EQ(font.lfHeight, -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72));
            ReleaseDC(nullptr, screen);
            EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");

            const struct {
                int id;
                const char* className;
                const char* text;
                DWORD style;
                RECT units;  // x, y, width, height
            } controls[] = {
                {IDOK, "Button", "OK", 0x50010001, {182, 7, 58, 14}},
                {IDCANCEL, "Button", "Cancel", 0x50010000, {182, 27, 58, 14}},
                {IDC_IWADLIST, "ListBox", "", 0x50A10103, {7, 7, 166, 91}},
                {IDC_ADDIWAD, "Button", "Add IWAD...", 0x50010000, {182, 64, 58, 14}},
                {IDC_REMOVEIWAD, "Button", "Remove IWAD", 0x50010000, {182, 84, 58, 14}},
            };
            HWND child = GetWindow(dialog, GW_CHILD);
            for (const auto& c : controls) {
                SCOPED_TRACE("control " + std::to_string(c.id));
                ASSERT_NE(child, nullptr);
                EXPECT_EQ(GetDlgCtrlID(child), c.id);
                char className[32] = "";
                GetClassNameA(child, className, sizeof className);
                EXPECT_STREQ(className, c.className);
                if (c.id != IDC_IWADLIST) {
                    EXPECT_EQ(WindowText(child), c.text);
                }
                // The dialog manager turns a control's WS_BORDER into WS_EX_CLIENTEDGE.
                DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
                if (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)
                    style |= WS_BORDER;
                EXPECT_EQ(style, c.style);
                // Position and size are each converted from dialog units.
                RECT expected = c.units;
                MapDialogRect(dialog, &expected);
                RECT actual;
                GetWindowRect(child, &actual);
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
                EXPECT_EQ(actual.left, expected.left);
                EXPECT_EQ(actual.top, expected.top);
                EXPECT_EQ(actual.right - actual.left, expected.right);
                EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
                child = GetWindow(child, GW_HWNDNEXT);
            }
            EXPECT_EQ(child, nullptr) << "more than five controls";
        },
        IDCANCEL));
    Command(IDM_CHOOSEIWAD);
    ASSERT_EQ(Shown().size(), 1u);
}

TEST_F(ChooseIwadTest, F2OpensTheDialogThroughTheMessageLoopWithTheFrameAsOwner)
{
    Start();
    Expect(Inspect([](HWND) { EXPECT_FALSE(IsWindowEnabled(app.frameWnd)); }, IDCANCEL));
    PressKey(VK_F2);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].caption, "Choose IWAD");
    EXPECT_EQ(Shown()[0].owner, app.frameWnd);
    EXPECT_TRUE(IsWindowEnabled(app.frameWnd));
}

// One opening of the dialog per case: the item selected when it opens, one command, and what the
// command leaves behind in the slots, the flag and the index (the dialog is cancelled afterwards
// when it is still open; Cancel changes neither flag nor index).
TEST_F(ChooseIwadTest, ButtonsActOnSlotsFlagAndIndexAsTheSelectionAllows)
{
    constexpr int kKeep = -2;  // leave the selection the dialog opened with
    const char* const kBadSelection =
        "Bad Selection.\n\nUse \"(none)\" if you do not want to use an IWAD.";
    const char* const kCannotAdd =
        "Cannot add an IWAD to this entry. Select the IWAD you want to replace from the list,\n"
        "then try to add one.";
    const char* const kCannotRemove = "Not a WAD file, cannot remove.";
    // Paths out of sort order: the list must keep slot order although it sorts.
    const Slots kThree = {{0, "Z:\\wads\\doom2.wad"}, {2, "C:\\wads\\tnt.wad"},
                          {31, "D:\\last.wad"}};

    const struct {
        const char* label;
        uint8_t useIwad;
        int32_t iwadIndex;
        Slots slots;
        int select;       // item to select before the command, kKeep, or -1 for none
        WPARAM command;   // WM_COMMAND's wParam
        int openSelected; // item selected when the dialog opened
        bool handled;     // the procedure's answer to the command
        bool staysOpen;
        const char* box;  // the box's text, or nullptr for none
        UINT icon;
        int emptied;      // slot emptied by the command, or -1
        uint8_t useIwadAfter;
        int32_t iwadIndexAfter;
    } cases[] = {
        {"flag clear opens on (none); OK keeps the index", 0, 2, kThree, kKeep, IDOK, 0, true,
         false, nullptr, 0, -1, 0, 2},
        {"flag set, index 0 opens on item 1; OK keeps it", 1, 0, kThree, kKeep, IDOK, 1, true,
         false, nullptr, 0, -1, 1, 0},
        {"OK on (none) clears the flag and keeps the index", 1, 2, kThree, 0, IDOK, 3, true,
         false, nullptr, 0, -1, 0, 2},
        {"OK on a filled slot chooses it", 0, 0, kThree, 3, IDOK, 0, true, false, nullptr, 0, -1,
         1, 2},
        {"OK on the last slot chooses index 31", 0, 0, kThree, 32, IDOK, 0, true, false, nullptr,
         0, -1, 1, 31},
        {"OK on (empty) warns and stays open", 1, 0, kThree, 2, IDOK, 1, true, true,
         kBadSelection, MB_ICONWARNING, -1, 1, 0},
        {"a path that begins with (empty) counts as empty", 0, 0, {{4, "(empty)C:\\x.wad"}}, 5,
         IDOK, 0, true, true, kBadSelection, MB_ICONWARNING, -1, 0, 0},
        {"OK with no selection does nothing", 1, 2, kThree, -1, IDOK, 3, true, true, nullptr, 0,
         -1, 1, 2},
        {"Cancel keeps flag and index", 1, 2, kThree, 1, IDCANCEL, 3, true, false, nullptr, 0,
         -1, 1, 2},
        {"Add on (none) warns", 0, 0, kThree, 0, IDC_ADDIWAD, 0, true, true, kCannotAdd,
         MB_ICONWARNING, -1, 0, 0},
        {"Add with no selection warns", 0, 0, kThree, -1, IDC_ADDIWAD, 0, true, true, kCannotAdd,
         MB_ICONWARNING, -1, 0, 0},
        {"Remove on (none) informs", 0, 0, kThree, 0, IDC_REMOVEIWAD, 0, true, true,
         kCannotRemove, MB_ICONINFORMATION, -1, 0, 0},
        {"Remove with no selection informs", 0, 0, kThree, -1, IDC_REMOVEIWAD, 0, true, true,
         kCannotRemove, MB_ICONINFORMATION, -1, 0, 0},
        {"Remove empties a slot; flag and index stay", 1, 0, kThree, 3, IDC_REMOVEIWAD, 1, true,
         true, nullptr, 0, 2, 1, 0},
        {"Remove of the chosen slot keeps flag and index", 1, 31, kThree, kKeep, IDC_REMOVEIWAD,
         32, true, true, nullptr, 0, 31, 1, 31},
        {"Remove of an empty slot leaves it empty", 0, 0, kThree, 2, IDC_REMOVEIWAD, 0, true,
         true, nullptr, 0, 1, 0, 0},
        {"only the low word counts: OK with another notification", 0, 0, kThree, 1,
         MAKEWPARAM(IDOK, BN_DOUBLECLICKED), 0, true, false, nullptr, 0, -1, 1, 0},
        {"the list's own notification is not handled", 0, 0, kThree, 1,
         MAKEWPARAM(IDC_IWADLIST, LBN_DBLCLK), 0, false, true, nullptr, 0, -1, 0, 0},
        {"another id is not handled", 0, 0, kThree, 1, MAKEWPARAM(IDM_NEW, 0), 0, false, true,
         nullptr, 0, -1, 0, 0},
    };

    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetSlots(c.slots);
        app.useIwad = c.useIwad;
        app.iwadIndex = c.iwadIndex;
        std::vector<std::string> expectedSlots = SlotPaths();
        if (c.emptied >= 0)
            expectedSlots[static_cast<size_t>(c.emptied)] = "(empty)";
        bool staysOpen = false;
        Expect(Inspect(
            [&](HWND dialog) {
                EXPECT_EQ(ListItems(dialog), ListOfSlots());
                EXPECT_EQ(SelectedItem(dialog), c.openSelected);
                if (c.select != kKeep)
                    Select(dialog, c.select);
                int selected = SelectedItem(dialog);
                if (c.box)
                    Expect(Press(IDOK));
                HWND control = GetDlgItem(dialog, LOWORD(c.command));
                EXPECT_EQ(ChooseIwadProc(dialog, WM_COMMAND, c.command,
                                         reinterpret_cast<LPARAM>(control)) != FALSE,
                          c.handled);
                staysOpen = StillOpen();
                if (staysOpen) {
                    EXPECT_EQ(ListItems(dialog), ListOfSlots());
                    EXPECT_EQ(SelectedItem(dialog), selected);
                }
            },
            IDCANCEL));
        INT_PTR result = DialogBoxParamA(app.appInstance, "CHOOSEIWAD", app.frameWnd,
                                         ChooseIwadProc, 0);
        Pump();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(staysOpen, c.staysOpen);
        EXPECT_EQ(SlotPaths(), expectedSlots);
        EXPECT_EQ(app.useIwad, c.useIwadAfter);
        EXPECT_EQ(app.iwadIndex, c.iwadIndexAfter);

        std::vector<ShownWindow> shown = TakeShown();
        ASSERT_EQ(shown.size(), c.box ? 2u : 1u);
        EXPECT_EQ(shown[0].caption, "Choose IWAD");
        if (c.box) {
            EXPECT_EQ(shown[1].text, c.box);
            EXPECT_EQ(shown[1].caption, "Tarvok");
            EXPECT_EQ(shown[1].icon, c.icon);
            EXPECT_EQ(shown[1].owner, shown[0].window);
        }
    }
}

TEST_F(ChooseIwadTest, AddedIwadStaysAfterCancelAndIsWrittenAtExit)
{
    std::string iwad = TestFolder() + "My Doom.wad";
    WriteFile(iwad, {'I', 'W', 'A', 'D', 0, 0, 0, 0, 12, 0, 0, 0});
    Start();
    HWND chooseDialog = nullptr;
    Expect(Inspect(
        [&](HWND dialog) {
            chooseDialog = dialog;
            Select(dialog, 3);
            Expect(Inspect(
                [&](HWND fileDialog) {
                    // Owned by the Choose IWAD dialog, which it disables; a second Add while
                    // it is open starts no second file dialog.
                    EXPECT_FALSE(IsWindowEnabled(dialog));
                    SendMessageA(dialog, WM_COMMAND, IDC_ADDIWAD, 0);
                    ChooseFile(iwad)(fileDialog);
                },
                IDOK));
            Click(dialog, IDC_ADDIWAD);
            EXPECT_TRUE(IsWindowEnabled(dialog));
            EXPECT_EQ(ListItems(dialog)[3], iwad);
            EXPECT_EQ(SelectedItem(dialog), 3);
            EXPECT_EQ(ListItems(dialog), ListOfSlots());
        },
        IDCANCEL));
    Command(IDM_CHOOSEIWAD);

    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1].caption, "OpenIWAD");
    EXPECT_EQ(Shown()[1].owner, chooseDialog);
    EXPECT_EQ(app.iwadSlots[2].path, iwad);
    EXPECT_EQ(app.useIwad, 0);
    EXPECT_EQ(app.iwadIndex, 0);
    EXPECT_EQ(app.currentPath[0], '\0');

    EXPECT_EQ(Exit(), 0);
    EXPECT_EQ(IniValue("IWAD2"), iwad);
    EXPECT_EQ(IniValue("IWAD1"), "(empty)");
    EXPECT_EQ(IniValue("UseIWAD"), "0");
}

TEST_F(ChooseIwadTest, RemovedChosenSlotIsABadSelectionAtTheNextOpening)
{
    std::ofstream(IniPath(), std::ios::binary)
        << "[IWAD]\r\nUseIWAD=1\r\nIWADIndex=4\r\nIWAD4=C:\\doom.wad\r\n";
    Start();
    Expect(Inspect(
        [](HWND dialog) {
            EXPECT_EQ(SelectedItem(dialog), 5);
            Click(dialog, IDC_REMOVEIWAD);
            EXPECT_EQ(ListItems(dialog)[5], "(empty)");
            EXPECT_EQ(SelectedItem(dialog), 5);
        },
        IDCANCEL));
    Command(IDM_CHOOSEIWAD);
    EXPECT_STREQ(app.iwadSlots[4].path, "(empty)");
    EXPECT_EQ(app.useIwad, 1);
    EXPECT_EQ(app.iwadIndex, 4);

    Expect(Inspect(
        [](HWND dialog) {
            EXPECT_EQ(SelectedItem(dialog), 5);
            EXPECT_EQ(ListItems(dialog)[5], "(empty)");
            Expect(Press(IDOK));
            Click(dialog, IDOK);
            EXPECT_TRUE(StillOpen());
        },
        IDCANCEL));
    Command(IDM_CHOOSEIWAD);
    ASSERT_EQ(Shown().size(), 3u);
    EXPECT_EQ(Shown()[2].text, "Bad Selection.\n\nUse \"(none)\" if you do not want to use an IWAD.");
    EXPECT_EQ(Shown()[2].icon, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(Shown()[2].owner, Shown()[1].window);
    EXPECT_EQ(app.useIwad, 1);
    EXPECT_EQ(app.iwadIndex, 4);
}

TEST_F(ChooseIwadTest, SlotsAndChoiceSurviveARestart)
{
    const std::string first = TestFolder() + "first.wad";
    const std::string second = TestFolder() + "second.wad";
    for (const std::string& path : {first, second})
        WriteFile(path, {'I', 'W', 'A', 'D', 0, 0, 0, 0, 12, 0, 0, 0});

    Start();
    Expect(Inspect(
        [&](HWND dialog) {
            Select(dialog, 1);
            Expect(ChooseFile(first));
            Click(dialog, IDC_ADDIWAD);
            Select(dialog, 7);
            Expect(ChooseFile(second));
            Click(dialog, IDC_ADDIWAD);
            Select(dialog, 7);
            Click(dialog, IDOK);
        },
        IDCANCEL));
    Command(IDM_CHOOSEIWAD);
    EXPECT_EQ(app.useIwad, 1);
    EXPECT_EQ(app.iwadIndex, 6);
    std::vector<std::string> slots = SlotPaths();  // before Exit releases them
    EXPECT_EQ(slots[0], first);
    EXPECT_EQ(slots[6], second);
    EXPECT_EQ(Exit(), 0);

    // A fresh program over the same settings file (the harness removes it between runs).
    std::string settings = ReadText(IniPath());
    TearDown();
    SetUp();
    std::ofstream(IniPath(), std::ios::binary) << settings;
    Start();
    EXPECT_EQ(SlotPaths(), slots);
    Expect(Inspect(
        [&](HWND dialog) {
            std::vector<std::string> items = {"(none)"};
            items.insert(items.end(), slots.begin(), slots.end());
            EXPECT_EQ(ListItems(dialog), items);
            EXPECT_EQ(SelectedItem(dialog), 7);
        },
        IDCANCEL));
    PressKey(VK_F2);
    EXPECT_EQ(Shown().size(), 1u);
}
