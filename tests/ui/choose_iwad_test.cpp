// The Choose IWAD dialog: its template, the list it shows, its four buttons and their effect on
// the slots, the flag and the index, and how they reach the settings file.
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "iwad/choose_iwad_dialog.h"
#include "resource.h"
#include "tests/ui/dialog_template.h"
#include "tests/ui/harness.h"

using namespace ui;

namespace {

using Slots = std::vector<std::pair<int, const char*>>;  // filled slots; all others "(empty)"

// Each box text is used twice: to register the answer to the box with Expect, and to compare with
// the text that was shown. It must therefore match the program's wording exactly, line breaks
// included.
const char kBadSelection[] = "Bad Selection.\n\nUse \"(none)\" if you do not want to use an IWAD.";
const char kCannotAdd[] =
    "Cannot add an IWAD to this entry. Select the IWAD you want to replace from the list,\n"
    "then try to add one.";
const char kCannotRemove[] = "Not a WAD file, cannot remove.";

std::vector<std::string> ListItems(HWND dialog)
{
    return ListBoxItems(GetDlgItem(dialog, IDC_IWADLIST));
}

// Item 0 is "(none)", so item n stands for slot n - 1 and the last slot, 31, is item 32. Without a
// selection LB_GETCURSEL answers LB_ERR, which is -1.
int SelectedItem(HWND dialog)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, IDC_IWADLIST, LB_GETCURSEL, 0, 0));
}

// An item of -1 clears the selection. LB_SETCURSEL sends the dialog no selection notification, so
// a test can move the selection without running any of the dialog's code.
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

// Copies the paths into strings, so that a snapshot keeps its values when the slots change later
// or are released.
std::vector<std::string> SlotPaths()
{
    std::vector<std::string> paths;
    for (const IwadSlot& slot : app.iwadSlots)
        paths.push_back(slot.path);
    return paths;
}

// Empties every slot before filling the given ones, so nothing is left from an earlier case. The
// paths are copied without a length check: they must fit the slot's buffer, and the numbers must
// be valid slot indexes.
void SetSlots(const Slots& filled)
{
    for (IwadSlot& slot : app.iwadSlots)
        std::strcpy(slot.path, "(empty)");
    for (const auto& [n, path] : filled)
        std::strcpy(app.iwadSlots[n].path, path);
}

// The settings file lies beside the executable. Tests write it before Start to set the opening
// state and read it after ExitProgram to see what was saved.
std::string IniPath()
{
    return ExeFolder() + "TARVOK.INI";
}

// The default "(missing)" tells an absent key from one that was written as "(empty)". The full
// path matters, because Windows looks for a bare file name in its own folder.
std::string IniValue(const char* key)
{
    char value[kPathSize] = "";
    GetPrivateProfileStringA("IWAD", key, "(missing)", value, sizeof value, IniPath().c_str());
    return value;
}

// Binary mode keeps "\r\n" as it is, so the text can be written back byte for byte. A file that
// cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The flag and the index of the chosen IWAD.
struct Choice {
    uint8_t useIwad;
    // Counts slots from 0, so it is one less than the list item. It keeps its value while the flag
    // is 0.
    int32_t iwadIndex;
};

// Takes an index even though no IWAD is in use, because clearing the flag must leave the index
// alone and the tests check both.
Choice NoIwad(int32_t index)
{
    return {0, index};
}

Choice Iwad(int32_t index)
{
    return {1, index};
}

// What one command does while the dialog is open.
struct Effect {
    bool handled;     // the procedure's answer to the command
    // Taken right after the command, before the test's own Cancel closes a dialog that is still
    // open.
    bool staysOpen;
    const char* box;  // the box's text, or nullptr for none
    UINT icon;
    int emptied;      // slot emptied by the command, or -1
    Choice after;
};

Effect Closes(Choice after)
{
    return {true, false, nullptr, 0, -1, after};
}

Effect StaysOpen(Choice after)
{
    return {true, true, nullptr, 0, -1, after};
}

Effect Warns(const char* box, Choice after)
{
    return {true, true, box, MB_ICONWARNING, -1, after};
}

Effect Informs(const char* box, Choice after)
{
    return {true, true, box, MB_ICONINFORMATION, -1, after};
}

Effect Empties(int slot, Choice after)
{
    return {true, true, nullptr, 0, slot, after};
}

// The procedure answers FALSE and nothing else happens: the dialog runs on, no box appears and no
// slot changes.
Effect NotHandled(Choice after)
{
    return {false, true, nullptr, 0, -1, after};
}

class ChooseIwadTest : public UiTest {};

}  // namespace

TEST_F(ChooseIwadTest, TemplateHasItsCaptionSizeFontAndFiveControls)
{
    Start();
    Expect("Choose IWAD", Inspect(
        [](HWND dialog) {
            ExpectDialogTemplate(
                dialog, "Choose IWAD", 0x80C800C0, {247, 105},
                {{IDOK, "Button", "OK", 0x50010001, {182, 7, 58, 14}},
                 {IDCANCEL, "Button", "Cancel", 0x50010000, {182, 27, 58, 14}},
                 {IDC_IWADLIST, "ListBox", nullptr, 0x50A10103, {7, 7, 166, 91}},
                 {IDC_ADDIWAD, "Button", "Add IWAD...", 0x50010000, {182, 64, 58, 14}},
                 {IDC_REMOVEIWAD, "Button", "Remove IWAD", 0x50010000, {182, 84, 58, 14}}});
        },
        IDCANCEL));
    Command(IDM_CHOOSEIWAD);
    // One window means that the dialog opened, so the checks inside the callback had a window to
    // run on, and that no box came with it.
    ASSERT_EQ(Shown().size(), 1u);
}

TEST_F(ChooseIwadTest, F2OpensTheDialogThroughTheMessageLoopWithTheFrameAsOwner)
{
    Start();
    // A modal dialog disables its owner while it runs. StillOpen rests on this same state.
    Expect("Choose IWAD",
           Inspect([](HWND) { EXPECT_FALSE(IsWindowEnabled(app.frameWnd)); }, IDCANCEL));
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
    constexpr int kKeep = -2;   // leave the selection the dialog opened with
    constexpr int kNoItem = -1;  // no item selected
    // Paths out of sort order: the list must keep slot order although it sorts.
    const Slots kThree = {{0, "Z:\\wads\\doom2.wad"}, {2, "C:\\wads\\tnt.wad"},
                          {31, "D:\\last.wad"}};

    // Items are one above slots: in "OK on a filled slot chooses it", item 3 is slot 2, the
    // tnt.wad path, and the result is Iwad(2). The opening item follows from the choice before: 0
    // when the flag is clear, otherwise the index plus 1, so Iwad(31) opens on 32.
    const struct {
        const char* label;
        Choice before;
        Slots slots;
        int opensOn;     // the item selected when the dialog opens
        int select;      // the item selected before the command, kKeep or kNoItem
        // The control's id is in the low word and the notification code in the high word, so a
        // bare IDOK is the same as a plain click on OK.
        WPARAM command;  // WM_COMMAND's wParam
        Effect effect;
    } cases[] = {
        {"flag clear opens on (none); OK keeps the index", NoIwad(2), kThree, 0, kKeep, IDOK,
         Closes(NoIwad(2))},
        {"flag set, index 0 opens on item 1; OK keeps it", Iwad(0), kThree, 1, kKeep, IDOK,
         Closes(Iwad(0))},
        {"OK on (none) clears the flag and keeps the index", Iwad(2), kThree, 3, 0, IDOK,
         Closes(NoIwad(2))},
        {"OK on a filled slot chooses it", NoIwad(0), kThree, 0, 3, IDOK, Closes(Iwad(2))},
        {"OK on the last slot chooses index 31", NoIwad(0), kThree, 0, 32, IDOK, Closes(Iwad(31))},
        {"OK on (empty) warns and stays open", Iwad(0), kThree, 1, 2, IDOK,
         Warns(kBadSelection, Iwad(0))},
        {"a path that begins with (empty) counts as empty", NoIwad(0), {{4, "(empty)C:\\x.wad"}},
         0, 5, IDOK, Warns(kBadSelection, NoIwad(0))},
        {"OK with no selection does nothing", Iwad(2), kThree, 3, kNoItem, IDOK,
         StaysOpen(Iwad(2))},
        {"Cancel keeps flag and index", Iwad(2), kThree, 3, 1, IDCANCEL, Closes(Iwad(2))},
        {"Add on (none) warns", NoIwad(0), kThree, 0, 0, IDC_ADDIWAD,
         Warns(kCannotAdd, NoIwad(0))},
        {"Add with no selection warns", NoIwad(0), kThree, 0, kNoItem, IDC_ADDIWAD,
         Warns(kCannotAdd, NoIwad(0))},
        {"Remove on (none) informs", NoIwad(0), kThree, 0, 0, IDC_REMOVEIWAD,
         Informs(kCannotRemove, NoIwad(0))},
        {"Remove with no selection informs", NoIwad(0), kThree, 0, kNoItem, IDC_REMOVEIWAD,
         Informs(kCannotRemove, NoIwad(0))},
        {"Remove empties a slot; flag and index stay", Iwad(0), kThree, 1, 3, IDC_REMOVEIWAD,
         Empties(2, Iwad(0))},
        {"Remove of the chosen slot keeps flag and index", Iwad(31), kThree, 32, kKeep,
         IDC_REMOVEIWAD, Empties(31, Iwad(31))},
        {"Remove of an empty slot leaves it empty", NoIwad(0), kThree, 0, 2, IDC_REMOVEIWAD,
         Empties(1, NoIwad(0))},
        {"only the low word counts: OK with another notification", NoIwad(0), kThree, 0, 1,
         MAKEWPARAM(IDOK, BN_DOUBLECLICKED), Closes(Iwad(0))},
        {"the list's own notification is not handled", NoIwad(0), kThree, 0, 1,
         MAKEWPARAM(IDC_IWADLIST, LBN_DBLCLK), NotHandled(NoIwad(0))},
        {"another id is not handled", NoIwad(0), kThree, 0, 1, MAKEWPARAM(IDM_NEW, 0),
         NotHandled(NoIwad(0))},
    };

    // One running program serves all the cases, so each round sets the slots, the flag and the
    // index anew before the dialog opens and reads them.
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Effect& effect = c.effect;
        SetSlots(c.slots);
        app.useIwad = c.before.useIwad;
        app.iwadIndex = c.before.iwadIndex;
        std::vector<std::string> expectedSlots = SlotPaths();
        // Only this slot may differ from the snapshot. All slots are compared later, so a command
        // that touched a neighbouring one would fail the case.
        if (effect.emptied >= 0)
            expectedSlots[static_cast<size_t>(effect.emptied)] = "(empty)";
        bool staysOpen = false;
        // The captures by reference stay valid because DialogBoxParamA returns only after the
        // dialog has ended, within the same round.
        auto steps = [&](HWND dialog) {
            EXPECT_EQ(ListItems(dialog), ListOfSlots());
            EXPECT_EQ(SelectedItem(dialog), c.opensOn);
            if (c.select != kKeep)
                Select(dialog, c.select);
            // Read back from the list, since c.select may be kKeep, which is no item at all. The
            // command must leave this selection as it is, also when it is -1.
            int selected = SelectedItem(dialog);
            // The box is modal and runs inside the procedure call below, so its answer has to be
            // registered first.
            if (effect.box)
                Expect(effect.box, Press(IDOK));
            HWND control = GetDlgItem(dialog, LOWORD(c.command));
            // The procedure is called directly because SendMessage to a dialog does not hand back
            // the procedure's own TRUE or FALSE. For an id without a control, such as IDM_NEW, the
            // handle passed is null.
            EXPECT_EQ(ChooseIwadProc(dialog, WM_COMMAND, c.command,
                                     reinterpret_cast<LPARAM>(control)) != FALSE,
                      effect.handled);
            staysOpen = StillOpen();
            if (staysOpen) {
                // The list must follow the slots at once and in place: after Remove on item 3,
                // both that item and slot 2 read "(empty)", and item 3 is still selected.
                EXPECT_EQ(ListItems(dialog), ListOfSlots());
                EXPECT_EQ(SelectedItem(dialog), selected);
            }
        };
        Expect("Choose IWAD", Inspect(steps, IDCANCEL));
        // Run here without the menu command so that its result can be read. The result is 0
        // whether OK or Cancel closed the dialog; the outcome shows only in the slots, the flag
        // and the index.
        INT_PTR result = DialogBoxParamA(app.appInstance, "CHOOSEIWAD", app.frameWnd,
                                         ChooseIwadProc, 0);
        Pump();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(staysOpen, effect.staysOpen);
        EXPECT_EQ(SlotPaths(), expectedSlots);
        EXPECT_EQ(app.useIwad, effect.after.useIwad);
        EXPECT_EQ(app.iwadIndex, effect.after.iwadIndex);

        std::vector<ShownWindow> shown = TakeShown();
        // The dialog is recorded before its box, so a box is entry 1. The count must be right
        // before that entry is indexed.
        ASSERT_EQ(shown.size(), effect.box ? 2u : 1u);
        EXPECT_EQ(shown[0].caption, "Choose IWAD");
        if (effect.box) {
            EXPECT_EQ(shown[1].text, effect.box);
            EXPECT_EQ(shown[1].caption, "Tarvok");
            EXPECT_EQ(shown[1].icon, effect.icon);
            // The box belongs to the dialog and not to the frame, so it is the dialog that waits
            // for it.
            EXPECT_EQ(shown[1].owner, shown[0].window);
        }
    }
}

TEST_F(ChooseIwadTest, AddedIwadStaysAfterCancelAndIsWrittenAtExit)
{
    std::string iwad = TestFolder() + "My Doom.wad";
    // The smallest IWAD: the tag, a count of 0, and a directory offset of 12, which is the end of
    // the 12-byte header.
    WriteFile(iwad, {'I', 'W', 'A', 'D', 0, 0, 0, 0, 12, 0, 0, 0});
    Start();
    // Kept only to compare with the recorded owner after the dialog has closed.
    HWND chooseDialog = nullptr;
    Expect("Choose IWAD", Inspect(
        [&](HWND dialog) {
            chooseDialog = dialog;
            Select(dialog, 3);
            // Registered from inside the outer callback, before the click, because the click does
            // not return until the file dialog has closed.
            Expect("OpenIWAD", Inspect(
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

    // The Choose IWAD dialog and one file dialog: the second Add command opened nothing.
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1].caption, "OpenIWAD");
    EXPECT_EQ(Shown()[1].owner, chooseDialog);
    // Add writes to the slot at once, so Cancel does not take it back. Item 3 is slot 2, which is
    // saved under the key IWAD2.
    EXPECT_EQ(app.iwadSlots[2].path, iwad);
    EXPECT_EQ(app.useIwad, 0);
    EXPECT_EQ(app.iwadIndex, 0);
    EXPECT_EQ(app.currentPath[0], '\0');

    EXPECT_EQ(ExitProgram(), 0);
    EXPECT_EQ(IniValue("IWAD2"), iwad);
    // Empty slots are written too; a key that was left out would read "(missing)".
    EXPECT_EQ(IniValue("IWAD1"), "(empty)");
    EXPECT_EQ(IniValue("UseIWAD"), "0");
}

TEST_F(ChooseIwadTest, RemovedChosenSlotIsABadSelectionAtTheNextOpening)
{
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before Start reads it. Index 4 makes the dialog open on item 5.
    std::ofstream(IniPath(), std::ios::binary)
        << "[IWAD]\r\nUseIWAD=1\r\nIWADIndex=4\r\nIWAD4=C:\\doom.wad\r\n";
    Start();
    Expect("Choose IWAD", Inspect(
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

    // The opening item comes from the flag and the index alone, so the dialog selects the emptied
    // slot again. OK then refuses it and leaves both values as they were.
    Expect("Choose IWAD", Inspect(
        [](HWND dialog) {
            EXPECT_EQ(SelectedItem(dialog), 5);
            EXPECT_EQ(ListItems(dialog)[5], "(empty)");
            Expect(kBadSelection, Press(IDOK));
            Click(dialog, IDOK);
            EXPECT_TRUE(StillOpen());
        },
        IDCANCEL));
    Command(IDM_CHOOSEIWAD);
    // Both openings are still in the record: entry 0 is the first dialog, entry 1 the second, and
    // entry 2 the box that the second one owns.
    ASSERT_EQ(Shown().size(), 3u);
    EXPECT_EQ(Shown()[2].text, kBadSelection);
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
    Expect("Choose IWAD", Inspect(
        [&](HWND dialog) {
            // Items 1 and 7 fill slots 0 and 6, with empty slots between them, so the restart must
            // also bring each path back to its own position.
            Select(dialog, 1);
            Expect("OpenIWAD", ChooseFile(first));
            Click(dialog, IDC_ADDIWAD);
            Select(dialog, 7);
            Expect("OpenIWAD", ChooseFile(second));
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
    EXPECT_EQ(ExitProgram(), 0);

    // A fresh program over the same settings file (the harness removes it between runs).
    std::string settings = ReadText(IniPath());
    // The order matters: the settings are read after the exit that writes them and before Restart,
    // then put back before Start loads them.
    Restart();
    std::ofstream(IniPath(), std::ios::binary) << settings;
    Start();
    EXPECT_EQ(SlotPaths(), slots);
    Expect("Choose IWAD", Inspect(
        [&](HWND dialog) {
            // Built from the paths saved in the first run. ListOfSlots would only compare the list
            // with what this run has loaded.
            std::vector<std::string> items = {"(none)"};
            items.insert(items.end(), slots.begin(), slots.end());
            EXPECT_EQ(ListItems(dialog), items);
            EXPECT_EQ(SelectedItem(dialog), 7);
        },
        IDCANCEL));
    PressKey(VK_F2);
    EXPECT_EQ(Shown().size(), 1u);
}
