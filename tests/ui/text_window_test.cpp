// The text window: Freedoom's DEHACKED shown exactly, edits written back in the entry's own line
// breaks and charset (after a pause, before a save, when another window is used, on closing the
// window or the document), Find and Replace over a table of cases, through the common dialog
// too, Go To Line, Undo and Redo, Word Wrap, Import and Export Text, following the document, and
// what is not text.
#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fosker.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "text/text_window.h"
#include "ui/app_state.h"
#include "ui/document.h"

using namespace ui;

namespace {

std::vector<uint8_t> Ascii(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::pair<size_t, size_t> Range(size_t start, size_t end)
{
    return {start, end};
}

// Pumps until done says so, or 5 s have passed; false then.
template <typename Done>
bool PumpUntil(Done done)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 5000)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
    }
    return true;
}

class TextWindowTest : public UiTest {
protected:
    static std::vector<HWND> TextWindows() { return ChildrenOfClass(kTextWindowClass); }
    static HWND Edit(HWND window) { return GetDlgItem(window, IDC_TEXTEDIT); }
    static std::string Position(HWND window)
    {
        return WindowText(GetDlgItem(window, IDC_TEXTPOSITION));
    }

    static std::u16string Shown(HWND window)
    {
        HWND edit = Edit(window);
        std::u16string text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, u'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(
            edit, reinterpret_cast<wchar_t*>(&text[0]), static_cast<int>(text.size()))));
        return text;
    }

    static void Select(HWND window, size_t start, size_t end)
    {
        SendMessageW(Edit(window), EM_SETSEL, start, static_cast<LPARAM>(end));
    }

    static std::pair<size_t, size_t> Selection(HWND window)
    {
        DWORD start = 0, end = 0;
        SendMessageW(Edit(window), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    // Keys typed into the text, as the keyboard gives them (Enter is '\r').
    static void Type(HWND window, const std::u16string& typed)
    {
        for (char16_t c : typed)
            SendMessageW(Edit(window), WM_CHAR, c, 0);
    }

    static std::vector<uint8_t> EntryBytes(const WadRecord& wad, const char* name)
    {
        const int32_t index = PellamGetEntryIndex(&wad, name);
        if (index < 0)
            return {};
        const uint8_t* data = wad.lumpData[static_cast<size_t>(index)];
        return {data, data + wad.entries[static_cast<size_t>(index)].size};
    }

    static std::vector<uint8_t> SavedEntry(const std::string& path, const char* name)
    {
        WadRecord saved;
        if (!FoskerLoadWadFile(path.c_str(), &saved))
            return {};
        std::vector<uint8_t> bytes = EntryBytes(saved, name);
        PellamDeallocWad(&saved);
        return bytes;
    }

    // A document of these entries, and the text window on the first by a double-click.
    HWND OpenText(const std::vector<FixtureEntry>& entries)
    {
        Start();
        OpenFixtureDocument(entries);
        DoubleClickEntry(0);
        const std::vector<HWND> windows = TextWindows();
        return windows.size() == 1 ? windows[0] : nullptr;
    }

    // Saves the untitled document under a new name in the test folder; its path.
    std::string SaveAs(const char* name)
    {
        const std::string path = TestFolder() + name;
        Expect("Save As", ChooseFile(path));
        Command(IDM_SAVEAS);
        return path;
    }
};

TEST_F(TextWindowTest, FreedoomDehackedShowsItsTextExactly)
{
    const std::string wad = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(wad.empty());
    Start(wad.c_str());
    const int32_t index = PellamGetEntryIndex(app.currentWad, "DEHACKED");
    ASSERT_GE(index, 0);
    const std::vector<uint8_t> bytes = EntryBytes(*app.currentWad, "DEHACKED");
    ASSERT_EQ(bytes.size(), 19765u);
    // Plain ASCII with LF breaks: shown with every break a CRLF, nothing else changed.
    std::u16string expected;
    for (uint8_t byte : bytes) {
        ASSERT_LT(byte, 0x80);
        if (byte == '\n')
            expected += u'\r';
        expected += static_cast<char16_t>(byte);
    }
    DoubleClickEntry(index);
    const std::vector<HWND> windows = TextWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(Shown(windows[0]), expected);
    EXPECT_EQ(WindowText(windows[0]), "DEHACKED");
    EXPECT_EQ(Position(windows[0]), "Ln 1, Col 1");
    EXPECT_EQ(GetMenu(app.frameWnd), app.textMenu.menu);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(Edit(windows[0]), GWL_STYLE));
    EXPECT_TRUE((style & WS_HSCROLL) && (style & WS_VSCROLL) && (style & ES_AUTOHSCROLL));

    // A second double-click brings the same window back; nothing was written.
    DoubleClickEntry(index);
    EXPECT_EQ(TextWindows().size(), 1u);
    CommitPendingEdits();
    EXPECT_EQ(EntryBytes(*app.currentWad, "DEHACKED"), bytes);
    EXPECT_TRUE(app.docSaved);
}

// Typed text goes into the entry in its own line-break style and charset; what was not touched
// keeps its bytes.
TEST_F(TextWindowTest, AnEditIsSavedInTheEntrysOwnLineBreaksAndCharset)
{
    const struct {
        const char* context;
        std::vector<uint8_t> before;
        std::vector<uint8_t> after;  // with "new\r" typed at the start and "!" at the end
    } cases[] = {
        {"LF, a tab", Ascii("map MAP01\n{\n\tsky1 = \"SKY1\"\n}\n"),
         Ascii("new\nmap MAP01\n{\n\tsky1 = \"SKY1\"\n}\n!")},
        {"CRLF", Ascii("a\r\nb"), Ascii("new\r\na\r\nb!")},
        {"mixed, mostly LF", Ascii("a\r\nb\nc\n"), Ascii("new\na\nb\nc\n!")},
        {"empty: CRLF", {}, Ascii("new\r\n!")},
        // Code page 437 art (not UTF-8): the blocks stay the bytes they were.
        {"code page 437", {0xB0, 0xB1, 0xDB, '\n'}, {'n', 'e', 'w', '\n', 0xB0, 0xB1, 0xDB, '\n',
                                                      '!'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        HWND window = OpenText({{"DEHACKED", c.before}});
        ASSERT_NE(window, nullptr);
        Select(window, 0, 0);
        Type(window, u"new\r");
        const size_t end = Shown(window).size();
        Select(window, end, end);
        Type(window, u"!");
        const std::string path = SaveAs("edited.wad");
        EXPECT_EQ(SavedEntry(path, "DEHACKED"), c.after);
        EXPECT_TRUE(app.docSaved);
        Restart();
    }
}

TEST_F(TextWindowTest, CodePage437ArtIsShownAsItsGlyphs)
{
    HWND window = OpenText({{"MAPINFO", {0xB0, 0xDB, 'x', '\r', '\n', 0xC9}}});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Shown(window), u"\u2591\u2588x\r\n\u2554");
}

// Whatever ends the typing, the typed text is in the document, and in the WAD once saved.
TEST_F(TextWindowTest, TypedTextIsNeverLost)
{
    const struct {
        const char* context;
        std::function<void(TextWindowTest&, HWND)> after;  // what follows the typing at once
        bool typedInactive = false;  // into a window that is not the active one (Close All)
    } cases[] = {
        {"Save", [](TextWindowTest&, HWND) { Command(IDM_SAVE); }},
        // The accelerator finds Save greyed (the WAD was just saved) unless the text is written
        // first.
        {"Ctrl+S", [](TextWindowTest&, HWND) { PressKey('S', true); }},
        {"closing the window",
         [](TextWindowTest&, HWND window) {
             SendMessageA(window, WM_CLOSE, 0, 0);
             Pump();
             EXPECT_TRUE(ChildrenOfClass(kTextWindowClass).empty());
             Command(IDM_SAVE);
         }},
        {"closing a window that is not the active one",
         [](TextWindowTest&, HWND window) {
             SendMessageA(window, WM_CLOSE, 0, 0);
             Command(IDM_SAVE);
         },
         true},
        {"closing the document",
         [](TextWindowTest&, HWND) {
             Expect("Save current wad before closing it?", Press(IDYES));
             Command(IDM_CLOSE);
             EXPECT_FALSE(app.docOpen);
         }},
        {"exit",
         [](TextWindowTest&, HWND) {
             Expect("Save current wad before closing it?", Press(IDYES));
             EXPECT_EQ(ExitProgram(), 0);
         }},
        {"the directory window used",
         [](TextWindowTest&, HWND) {
             SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
             EXPECT_EQ(EntryBytes(*app.currentWad, "MAPINFO"), Ascii("typed map MAP01\n"));
             EXPECT_FALSE(app.docSaved);
             Command(IDM_SAVE);
         }},
        {"an entry selected in the directory",
         [](TextWindowTest&, HWND) {
             NotifyEntryList(1, LBN_SELCHANGE);
             EXPECT_EQ(EntryBytes(*app.currentWad, "MAPINFO"), Ascii("typed map MAP01\n"));
             Command(IDM_SAVE);
         }},
        {"a pause",
         [](TextWindowTest&, HWND) {
             EXPECT_TRUE(PumpUntil([] {
                 return EntryBytes(*app.currentWad, "MAPINFO") == Ascii("typed map MAP01\n");
             }));
             EXPECT_FALSE(app.docSaved);
             Command(IDM_SAVE);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        HWND window = OpenText({{"MAPINFO", Ascii("map MAP01\n")}, {"OTHER", Ascii("x")}});
        ASSERT_NE(window, nullptr);
        const std::string path = SaveAs("typed.wad");
        if (c.typedInactive)
            SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(app.dirWnd), 0);
        Select(window, 0, 0);
        Type(window, u"typed ");
        c.after(*this, window);
        EXPECT_EQ(SavedEntry(path, "MAPINFO"), Ascii("typed map MAP01\n"));
        Restart();
    }
}

// The Find dialog's message as the dialog sends it, to the window that owns it.
void SendFind(HWND window, const std::u16string& what, const std::u16string& with, DWORD flags)
{
    std::wstring findWhat(what.begin(), what.end()), replaceWith(with.begin(), with.end());
    FINDREPLACEW find = {};
    find.lStructSize = sizeof find;
    find.hwndOwner = window;
    find.Flags = flags;
    find.lpstrFindWhat = &findWhat[0];
    find.wFindWhatLen = static_cast<WORD>(findWhat.size() + 1);
    find.lpstrReplaceWith = &replaceWith[0];
    find.wReplaceWithLen = static_cast<WORD>(replaceWith.size() + 1);
    SendMessageW(window, RegisterWindowMessageW(FINDMSGSTRINGW), 0,
                 reinterpret_cast<LPARAM>(&find));
    Pump();
}

TEST_F(TextWindowTest, FindAndReplaceOverATableOfCases)
{
    //                               0         1         2         3
    //                               0123456789012345678901234567890123456
    const std::u16string text = u"Sprite sprite SPRITES sprite_x sprite.";
    const struct {
        const char* context;
        size_t start, end;  // the selection before
        DWORD flags;
        const char16_t* what;
        size_t foundStart, foundEnd;  // the selection after; none when 0, 0
        const char* note;             // beside the position
    } finds[] = {
        {"down, any case", 0, 0, FR_DOWN, u"sprite", 0, 6, ""},
        {"down from a match", 0, 6, FR_DOWN, u"sprite", 7, 13, ""},
        {"match case", 0, 0, FR_DOWN | FR_MATCHCASE, u"SPRITE", 14, 20, ""},
        {"whole word", 8, 8, FR_DOWN | FR_WHOLEWORD, u"sprite", 31, 37, ""},
        {"up", 31, 31, 0, u"sprite", 22, 28, ""},
        {"up, whole word", 31, 31, FR_WHOLEWORD, u"sprite", 7, 13, ""},
        {"down wraps around", 32, 32, FR_DOWN | FR_MATCHCASE, u"Sprite", 0, 6,
         "Passed the end of the text."},
        {"up wraps around", 0, 0, FR_WHOLEWORD, u"sprite", 31, 37,
         "Passed the start of the text."},
    };
    HWND window = OpenText({{"SNDINFO", std::vector<uint8_t>(text.begin(), text.end())}});
    ASSERT_NE(window, nullptr);
    for (const auto& c : finds) {
        SCOPED_TRACE(c.context);
        Select(window, c.start, c.end);
        SendFind(window, c.what, u"", c.flags | FR_FINDNEXT);
        EXPECT_EQ(Selection(window), Range(c.foundStart, c.foundEnd));
        const std::string position = Position(window);
        const size_t note = position.find("Passed");
        EXPECT_EQ(note == std::string::npos ? "" : position.substr(note), c.note);
    }

    Expect("Cannot find \"sprites_\".", Press(IDOK));
    Select(window, 3, 3);
    SendFind(window, u"sprites_", u"", FR_DOWN | FR_FINDNEXT);
    EXPECT_EQ(Selection(window), Range(3, 3));

    const struct {
        const char* context;
        DWORD flags;
        const char16_t* what;
        const char16_t* with;
        const char16_t* after;
        const char* note;
    } replaceAlls[] = {
        {"any case", 0, u"sprite", u"ab", u"ab ab abS ab_x ab.", "5 replacements."},
        {"match case, whole word", FR_MATCHCASE | FR_WHOLEWORD, u"sprite", u"longer",
         u"Sprite longer SPRITES sprite_x longer.", "2 replacements."},
        {"one", FR_MATCHCASE, u"SPRITES", u"", u"Sprite sprite  sprite_x sprite.",
         "1 replacement."},
    };
    for (const auto& c : replaceAlls) {
        SCOPED_TRACE(c.context);
        SetWindowTextW(Edit(window), reinterpret_cast<const wchar_t*>(text.c_str()));
        SendFind(window, c.what, c.with, c.flags | FR_REPLACEALL);
        EXPECT_EQ(Shown(window), c.after);
        EXPECT_NE(Position(window).find(c.note), std::string::npos) << Position(window);
        // Written into the entry at once.
        const std::u16string after = c.after;
        EXPECT_EQ(EntryBytes(*app.currentWad, "SNDINFO"),
                  std::vector<uint8_t>(after.begin(), after.end()));
        // One step of Undo takes it all back.
        Command(IDM_UNDO);
        EXPECT_EQ(Shown(window), text);
    }

    // Replace: the selected match is replaced and the next one selected.
    SetWindowTextW(Edit(window), reinterpret_cast<const wchar_t*>(text.c_str()));
    Select(window, 7, 13);
    SendFind(window, u"sprite", u"X", FR_DOWN | FR_WHOLEWORD | FR_REPLACE);
    EXPECT_EQ(Shown(window), u"Sprite X SPRITES sprite_x sprite.");
    EXPECT_EQ(Selection(window), Range(26, 32));
}

// The real dialog: Ctrl+F's Find opens on the selected word, its Find Next selects the next
// match, and F4 repeats the search once it is closed.
TEST_F(TextWindowTest, TheFindDialogAndFindNext)
{
    HWND window = OpenText({{"DECORATE", Ascii("actor Imp\r\nactor imp2\r\nactor Imp")}});
    ASSERT_NE(window, nullptr);
    Select(window, 6, 9);
    Expect("Find", Inspect(
                       [](HWND dialog) {
                           EXPECT_EQ(WindowText(GetDlgItem(dialog, 0x480)), "Imp");
                           CheckDlgButton(dialog, 0x411, BST_CHECKED);  // Match case
                       },
                       IDOK));
    Command(IDM_FIND);
    ASSERT_TRUE(PumpUntil([&] { return Selection(window).first != 6; }));
    EXPECT_EQ(Selection(window), Range(29, 32));
    ASSERT_NE(app.findDialog, nullptr);
    PostMessageA(app.findDialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([] { return app.findDialog == nullptr; }));

    PressKey(VK_F4);
    EXPECT_EQ(Selection(window), Range(6, 9));
    EXPECT_NE(Position(window).find("Passed the end of the text."), std::string::npos);

    // Keys through the message loop reach the text: a tab is typed, not a move to a control.
    PressKey(VK_TAB);
    EXPECT_EQ(Shown(window), u"actor \t\r\nactor imp2\r\nactor Imp");
    EXPECT_EQ(Position(window), "Ln 1, Col 8");
    // Del, which is Delete Entry's key elsewhere, deletes the character after the caret, or the
    // selection.
    Select(window, 0, 0);
    PressKey(VK_DELETE);
    EXPECT_EQ(Shown(window), u"ctor \t\r\nactor imp2\r\nactor Imp");
    Select(window, 8, 9);
    PressKey(VK_DELETE);
    EXPECT_EQ(Shown(window), u"ctor \t\r\nctor imp2\r\nactor Imp");
}

// Keys typed into the Find dialog reach it whole through the message loop, also outside the ANSI
// code page (a LANGUAGE lump in UTF-8).
TEST_F(TextWindowTest, TheFindDialogTakesCharactersOfAnyScript)
{
    HWND window = OpenText({{"LANGUAGE", {'a', '=', 0xD0, 0xB6, 0xC3, 0xA9, ';'}}});  // a=жé;
    ASSERT_NE(window, nullptr);
    Expect("Find", Inspect(
                       [](HWND dialog) {
                           HWND field = GetDlgItem(dialog, 0x480);
                           SetFocus(field);
                           for (wchar_t typed : {L'\u0436', L'\u00E9'})
                               PostMessageW(field, WM_CHAR, typed, 1);
                       },
                       IDOK));
    Command(IDM_FIND);
    ASSERT_TRUE(PumpUntil([&] { return Selection(window).second != 0; }));
    EXPECT_EQ(Selection(window), Range(2, 4));
}

// The real Replace dialog's Replace All, by whole word: one step, written into the entry.
TEST_F(TextWindowTest, TheReplaceDialogsReplaceAll)
{
    HWND window = OpenText({{"DECORATE", Ascii("actor Imp\nactor imp2\nactor Imp")}});
    ASSERT_NE(window, nullptr);
    Expect("Replace", Inspect(
                          [](HWND dialog) {
                              SetDlgItemTextA(dialog, 0x480, "imp");  // Find what
                              SetDlgItemTextA(dialog, 0x481, "Demon");  // Replace with
                              CheckDlgButton(dialog, 0x410, BST_CHECKED);  // Whole word
                          },
                          0x401));  // Replace All
    Command(IDM_REPLACE);
    ASSERT_TRUE(PumpUntil([&] { return Shown(window).find(u"Demon") != std::u16string::npos; }));
    EXPECT_EQ(Shown(window), u"actor Demon\r\nactor imp2\r\nactor Demon");
    EXPECT_EQ(EntryBytes(*app.currentWad, "DECORATE"),
              Ascii("actor Demon\nactor imp2\nactor Demon"));
    // Another window made active closes the dialog, which would go on replacing in this one,
    // behind it.
    HWND dialog = app.findDialog;
    ASSERT_NE(dialog, nullptr);
    CreateDefaultChild("other");
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(app.findDialog, nullptr);
}

TEST_F(TextWindowTest, GoToLineUndoRedoAndWordWrap)
{
    HWND window = OpenText({{"LANGUAGE", Ascii("one\ntwo\nthree\nfour")}});
    ASSERT_NE(window, nullptr);

    // A line past the end is refused in the dialog, which stays open for another.
    Expect("Go To Line", Inspect(
                             [](HWND dialog) {
                                 EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_LINERANGE)),
                                           "Line (1 to 4):");
                                 Expect("Enter a line from 1 to 4.", Press(IDOK));
                                 SetDlgItemTextA(dialog, IDC_LINEEDIT, "5");
                                 SendMessageA(dialog, WM_COMMAND, IDOK, 0);
                                 EXPECT_TRUE(IsWindow(dialog));
                                 SetDlgItemTextA(dialog, IDC_LINEEDIT, "3");
                             },
                             IDOK));
    Command(IDM_GOTOLINE);
    EXPECT_EQ(Selection(window), Range(10, 10));
    EXPECT_EQ(Position(window), "Ln 3, Col 1");

    // The menu offers the control's step: Undo once there is one, Redo only after an Undo.
    // Writing the text into the document updates the other menus' Undo; not these.
    const auto offered = [] {
        return std::make_pair(!IsGreyed(app.textMenu.menu, IDM_UNDO),
                              !IsGreyed(app.textMenu.menu, IDM_REDO));
    };
    EXPECT_EQ(offered(), std::make_pair(false, false));
    Type(window, u"x");
    EXPECT_EQ(Position(window), "Ln 3, Col 2");
    EXPECT_EQ(offered(), std::make_pair(true, false));
    CommitPendingEdits();
    EXPECT_EQ(offered(), std::make_pair(true, false));
    Command(IDM_UNDO);
    EXPECT_EQ(Shown(window), u"one\r\ntwo\r\nthree\r\nfour");
    EXPECT_EQ(offered(), std::make_pair(false, true));
    CommitPendingEdits();
    EXPECT_EQ(offered(), std::make_pair(false, true));
    Command(IDM_UNDO);  // the control keeps one step: a second Undo changes nothing
    EXPECT_EQ(Shown(window), u"one\r\ntwo\r\nthree\r\nfour");
    Command(IDM_REDO);
    EXPECT_EQ(Shown(window), u"one\r\ntwo\r\nxthree\r\nfour");
    EXPECT_EQ(offered(), std::make_pair(true, false));

    // Word Wrap: another control, the same text and selection, the menu item checked.
    Select(window, 5, 8);
    Command(IDM_WORDWRAP);
    EXPECT_EQ(Shown(window), u"one\r\ntwo\r\nxthree\r\nfour");
    EXPECT_EQ(Selection(window), Range(5, 8));
    EXPECT_FALSE(GetWindowLongA(Edit(window), GWL_STYLE) & WS_HSCROLL);
    EXPECT_EQ(GetMenuState(app.textMenu.menu, IDM_WORDWRAP, MF_BYCOMMAND) & MF_CHECKED,
              static_cast<UINT>(MF_CHECKED));
    Command(IDM_WORDWRAP);
    EXPECT_TRUE(GetWindowLongA(Edit(window), GWL_STYLE) & WS_HSCROLL);
    EXPECT_EQ(GetMenuState(app.textMenu.menu, IDM_WORDWRAP, MF_BYCOMMAND) & MF_CHECKED, 0u);
    CommitPendingEdits();
    EXPECT_EQ(EntryBytes(*app.currentWad, "LANGUAGE"), Ascii("one\ntwo\nxthree\nfour"));
}

TEST_F(TextWindowTest, ImportAndExportText)
{
    HWND window = OpenText({{"KEYCONF", Ascii("old\r\n")}});
    ASSERT_NE(window, nullptr);
    const std::string folder = TestFolder();
    WriteFile(folder + "in.txt", Ascii("alias a \"b\"\nbind x a\n"));
    WriteFile(folder + "binary.txt", {'a', 0, 'b'});

    // The file's text, in the file's own line breaks.
    Expect("Import Text", ChooseFile(folder + "in.txt"));
    Command(IDM_IMPORT);
    EXPECT_EQ(Shown(window), u"alias a \"b\"\r\nbind x a\r\n");
    EXPECT_EQ(EntryBytes(*app.currentWad, "KEYCONF"), Ascii("alias a \"b\"\nbind x a\n"));
    // Its Undo gives the old text back in the old line breaks, its Redo the file's again; also
    // through the control's own context menu, which sends it WM_UNDO.
    const std::function<void()> undos[] = {
        [] { Command(IDM_UNDO); },
        [&] { SendMessageW(Edit(window), WM_UNDO, 0, 0); },
    };
    for (const auto& undo : undos) {
        undo();
        CommitPendingEdits();
        EXPECT_EQ(EntryBytes(*app.currentWad, "KEYCONF"), Ascii("old\r\n"));
        EXPECT_FALSE(IsGreyed(app.textMenu.menu, IDM_REDO));
        Command(IDM_REDO);
        CommitPendingEdits();
        EXPECT_EQ(EntryBytes(*app.currentWad, "KEYCONF"), Ascii("alias a \"b\"\nbind x a\n"));
    }

    Expect("Import Text", ChooseFile(folder + "binary.txt"));
    Expect("Could not import " + folder +
               "binary.txt as text. It holds a NUL byte (at offset 1), so it is not text.",
           Press(IDOK));
    Command(IDM_IMPORT);
    EXPECT_EQ(Shown(window), u"alias a \"b\"\r\nbind x a\r\n");

    Select(window, 23, 23);
    Type(window, u"#");
    Expect("Export Text", ChooseFile(folder + "out.txt"));
    Command(IDM_EXPORT);
    EXPECT_EQ(ReadFile(folder + "out.txt"), Ascii("alias a \"b\"\nbind x a\n#"));

    // A file imported is the entry's bytes as they are, mixed line breaks too: Export Text, then
    // Import Text of that file, gives the entry back.
    WriteFile(folder + "mixed.txt", Ascii("a\r\nb\nc\n"));
    Expect("Import Text", ChooseFile(folder + "mixed.txt"));
    Command(IDM_IMPORT);
    EXPECT_EQ(EntryBytes(*app.currentWad, "KEYCONF"), Ascii("a\r\nb\nc\n"));
}

// The window follows the document: a change of the entry by another window is shown, a renamed
// entry is still followed, a deleted one is said to be gone; a lump with a NUL byte opens no
// text window, an empty DEHACKED opens empty.
TEST_F(TextWindowTest, FollowsTheDocumentAndKnowsWhatIsText)
{
    HWND window = OpenText({{"GLDEFS", Ascii("light a\n")},
                            {"BINARY", {'a', 'b', 0, 'c'}},
                            {"DEHACKED", {}}});
    ASSERT_NE(window, nullptr);
    HWND other = CreateDefaultChild("other");
    ReplaceEntryBytes(0, Ascii("light b\n"));
    MarkDocumentChanged(other, DocumentChange::lump);
    EXPECT_EQ(Shown(window), u"light b\r\n");

    PellamRenameEntry(app.currentWad, 0, "GLDEFS2");
    MarkDocumentChanged(other, DocumentChange::directory);
    EXPECT_EQ(Shown(window), u"light b\r\n");
    EXPECT_EQ(Position(window), "Ln 1, Col 1");
    PellamDeleteEntry(app.currentWad, 0);
    MarkDocumentChanged(other, DocumentChange::directory);
    EXPECT_EQ(Position(window), "GLDEFS2 is no longer in the WAD: it was deleted.");
    EXPECT_FALSE(IsWindowVisible(Edit(window)));

    DoubleClickEntry(0);
    EXPECT_EQ(TextWindows().size(), 1u);
    DoubleClickEntry(1);
    ASSERT_EQ(TextWindows().size(), 2u);
    EXPECT_EQ(Shown(TextWindows()[0]), u"");
    EXPECT_EQ(Position(TextWindows()[0]), "Ln 1, Col 1");
}

TEST_F(TextWindowTest, ATenMegabyteLumpOpensAndScrolls)
{
    std::string line(99, 'x');
    line += '\n';
    std::vector<uint8_t> big;
    big.reserve(100000 * line.size());
    for (int i = 0; i < 100000; ++i)
        big.insert(big.end(), line.begin(), line.end());
    HWND window = OpenText({{"SCRIPTS", big}});
    ASSERT_NE(window, nullptr);
    HWND edit = Edit(window);
    EXPECT_EQ(GetWindowTextLengthW(edit), 101 * 100000);
    const size_t end = 101 * 100000;
    Select(window, end, end);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    EXPECT_GT(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 99000);
    Type(window, u"y");
    CommitPendingEdits();
    big.push_back('y');
    EXPECT_EQ(EntryBytes(*app.currentWad, "SCRIPTS"), big);
}

}  // namespace
