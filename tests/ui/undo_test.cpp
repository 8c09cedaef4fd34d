// Undo and Redo through the windows: every command one step, which a save shows taken back and
// done again byte for byte; what makes no step; the changed mark to and from the saved point;
// windows that follow their entry through an undo; long random runs on freedoom2.wad.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dirwin/edit_commands.h"
#include "drennic.h"
#include "fosker.h"
#include "lumps.h"
#include "pellam.h"
#include "resource.h"
#include "tests/libs/image_fixtures.h"
#include "tests/libs/lumps_fixtures.h"
#include "tests/libs/sound_fixtures.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "ui/app_state.h"
#include "ui/document.h"
#include "ui/mdi_child.h"

using namespace ui;

namespace {

// A name fills up to 8 bytes with no terminator when it uses them all, as DEHACKED does, so
// strnlen stops at 8 instead of running on into the next field.
std::string NameOf(const WadRecord& wad, int32_t index)
{
    const char* name = wad.entries[static_cast<size_t>(index)].name;
    return std::string(name, strnlen(name, 8));
}

// These entries of freedoom2.wad in this order; a map's marker brings its lumps along.
std::vector<FixtureEntry> FromFreedoom(const std::vector<std::string>& names)
{
    // The result stays empty when freedoom2.wad does not load. ADD_FAILURE is used because the
    // ASSERT macros return without a value and so cannot stand in a function that returns a
    // vector.
    std::vector<FixtureEntry> entries;
    WadRecord wad = {};
    if (!FoskerLoadWadFile(FreedoomPath("freedoom2.wad").c_str(), &wad)) {
        ADD_FAILURE() << "freedoom2.wad does not load";
        return entries;
    }
    for (const std::string& name : names) {
        const int32_t index = PellamGetEntryIndex(&wad, name.c_str());
        LumpsMapRange range;
        // range.end is one past the last lump of the map, so a map gives index..end and a plain
        // entry gives the one-item range index..index + 1. The loop below then treats both alike.
        const int32_t end = LumpsFindMap(wad, index, &range) ? range.end : index + 1;
        for (int32_t i = index; i < end; ++i) {
            // The bytes are copied out because the WAD that owns them is deallocated before this
            // function returns. An entry of size 0 becomes an empty vector.
            const uint8_t* data = wad.lumpData[static_cast<size_t>(i)];
            entries.push_back({NameOf(wad, i),
                               std::vector<uint8_t>(data, data + wad.entries[i].size)});
        }
    }
    PellamDeallocWad(&wad);
    return entries;
}

// This text is both the bytes of DEHACKED and what the text window's edit control must show, so
// its lines end in \r\n as an edit control keeps them. The array carries a terminating NUL, which
// users of its size must leave out.
const char kDehacked[] =
    "Patch File for DeHackEd v3.0\r\n\r\nThing 1 (Player)\r\nHit points = 100\r\n";

// A document with something for every window: plain lumps, PLAYPAL, ENDOOM, a texture list, two
// maps, two pictures, a sound and a text.
std::vector<FixtureEntry> UndoDocument()
{
    using lumptest::PatchNamesLump;
    using lumptest::TextureLump;
    // The order matters: tests select A, B and C as items 0, 1 and 2 by number and reach later
    // entries through Index. Anything put in front of these shifts what those tests act on.
    std::vector<FixtureEntry> entries = {
        {"A", Bytes(4, 1)},
        {"B", Bytes(5, 2)},
        {"C", Bytes(6, 3)},
        {"TEXTURE1", TextureLump({{"TA", 16, 16, {{0, 0, 0}}},
                                  {"TB", 8, 8, {{0, 0, 1}}},
                                  {"TC", 16, 8, {{0, 0, 0}, {8, 0, 1}}}})},
        {"PNAMES", PatchNamesLump({"WALL1", "WALL2"})},
    };
    // MAP01 and MAP02 bring their lumps along, so the entries after them are at positions that
    // depend on freedoom2.wad. That is why tests look them up by name.
    for (FixtureEntry& entry : FromFreedoom({"PLAYPAL", "ENDOOM", "MAP01", "MAP02"}))
        entries.push_back(entry);
    entries.push_back({"PICA", lumptest::SmallPicture()});
    // The size of PICB is checked later through its info line, "PICB  1 x 1". The PNG that tests
    // import is 2 x 2, so an import left in place after an undo would show.
    entries.push_back({"PICB", lumptest::Picture(1, 1, 3, 4, {{{0, {9}}}})});
    // The sound window describes this lump as "11,025 Hz, 64 samples". Two tests compare against
    // that line, so a change of rate or length here has to be made there too.
    entries.push_back({"DSUNDO", soundtest::DmxLump(11025, Bytes(64, 128))});
    // The - 1 leaves out the literal's terminating NUL, which would otherwise become the last byte
    // of the lump.
    entries.push_back(
        {"DEHACKED", std::vector<uint8_t>(kDehacked, kDehacked + sizeof kDehacked - 1)});
    return entries;
}

// The WAD file of these entries, as a PWAD.
void WriteWad(const std::string& path, const std::vector<FixtureEntry>& entries)
{
    // The ASSERT macros below end just this function when they fail, so a caller goes on to load
    // whatever file is at the path. The failure is still recorded for the running test.
    WadRecord wad = {};
    PellamAllocWad(&wad);
    // Zeroed entries give short names their zero padding and leave data null. The name is copied
    // without a length check, so a fixture name must fit the 8 bytes of the field.
    std::vector<PellamEntry> made(entries.size(), PellamEntry{});
    for (size_t i = 0; i < entries.size(); ++i) {
        std::memcpy(made[i].name, entries[i].name.data(), entries[i].name.size());
        made[i].size = static_cast<int32_t>(entries[i].data.size());
        // An entry without bytes keeps the null data pointer from the zeroed record; no block is
        // allocated for it.
        if (made[i].size > 0) {
            made[i].data = static_cast<uint8_t*>(std::malloc(entries[i].data.size()));
            std::memcpy(made[i].data, entries[i].data.data(), entries[i].data.size());
        }
    }
    ASSERT_TRUE(PellamInsertEntries(&wad, 0, made));
    ASSERT_TRUE(FoskerSaveWadFile(path.c_str(), &wad));
    PellamDeallocWad(&wad);
}

// Gives -1 for a name that is not in the directory, which the deletion tests rely on. Commands
// move entries, so a stored index goes stale; call this again after a change.
int Index(const char* name)
{
    return PellamGetEntryIndex(app.currentWad, name);
}

HWND List()
{
    return GetDlgItem(app.dirWnd, IDC_ENTRYLIST);
}

// The directory window active, with exactly these entries selected.
void SelectEntries(const std::vector<int>& items)
{
    // Programs act on the active window, so the directory window has to come to the front before a
    // command or key is sent.
    ActivateChild(app.dirWnd);
    // LB_SETSEL with item -1 applies to the whole list, so this clears the old selection and an
    // empty vector leaves nothing selected. The same rule means that an item of -1, which Index
    // gives for an absent name, would select the whole list in the loop below. Repeated items do
    // no harm.
    SendMessageA(List(), LB_SETSEL, FALSE, -1);
    for (int item : items)
        SendMessageA(List(), LB_SETSEL, TRUE, item);
    Pump();
}

// The MDI client knows which child is active. Asking it, rather than a field of app, shows what
// Windows itself will send keys and menu commands to.
HWND Active()
{
    return reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
}

// The window of an entry, opened by a double-click in the directory window.
HWND OpenEntry(const char* name)
{
    // The double-click goes to the list, so the directory window is activated first. The result is
    // whichever child is active afterwards; if no window opened, that can still be the directory
    // window.
    ActivateChild(app.dirWnd);
    DoubleClickEntry(Index(name));
    return Active();
}

// These names come from the WAD record and not from the list box, so comparing them with the
// list's items shows whether the window kept up with the document.
std::vector<std::string> RecordNames()
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < app.currentWad->numEntries; ++i)
        names.push_back(NameOf(*app.currentWad, i));
    return names;
}

// The directory window after a change of the entries: the list is the directory, item 0 alone
// selected.
void ExpectListIsTheDirectory()
{
    EXPECT_EQ(ListBoxItems(List()), RecordNames());
    EXPECT_EQ(SendMessageA(List(), LB_GETSELCOUNT, 0, 0), 1);
    // LB_GETSEL gives a positive value for a selected item, 0 for an unselected one and LB_ERR,
    // which is -1, for a missing item. Testing for greater than 0 refuses both of the others.
    EXPECT_GT(SendMessageA(List(), LB_GETSEL, 0, 0), 0);
}

// An item of the frame's menu as it shows now: its text, and " grey" when greyed.
std::string MenuItem(UINT command)
{
    // The menu is fetched on each call because the frame's menu depends on the active window. A
    // check made with another child in front reads another menu.
    HMENU menu = GetMenu(app.frameWnd);
    // The buffer starts empty, so a command the menu does not have gives "". A found item keeps
    // its accelerator after the tab, for example "&Redo\tCtrl+Y grey".
    char text[128] = "";
    GetMenuStringA(menu, command, text, sizeof text, MF_BYCOMMAND);
    return text + std::string(IsGreyed(menu, command) ? " grey" : "");
}

// The document saved to its file, and the file's bytes.
std::vector<uint8_t> Saved()
{
    // Saving is also a change of state: it moves the saved point to the present place in the
    // history. Tests that look at docSaved must do so before calling this. It expects a document
    // that already has its file name, so that no dialog opens.
    Command(IDM_SAVE);
    return ReadFile(app.currentPath);
}

// Undo goes through the keyboard, so it reaches whatever window is active. With the text window in
// front the edit control would take the key for its own undo, hence the return to the directory
// window in the text cases.
void Undo()
{
    PressKey('Z', true);
}

void Redo()
{
    PressKey('Y', true);
}

void SelectTextures(HWND window, const std::vector<int>& items)
{
    // Setting a list's selection by message sends the parent no notification, so the LBN_SELCHANGE
    // that a user's click would cause is sent by hand below. Without it the texture window would
    // not hear of the new selection.
    HWND list = GetDlgItem(window, IDC_TEXTURELIST);
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    for (int item : items)
        SendMessageA(list, LB_SETSEL, TRUE, item);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_TEXTURELIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    Pump();
}

void ChoosePalette(HWND editor, int palette)
{
    // LB_SETCURSEL is silent towards the parent too, so the editor learns of the chosen palette
    // through the LBN_SELCHANGE that follows.
    HWND list = GetDlgItem(editor, IDC_PALETTELIST);
    SendMessageA(list, LB_SETCURSEL, palette, 0);
    SendMessageA(editor, WM_COMMAND, MAKEWPARAM(IDC_PALETTELIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    Pump();
}

// Palette 0 of the editor takes palette 5's colours: a change that Reset takes back.
void PastePaletteFiveOverZero(HWND editor)
{
    // Palette 5 has to be chosen for the copy and palette 0 for the paste. Palette 0 stays chosen
    // afterwards, which the Reset Palette case needs: its question names "Palette 00". The two
    // palettes must differ, or there would be nothing to reset.
    ChoosePalette(editor, 5);
    Command(IDM_COPY);
    ChoosePalette(editor, 0);
    Command(IDM_PASTE);
}

// A double-click on swatch k of the editor's view.
void DoubleClickSwatch(HWND editor, int k)
{
    HWND view = GetDlgItem(editor, IDC_SWATCHVIEW);
    RECT client;
    GetClientRect(view, &client);
    // The view is a grid of 16 by 16, and the centre of column c lies at (2c + 1) / 32 of the
    // width. Swatch 40 is column 8, row 2: in a view 320 wide and 320 high the point is x = 320 *
    // 17 / 32 = 170, y = 320 * 5 / 32 = 50. Aiming at centres keeps rounding from reaching a
    // neighbour.
    const LPARAM at = MAKELPARAM(client.right * (2 * (k % 16) + 1) / 32,
                                 client.bottom * (2 * (k / 16) + 1) / 32);
    // Windows delivers a double-click as down, up, double-click, up, and the view gets the same
    // sequence. MK_LBUTTON says the button is held, so it is absent from the two up messages.
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        SendMessageA(view, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
    Pump();
}

void Type(HWND editor, const char* text)
{
    // The characters go straight to the given window as WM_CHAR, whichever window is active, so
    // backspace is written "\b" and Enter "\r". The cast through unsigned char keeps a byte above
    // 127 from turning negative.
    for (const char* c = text; *c != '\0'; ++c)
        SendMessageW(editor, WM_CHAR, static_cast<unsigned char>(*c), 1);
    Pump();
}

// One command of the table: the window it runs in (the entry's, or the directory window's), what
// comes before the WAD is saved as it was, and the command, its answers queued.
struct StepCase {
    const char* step;   // the step's name, as Undo and Redo show it
    const char* entry;  // the entry whose window the command runs in; null: the directory window
    // Null when nothing is needed. Changes made here are steps of their own, but they belong to
    // the WAD saved as "before", so the one undo that follows must leave them in place.
    std::function<void(HWND window)> prepare;
    // It must change the saved bytes, make exactly one step, and end with a window active whose
    // menu and Ctrl+Z are the document's. Dialog answers are queued before the command that opens
    // the dialog.
    std::function<void(HWND window)> command;
    // What the window shows after the undo, when it is still open.
    std::function<void(HWND window)> shownAfterUndo = nullptr;
};

// The tests share the program's global state in app. A test that needs a fresh document for its
// next case calls Restart and then StartWithUndoDocument, which leaves a saved document with an
// empty history.
class UndoTest : public UiTest {
protected:
    // UndoDocument loaded from its file and saved under another name, after which Save needs no
    // dialog.
    void StartWithUndoDocument()
    {
        const std::string path = TestFolder() + "undo.wad";
        WriteWad(path, UndoDocument());
        Start(path.c_str());
        // The answer is queued before the command because the dialog is modal: Command does not
        // return until the dialog has been answered, so an Expect after it would come too late.
        Expect("Save As", ChooseFile(TestFolder() + "saved.wad"));
        Command(IDM_SAVEAS);
    }

    // Each command: done, saved; undone, saved as before; redone, saved as after.
    void CheckSteps(const std::vector<StepCase>& cases)
    {
        // The cases are independent: each gets a new run of the program, so a step left over from
        // one cannot make the next pass. The order inside the loop is strict, since each save
        // moves the saved point that the following docSaved check is measured from.
        for (const StepCase& c : cases) {
            SCOPED_TRACE(c.step + std::string(c.entry != nullptr ? " in " : "") +
                         (c.entry != nullptr ? c.entry : ""));
            // The first case uses the program as the fixture set it up; the comparison of
            // addresses picks out that first element, and the later cases restart.
            if (&c != &cases.front())
                Restart();
            StartWithUndoDocument();
            HWND window = c.entry != nullptr ? OpenEntry(c.entry) : app.dirWnd;
            // A failure here returns from CheckSteps, so the cases after it are not run either.
            ASSERT_TRUE(IsWindow(window));
            if (c.prepare)
                c.prepare(window);
            // Taken after prepare, so this is the state the undo must return to, and the document
            // counts as saved when the command starts.
            const std::vector<uint8_t> before = Saved();
            EXPECT_EQ(MenuItem(IDM_REDO), "&Redo\tCtrl+Y grey");

            c.command(window);
            // Checked before the next save, which would mark the document as saved again.
            EXPECT_EQ(app.docSaved, 0);
            EXPECT_EQ(MenuItem(IDM_UNDO), "&Undo " + std::string(c.step) + "\tCtrl+Z");
            const std::vector<uint8_t> after = Saved();
            // Without this a command that did nothing would pass the comparisons below, since
            // before and after would be the same file.
            EXPECT_NE(after, before) << "the command changed the document";

            Undo();
            EXPECT_EQ(MenuItem(IDM_REDO), "&Redo " + std::string(c.step) + "\tCtrl+Y");
            // The save just above put the saved point after the command, so the undo leaves it and
            // the document counts as changed, even though its content is what an earlier save
            // wrote.
            EXPECT_EQ(app.docSaved, 0) << "away from the state saved last";
            ExpectListIsTheDirectory();
            // Looked at before the next save and redo, while the window still shows the undone
            // state. An undo may have closed the window, so its handle is tested first.
            if (c.shownAfterUndo && IsWindow(window))
                c.shownAfterUndo(window);
            // This save falls between undo and redo on purpose: it must write the old state and
            // yet leave the redo available for the next line.
            EXPECT_TRUE(Saved() == before) << "undo gives back the WAD as it was";
            Redo();
            ExpectListIsTheDirectory();
            EXPECT_TRUE(Saved() == after) << "redo gives the command's WAD again";
        }
    }
};

TEST_F(UndoTest, EachDirectoryCommandIsOneStep)
{
    const std::vector<StepCase> cases = {
        {"Cut", nullptr, nullptr,
         [](HWND) {
             // A and C are not neighbours, so the undo has to put entries back in two separate
             // places, with B between them.
             SelectEntries({0, 2});
             Command(IDM_CUT);
         }},
        {"Paste", nullptr,
         [](HWND) {
             // The copy belongs to prepare because it changes the clipboard and not the document.
             // The step under test is the paste alone.
             SelectEntries({0, Index("ENDOOM")});
             Command(IDM_COPY);
         },
         [](HWND) {
             SelectEntries({2});
             Command(IDM_PASTE);
         }},
        {"New Entry", nullptr, nullptr,
         [](HWND) {
             SelectEntries({1});
             Expect("New Entry Name", SetTextAndPress(IDC_NAMEEDIT, "FRESH", IDOK));
             Command(IDM_NEWENTRY);
         }},
        {"Delete Entry", nullptr, nullptr,
         [](HWND) {
             // Three places far apart in the directory are deleted by one key press, and one undo
             // has to restore them all in their old order.
             SelectEntries({1, Index("PLAYPAL"), Index("MAP02")});
             PressKey(VK_DELETE);
         }},
        {"Rename Entry", nullptr, nullptr,
         [](HWND) {
             // A rename leaves sizes and data alone, so the difference between the two saves comes
             // from the directory.
             SelectEntries({Index("ENDOOM")});
             Expect("Rename Entry", SetTextAndPress(IDC_NAMEEDIT, "ENDOLD", IDOK));
             Command(IDM_RENAMEENTRY);
         }},
        {"Import Raw Lump", nullptr, nullptr,
         [](HWND) {
             const std::string lump = TestFolder() + "new.lmp";
             WriteFile(lump, Bytes(300, 7));
             SelectEntries({Index("PLAYPAL")});
             Expect("Import Lump", ChooseFile(lump));
             Command(IDM_IMPORT);
         }},
        {"Change IWAD/PWAD", nullptr, nullptr, [](HWND) { Command(IDM_CHANGETYPE); }},
        {"Drop Files", nullptr, nullptr,
         [](HWND) {
             // Two files in one drop must make one step, not two. The second file is empty, so the
             // undo and redo also handle an entry without bytes.
             WriteFile(TestFolder() + "one.lmp", Bytes(10, 1));
             WriteFile(TestFolder() + "two.lmp", {});
             ImportDroppedFiles(app.dirWnd, {TestFolder() + "one.lmp", TestFolder() + "two.lmp"},
                                2, 8);
         }},
    };
    CheckSteps(cases);
}

TEST_F(UndoTest, EachPaletteCommandIsOneStep)
{
    // The ending shared by both questions. The lambdas below hold it by reference, so it has to
    // live until CheckSteps returns, as a local of this test does.
    const char resetFrom[] = " reset from PLAYPAL as it was when the WAD was loaded.";
    const std::vector<StepCase> cases = {
        {"Paste", "PLAYPAL", nullptr, PastePaletteFiveOverZero},
        {"Import Palette", "PLAYPAL", nullptr,
         [](HWND editor) {
             const std::string file = TestFolder() + "grey.lmp";
             // Dividing by 3 gives the three bytes of a colour the same value: bytes 0 to 2 are 0,
             // bytes 3 to 5 are 1, and so on, which makes a ramp of greys.
             std::vector<uint8_t> grey(kPaletteBytes);
             for (size_t i = 0; i < grey.size(); ++i)
                 grey[i] = static_cast<uint8_t>(i / 3);
             WriteFile(file, grey);
             ChoosePalette(editor, 2);
             Expect("Import Palette", ChooseFile(file));
             Command(IDM_IMPORT);
         }},
        {"Reset Palette", "PLAYPAL", PastePaletteFiveOverZero,
         [&](HWND) {
             // The paste in prepare is what gives Reset something to take back; on an untouched
             // palette the saves before and after would be equal. The undo must then return to the
             // pasted colours, not to the loaded ones.
             Expect(std::string("Palette 00") + resetFrom, Press(IDOK));
             Command(IDM_RESETPAL);
         }},
        {"Reset All", "PLAYPAL", PastePaletteFiveOverZero,
         [&](HWND) {
             Expect(std::string("All 14 palettes") + resetFrom, Press(IDOK));
             Command(IDM_RESETALL);
         }},
        {"Color Change", "PLAYPAL", nullptr,
         [](HWND editor) {
             Expect("Color", Inspect(
                                 [](HWND dialog) {
                                     SetDlgItemInt(dialog, 706, 12, FALSE);
                                     SetDlgItemInt(dialog, 707, 34, FALSE);
                                     SetDlgItemInt(dialog, 708, 56, FALSE);
                                 },
                                 IDOK));
             DoubleClickSwatch(editor, 40);
         }},
    };
    CheckSteps(cases);
}

TEST_F(UndoTest, EachEndoomEditIsOneStepAndARunOfTypingIsOne)
{
    // Eleven characters, backspaces among them, must merge into one step. If a backspace began a
    // new one, a single undo would stop partway and the save would differ from the one before.
    const std::vector<StepCase> cases = {
        {"Typing", "ENDOOM", nullptr, [](HWND editor) { Type(editor, "Undo me\b\bE!"); }},
        {"Color", "ENDOOM", nullptr,
         [](HWND) {
             Expect("Cell Colors",
                    Inspect(
                        [](HWND dialog) {
                            // The dialog is told of the clicks by the same WM_COMMAND its buttons
                            // would send. The ids run on from colour 0, so adding 14 and 1 picks a
                            // text colour and a background colour.
                            SendMessageA(dialog, WM_COMMAND,
                                         MAKEWPARAM(IDC_TEXTCOLOR0 + 14, BN_CLICKED), 0);
                            SendMessageA(dialog, WM_COMMAND,
                                         MAKEWPARAM(IDC_BACKCOLOR0 + 1, BN_CLICKED), 0);
                        },
                        IDOK));
             Command(IDM_COLOR);
         }},
        {"Blink", "ENDOOM", nullptr,
         [](HWND) {
             PressKey('A', true);
             Command(IDM_BLINK);
         }},
        {"Delete", "ENDOOM", nullptr,
         [](HWND) {
             // Selecting with Ctrl+A must not be a step of its own: the step shown afterwards is
             // Delete, and a single undo has to give the screen back.
             PressKey('A', true);
             PressKey(VK_DELETE);
         }},
    };
    CheckSteps(cases);
}

TEST_F(UndoTest, EachTextureListEditIsOneStep)
{
    // Every case below starts from the same three textures and its command is undone once, so one
    // check serves them all: the window must list TA, TB and TC again.
    const auto listsTheThree = [](HWND window) {
        EXPECT_EQ(ListBoxItems(GetDlgItem(window, IDC_TEXTURELIST)),
                  (std::vector<std::string>{"TA", "TB", "TC"}));
    };
    std::vector<StepCase> cases = {
        {"Cut", "TEXTURE1", nullptr,
         [](HWND window) {
             SelectTextures(window, {1});
             Command(IDM_CUT);
         }},
        {"Paste", "TEXTURE1",
         [](HWND window) {
             // Prepare copies TA and TC, and the command pastes with TB selected, so the step adds
             // two textures at once.
             SelectTextures(window, {0, 2});
             Command(IDM_COPY);
         },
         [](HWND window) {
             SelectTextures(window, {1});
             Command(IDM_PASTE);
         }},
        {"New Texture", "TEXTURE1", nullptr,
         [](HWND) {
             Expect("New Entry Name", SetTextAndPress(IDC_NAMEEDIT, "WOOD", IDOK));
             Command(IDM_NEWENTRY);
         }},
        {"Delete Texture", "TEXTURE1", nullptr,
         [](HWND window) {
             SelectTextures(window, {0, 2});
             Command(IDM_DELETEENTRY);
         }},
        {"Rename Texture", "TEXTURE1", nullptr,
         [](HWND window) {
             SelectTextures(window, {1});
             Expect("Rename Entry", SetTextAndPress(IDC_NAMEEDIT, "BRICK", IDOK));
             Command(IDM_RENAMEENTRY);
         }},
    };
    // The shared check is filled in here rather than repeated in each case, which is why this
    // vector is not const as the other tables are.
    for (StepCase& c : cases)
        c.shownAfterUndo = listsTheThree;
    CheckSteps(cases);
}

TEST_F(UndoTest, MapCutAndPasteOverAreOneStepEach)
{
    const std::vector<StepCase> cases = {
        {"Cut", "MAP01", nullptr, [](HWND) { PressKey('X', true); }},
        {"Paste", "MAP01",
         [](HWND map01) {
             // MAP02 is opened just to copy it. Its window is then closed and MAP01 activated
             // again, because Paste acts on the active map window and the command is meant to
             // replace MAP01.
             HWND map02 = OpenEntry("MAP02");
             PressKey('C', true);
             SendMessageA(map02, WM_CLOSE, 0, 0);
             ActivateChild(map01);
             Pump();
         },
         [](HWND) {
             Expect("Replace the map MAP01 with the map MAP02 from the clipboard?\nIt keeps the "
                    "name MAP01.",
                    Press(IDYES));
             Command(IDM_PASTE);
         }},
    };
    CheckSteps(cases);
}

// Import Picture with this PNG chosen in its dialog, in the active window.
void ImportPng(const std::string& file)
{
    const std::string path = TestFolder() + file;
    // A 2 x 2 image takes 4 pixels of 4 bytes, hence the 16 bytes. The caller chooses the target:
    // an opened picture window, or the entries selected in the directory window.
    WriteFile(path, imagetest::RgbaPng(2, 2, Bytes(16, 40)));
    Expect("Import Picture", ChooseFile(path));
    Command(IDM_IMPORTPICTURE);
}

TEST_F(UndoTest, EachSoundPictureAndTextCommandIsOneStep)
{
    const auto showsTheText = [](HWND window) {
        EXPECT_EQ(WindowText(GetDlgItem(window, IDC_TEXTEDIT)), kDehacked);
    };
    const std::vector<StepCase> cases = {
        {"Import Sound", "DSUNDO", nullptr,
         [](HWND) {
             const std::string path = TestFolder() + "new.wav";
             WriteFile(path, soundtest::Wav8(22050, Bytes(200, 3)));
             Expect("Import Sound", ChooseFile(path));
             Command(IDM_IMPORT);
         },
         [](HWND window) {
             // rfind with position 0 can match at the start only, so a result of 0 means that the
             // line begins with this text. What follows it in the line is not compared.
             const std::string info = WindowText(GetDlgItem(window, IDC_SOUNDINFO));
             EXPECT_EQ(info.rfind("Digital sound: 11,025 Hz, 64 samples", 0), 0u) << info;
         }},
        {"Import Picture", nullptr, nullptr,
         [](HWND) {
             SelectEntries({Index("PICA")});
             ImportPng("in.png");
         }},
        {"Import Picture", "PICB", nullptr, [](HWND) { ImportPng("in.png"); },
         [](HWND window) {
             const std::string info = WindowText(GetDlgItem(window, IDC_TEXTUREINFO));
             EXPECT_EQ(info.rfind("PICB  1 x 1", 0), 0u) << info;
         }},
        {"Offsets", nullptr, nullptr,
         [](HWND) {
             // The two pictures are changed by one dialog and must come back with one undo. The
             // negative number shows that signed offsets survive the save and the redo.
             SelectEntries({Index("PICA"), Index("PICB")});
             Expect("Offsets", Inspect(
                                   [](HWND dialog) {
                                       SendDlgItemMessageA(dialog, IDC_OFFSETABSOLUTE, BM_CLICK,
                                                           0, 0);
                                       SetDlgItemTextA(dialog, IDC_OFFSETX, "12");
                                       SetDlgItemTextA(dialog, IDC_OFFSETY, "-7");
                                   },
                                   IDOK));
             Command(IDM_OFFSETS);
         }},
        {"Offsets", "PICB", nullptr, [](HWND) { PressKey(VK_RIGHT, true, true); }},
        {"Drop Files", nullptr, nullptr,
         [](HWND) {
             // An image and a plain lump in the same drop: the image is meant to be converted and
             // the other taken as it is, and both belong to one step.
             WriteFile(TestFolder() + "one.png", imagetest::RgbaPng(2, 2, Bytes(16, 90)));
             WriteFile(TestFolder() + "two.lmp", Bytes(10, 1));
             ImportDroppedFiles(app.dirWnd, {TestFolder() + "one.png", TestFolder() + "two.lmp"},
                                Index("PICA"), 8);
         }},
        // The text window's own Undo and Redo are its control's: the document's are the
        // directory window's. Leaving the text window writes its typing into the entry; the
        // document's Undo takes that back, and the text window shows the text as it was.
        {"Edit Text", "DEHACKED", [](HWND) { ActivateChild(app.dirWnd); },
         [](HWND window) {
             ActivateChild(window);
             HWND edit = GetDlgItem(window, IDC_TEXTEDIT);
             // Puts the caret at the start, so the typed line goes in front of the old text and
             // replaces no selection.
             SendMessageW(edit, EM_SETSEL, 0, 0);
             Type(edit, "# Undo me\r\n");
             // Leaving the window is what writes the text and makes the step. It also brings the
             // directory window's menu to the front, which the check of the Undo item reads next.
             ActivateChild(app.dirWnd);
             Pump();
         },
         showsTheText},
        // Import Text writes at once.
        {"Edit Text", "DEHACKED", [](HWND) { ActivateChild(app.dirWnd); },
         [](HWND window) {
             const char imported[] = "Thing 2 (Trooper)\r\n";
             WriteFile(TestFolder() + "in.txt",
                       std::vector<uint8_t>(imported, imported + sizeof imported - 1));
             // Import runs in the active window, so the text window comes forward for it. The
             // return to the directory window afterwards is needed for the document's Undo, since
             // the text window's own belongs to its control.
             ActivateChild(window);
             Expect("Import Text", ChooseFile(TestFolder() + "in.txt"));
             Command(IDM_IMPORT);
             ActivateChild(app.dirWnd);
             Pump();
         },
         showsTheText},
    };
    CheckSteps(cases);
}

// A command stopped by its precondition or a cancelled dialog leaves no step behind.
TEST_F(UndoTest, StoppedAndCancelledCommandsMakeNoStep)
{
    // Held outside the table because the lambda for the dropped folder takes it by reference and
    // is run later, in the loop.
    const std::string folder = TestFolder() + "lumps";
    const struct {
        const char* label;
        const char* entry;  // the window it runs in; null: the directory window
        std::function<void(HWND window)> command;
    } cases[] = {
        {"Cut of nothing", nullptr,
         [](HWND) {
             SelectEntries({});
             Expect("Cannot cut, no items selected.", Press(IDOK));
             Command(IDM_CUT);
         }},
        {"Paste with an empty clipboard", nullptr,
         [](HWND) {
             // This case relies on its place in the table. The clipboard is still empty here
             // because the cases before it copy nothing; the map case at the end does copy and so
             // has to come later.
             Expect("Clipboard is empty", Press(IDOK));
             Command(IDM_PASTE);
         }},
        {"New Entry cancelled", nullptr,
         [](HWND) {
             Expect("New Entry Name", Press(IDCANCEL));
             Command(IDM_NEWENTRY);
         }},
        {"Rename cancelled", nullptr,
         [](HWND) {
             SelectEntries({1});
             Expect("Rename Entry", Press(IDCANCEL));
             Command(IDM_RENAMEENTRY);
         }},
        {"Import cancelled", nullptr,
         [](HWND) {
             SelectEntries({1});
             Expect("Import Lump", Press(IDCANCEL));
             Command(IDM_IMPORT);
         }},
        {"a folder dropped", nullptr,
         [&](HWND) {
             // The folder must exist, so that the refusal is the one for folders and not the one
             // for a file that cannot be opened.
             CreateDirectoryA(folder.c_str(), nullptr);
             Expect("Cannot import a folder\n" + folder, Press(IDOK));
             ImportDroppedFiles(app.dirWnd, {folder}, 0, 8);
         }},
        {"a dropped file that does not load", nullptr,
         [&](HWND) {
             const std::string missing = TestFolder() + "missing.lmp";
             Expect("Could not open file\n" + missing, Press(IDOK));
             ImportDroppedFiles(app.dirWnd, {missing}, 0, 8);
         }},
        {"palette Import cancelled", "PLAYPAL",
         [](HWND) {
             Expect("Import Palette", Press(IDCANCEL));
             Command(IDM_IMPORT);
         }},
        {"colour dialog cancelled", "PLAYPAL",
         [](HWND editor) {
             Expect("Color", Press(IDCANCEL));
             DoubleClickSwatch(editor, 3);
         }},
        {"cell colours cancelled", "ENDOOM",
         [](HWND) {
             Expect("Cell Colors", Press(IDCANCEL));
             Command(IDM_COLOR);
         }},
        {"a key that types nothing", "ENDOOM", [](HWND editor) { Type(editor, "\r"); }},
        {"new texture cancelled", "TEXTURE1",
         [](HWND) {
             Expect("New Entry Name", Press(IDCANCEL));
             Command(IDM_NEWENTRY);
         }},
        {"Import Sound cancelled", "DSUNDO",
         [](HWND) {
             Expect("Import Sound", Press(IDCANCEL));
             Command(IDM_IMPORT);
         }},
        {"a sound file that does not convert", "DSUNDO",
         [](HWND) {
             WriteFile(TestFolder() + "bad.wav", Bytes(20));
             Expect("Import Sound", ChooseFile(TestFolder() + "bad.wav"));
             // The second answer is for the message box that reports the failed conversion.
             // Answers are queued in the order in which the dialogs appear.
             Expect("Tarvok", Press(IDOK));
             Command(IDM_IMPORT);
         }},
        {"Import Picture cancelled", nullptr,
         [](HWND) {
             SelectEntries({Index("PICA")});
             Expect("Import Picture", Press(IDCANCEL));
             Command(IDM_IMPORTPICTURE);
         }},
        {"an image that does not convert", nullptr,
         [](HWND) {
             WriteFile(TestFolder() + "bad.png", Bytes(20));
             SelectEntries({Index("PICA")});
             Expect("Import Picture", ChooseFile(TestFolder() + "bad.png"));
             Expect("Tarvok", Press(IDOK));
             Command(IDM_IMPORTPICTURE);
         }},
        {"an image dropped that does not convert", nullptr,
         [](HWND) {
             Expect("Tarvok", Press(IDOK));
             // Uses the bad.png that the case before it wrote, so these two have to stay in this
             // order.
             ImportDroppedFiles(app.dirWnd, {TestFolder() + "bad.png"}, 0, 8);
         }},
        {"Offsets cancelled", nullptr,
         [](HWND) {
             SelectEntries({Index("PICA"), Index("PICB")});
             Expect("Offsets", Press(IDCANCEL));
             Command(IDM_OFFSETS);
         }},
        {"offsets moved by nothing", nullptr,
         [](HWND) {
             SelectEntries({Index("PICA"), Index("PICB")});
             Expect("Offsets", Inspect(
                                   [](HWND dialog) {
                                       // Relative mode with the offset boxes left as they open:
                                       // the dialog is confirmed with OK, but no picture moves,
                                       // and a command without effect must not add a step.
                                       SendDlgItemMessageA(dialog, IDC_OFFSETRELATIVE, BM_CLICK,
                                                           0, 0);
                                   },
                                   IDOK));
             Command(IDM_OFFSETS);
         }},
        {"typing taken back before it is written", "DEHACKED",
         [](HWND window) {
             // The character is typed and erased again before the window is left, so the text
             // written back equals the entry's and there is nothing to undo.
             Type(GetDlgItem(window, IDC_TEXTEDIT), "x\b");
             ActivateChild(app.dirWnd);
             Pump();
         }},
        {"map paste answered No", "MAP01",
         [](HWND) {
             // Copying the map is allowed to fill the clipboard without making a step; the paste
             // then stops at the question.
             PressKey('C', true);
             Expect("Replace the map MAP01 with the map MAP01 from the clipboard?\nIt keeps the "
                    "name MAP01.",
                    Press(IDNO));
             Command(IDM_PASTE);
         }},
    };
    // The program is started once for the whole table. Since no case may leave a step, the history
    // must be empty and the document unchanged after each, and a case that breaks this makes the
    // later ones fail too.
    StartWithUndoDocument();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HWND window = c.entry != nullptr ? OpenEntry(c.entry) : app.dirWnd;
        c.command(window);
        EXPECT_EQ(MenuItem(IDM_UNDO), "&Undo\tCtrl+Z grey");
        EXPECT_EQ(app.docSaved, 1);
    }
}

// The changed mark and Save's grey state follow the saved point through undo and redo; a new
// step after an undo drops what could have been redone, and the saved point with it.
TEST_F(UndoTest, ChangedMarkFollowsTheSavedPoint)
{
    StartWithUndoDocument();
    // Takes whatever entry is first at that moment, so the first call deletes A and the next one,
    // with A gone, deletes B.
    auto deleteFirst = [] {
        SelectEntries({0});
        PressKey(VK_DELETE);
    };
    auto save = [] { Command(IDM_SAVE); };
    // The rows are one continuous story, each starting where the one above ended. Counting steps
    // done: delete A gives 1, undo 0, redo 1, delete B 2, and the save puts the saved point at 2.
    // The last undos go back to 1, the type change becomes the new step 2, and from then on no
    // place in the history is the saved one.
    const struct {
        const char* label;
        std::function<void()> action;
        bool saved;
        const char* undo;
        const char* redo;
    } steps[] = {
        {"delete A", deleteFirst, false, "&Undo Delete Entry\tCtrl+Z", "&Redo\tCtrl+Y grey"},
        {"undo to the saved point", Undo, true, "&Undo\tCtrl+Z grey",
         "&Redo Delete Entry\tCtrl+Y"},
        {"redo away from it", Redo, false, "&Undo Delete Entry\tCtrl+Z", "&Redo\tCtrl+Y grey"},
        {"delete B", deleteFirst, false, "&Undo Delete Entry\tCtrl+Z", "&Redo\tCtrl+Y grey"},
        {"save keeps the history", save, true, "&Undo Delete Entry\tCtrl+Z",
         "&Redo\tCtrl+Y grey"},
        {"undo from the saved point", Undo, false, "&Undo Delete Entry\tCtrl+Z",
         "&Redo Delete Entry\tCtrl+Y"},
        {"redo back to it", Redo, true, "&Undo Delete Entry\tCtrl+Z", "&Redo\tCtrl+Y grey"},
        {"undo again", Undo, false, "&Undo Delete Entry\tCtrl+Z", "&Redo Delete Entry\tCtrl+Y"},
        {"a new step drops the redo", [] { Command(IDM_CHANGETYPE); }, false,
         "&Undo Change IWAD/PWAD\tCtrl+Z", "&Redo\tCtrl+Y grey"},
        {"the saved point is gone with it", Undo, false, "&Undo Delete Entry\tCtrl+Z",
         "&Redo Change IWAD/PWAD\tCtrl+Y"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.label);
        s.action();
        EXPECT_EQ(app.docSaved, s.saved ? 1 : 0);
        // Save must be greyed exactly when the document is at the saved point, so both follow the
        // same field of the row.
        EXPECT_EQ(IsGreyed(GetMenu(app.frameWnd), IDM_SAVE), s.saved);
        EXPECT_EQ(MenuItem(IDM_UNDO), s.undo);
        EXPECT_EQ(MenuItem(IDM_REDO), s.redo);
    }
}

// New, Close, Open and a failed load forget the history; Undo and Redo are greyed after each.
TEST_F(UndoTest, NewCloseOpenAndAFailedLoadForgetTheHistory)
{
    const std::string bad = TestFolder() + "bad.wad";
    const struct {
        const char* label;
        std::function<void()> command;
    } cases[] = {
        {"New",
         [] {
             // The document has an unsaved deletion, so the program asks first. No lets the
             // command go on without writing the file.
             Expect("Save current wad before creating a new one?", Press(IDNO));
             Command(IDM_NEW);
         }},
        {"Close",
         [] {
             Expect("Save current wad before closing it?", Press(IDNO));
             Command(IDM_CLOSE);
         }},
        {"Open",
         [] {
             Expect("Save current wad before opening a new one?", Press(IDNO));
             Expect("Open", ChooseFile(TestFolder() + "saved.wad"));
             Command(IDM_OPEN);
         }},
        {"a failed load",
         [&] {
             Expect("Save current wad before opening a new one?", Press(IDNO));
             Expect("Open", ChooseFile(bad));
             Expect("Could not open file", Press(IDOK));
             Command(IDM_OPEN);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (&c != &cases[0])
            Restart();
        StartWithUndoDocument();
        WriteFile(bad, Bytes(20));
        // Delete, undo and delete again take the history through a redo before it is left with one
        // step. The second key press needs no selection of its own, because an undo leaves item 0
        // selected.
        SelectEntries({0});
        PressKey(VK_DELETE);
        Undo();
        PressKey(VK_DELETE);
        // Makes the greyed items below mean something: there has to be a history before the
        // command for it to be forgotten.
        ASSERT_FALSE(IsGreyed(app.dirMenu.menu, IDM_UNDO));
        c.command();
        // The directory and ENDOOM menus are looked at directly, not through the frame, because
        // each has its own Undo and Redo items and just one menu is shown at a time.
        for (HMENU menu : {app.dirMenu.menu, app.endoomMenu.menu}) {
            EXPECT_TRUE(IsGreyed(menu, IDM_UNDO));
            EXPECT_TRUE(IsGreyed(menu, IDM_REDO));
        }
    }
}

// An ENDOOM window on an entry whose deletion is undone shows it again and takes typing; redone,
// the entry is gone for it again.
TEST_F(UndoTest, EndoomWindowFollowsItsEntryThroughUndoAndRedo)
{
    StartWithUndoDocument();
    HWND editor = OpenEntry("ENDOOM");
    const int index = Index("ENDOOM");
    // Returns a copy, so what was read earlier stays comparable after later edits. The entry must
    // exist, as its index is used unchecked; hence the ASSERT on Index before the calls that
    // follow an undo.
    auto screen = [] {
        const int i = Index("ENDOOM");
        const uint8_t* data = app.currentWad->lumpData[static_cast<size_t>(i)];
        return std::vector<uint8_t>(data, data + app.currentWad->entries[i].size);
    };
    const std::vector<uint8_t> before = screen();
    SelectEntries({index});
    PressKey(VK_DELETE);
    EXPECT_EQ(Index("ENDOOM"), -1);
    // After the deletion this index belongs to the entry that followed ENDOOM, MAP01. The window
    // must answer FALSE, which shows that it follows its entry and not a position.
    EXPECT_EQ(SendMessageA(editor, MSG_SHOWS_ENTRY, index, 0), FALSE);

    Undo();
    ASSERT_EQ(Index("ENDOOM"), index);
    EXPECT_EQ(SendMessageA(editor, MSG_SHOWS_ENTRY, index, 0), TRUE);
    EXPECT_EQ(screen(), before);

    Redo();
    EXPECT_EQ(Index("ENDOOM"), -1);
    EXPECT_EQ(SendMessageA(editor, MSG_SHOWS_ENTRY, index, 0), FALSE);
    // Typing goes straight to the editor while its entry is gone. It must neither add an entry nor
    // make a step, so the count and the Undo item have to stay as the redo left them.
    const int32_t entries = app.currentWad->numEntries;
    Type(editor, "Q");
    EXPECT_EQ(app.currentWad->numEntries, entries);
    EXPECT_EQ(MenuItem(IDM_UNDO), "&Undo Delete Entry\tCtrl+Z") << "typing into nothing";

    Undo();
    // The undo takes back the deletion, which is still the latest step because the typing before
    // it made none. The index must be the old one before the screen is read.
    ASSERT_EQ(Index("ENDOOM"), index);
    Type(editor, "Q");
    EXPECT_NE(screen(), before) << "the window edits the entry that came back";
    EXPECT_EQ(MenuItem(IDM_UNDO), "&Undo Typing\tCtrl+Z");
}

// The sound, picture and text windows on an entry whose deletion is undone and redone: each says
// the entry is gone, shows it again when it comes back, and says so again on the redo.
TEST_F(UndoTest, NewerWindowsFollowTheirEntryThroughUndoAndRedo)
{
    const struct {
        const char* entry;
        int line;           // the control that says what the window shows
        const char* shown;  // how that line starts while the entry is there
    } cases[] = {
        {"DSUNDO", IDC_SOUNDINFO, "Digital sound: 11,025 Hz, 64 samples"},
        {"PICB", IDC_TEXTUREINFO, "PICB  1 x 1"},
        {"DEHACKED", IDC_TEXTPOSITION, "Ln 1, Col 1"},
    };
    StartWithUndoDocument();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        HWND window = OpenEntry(c.entry);
        const std::string gone = std::string(c.entry) + " is no longer in the WAD: it was deleted.";
        // Reads the control anew at each call, so the same lambda serves before and after every
        // undo and redo.
        auto line = [&] { return WindowText(GetDlgItem(window, c.line)); };
        auto showsIt = [&] {
            EXPECT_EQ(line().rfind(c.shown, 0), 0u) << line();
            // Among the three windows the text window alone has this control; for the sound and
            // picture windows GetDlgItem gives null and the text comparison is passed over.
            if (GetDlgItem(window, IDC_TEXTEDIT) != nullptr) {
                EXPECT_EQ(WindowText(GetDlgItem(window, IDC_TEXTEDIT)), kDehacked);
            }
        };
        showsIt();
        SelectEntries({Index(c.entry)});
        PressKey(VK_DELETE);
        EXPECT_EQ(line(), gone);
        Undo();
        showsIt();
        Redo();
        EXPECT_EQ(line(), gone);
        // The last undo puts the entry back, so the next case finds the document with all its
        // entries.
        Undo();
        showsIt();
        SendMessageA(window, WM_CLOSE, 0, 0);
        Pump();
    }
}

// What a state of the document is for the random runs: the type, and each entry's name, size, id
// and first bytes (all the bytes are compared through saves at the ends of the run).
std::vector<std::string> Snapshot()
{
    // Ids are part of the snapshot, so an entry that comes back with the right name and bytes but
    // another id counts as a difference. Keeping at most 32 bytes of each entry makes it cheap
    // enough to take after every action on a large WAD.
    const WadRecord& wad = *app.currentWad;
    std::vector<std::string> state = {std::string(wad.type, 4)};
    for (int32_t i = 0; i < wad.numEntries; ++i) {
        // All 8 bytes of the name are taken, with the padding, so stray bytes after a short name
        // would show as a difference.
        std::string entry(wad.entries[i].name, 8);
        entry += std::to_string(wad.entries[i].size) + "/" + std::to_string(wad.entryIds[i]);
        const uint8_t* data = wad.lumpData[static_cast<size_t>(i)];
        if (data != nullptr)
            entry.append(reinterpret_cast<const char*>(data),
                         static_cast<size_t>(std::min(wad.entries[i].size, 32)));
        state.push_back(entry);
    }
    return state;
}

// Long runs of directory commands, undos and redos on freedoom2.wad, each state checked against
// the one kept for its place; at the end everything undone saves as the WAD was, and everything
// redone as the last state.
TEST_F(UndoTest, LongRandomRunsOnFreedoom2)
{
    const std::string freedoom = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(freedoom.empty());
    for (unsigned seed : {1u, 2u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        if (seed != 1)
            Restart();
        Start(freedoom.c_str());
        // Saving under another name first keeps later saves away from freedoom2.wad. It also makes
        // "first" the file as this program writes it, which is what the final save is compared
        // with.
        Expect("Save As", ChooseFile(TestFolder() + "run.wad"));
        Command(IDM_SAVEAS);
        const std::vector<uint8_t> first = ReadFile(app.currentPath);
        WriteFile(TestFolder() + "lump.lmp", Bytes(77, 9));
        // A fixed seed gives the same sequence on each run, so the seed and action number in a
        // failure's trace are enough to repeat it.
        std::mt19937 random(seed);
        // The same item may be drawn twice, so fewer than count entries can end up selected. With
        // an empty directory the result is empty.
        auto pick = [&](int count) {
            std::vector<int> items;
            const int n = app.currentWad->numEntries;
            for (int k = 0; k < count && n > 0; ++k)
                items.push_back(static_cast<int>(random() % static_cast<unsigned>(n)));
            return items;
        };
        // states[at] is the document as it should be now, the states before it can be undone to
        // and those after it redone to. This holds as long as each command below makes exactly one
        // step.
        std::vector<std::vector<std::string>> states = {Snapshot()};
        size_t at = 0;
        for (int action = 0; action < 120; ++action) {
            SCOPED_TRACE("action " + std::to_string(action));
            // Kinds 0 and 1 undo and kind 2 redoes. When there is nothing to undo, 0 and 1 redo if
            // they can. Kinds 0 to 2 with neither possible fall through to the switch, where they
            // take the default and change the type, as kind 9 does.
            const unsigned kind = random() % 10;
            if (kind < 2 && at > 0) {
                Undo();
                --at;
            } else if (kind < 3 && at + 1 < states.size()) {
                Redo();
                ++at;
            } else {
                // The action number makes the name new within the run, and the longest, N119, is
                // well within 8 characters.
                const std::string name = "N" + std::to_string(action);
                switch (kind) {
                case 3:
                    SelectEntries(pick(1 + static_cast<int>(random() % 40)));
                    PressKey(VK_DELETE);
                    break;
                case 4:
                    SelectEntries(pick(1 + static_cast<int>(random() % 4)));
                    Command(IDM_CUT);
                    break;
                case 5:
                    SelectEntries(pick(1));
                    // The first paste may come before anything was cut, so the selected entry is
                    // copied then. Otherwise the paste would stop at the message about an empty
                    // clipboard and make no step.
                    if (DrennicIsEmpty())
                        Command(IDM_COPY);
                    Command(IDM_PASTE);
                    break;
                case 6:
                    SelectEntries(pick(1));
                    Expect("New Entry Name", SetTextAndPress(IDC_NAMEEDIT, name, IDOK));
                    Command(IDM_NEWENTRY);
                    break;
                case 7:
                    SelectEntries(pick(1));
                    Expect("Rename Entry", SetTextAndPress(IDC_NAMEEDIT, name, IDOK));
                    Command(IDM_RENAMEENTRY);
                    break;
                case 8:
                    SelectEntries(pick(1));
                    Expect("Import Lump", ChooseFile(TestFolder() + "lump.lmp"));
                    Command(IDM_IMPORT);
                    break;
                default:
                    Command(IDM_CHANGETYPE);
                    break;
                }
                // A new step after undos drops what could have been redone, and the list does the
                // same. With 6 states and at = 3, states 4 and 5 are dropped, the new one is added
                // as number 4, and at becomes 4.
                states.resize(at + 1);
                states.push_back(Snapshot());
                ++at;
            }
            // After a new command this compares a state with the snapshot just taken, so its real
            // work is done after an undo or redo, where the kept state is an older one.
            ASSERT_TRUE(Snapshot() == states[at]);
            ASSERT_EQ(SendMessageA(List(), LB_GETCOUNT, 0, 0), app.currentWad->numEntries);
        }
        const std::vector<uint8_t> last = Saved();
        // Goes back through every step still in the history, which can be more than a hundred. The
        // default bounds of the history must therefore hold a whole run, or the oldest states
        // could not be reached.
        for (size_t k = 0; k < at; ++k)
            Undo();
        EXPECT_TRUE(Snapshot() == states[0]);
        EXPECT_TRUE(Saved() == first) << "every step undone";
        for (size_t k = 0; k < at; ++k)
            Redo();
        EXPECT_TRUE(Snapshot() == states[at]);
        EXPECT_TRUE(Saved() == last) << "every step redone";
    }
}

// UndoSteps and UndoMegabytes in the settings file bound the history: the oldest steps go, and a
// step that holds more bytes than the bound is done but cannot be undone.
TEST_F(UndoTest, SettingsBoundTheHistory)
{
    auto deleteFirst = [] {
        SelectEntries({0});
        PressKey(VK_DELETE);
    };
    const struct {
        const char* label;
        const char* settings;  // the settings file, or null for none
        int deletes;
        // How many of the deletes can be taken back; the rest of them stay done.
        int undoable;
        const char* undoAfter;  // the Undo item after the deletes
    } cases[] = {
        {"no settings file", nullptr, 3, 3, "&Undo Delete Entry\tCtrl+Z"},
        {"two steps", "[Undo]\r\nUndoSteps=2\r\n", 3, 2, "&Undo Delete Entry\tCtrl+Z"},
        {"no bytes", "[Undo]\r\nUndoMegabytes=0\r\n", 1, 0, "Can't Undo grey"},
        {"a negative bound counts as none", "[Undo]\r\nUndoMegabytes=-5\r\n", 1, 0,
         "Can't Undo grey"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (&c != &cases[0])
            Restart();
        // Written before the program is started with the document, so that the bounds are in force
        // when the first step is made.
        if (c.settings != nullptr)
            WriteFile(ExeFolder() + "TARVOK.INI",
                      std::vector<uint8_t>(c.settings, c.settings + std::strlen(c.settings)));
        StartWithUndoDocument();
        const std::vector<std::string> names = RecordNames();
        for (int k = 0; k < c.deletes; ++k)
            deleteFirst();
        EXPECT_EQ(MenuItem(IDM_UNDO), c.undoAfter);
        // A deletion that is too large for the history still changes the document, so it must be
        // marked as changed even though nothing can be undone.
        EXPECT_EQ(app.docSaved, 0);
        for (int k = 0; k < c.undoable; ++k)
            Undo();
        // After the undos the item reads as an empty history would, even when an older deletion
        // was dropped and remains done. Where nothing was undoable no undo was made, so the item
        // still reads "Can't Undo".
        EXPECT_EQ(MenuItem(IDM_UNDO), c.undoable > 0 ? "&Undo\tCtrl+Z grey" : c.undoAfter);
        // The entries missing at the end are the deletes that could not be undone. With 3 deletes
        // and 2 steps kept, the names start at 3 - 2 = 1: B and C are back and A stays deleted.
        // With no step kept, 1 - 0 = 1 leaves A out as well.
        EXPECT_EQ(RecordNames(), std::vector<std::string>(names.begin() + c.deletes - c.undoable,
                                                          names.end()));
    }
    // The next step that fits is undoable again.
    Command(IDM_CHANGETYPE);
    // The settings of the last case are still in force, with no bytes allowed. A change of type
    // fits even that bound, while the deletion before it did not, so "Can't Undo" gives way to a
    // normal item.
    EXPECT_EQ(MenuItem(IDM_UNDO), "&Undo Change IWAD/PWAD\tCtrl+Z");
}

}  // namespace
