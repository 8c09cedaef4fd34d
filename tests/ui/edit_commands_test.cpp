// The directory window's edit commands: their preconditions and boxes, what each does to the
// document and the list, the keys that reach them, and a whole edit session saved and reloaded.
#include <algorithm>
#include <cstring>
#include <optional>

#include "dirwin/entry_list.h"
#include "fosker.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "ui/entry_ref.h"

using namespace ui;

namespace {

// The handle is looked up afresh on each call, because Open and a restart put another directory
// window in app.dirWnd and a kept handle would go stale.
HWND List()
{
    return GetDlgItem(app.dirWnd, IDC_ENTRYLIST);
}

std::string InfoLine()
{
    return WindowText(GetDlgItem(app.dirWnd, IDC_INFOLINE));
}

// Leaves exactly these items selected; an empty vector leaves none. LB_SETSEL from code sends the
// parent no LBN_SELCHANGE, so the info line does not follow. A test that needs it to follow must
// send that notification itself.
void Select(const std::vector<int>& items)
{
    // An item of -1 means all items, so whatever the last command or refill left selected is
    // cleared first.
    SendMessageA(List(), LB_SETSEL, FALSE, -1);
    for (int item : items)
        SendMessageA(List(), LB_SETSEL, TRUE, item);
}

// Returns the indexes in ascending order, so a test can compare them with a literal list whatever
// the order in which they were selected.
std::vector<int> SelectedItems()
{
    std::vector<int> items;
    LRESULT count = SendMessageA(List(), LB_GETCOUNT, 0, 0);
    // The test for more than 0 also keeps out LB_ERR, which is -1.
    for (int i = 0; i < count; ++i)
        if (SendMessageA(List(), LB_GETSEL, i, 0) > 0)
            items.push_back(i);
    return items;
}

std::vector<std::string> ListItems()
{
    return ListBoxItems(List());
}

// The 8 name bytes of an entry.
std::string NameBytes(const WadRecord& wad, int index)
{
    // The length is given because a name of eight characters has no terminator, and because null
    // bytes inside the field must survive for the exact comparisons.
    return std::string(wad.entries[static_cast<size_t>(index)].name, 8);
}

std::string NameText(const WadRecord& wad, int index)
{
    // Cuts at the first null byte. When there is none, find gives npos and substr returns all
    // eight characters, as for "COLORMAP".
    std::string name = NameBytes(wad, index);
    return name.substr(0, name.find('\0'));
}

// A null data pointer gives an empty vector whatever size the entry states, so an entry without
// data can be read here too.
std::vector<uint8_t> EntryBytes(const WadRecord& wad, int index)
{
    const uint8_t* data = wad.lumpData[static_cast<size_t>(index)];
    int32_t size = wad.entries[static_cast<size_t>(index)].size;
    return data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

// Names of the record in order; the list must show the same after every command.
std::vector<std::string> RecordNames()
{
    // Built from the record and not from the list box, so that comparing it with ListItems shows
    // whether the two have drifted apart.
    std::vector<std::string> names;
    for (int i = 0; i < app.currentWad->numEntries; ++i)
        names.push_back(NameText(*app.currentWad, i));
    return names;
}

// E0 to E9, entry i holding i + 1 bytes counting up from 16 * i.
std::vector<FixtureEntry> TenEntries()
{
    // Both length and values tell the entries apart: E5 holds 6 bytes from 80 to 85, E7 holds 8
    // bytes from 112 to 119. The last entry ends at 153, so the values stay within a byte and no
    // value occurs in two entries.
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < 10; ++i)
        entries.push_back({"E" + std::to_string(i), Bytes(static_cast<size_t>(i + 1),
                                                           static_cast<uint8_t>(16 * i))});
    return entries;
}

// Repeated numbers are allowed, which the paste tests need: after a copy and a paste the same name
// stands in the directory twice.
std::vector<std::string> Names(std::initializer_list<int> numbers)
{
    std::vector<std::string> names;
    for (int n : numbers)
        names.push_back("E" + std::to_string(n));
    return names;
}

// A box of the edit commands: owner the frame, caption "Tarvok", one OK button.
::testing::AssertionResult IsBox(const ShownWindow& shown, const std::string& text, UINT icon)
{
    // All five properties are checked together, and the button list must be exactly one OK, so a
    // box with an added Cancel fails as well.
    if (shown.text == text && shown.icon == icon && shown.owner == app.frameWnd &&
        shown.caption == "Tarvok" && shown.buttons == std::vector<int>{IDOK})
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "box \"" << shown.caption << "\": \"" << shown.text << "\", icon " << shown.icon
           << ", " << shown.buttons.size() << " buttons, owner "
           << (shown.owner == app.frameWnd ? "the frame" : "another window");
}

class EditCommandsTest : public UiTest {
protected:
    // A fresh directory window on a fresh document, as a load leaves it.
    void Open(const std::vector<FixtureEntry>& entries, const std::string& type = "PWAD")
    {
        // The test cases call this repeatedly within one run of the program. The old window goes
        // through the MDI client, as MDI children must; when a case has already closed it,
        // IsWindow is false and the step is skipped.
        if (IsWindow(app.dirWnd))
            SendMessageA(app.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(app.dirWnd), 0);
        // Handles what the closing left in the queue before the next document exists, so that no
        // late message of the old window meets the new one.
        Pump();
        OpenFixtureDocument(entries, type);
    }

    // Reads the directory window's own menu and not the one the frame shows at the moment, so the
    // answer does not depend on which child is active.
    static bool SaveEnabled() { return !IsGreyed(app.dirMenu.menu, IDM_SAVE); }
};

// Expect matches a box by its exact text, so these strings must agree with the program's to the
// last full stop and line break. A difference shows up as a box that no answer matched.
const char kCut[] = "Cannot cut, no items selected.";
const char kCopy[] = "Cannot copy, no items selected";
const char kPasteWhere[] = "Cannot paste. Select one location at\nwhich you want to paste";
const char kClipboardEmpty[] = "Clipboard is empty";
const char kNewWhere[] =
    "Cannot create a new entry. Select one location at\nwhich you want to insert a new entry";
const char kDelete[] = "Unable to delete. Select at\nleast one entry to delete.";
const char kRename[] = "Unable to rename. Select one entry to rename.";
const char kImport[] = "Unable to import. Select one entry to rename.";
const char kExport[] = "Unable to export. Select one entry to rename.";
const char kZeroLength[] = "Unable to export. Entry is zero length.";
const char kCouldNotOpen[] = "Could not open file";
const char kErrorSaving[] = "Error saving file";

// The dialogs' captions.
const char kNewEntryDialog[] = "New Entry Name";
const char kRenameDialog[] = "Rename Entry";
const char kImportDialog[] = "Import Lump";
const char kExportDialog[] = "Export Lump";

// What one command does in one selection state: a box answered with OK, a dialog that is
// cancelled, or nothing shown; and whether the document is marked changed.
struct Outcome {
    // At most one of box and dialog is set; with both null the command must show nothing at all.
    const char* box = nullptr;
    UINT icon = 0;
    const char* dialog = nullptr;
    bool changed = false;
};

// A box here means a refusal, so the document must still count as saved.
Outcome Box(const char* text, UINT icon)
{
    return {text, icon, nullptr, false};
}

// The dialog is answered with Cancel, so it must leave the document unchanged too.
Outcome Dialog(const char* caption)
{
    return {nullptr, 0, caption, false};
}

Outcome Done(bool changed)
{
    return {nullptr, 0, nullptr, changed};
}

}  // namespace

// Every command in four states: nothing selected, one entry (3), two entries (2 and 5), and an
// empty document. The entry clipboard is empty until the first Cut or Copy, so Paste comes twice.
TEST_F(EditCommandsTest, EachCommandChecksItsPreconditionBeforeItChangesAnything)
{
    const UINT warn = MB_ICONWARNING, info = MB_ICONINFORMATION;
    // The rows run from top to bottom and share the program's entry clipboard, which outlives the
    // documents. Cut and Copy therefore have to stand between the two Paste rows. With two items
    // selected, even an empty clipboard gives the box about the location, which shows that the
    // selection is checked first.
    const struct {
        const char* label;
        int command;
        Outcome none, one, two, empty;
    } cases[] = {
        {"Paste, clipboard empty", IDM_PASTE, Box(kClipboardEmpty, info),
         Box(kClipboardEmpty, info), Box(kPasteWhere, warn), Box(kClipboardEmpty, info)},
        {"Cut", IDM_CUT, Box(kCut, info), Done(true), Done(true), Box(kCut, info)},
        {"Copy", IDM_COPY, Box(kCopy, info), Done(false), Done(false), Box(kCopy, info)},
        {"Paste", IDM_PASTE, Done(true), Done(true), Box(kPasteWhere, warn), Done(true)},
        {"New Entry", IDM_NEWENTRY, Dialog(kNewEntryDialog), Dialog(kNewEntryDialog),
         Box(kNewWhere, warn), Dialog(kNewEntryDialog)},
        {"Delete Entry", IDM_DELETEENTRY, Box(kDelete, warn), Done(true), Done(true),
         Box(kDelete, warn)},
        {"Rename Entry", IDM_RENAMEENTRY, Box(kRename, warn), Dialog(kRenameDialog),
         Box(kRename, warn), Box(kRename, warn)},
        {"Import", IDM_IMPORT, Box(kImport, warn), Dialog(kImportDialog), Box(kImport, warn),
         Box(kImport, warn)},
        {"Export", IDM_EXPORT, Box(kExport, warn), Dialog(kExportDialog), Box(kExport, warn),
         Box(kExport, warn)},
        {"Select All", IDM_SELECTALL, Done(false), Done(false), Done(false), Done(false)},
        {"Change IWAD/PWAD", IDM_CHANGETYPE, Done(true), Done(true), Done(true), Done(true)},
        {"Close", IDM_CLOSEWINDOW, Done(false), Done(false), Done(false), Done(false)},
    };
    Start();
    for (const auto& c : cases) {
        const struct {
            const char* label;
            bool emptyDocument;
            std::vector<int> selection;
            const Outcome& outcome;
        } states[] = {{"nothing selected", false, {}, c.none},
                      {"one selected", false, {3}, c.one},
                      {"two selected", false, {2, 5}, c.two},
                      {"empty document", true, {}, c.empty}};
        for (const auto& s : states) {
            SCOPED_TRACE(std::string(c.label) + ", " + s.label);
            // Each state gets its own document, so a change made in one cannot be taken for the
            // result of the next.
            Open(s.emptyDocument ? std::vector<FixtureEntry>{} : TenEntries());
            Select(s.selection);
            // Taken after the selection and before the command, as the yardstick for commands that
            // must change nothing.
            std::vector<std::string> before = RecordNames();
            if (s.outcome.box)
                Expect(s.outcome.box, Press(IDOK));
            if (s.outcome.dialog)
                Expect(s.outcome.dialog, Press(IDCANCEL));
            // Forgets the windows of earlier states, so the count below covers this command alone.
            TakeShown();
            Command(c.command);
            std::vector<ShownWindow> shown = TakeShown();
            if (s.outcome.box) {
                // An ASSERT, since shown[0] is read next and must exist.
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_TRUE(IsBox(shown[0], s.outcome.box, s.outcome.icon));
            } else if (s.outcome.dialog) {
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].caption, s.outcome.dialog);
                EXPECT_EQ(shown[0].owner, app.frameWnd);
            } else {
                EXPECT_EQ(shown.size(), 0u);
            }
            // docSaved is 1 while the document matches its last load or save and 0 once it has
            // been changed; Save must be enabled in exactly the second case.
            EXPECT_EQ(app.docSaved, s.outcome.changed ? 0 : 1);
            EXPECT_EQ(SaveEnabled(), s.outcome.changed);
            // After Close there is no list left to ask, so that command is left out of the
            // comparison and gets its own checks below.
            if (!s.outcome.changed && c.command != IDM_CLOSEWINDOW) {
                EXPECT_EQ(RecordNames(), before);
                EXPECT_EQ(ListItems(), before);
            }
            if (c.command == IDM_CLOSEWINDOW) {
                EXPECT_FALSE(IsWindow(app.dirWnd));
                EXPECT_EQ(app.dirWindowOpen, 0);
                EXPECT_EQ(app.docOpen, 1) << "closing the window keeps the document";
            }
        }
    }
}

TEST_F(EditCommandsTest, CutOfFiveAndSevenTakesThemOutAndPasteBringsThemBackInOrder)
{
    Start();
    Open(TenEntries());
    // Two items with a gap between them: taking out 5 first would move E7 to index 6, so a cut
    // that did not allow for the shift would lose the wrong entry.
    Select({5, 7});
    Command(IDM_CUT);
    EXPECT_EQ(RecordNames(), Names({0, 1, 2, 3, 4, 6, 8, 9}));
    EXPECT_EQ(ListItems(), RecordNames());
    EXPECT_EQ(SelectedItems(), std::vector<int>{0}) << "only the new item 0";
    EXPECT_EQ(InfoLine().substr(0, 2), "E0");
    EXPECT_EQ(app.docSaved, 0);

    // The cut left item 0 selected. Clearing it makes this the case of a paste without a
    // selection, which goes to the front.
    Select({});
    Command(IDM_PASTE);
    EXPECT_EQ(RecordNames(), Names({5, 7, 0, 1, 2, 3, 4, 6, 8, 9}));
    // E5 is 5 + 1 = 6 bytes from 16 * 5 = 80, and E7 below is 8 bytes from 112: the data came back
    // with the names.
    EXPECT_EQ(EntryBytes(*app.currentWad, 0), Bytes(6, 80));
    EXPECT_EQ(EntryBytes(*app.currentWad, 1), Bytes(8, 112));
    EXPECT_EQ(ListItems(), RecordNames());
    EXPECT_EQ(Shown().size(), 0u);
}

TEST_F(EditCommandsTest, CopyKeepsTheDocumentAndPasteGoesWhereTheSelectionSays)
{
    Start();
    Open(TenEntries());
    Expect(kClipboardEmpty, Press(IDOK));
    Command(IDM_PASTE);
    // Shown counts from the start of the session, so the sizes in this test grow: 1 here, 2 after
    // the refused paste.
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_TRUE(IsBox(Shown()[0], kClipboardEmpty, MB_ICONINFORMATION)) << "before any copy";

    Select({1, 3});
    Command(IDM_COPY);
    EXPECT_EQ(RecordNames(), Names({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(SelectedItems(), std::vector<int>{0}) << "the refill drops the selection";
    EXPECT_EQ(app.docSaved, 1);
    EXPECT_FALSE(SaveEnabled());

    // The pasted entries take indexes 6 and 7 and push the old E6 to 8, so a paste goes before the
    // selected item, not after it.
    Select({6});
    Command(IDM_PASTE);
    EXPECT_EQ(RecordNames(), Names({0, 1, 2, 3, 4, 5, 1, 3, 6, 7, 8, 9})) << "at the selected index";
    // Index 7 is the second pasted entry, the copy of E3: 4 bytes from 48.
    EXPECT_EQ(EntryBytes(*app.currentWad, 7), Bytes(4, 48));
    EXPECT_EQ(SelectedItems(), std::vector<int>{0});
    EXPECT_EQ(app.docSaved, 0);
    EXPECT_TRUE(SaveEnabled());

    Select({2, 4});
    Expect(kPasteWhere, Press(IDOK));
    Command(IDM_PASTE);
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_TRUE(IsBox(Shown()[1], kPasteWhere, MB_ICONWARNING)) << "two selected";
    // 10 entries and the 2 of the first paste; the refused one added nothing.
    EXPECT_EQ(RecordNames().size(), 12u);
    EXPECT_EQ(SelectedItems(), (std::vector<int>{2, 4})) << "a refused paste keeps the selection";

    // The clipboard still holds E1 and E3 after a paste, so they can go in a second time, now at
    // the front.
    Select({});
    Command(IDM_PASTE);
    EXPECT_EQ(RecordNames(), Names({1, 3, 0, 1, 2, 3, 4, 5, 1, 3, 6, 7, 8, 9})) << "at 0";
    EXPECT_EQ(ListItems(), RecordNames());
}

TEST_F(EditCommandsTest, DeleteOfTwoThreeAndNineKeepsTheOthersInOrderWithTheirData)
{
    Start();
    Open(TenEntries());
    // Two neighbours and the last entry, the places where removing by index goes wrong most
    // easily.
    Select({2, 3, 9});
    Command(IDM_DELETEENTRY);
    EXPECT_EQ(RecordNames(), Names({0, 1, 4, 5, 6, 7, 8}));
    // The number in each kept name gives the length and first byte its data must have, so E4, now
    // at index 2, must still hold 5 bytes from 64. That catches names and data moving out of step.
    const int kept[] = {0, 1, 4, 5, 6, 7, 8};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(EntryBytes(*app.currentWad, i),
                  Bytes(static_cast<size_t>(kept[i] + 1), static_cast<uint8_t>(16 * kept[i])));
    EXPECT_EQ(ListItems(), RecordNames());
    EXPECT_EQ(SelectedItems(), std::vector<int>{0});
    EXPECT_EQ(GetCursor(), app.arrowCursor);
    EXPECT_EQ(app.docSaved, 0);
    EXPECT_TRUE(SaveEnabled());

    // Goes on to the empty directory: with no item to select, the info line has to show its text
    // for that instead of a stale entry.
    Command(IDM_SELECTALL);
    Command(IDM_DELETEENTRY);
    EXPECT_EQ(app.currentWad->numEntries, 0);
    EXPECT_EQ(ListItems().size(), 0u);
    EXPECT_EQ(InfoLine(), "(Invalid selection)");
}

TEST_F(EditCommandsTest, NewEntryOffersNewentryAndInsertsAnEmptyEntryWhereTheSelectionSays)
{
    Start();
    Open(TenEntries());
    Select({});
    Expect(kNewEntryDialog, Press(IDCANCEL));
    Command(IDM_NEWENTRY);
    EXPECT_EQ(RecordNames(), Names({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "Cancel";
    EXPECT_EQ(app.docSaved, 1);

    Expect(kNewEntryDialog, Inspect(
        [](HWND dialog) {
            // Checks the offered name while the dialog is open and then accepts it unchanged, so
            // the entry made below must carry that very name.
            EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_NAMEEDIT)), "NEWENTRY");
            EXPECT_FALSE(IsWindowEnabled(app.frameWnd)) << "modal over the frame";
        },
        IDOK));
    Command(IDM_NEWENTRY);
    ASSERT_EQ(app.currentWad->numEntries, 11);
    // NEWENTRY fills all eight bytes, so there is no terminator to look for.
    EXPECT_EQ(NameBytes(*app.currentWad, 0), "NEWENTRY");
    EXPECT_EQ(app.currentWad->entries[0].size, 0);
    // An entry without bytes has a null data pointer, not a pointer to an empty block; EntryBytes
    // relies on testing for it.
    EXPECT_EQ(app.currentWad->lumpData[0], nullptr);
    EXPECT_EQ(InfoLine().substr(0, 8), "NEWENTRY");
    EXPECT_EQ(app.docSaved, 0);
    EXPECT_TRUE(SaveEnabled());

    // NEWENTRY at the front has moved everything by one, so index 4 is E3 now. The new entry takes
    // index 4, E3 goes to 5, and the typed lower case is stored as upper case.
    Select({4});
    Expect(kNewEntryDialog, SetTextAndPress(IDC_NAMEEDIT, "e1m1", IDOK));
    Command(IDM_NEWENTRY);
    EXPECT_EQ(RecordNames()[4], "E1M1");
    EXPECT_EQ(RecordNames()[5], "E3");
    EXPECT_EQ(ListItems(), RecordNames());
}

TEST_F(EditCommandsTest, RenameWritesAllEightNameBytesAndCancelChangesNothing)
{
    Start();
    // The second name has bytes behind its terminator. It is built with an explicit length, since
    // a plain literal would end at the first null.
    Open({{"E0", Bytes(3)}, {std::string("AB\0XYZ\0\0", 8), Bytes(2)}, {"COLORMAP", Bytes(1)}});
    Select({1});
    Expect(kRenameDialog, Press(IDCANCEL));
    Command(IDM_RENAMEENTRY);
    // Cancel must leave even the bytes behind the terminator alone, which a comparison of the
    // shown name alone would miss.
    EXPECT_EQ(NameBytes(*app.currentWad, 1), std::string("AB\0XYZ\0\0", 8));
    EXPECT_EQ(app.docSaved, 1);
    EXPECT_EQ(SelectedItems(), std::vector<int>{1});

    // The dialog shows the name up to the terminator. OK without typing still counts as a rename:
    // it writes AB padded with six nulls and marks the document changed.
    Expect(kRenameDialog,
           Inspect([](HWND d) { EXPECT_EQ(WindowText(GetDlgItem(d, IDC_NAMEEDIT)), "AB"); }, IDOK));
    Command(IDM_RENAMEENTRY);
    EXPECT_EQ(NameBytes(*app.currentWad, 1), std::string("AB\0\0\0\0\0\0", 8))
        << "nothing of the old bytes behind the name survives";
    EXPECT_EQ(app.docSaved, 0);
    EXPECT_TRUE(SaveEnabled());

    Select({2});
    Expect(kRenameDialog, Inspect(
        [](HWND d) {
            HWND edit = GetDlgItem(d, IDC_NAMEEDIT);
            EXPECT_EQ(WindowText(edit), "COLORMAP");
            // Eight characters fill the field completely, so the stored name must have no
            // terminator and lose no letter.
            SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("texture1"));
        },
        IDOK));
    Command(IDM_RENAMEENTRY);
    EXPECT_EQ(NameBytes(*app.currentWad, 2), "TEXTURE1");
    EXPECT_EQ(EntryBytes(*app.currentWad, 2), Bytes(1)) << "the data stays";
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"E0", "AB", "TEXTURE1"}));
    EXPECT_EQ(SelectedItems(), std::vector<int>{0});
}

// A command whose entry went while its dialog was open (here deleted through the library, as
// nothing of the program's own can do now) changes nothing, not the entry that took its place,
// and says so.
TEST_F(EditCommandsTest, ACommandWhoseEntryWentUnderItsDialogChangesNothing)
{
    Start();
    const std::string lump = TestFolder() + "in.lmp";
    // Seven bytes, a length that neither E3 (4 bytes) nor E4 (5 bytes) has, so an import into the
    // wrong entry would be seen.
    WriteFile(lump, Bytes(7));
    const std::string out = TestFolder() + "out.lmp";
    const struct {
        const char* label;
        int command;
        const char* dialog;
        const char* fileName;  // typed into a file dialog, or null for a name dialog
    } cases[] = {
        {"New Entry", IDM_NEWENTRY, kNewEntryDialog, nullptr},
        {"Rename", IDM_RENAMEENTRY, kRenameDialog, nullptr},
        {"Import", IDM_IMPORT, kImportDialog, lump.c_str()},
        {"Export", IDM_EXPORT, kExportDialog, out.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Open(TenEntries());
        Select({3});
        Expect(c.dialog, Inspect(
                             [&](HWND dialog) {
                                 // Runs inside the dialog's modal loop, after the command has
                                 // picked entry 3 and before it acts. From here on index 3 is E4,
                                 // so a command that trusted the old index would hit E4.
                                 PellamDeleteEntry(app.currentWad, 3);
                                 // ChooseFile cannot run steps of its own before the click, so the
                                 // file name is put in by hand here.
                                 if (c.fileName != nullptr)
                                     SendDlgItemMessageA(dialog, 0x47C, WM_SETTEXT, 0,
                                                         reinterpret_cast<LPARAM>(c.fileName));
                                 // Queued from within the answer, because this box comes up after
                                 // the dialog has closed.
                                 Expect(kChangedUnderBox, Press(IDOK));
                             },
                             IDOK));
        Command(c.command);
        EXPECT_EQ(RecordNames(), Names({0, 1, 2, 4, 5, 6, 7, 8, 9}));
        // E4 now stands at index 3 and must still hold its 5 bytes from 64.
        EXPECT_EQ(EntryBytes(*app.currentWad, 3), TenEntries()[4].data) << "E4 as it was";
        // The library call above does not mark the document, so a 0 here could come only from the
        // command itself.
        EXPECT_EQ(app.docSaved, 1);
        // Checked in each case, though only the Export row names this file: an export that was
        // called off must not leave even an empty file.
        EXPECT_EQ(GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST_F(EditCommandsTest, ChangeTypeSwitchesTheTagAsOneValueAndKeepsTheSelection)
{
    // An exact PWAD becomes IWAD, and whatever else the tag holds becomes PWAD. The last tag
    // begins with a null and is built with its length, since as a plain string it would be empty.
    const struct {
        std::string before;
        const char* after;
    } cases[] = {{"PWAD", "IWAD"},
                 {"IWAD", "PWAD"},
                 {"pwad", "PWAD"},
                 {"PWAX", "PWAD"},
                 {std::string("\0WAD", 4), "PWAD"}};
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Open(TenEntries(), c.before);
        Select({3, 5});
        Command(IDM_CHANGETYPE);
        EXPECT_EQ(std::string(app.currentWad->type, 4), c.after);
        // Nothing was notified of the selection, so the line shows E3, the first of the two
        // selected, because the command itself refreshed it.
        EXPECT_EQ(InfoLine().substr(0, 2), "E3");
        // The tag is the text from column 63 to the end of the line, so a change to the line's
        // layout has to be followed here.
        EXPECT_EQ(InfoLine().substr(63), c.after) << "the info line shows the new tag at once";
        EXPECT_EQ(SelectedItems(), (std::vector<int>{3, 5}));
        EXPECT_EQ(app.docSaved, 0);
    }
}

TEST_F(EditCommandsTest, SelectAllSelectsEveryItemWithoutRefreshingOrMarkingChanged)
{
    Start();
    Open(TenEntries());
    Select({3});
    // Selecting from code sends no notification. It is sent by hand so that the info line shows E3
    // before the command runs.
    SendMessageA(app.dirWnd, WM_COMMAND, MAKEWPARAM(IDC_ENTRYLIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(List()));
    ASSERT_EQ(InfoLine().substr(0, 2), "E3");
    Command(IDM_SELECTALL);
    EXPECT_EQ(SelectedItems().size(), 10u);
    // Item 0 is selected as well by now, yet the line still describes E3: the command changed the
    // selection and refreshed nothing.
    EXPECT_EQ(InfoLine().substr(0, 2), "E3");
    EXPECT_EQ(app.docSaved, 1);
}

// The edit keys go through the real loop to the frame's accelerators, and from the frame to the
// active directory window; Save's key works as soon as a command has changed the document.
TEST_F(EditCommandsTest, KeysReachTheCommandsWhileTheDirectoryWindowIsActive)
{
    Start();
    Open(TenEntries());
    // The frame must carry the directory window's menu at this point, which shows that this window
    // is the active one the keys are meant for.
    ASSERT_EQ(GetMenu(app.frameWnd), app.dirMenu.menu);
    // The keys act on one document in turn, so each row builds on the last. Ctrl+A and Ctrl+C put
    // all ten entries on the clipboard, Ctrl+V makes them 20, and Ctrl+X and Del each take one,
    // which leaves 18. The copy reduces the selection to item 0, which is why the cut takes one
    // entry and not ten.
    const struct {
        const char* label;
        WORD key;
        bool control;
        const char* dialog;  // a dialog the key opens, cancelled
        size_t entries;      // afterwards
        size_t selected;
        uint8_t docSaved;
    } keys[] = {
        {"Ctrl+A selects all", 'A', true, nullptr, 10, 10, 1},
        {"Ctrl+C copies them", 'C', true, nullptr, 10, 1, 1},
        {"Ctrl+V pastes them", 'V', true, nullptr, 20, 1, 0},
        {"Ctrl+X cuts entry 0", 'X', true, nullptr, 19, 1, 0},
        {"Del deletes entry 0", VK_DELETE, false, nullptr, 18, 1, 0},
        {"Ctrl+N asks for a new name", 'N', true, kNewEntryDialog, 18, 1, 0},
        {"Ctrl+R asks for a name", 'R', true, kRenameDialog, 18, 1, 0},
        {"Ctrl+I asks for a lump file", 'I', true, kImportDialog, 18, 1, 0},
        {"Ctrl+E asks where to export", 'E', true, kExportDialog, 18, 1, 0},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.label);
        if (k.dialog)
            Expect(k.dialog, Press(IDCANCEL));
        // Sent as a key and not with Command, so a missing accelerator or a greyed menu item shows
        // up as a row without effect.
        PressKey(k.key, k.control);
        std::vector<ShownWindow> shown = TakeShown();
        ASSERT_EQ(shown.size(), k.dialog ? 1u : 0u);
        if (k.dialog) {
            EXPECT_EQ(shown[0].caption, k.dialog);
        }
        EXPECT_EQ(static_cast<size_t>(app.currentWad->numEntries), k.entries);
        EXPECT_EQ(SelectedItems().size(), k.selected);
        EXPECT_EQ(app.docSaved, k.docSaved);
        EXPECT_EQ(SaveEnabled(), k.docSaved == 0);
    }
}

// The cursor whenever an entry list is emptied for a refill or has every item selected or
// deselected: the steps that walk a large directory.
std::vector<HCURSOR> cursorsAtListWalks;

// A WH_CALLWNDPROC hook runs before the window procedure gets the sent message, so the cursor
// recorded is the one in place as the walk begins.
LRESULT CALLBACK RecordCursorAtListWalk(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && GetDlgCtrlID(call->hwnd) == IDC_ENTRYLIST &&
        (call->message == LB_RESETCONTENT ||
         (call->message == LB_SETSEL && call->lParam == -1)))
        cursorsAtListWalks.push_back(GetCursor());
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Every command that walks the whole directory shows the hourglass while it does, as the loads and
// saves do, and the arrow afterwards.
TEST_F(EditCommandsTest, CommandsThatWalkTheDirectoryShowTheHourglassMeanwhile)
{
    Start();
    const std::string lump = TestFolder() + "known.lmp";
    WriteFile(lump, Bytes(10));
    const struct {
        const char* label;
        int command;
        const char* dialog;
        Answer answer;
    } cases[] = {
        {"Select All", IDM_SELECTALL, nullptr, nullptr},
        {"Copy", IDM_COPY, nullptr, nullptr},
        {"Cut", IDM_CUT, nullptr, nullptr},
        {"Paste", IDM_PASTE, nullptr, nullptr},
        {"Delete Entry", IDM_DELETEENTRY, nullptr, nullptr},
        {"New Entry", IDM_NEWENTRY, kNewEntryDialog, Press(IDOK)},
        {"Rename Entry", IDM_RENAMEENTRY, kRenameDialog, Press(IDOK)},
        {"Import", IDM_IMPORT, kImportDialog, ChooseFile(lump)},
        {"New Directory, after the window was closed", IDM_NEWDIR, nullptr, nullptr},
    };
    // Hooks this thread alone, where the program runs in-process; no module handle is needed for
    // that.
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, RecordCursorAtListWalk, nullptr,
                                   GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each command gets a new document, but Paste needs entries on the clipboard and takes
        // those the Copy and Cut rows left there.
        Open(TenEntries());
        Select({3});
        // New Directory is tried without an open window, so that it has to create one and fill its
        // list.
        if (c.command == IDM_NEWDIR)
            Command(IDM_CLOSEWINDOW);
        if (c.dialog)
            Expect(c.dialog, c.answer);
        // Starts from the arrow, so an hourglass left over from opening the document cannot pass
        // for the command's own.
        SetCursor(app.arrowCursor);
        // Open and Select send the same messages as the commands, so what they recorded is dropped
        // here.
        cursorsAtListWalks.clear();
        Command(c.command);
        // Without this check, a command that sent none of these messages would pass the next one
        // with 0 equal to 0.
        EXPECT_FALSE(cursorsAtListWalks.empty());
        EXPECT_EQ(std::count(cursorsAtListWalks.begin(), cursorsAtListWalks.end(), app.waitCursor),
                  static_cast<std::ptrdiff_t>(cursorsAtListWalks.size()));
        EXPECT_EQ(GetCursor(), app.arrowCursor);
    }
    UnhookWindowsHookEx(hook);
}

// The list box messages that change items, counted on the entry list.
struct ItemMessages {
    // The order of the fields is that of the numbers in the test's table: {0, 1, 1, 0} is one
    // deletion and one insertion.
    int resets = 0, deletes = 0, inserts = 0, adds = 0;
};
ItemMessages itemMessages;

LRESULT CALLBACK CountItemMessages(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && GetDlgCtrlID(call->hwnd) == IDC_ENTRYLIST) {
        // Each comparison gives 0 or 1, so a message raises at most one of the four counters.
        itemMessages.resets += call->message == LB_RESETCONTENT;
        itemMessages.deletes += call->message == LB_DELETESTRING;
        itemMessages.inserts += call->message == LB_INSERTSTRING;
        itemMessages.adds += call->message == LB_ADDSTRING;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// After every command the list is the directory with item 0 alone selected and the top shown, as
// a refill leaves it, but reached by changing only the items that changed; a change of many
// items is a refill.
TEST_F(EditCommandsTest, EachCommandChangesOnlyItsItemsAndLeavesTheListAsARefillWould)
{
    Start();
    const std::string lump = TestFolder() + "known.lmp";
    WriteFile(lump, Bytes(10));
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < 1000; ++i)
        entries.push_back({"E" + std::to_string(i), Bytes(2)});
    // The rows run on one document, and their indexes fit its size at that point: 1000 entries,
    // 1002 after the paste, 1000 after the cut. Item 999 in the delete row is therefore the last
    // one. A rename is one deletion and one insertion, since a list box cannot change an item's
    // text in place.
    const struct {
        const char* label;
        int command;
        std::vector<int> selected;
        const char* dialog;
        Answer answer;
        ItemMessages messages;
    } cases[] = {
        {"Copy", IDM_COPY, {250, 260}, nullptr, nullptr, {}},
        {"Paste of two", IDM_PASTE, {100}, nullptr, nullptr, {0, 0, 2, 0}},
        {"Cut of two", IDM_CUT, {250, 260}, nullptr, nullptr, {0, 2, 0, 0}},
        {"Delete of three", IDM_DELETEENTRY, {5, 250, 999}, nullptr, nullptr, {0, 3, 0, 0}},
        {"New Entry", IDM_NEWENTRY, {200}, kNewEntryDialog, Press(IDOK), {0, 0, 1, 0}},
        {"Rename", IDM_RENAMEENTRY, {250}, kRenameDialog,
         SetTextAndPress(IDC_NAMEEDIT, "RENAMED", IDOK), {0, 1, 1, 0}},
        {"Import", IDM_IMPORT, {120}, kImportDialog, ChooseFile(lump), {}},
        // 1000 + 2 - 2 - 3 + 1 - 600 entries left, each put in again.
        {"Delete of 600: a refill", IDM_DELETEENTRY, {}, nullptr, nullptr, {1, 0, 398, 0}},
    };
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, CountItemMessages, nullptr,
                                   GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    Open(entries);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<int> selected = c.selected;
        // An empty selection in the table stands for the 600 items from 100 to 699, too many to
        // write out there.
        if (c.selected.empty())
            for (int i = 100; i < 700; ++i)
                selected.push_back(i);
        // The copy comes before the row's own selection is made, because Copy leaves item 0 alone
        // selected.
        if (c.command == IDM_PASTE) {
            Select({3, 7});
            Command(IDM_COPY);
        }
        // Scrolls away from the top, so that a top index of 0 afterwards is the command's doing.
        SendMessageA(List(), LB_SETTOPINDEX, 240, 0);
        Select(selected);
        if (c.dialog)
            Expect(c.dialog, c.answer);
        // Cleared last, so that opening, copying and selecting do not count towards the command.
        itemMessages = {};
        Command(c.command);
        // Kept apart from the live counters, which the hook goes on updating while the checks
        // below question the list.
        const ItemMessages counted = itemMessages;
        EXPECT_EQ(counted.resets, c.messages.resets);
        EXPECT_EQ(counted.deletes, c.messages.deletes);
        EXPECT_EQ(counted.inserts, c.messages.inserts);
        EXPECT_EQ(counted.adds, c.messages.adds);
        EXPECT_EQ(ListItems(), RecordNames());
        EXPECT_EQ(SelectedItems(), std::vector<int>{0});
        EXPECT_EQ(SendMessageA(List(), LB_GETTOPINDEX, 0, 0), 0);
        EXPECT_EQ(SendMessageA(List(), LB_GETCARETINDEX, 0, 0), 0);
        // Caret and anchor are where keyboard use and Shift+click go on from, so they have to
        // return to item 0 along with the selection.
        EXPECT_EQ(SendMessageA(List(), LB_GETANCHORINDEX, 0, 0), 0);
    }
    UnhookWindowsHookEx(hook);
}

class EditCommandsFileTest : public EditCommandsTest {
protected:
    // The ASSERTs end the set-up early when the WAD is missing or does not open, and GoogleTest
    // then skips the test body, so the tests can rely on an open directory window.
    void SetUp() override
    {
        EditCommandsTest::SetUp();
        wad_ = FreedoomPath("freedoom2.wad");
        ASSERT_FALSE(wad_.empty());
        Start(wad_.c_str());
        ASSERT_TRUE(IsWindow(app.dirWnd));
    }

    static int IndexOf(const char* name)
    {
        int index = PellamGetEntryIndex(app.currentWad, name);
        // An EXPECT, because ASSERT needs a function that returns void. A missing name is reported
        // here and the negative index is still returned.
        EXPECT_GE(index, 0) << name;
        return index;
    }

    std::string wad_;
};

TEST_F(EditCommandsFileTest, ImportAndExportCarryAnEntrysBytesThroughRealFiles)
{
    int playpal = IndexOf("PLAYPAL");
    // A copy of the bytes, so it can serve later to show that importing into another entry left
    // this one alone.
    std::vector<uint8_t> palette = EntryBytes(*app.currentWad, playpal);
    Select({playpal});
    std::string exported = TestFolder() + "playpal.lmp";
    Expect(kExportDialog, ChooseFile(exported));
    Command(IDM_EXPORT);
    EXPECT_EQ(ReadFile(exported), palette);
    EXPECT_EQ(app.docSaved, 1) << "export changes nothing";
    EXPECT_EQ(SelectedItems(), std::vector<int>{playpal}) << "and does not refill";

    int colormap = IndexOf("COLORMAP");
    int count = app.currentWad->numEntries;
    std::vector<uint8_t> known = Bytes(1000, 7);
    std::string lump = TestFolder() + "known.lmp";
    WriteFile(lump, known);
    // The import that follows leaves item 0 selected, so COLORMAP has to be selected again before
    // the second export.
    Select({colormap});
    Expect(kImportDialog, ChooseFile(lump));
    Command(IDM_IMPORT);
    EXPECT_EQ(EntryBytes(*app.currentWad, colormap), known);
    EXPECT_EQ(NameBytes(*app.currentWad, colormap), "COLORMAP") << "the entry keeps its name";
    EXPECT_EQ(app.currentWad->numEntries, count);
    // The imported lump differs in size from what it replaced, which must not disturb the data of
    // other entries.
    EXPECT_EQ(EntryBytes(*app.currentWad, playpal), palette);
    EXPECT_EQ(SelectedItems(), std::vector<int>{0});
    EXPECT_EQ(app.docSaved, 0);
    EXPECT_TRUE(SaveEnabled());

    // Exports what was just imported: equal files prove the bytes made the way in and out again.
    Select({colormap});
    std::string again = TestFolder() + "again.lmp";
    Expect(kExportDialog, ChooseFile(again));
    Command(IDM_EXPORT);
    EXPECT_EQ(ReadFile(again), known);
    EXPECT_EQ(Shown().size(), 3u) << "three file dialogs, no box";
}

TEST_F(EditCommandsFileTest, ExportOfAZeroLengthEntryWarnsBeforeAnyFileDialog)
{
    int marker = IndexOf("F_START");
    // The test rests on this marker having no data, so that is checked first rather than taken for
    // granted.
    ASSERT_EQ(app.currentWad->entries[static_cast<size_t>(marker)].size, 0);
    Select({marker});
    Expect(kZeroLength, Press(IDOK));
    Command(IDM_EXPORT);
    // One window in all: the warning came instead of the file dialog, not after it.
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_TRUE(IsBox(Shown()[0], kZeroLength, MB_ICONWARNING));
}

TEST_F(EditCommandsFileTest, ALumpFileThatCannotBeReadOrWrittenChangesNothing)
{
    int colormap = IndexOf("COLORMAP");
    std::vector<uint8_t> before = EntryBytes(*app.currentWad, colormap);
    std::string locked = TestFolder() + "locked.lmp";
    WriteFile(locked, Bytes(100));
    // Held open without sharing, so the import cannot open it.
    HANDLE held = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Select({colormap});
    Expect(kImportDialog, ChooseFile(locked));
    Expect(kCouldNotOpen, Press(IDOK));
    Command(IDM_IMPORT);
    // Closed before the assertions, since a failed ASSERT leaves the function at once and the file
    // would stay locked.
    CloseHandle(held);
    ASSERT_EQ(Shown().size(), 2u) << "the file dialog, then the warning";
    EXPECT_TRUE(IsBox(Shown()[1], kCouldNotOpen, MB_ICONWARNING));
    EXPECT_EQ(EntryBytes(*app.currentWad, colormap), before);
    EXPECT_EQ(app.docSaved, 1);
    // A failed import keeps the selection, and the export below relies on that: it acts on
    // COLORMAP without selecting it again.
    EXPECT_EQ(SelectedItems(), std::vector<int>{colormap});

    // A read-only target is not replaced: the export says so and the file stays.
    std::string readOnly = TestFolder() + "readonly.lmp";
    WriteFile(readOnly, Bytes(5));
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    Expect(kExportDialog, ChooseFile(readOnly));
    // Three windows follow one another: the file dialog, its question whether to replace the file,
    // and the error once writing fails. With the two from the import that makes five.
    Expect(kReplaceQuestion, Press(IDYES));
    Expect(kErrorSaving, Press(IDOK));
    Command(IDM_EXPORT);
    ASSERT_EQ(Shown().size(), 5u);
    EXPECT_TRUE(IsBox(Shown()[4], kErrorSaving, MB_ICONWARNING));
    EXPECT_EQ(ReadFile(readOnly), Bytes(5));
    EXPECT_EQ(app.docSaved, 1);
}

// One session over freedoom2.wad, mirrored step by step on a model of the entries, saved with
// Save As and, after one more change, with Ctrl+S; the file, loaded again by the library, must
// hold exactly the model.
TEST_F(EditCommandsFileTest, AnEditSessionSavedAsANewFileHoldsExactlyWhatItDid)
{
    struct ModelEntry {
        std::string name;  // 8 bytes
        std::vector<uint8_t> data;
    };
    // The model takes each step in plain vector operations, independent of the program's code, so
    // the two can agree only if the commands did the right thing.
    std::vector<ModelEntry> model;
    for (int i = 0; i < app.currentWad->numEntries; ++i)
        model.push_back({NameBytes(*app.currentWad, i), EntryBytes(*app.currentWad, i)});
    ASSERT_EQ(std::string(app.currentWad->type, 4), "IWAD");

    // Rename entry 1.
    Select({1});
    Expect(kRenameDialog, SetTextAndPress(IDC_NAMEEDIT, "renamed", IDOK));
    Command(IDM_RENAMEENTRY);
    // Seven letters and a null: the model keeps names as the full eight bytes, because the saved
    // file is compared byte for byte.
    model[1].name = std::string("RENAMED\0", 8);

    // Delete 10, 11 and 20.
    Select({10, 11, 20});
    Command(IDM_DELETEENTRY);
    // From the highest index down, so that each removal leaves the indexes still to come valid.
    for (int i : {20, 11, 10})
        model.erase(model.begin() + i);

    // Cut 30 and 31, paste them before entry 5.
    Select({30, 31});
    Command(IDM_CUT);
    // The end is exclusive, so this takes 30 and 31. It must come before the erase, which would
    // put other entries in their place.
    std::vector<ModelEntry> cut(model.begin() + 30, model.begin() + 32);
    model.erase(model.begin() + 30, model.begin() + 32);
    Select({5});
    Command(IDM_PASTE);
    model.insert(model.begin() + 5, cut.begin(), cut.end());

    // A new empty entry at 2.
    Select({2});
    Expect(kNewEntryDialog, SetTextAndPress(IDC_NAMEEDIT, "MARKER", IDOK));
    Command(IDM_NEWENTRY);
    // Six letters and two nulls, and no data at all.
    model.insert(model.begin() + 2, {std::string("MARKER\0\0", 8), {}});

    // Import known bytes into entry 3.
    std::vector<uint8_t> known = Bytes(777, 3);
    std::string lump = TestFolder() + "known.lmp";
    WriteFile(lump, known);
    // The new entry at 2 has pushed the old entry 2 to index 3, so that is the one that receives
    // the bytes, in the program and in the model alike.
    Select({3});
    Expect(kImportDialog, ChooseFile(lump));
    Command(IDM_IMPORT);
    model[3].data = known;

    Command(IDM_CHANGETYPE);
    EXPECT_EQ(std::string(app.currentWad->type, 4), "PWAD");
    // Makes sure there is something to save, as the 1 after Save As would otherwise prove nothing.
    ASSERT_EQ(app.docSaved, 0);

    std::string saved = TestFolder() + "session.wad";
    Expect("Save As", ChooseFile(saved));
    Command(IDM_SAVEAS);
    EXPECT_EQ(app.docSaved, 1);
    // The window's title follows the document to its new file.
    EXPECT_EQ(WindowText(app.dirWnd), saved);
    EXPECT_EQ(Shown().size(), 4u) << "rename, new entry, import, Save As; no box";

    // One more change, saved with Ctrl+S as soon as it is made.
    ASSERT_TRUE(IsGreyed(app.dirMenu.menu, IDM_SAVE));
    // Save was grey a moment ago. This change has to enable it at once, since the accelerator of a
    // grey item does nothing.
    Select({0});
    Command(IDM_DELETEENTRY);
    model.erase(model.begin());
    ASSERT_TRUE(SaveEnabled());
    PressKey('S', true);
    EXPECT_EQ(app.docSaved, 1);
    EXPECT_EQ(Shown().size(), 4u) << "Ctrl+S asks nothing";

    // Loaded into a record apart from app.currentWad, so the comparison sees what is on disk and
    // not what the program has in memory.
    WadRecord reloaded{};
    PellamDeallocWad(&reloaded);
    ASSERT_TRUE(FoskerLoadWadFile(saved.c_str(), &reloaded));
    EXPECT_EQ(std::string(reloaded.type, 4), "PWAD");
    // Must hold before the loop, which uses one index for both the model and the reloaded record.
    ASSERT_EQ(static_cast<size_t>(reloaded.numEntries), model.size());
    for (size_t i = 0; i < model.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i) + " " + model[i].name.c_str());
        EXPECT_EQ(NameBytes(reloaded, static_cast<int>(i)), model[i].name);
        EXPECT_EQ(EntryBytes(reloaded, static_cast<int>(i)), model[i].data);
    }
    // This record belongs to the test and not to the program, so the test frees it.
    PellamDeallocWad(&reloaded);
}

// Export to the file of the open WAD would turn it into one lump while the document counts as
// saved: it is refused, however the two paths are written, and the file stays as it was.
TEST_F(EditCommandsTest, ExportOverTheOpenWadsOwnFileIsRefused)
{
    const std::string freedoom = FreedoomPath("freedoom1.wad");
    ASSERT_FALSE(freedoom.empty());
    const std::string folder = TestFolder();
    const std::string document = folder + "doc.wad";
    // Read from the installed file and not from the copy, so it stays a true reference whatever
    // happens to the copy.
    const std::vector<uint8_t> file = ReadFile(freedoom);
    const char kOwnFile[] = "Unable to export. That file is the open wad, which the lump would replace.";
    std::string upper = document;
    // Works in place on the given number of characters, so the path keeps its length and differs
    // in case alone.
    CharUpperBuffA(&upper[0], static_cast<DWORD>(upper.size()));
    const struct {
        const char* label;
        std::string opened;  // the document's path, from the command line
        std::string target;  // typed into the export dialog
    } cases[] = {
        {"the same path", document, document},
        {"other letter case", document, upper},
        {"through the parent folder", document, folder + "..\\" +
             folder.substr(folder.find_last_of('\\', folder.size() - 2) + 1) + "doc.wad"},
        {"document opened by a relative path", "doc.wad", document},
    };
    char startFolder[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, startFolder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder();
        ASSERT_TRUE(CopyFileA(freedoom.c_str(), document.c_str(), FALSE));
        // The last row opens plain doc.wad, which Windows resolves against the current folder.
        SetCurrentDirectoryA(folder.c_str());
        Start(c.opened.c_str());
        ASSERT_TRUE(IsWindow(app.dirWnd));
        const int playpal = PellamGetEntryIndex(app.currentWad, "PLAYPAL");
        Select({playpal});
        Expect(kExportDialog, ChooseFile(c.target));
        // Yes to the dialog's own question does not settle it: the program's refusal comes after
        // it, as the third window.
        Expect(kReplaceQuestion, Press(IDYES));
        Expect(kOwnFile, Press(IDOK));
        Command(IDM_EXPORT);
        ASSERT_EQ(Shown().size(), 3u);
        EXPECT_TRUE(IsBox(Shown()[2], kOwnFile, MB_ICONWARNING));
        // Compared inside EXPECT_TRUE to keep the contents of a whole WAD out of the failure
        // message.
        EXPECT_TRUE(ReadFile(document) == file) << "the WAD on disk was changed";
        EXPECT_EQ(app.docSaved, 1);
        EXPECT_EQ(SelectedItems(), std::vector<int>{playpal});
        // Left before the restart, because Windows does not remove a folder that is a process's
        // current directory. The document comes from the command line, so each case needs a start
        // of its own.
        SetCurrentDirectoryA(startFolder);
        Restart();
    }
}

// Every entry window's Export refuses the open WAD's own file as the directory window's does: the
// file would become a palette, a PNG, a text or a WAV while the document counts as saved.
TEST_F(EditCommandsTest, EveryWindowsExportRefusesTheOpenWadsOwnFile)
{
    const std::string freedoom = FreedoomPath("freedoom1.wad");
    ASSERT_FALSE(freedoom.empty());
    const std::string document = TestFolder() + "doc.wad";
    ASSERT_TRUE(CopyFileA(freedoom.c_str(), document.c_str(), FALSE));
    const std::vector<uint8_t> file = ReadFile(freedoom);
    // The last column is the word each window puts into its refusal, from which the expected text
    // is built below.
    const struct {
        const char* entry;
        const char* dialog;
        const char* exported;
    } cases[] = {
        {"PLAYPAL", "Export Palette", "palette"},
        {"TITLEPIC", "Export Picture", "picture"},
        {"DEHACKED", "Export Text", "text"},
        {"DSPISTOL", "Export Sound", "sound"},
    };
    Start(document.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Opens the entry's window, which becomes the active one, so the same export command
        // reaches a different kind of window in each row.
        SendMessageA(app.frameWnd, MSG_OPEN_ENTRY,
                     static_cast<WPARAM>(PellamGetEntryIndex(app.currentWad, c.entry)), 0);
        Pump();
        const std::string refusal = std::string("Unable to export. That file is the open wad, "
                                                "which the ") + c.exported + " would replace.";
        TakeShown();
        Expect(c.dialog, ChooseFile(document));
        Expect(kReplaceQuestion, Press(IDYES));
        Expect(refusal, Press(IDOK));
        Command(IDM_EXPORT);
        const std::vector<ShownWindow> shown = TakeShown();
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_TRUE(IsBox(shown[2], refusal, MB_ICONWARNING));
        // All rows share one file and one run, so the check after each row shows which window did
        // the damage.
        EXPECT_TRUE(ReadFile(document) == file) << "the WAD on disk was changed";
        EXPECT_EQ(app.docSaved, 1);
    }
}

// Import refuses a lump with which the WAD's lumps would add up to more than a saved WAD can
// hold (2^31 - 13 bytes); a file that large by itself is refused before it is read.
TEST_F(EditCommandsTest, ImportThatWouldMakeTheWadUnsaveableIsRefused)
{
    // 2147483635 bytes: with the 12 bytes of a WAD's header in front, the lumps end at 2147483647,
    // the largest value of a signed 32-bit offset. The shift is done in 64 bits, as 2^31 itself
    // does not fit in 32.
    const int64_t kMaxLumps = (int64_t{1} << 31) - 13;
    const char kTooLarge[] =
        "Unable to import. With this lump the wad would hold more than 2 GB of lumps,\n"
        "more than a wad file can hold.";
    const std::string small = TestFolder() + "small.lmp";
    WriteFile(small, Bytes(100));
    // Sparse: its bytes are never read.
    const std::string huge = TestFolder() + "huge.lmp";
    HANDLE file = CreateFileA(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    // One byte past the bound, so the file is too large even if the WAD held nothing else.
    end.QuadPart = kMaxLumps + 1;
    // Moving past the end and setting the end there gives the file its length without writing any
    // data.
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
    // The first two rows lie on either side of the bound: 2147483535 + 100 is exactly 2147483635
    // and fits, one byte more does not. The 4 bytes of the entry being replaced do not count, or
    // the first row would be refused too.
    const struct {
        const char* label;
        int64_t others;  // the size of the other entry
        std::string lump;
        bool fits;
    } cases[] = {
        {"100 bytes with room for 100", kMaxLumps - 100, small, true},
        {"100 bytes with room for 99", kMaxLumps - 99, small, false},
        {"a file past the bound by itself", 0, huge, false},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The second entry states its size without holding data, so a document of nearly 2 GB
        // costs no memory.
        Open({{"TARGET", Bytes(4)}, {"OTHER", {}, c.others}});
        Select({0});
        Expect(kImportDialog, ChooseFile(c.lump));
        if (!c.fits)
            Expect(kTooLarge, Press(IDOK));
        Command(IDM_IMPORT);
        std::vector<ShownWindow> shown = TakeShown();
        ASSERT_EQ(shown.size(), c.fits ? 1u : 2u);
        if (!c.fits) {
            EXPECT_TRUE(IsBox(shown[1], kTooLarge, MB_ICONWARNING));
        }
        // After a refusal the entry still has its old 4 bytes, so the check comes before the old
        // data is given up.
        EXPECT_EQ(EntryBytes(*app.currentWad, 0), c.fits ? Bytes(100) : Bytes(4));
        EXPECT_EQ(app.docSaved, c.fits ? 0 : 1);
    }
}
