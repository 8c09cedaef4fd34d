// The entry name dialogs NEWNAMEENTRY and RENAMEENTRY: their templates, what they offer, what
// they leave in the caller's 9-byte buffer, and how they end.
#include <array>
#include <cstring>
#include <functional>

#include "resource.h"
#include "tests/ui/dialog_template.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "ui/name_dialogs.h"

using namespace ui;

namespace {

using NameBuffer = std::array<char, 9>;

// What sets the two dialogs apart for these tests, so one test body can run over both kinds.
struct DialogKind {
    const char* templateName;
    DLGPROC procedure;
    const char* caption;
};

const DialogKind kNewEntry = {"NEWNAMEENTRY", NewEntryNameProc, "New Entry Name"};
const DialogKind kRename = {"RENAMEENTRY", RenameEntryProc, "Rename Entry"};
const char kTooLong[] = "Too many characters in the name - maximum is 8.";

// Copies without a terminator or a length check. The zero-filled array supplies the terminator, so
// text may have at most 8 characters; more than 9 would write past the array.
NameBuffer Buffer(const char* text)
{
    NameBuffer buffer = {};
    std::memcpy(buffer.data(), text, std::strlen(text));
    return buffer;
}

std::string Text(const NameBuffer& buffer)
{
    // Takes all 9 bytes, zeros included, so a leftover character behind the terminator makes a
    // comparison fail. Expected values are therefore built with an explicit length of 9.
    return std::string(buffer.data(), buffer.size());
}

HWND Edit(HWND dialog)
{
    return GetDlgItem(dialog, IDC_NAMEEDIT);
}

// Typed as a user types: one WM_CHAR per character, replacing the whole text.
void Type(HWND dialog, const char* text)
{
    // Selects everything, so the first character typed replaces the old text. With an empty text
    // nothing is typed and the old text stays, so clearing the edit needs SetWindowTextA.
    SendMessageA(Edit(dialog), EM_SETSEL, 0, -1);
    // The cast through unsigned char keeps a byte above 0x7F from being sign-extended into a huge
    // WPARAM.
    for (const char* c = text; *c != '\0'; ++c)
        SendMessageA(Edit(dialog), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(*c)), 1);
}

void Click(HWND dialog, int button)
{
    Press(button)(dialog);
}

// Runs the dialog as the edit commands do, with the directory window as owner.
INT_PTR RunDialog(const DialogKind& kind, NameBuffer& buffer)
{
    // The dialog procedure receives the buffer's address as the lParam of WM_INITDIALOG. The call
    // returns only once the dialog has ended, so a caller's local buffer lives long enough. A
    // dialog that cannot be created gives -1, which differs from the 0 of cancelling.
    return DialogBoxParamA(app.appInstance, kind.templateName, app.dirWnd, kind.procedure,
                           reinterpret_cast<LPARAM>(buffer.data()));
}

class NameDialogsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Start();
        // RunDialog uses app.dirWnd as owner, so a document is opened before each test body.
        OpenFixtureDocument({{"E1M1", ui::Bytes(4)}});
    }
};

}  // namespace

TEST_F(NameDialogsTest, TemplatesHaveTheirCaptionSizeFontAndFourControlsInTabOrder)
{
    // Each dialog has its own table because positions, sizes and the edit's style differ:
    // 0x50810008 against 0x50810088.
    const struct {
        DialogKind kind;
        SIZE units;
        std::vector<TemplateControl> controls;
    } templates[] = {
        {kNewEntry,
         {165, 46},
         {{IDOK, "Button", "OK", 0x50010001, {108, 7, 50, 14}},
          {IDCANCEL, "Button", "Cancel", 0x50010000, {108, 24, 50, 14}},
          {-1, "Static", "Enter name for new entry:", 0x50020000, {7, 7, 84, 8}},
          {IDC_NAMEEDIT, "Edit", "NEWENTRY", 0x50810008, {7, 27, 83, 12}}}},
        {kRename,
         {163, 46},
         {{IDOK, "Button", "OK", 0x50010001, {106, 6, 50, 14}},
          {IDCANCEL, "Button", "Cancel", 0x50010000, {106, 24, 50, 14}},
          {-1, "Static", "Enter new name for entry:", 0x50020000, {7, 6, 87, 8}},
          {IDC_NAMEEDIT, "Edit", "NEWENTRY", 0x50810088, {7, 27, 80, 12}}}},
    };
    for (const auto& t : templates) {
        SCOPED_TRACE(t.kind.templateName);
        // The expectation has to be set up before RunDialog, which blocks until the dialog is
        // closed.
        Expect(t.kind.caption, Inspect(
            [&t](HWND dialog) {
                ExpectDialogTemplate(dialog, t.kind.caption, 0x80C800C0, t.units, t.controls);
                // Tab order: OK, Cancel, the edit, back to OK; the label is no tab stop.
                HWND ok = GetDlgItem(dialog, IDOK);
                HWND cancel = GetDlgItem(dialog, IDCANCEL);
                EXPECT_EQ(GetNextDlgTabItem(dialog, ok, FALSE), cancel);
                EXPECT_EQ(GetNextDlgTabItem(dialog, cancel, FALSE), Edit(dialog));
                EXPECT_EQ(GetNextDlgTabItem(dialog, Edit(dialog), FALSE), ok);
            },
            IDCANCEL));
        NameBuffer buffer = Buffer("NEWENTRY");
        EXPECT_EQ(RunDialog(t.kind, buffer), 0);
    }
    // Nothing is taken from the list between the runs, so 2 means one window per template and no
    // message box.
    ASSERT_EQ(Shown().size(), 2u);
}

// One run of each dialog per case: the buffer handed in, what the user does, the result and the
// 9 bytes the buffer holds afterwards.
TEST_F(NameDialogsTest, OkWritesTheEditedNameAndEveryWayOfCancellingLeavesTheBuffer)
{
    using Steps = std::function<void(HWND)>;
    // The steps must end the dialog themselves, as each does by a click or a posted message.
    const struct {
        const char* label;
        const char* offered;
        Steps steps;
        INT_PTR result;
        std::string after;
    } cases[] = {
        {"OK with the offered name", "NEWENTRY",
         [](HWND d) {
             EXPECT_EQ(WindowText(Edit(d)), "NEWENTRY");
             // A limit of 8 leaves the ninth byte of the buffer for the terminator.
             EXPECT_EQ(SendMessageA(Edit(d), EM_GETLIMITTEXT, 0, 0), 8);
             EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK)) << "focus on OK";
             Click(d, IDOK);
         },
         1, std::string("NEWENTRY\0", 9)},
        {"Enter takes the offered name at once", "COLORMAP",
         [](HWND d) {
             EXPECT_EQ(WindowText(Edit(d)), "COLORMAP") << "8 characters and nothing behind";
             // Posted, not sent: the key must pass through the dialog's message loop, which turns
             // Enter into a press of the default button. Sent straight to the focused control, it
             // would bypass that.
             PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
         },
         1, std::string("COLORMAP\0", 9)},
        {"an empty name goes to validation, which names it", "NEWENTRY",
         [](HWND d) {
             SetWindowTextA(Edit(d), "");
             Click(d, IDOK);
         },
         1, std::string("UNNAMED\0\0", 9)},
        {"exactly 8 characters, ended by the ninth byte", "E1M1",
         [](HWND d) {
             Type(d, "ABCDEFGH");
             Click(d, IDOK);
         },
         1, std::string("ABCDEFGH\0", 9)},
        {"a ninth typed character is refused by the control", "NEWENTRY",
         [](HWND d) {
             Type(d, "ABCDEFGHI");
             EXPECT_EQ(WindowText(Edit(d)), "ABCDEFGH");
             // Puts the caret behind the eighth character with nothing selected, so Z could only
             // be added, not replace something.
             SendMessageA(Edit(d), EM_SETSEL, 8, 8);
             SendMessageA(Edit(d), WM_CHAR, 'Z', 1);
             EXPECT_EQ(WindowText(Edit(d)), "ABCDEFGH");
             Click(d, IDOK);
         },
         1, std::string("ABCDEFGH\0", 9)},
        {"typed lower case turns to upper case", "NEWENTRY",
         [](HWND d) {
             Type(d, "e1m1");
             EXPECT_EQ(WindowText(Edit(d)), "E1M1");
             Click(d, IDOK);
         },
         1, std::string("E1M1\0\0\0\0\0", 9)},
        {"a shorter name leaves nothing of the old one behind", "NEWENTRY",
         [](HWND d) {
             // Two characters over an offered name of eight: bytes 2 to 8 must all be zero
             // afterwards, not still hold "WENTRY".
             Type(d, "ab");
             Click(d, IDOK);
         },
         1, std::string("AB\0\0\0\0\0\0\0", 9)},
        {"Cancel", "PLAYPAL",
         [](HWND d) {
             // The text is changed first, so an untouched buffer proves that cancelling discards
             // the edit.
             Type(d, "OTHER");
             Click(d, IDCANCEL);
         },
         0, std::string("PLAYPAL\0\0", 9)},
        {"Escape", "PLAYPAL",
         [](HWND d) {
             Type(d, "OTHER");
             PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
         },
         0, std::string("PLAYPAL\0\0", 9)},
        {"the close box", "PLAYPAL",
         [](HWND d) {
             Type(d, "OTHER");
             // Takes the system menu's route to closing, which the default dialog handling turns
             // into an IDCANCEL command.
             PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0);
         },
         0, std::string("PLAYPAL\0\0", 9)},
    };
    for (const DialogKind& kind : {kNewEntry, kRename}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.templateName) + ": " + c.label);
            Expect(kind.caption, Inspect(c.steps, 0));
            NameBuffer buffer = Buffer(c.offered);
            // The buffer is made anew for each run, so no case sees the result of the one before.
            EXPECT_EQ(RunDialog(kind, buffer), c.result);
            EXPECT_EQ(Text(buffer), c.after);
            // Emptying the list on each pass lets the count of 1 stand for this run alone.
            std::vector<ShownWindow> shown = TakeShown();
            ASSERT_EQ(shown.size(), 1u) << "no box";
            EXPECT_EQ(shown[0].caption, kind.caption);
        }
    }
}

TEST_F(NameDialogsTest, MoreThanEightCharactersWarnOverTheDialogWhichStaysOpen)
{
    for (const DialogKind& kind : {kNewEntry, kRename}) {
        SCOPED_TRACE(kind.templateName);
        // Filled in by the first step and read by the second; both run inside RunDialog, while
        // this variable is still in scope.
        HWND dialog = nullptr;
        Expect(kind.caption, [&dialog](HWND d) {
            dialog = d;
            // Text set directly is not held to the limit; only typing and pasting are.
            SetWindowTextA(Edit(d), "TOOLONGNAME");
            Click(d, IDOK);
        });
        // The box comes over the open dialog, whose text is still there; after the box the
        // dialog is cancelled, so a result of 0 shows that OK did not end it.
        Expect(kTooLong, [&dialog](HWND box) {
            EXPECT_TRUE(IsWindow(dialog));
            EXPECT_EQ(WindowText(Edit(dialog)), "TOOLONGNAME");
            Click(box, IDOK);
            // Posted, so this step returns before the command is handled and the dialog is not
            // ended from within the box's own handler.
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        NameBuffer buffer = Buffer("NEWENTRY");
        EXPECT_EQ(RunDialog(kind, buffer), 0);
        EXPECT_EQ(Text(buffer), std::string("NEWENTRY\0", 9));
        std::vector<ShownWindow> shown = TakeShown();
        // Guards the reads of shown[1]: the dialog comes first, the warning second.
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, kTooLong);
        EXPECT_EQ(shown[1].caption, "Tarvok");
        EXPECT_EQ(shown[1].owner, dialog);
        EXPECT_EQ(shown[1].icon, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(shown[1].buttons, std::vector<int>{IDOK});
    }
}

// Each kind keeps its own buffer address: a rename dialog run while a new-entry dialog is open
// does not redirect the outer dialog's result.
TEST_F(NameDialogsTest, EachKindKeepsItsOwnBuffer)
{
    NameBuffer outer = Buffer("NEWENTRY");
    NameBuffer inner = Buffer("COLORMAP");
    Expect(kNewEntry.caption, [&inner](HWND d) {
        // Set up inside the outer dialog's step, right before the rename dialog that it answers.
        Expect(kRename.caption, [](HWND r) {
            Type(r, "INNER");
            Click(r, IDOK);
        });
        // Runs to its end while the outer dialog is still open. If both procedures stored the
        // address in one place, OUTER would then land in inner, and outer would keep NEWENTRY.
        EXPECT_EQ(RunDialog(kRename, inner), 1);
        Type(d, "OUTER");
        Click(d, IDOK);
    });
    EXPECT_EQ(RunDialog(kNewEntry, outer), 1);
    // Both buffers are checked only after both dialogs have ended, so a late write into the wrong
    // one shows too.
    EXPECT_EQ(Text(outer), std::string("OUTER\0\0\0\0", 9));
    EXPECT_EQ(Text(inner), std::string("INNER\0\0\0\0", 9));
}
