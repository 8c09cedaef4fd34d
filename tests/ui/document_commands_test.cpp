// The frame's document commands, their save questions, the file dialogs and real WAD files.
#include <windows.h>

#include <dlgs.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

#include "pellam.h"
#include "resource.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "ui/file_dialogs.h"
#include "ui/menus.h"

using namespace ui;

namespace {

// The entry count of a WAD file's header, or -1 when the file is too short to have one.
int HeaderCount(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 12)
        return -1;
    // The top byte is made unsigned before the shift, because 0x80 or more shifted by 24 does not
    // fit into an int.
    return static_cast<int>(bytes[4] | bytes[5] << 8 | bytes[6] << 16 |
                            static_cast<uint32_t>(bytes[7]) << 24);
}

// What a directory edit leaves behind: one more entry, and the document changed.
void EditDocument()
{
    char name[9] = "EDITED";
    PellamInsertEntry(app.currentWad, 0, name);
    // The insert goes straight to the record, so the flag is cleared by hand. It comes before
    // UpdateMenuState, which has to see the changed document to enable Save.
    app.docSaved = 0;
    UpdateMenuState();
}

std::vector<HWND> DirectoryWindows()
{
    std::vector<HWND> windows;
    // Each search goes on behind the window found last and ends with null after the last one, so a
    // second directory window would be found too.
    for (HWND w = FindWindowExA(app.mdiClient, nullptr, "MDIWadDirChild", nullptr); w;
         w = FindWindowExA(app.mdiClient, w, "MDIWadDirChild", nullptr))
        windows.push_back(w);
    return windows;
}

HWND ActiveChild()
{
    return reinterpret_cast<HWND>(SendMessageA(app.mdiClient, WM_MDIGETACTIVE, 0, 0));
}

// The document as a user and the menu rule see it, as one line for readable failures.
struct DocState {
    bool open = false;
    bool saved = true;
    bool named = false;  // hasFileName
    std::string path;    // currentPath
    bool windowShown = false;

    // Spells out the expected line; ObservedLine must write the same words in the same order, so
    // the two have to be changed together. An unchanged opened file gives: open saved unnamed
    // path='C:\A.WAD' items: +Close -Save +SaveAs -NewDir window='C:\A.WAD'.
    std::string Line() const
    {
        std::ostringstream line;
        line << (open ? "open" : "no document") << (saved ? " saved" : " changed")
             << (named ? " named" : " unnamed") << " path='" << path << "' items:";
        // The four items of the menu rule, as they follow from the flags.
        line << (open ? " +Close" : " -Close") << (open && !saved ? " +Save" : " -Save")
             << (open ? " +SaveAs" : " -SaveAs")
             << (open && !windowShown ? " +NewDir" : " -NewDir");
        if (windowShown)
            line << " window='" << (path.empty() ? "(untitled)" : path) << "'";
        return line.str();
    }
};

DocState Opened(bool saved, bool named, const std::string& path)
{
    return {true, saved, named, path, true};
}

DocState NoDocument(bool named, const std::string& path)
{
    return {false, true, named, path, false};
}

// What the program shows, in the same form: the menu items read from the frame's menu and the
// caption of every directory window.
std::string ObservedLine()
{
    // The frame carries a different menu with and without an active directory window, so the items
    // are read from the one that is on it now.
    HMENU menu = GetMenu(app.frameWnd);
    std::ostringstream line;
    line << (app.docOpen ? "open" : "no document") << (app.docSaved ? " saved" : " changed")
         << (app.hasFileName ? " named" : " unnamed") << " path='" << app.currentPath
         << "' items:";
    const std::pair<UINT, const char*> items[] = {
        {IDM_CLOSE, "Close"}, {IDM_SAVE, "Save"}, {IDM_SAVEAS, "SaveAs"}, {IDM_NEWDIR, "NewDir"}};
    for (const auto& [command, label] : items)
        line << (IsGreyed(menu, command) ? " -" : " +") << label;
    // Each window adds its own part, so a second directory window, or a missing one, makes the
    // line differ from the expected one.
    for (HWND window : DirectoryWindows())
        line << " window='" << WindowText(window) << "'";
    return line.str();
}

// A shown window in a line: a message box by its text, a dialog (no text) by its caption.
std::string Describe(const ShownWindow& shown)
{
    return shown.text.empty() ? shown.caption : shown.text;
}

std::vector<std::string> DescribeAll(const std::vector<ShownWindow>& shown)
{
    std::vector<std::string> lines;
    for (const ShownWindow& window : shown)
        lines.push_back(Describe(window));
    return lines;
}

// Clicks a button of a box that a file dialog showed, then cancels the file dialog itself.
Answer PressThenCancelFileDialog(int id)
{
    return [id](HWND box) {
        // The owner has to be looked up first: the press closes the box, and a closed box can no
        // longer be asked for it.
        HWND dialog = GetWindow(box, GW_OWNER);
        Press(id)(box);
        Press(IDCANCEL)(dialog);
    };
}

// The files of one case, made afresh in the test's folder.
struct Files {
    // folder must stay the first member: members are initialised in the order of their
    // declaration, and the other paths are built from it.
    std::string folder, wad, other, bad;

    Files()
        : folder(TestFolder()), wad(folder + "doc.wad"), other(folder + "other.wad"),
          bad(folder + "bad.wad")
    {
        WriteFile(wad, SmallWad());
        WriteFile(other, SmallWad());
        // Nine bytes of text have no WAD type and are shorter than the 12-byte header, so a load
        // of this file fails.
        WriteFile(bad, {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'd'});
    }
};

class DocumentTest : public UiTest {
protected:
    // New, then Save As under the given name: a named document that is written to disk.
    void NewNamedDocument(const std::string& path)
    {
        // New leaves an untitled document, so Save As has to give it its first name. The written
        // WAD has no entries, and its header count is 0.
        Command(IDM_NEW);
        // The answer is set up before the command, which comes back only after the dialog has
        // closed.
        Expect("Save As", ChooseFile(path));
        Command(IDM_SAVEAS);
        ASSERT_EQ(std::string(app.currentPath), path);
        ASSERT_EQ(app.hasFileName, 1);
    }
};

const char kCouldNotOpen[] = "Could not open file";
const char kCouldNotSave[] = "Could not save file";

}  // namespace

TEST_F(DocumentTest, CommandsMoveTheDocumentThroughItsStates)
{
    // Each case starts the program itself, as some need a command line or an answer ready before
    // Start. The paths are known only when the case runs, so steps and expected are functions of
    // Files; shown lists the windows in the order they appeared.
    const struct {
        const char* name;
        std::function<void(const Files&)> steps;
        std::function<DocState(const Files&)> expected;
        std::vector<std::string> shown;
    } cases[] = {
        {"New right after start",
         [this](const Files&) {
             Start();
             Command(IDM_NEW);
         },
         [](const Files&) { return Opened(false, false, ""); }, {}},
        {"New with an unchanged document",
         [this](const Files& f) {
             // An unchanged document is dropped without a question, which the empty list of shown
             // windows checks.
             Start(f.wad.c_str());
             Command(IDM_NEW);
         },
         [](const Files&) { return Opened(false, false, ""); }, {}},
        {"New after Save As",
         [this](const Files& f) {
             Start();
             // The name given by Save As must not pass to the new document: hasFileName and
             // currentPath are both back at their start.
             NewNamedDocument(f.folder + "saved.wad");
             Command(IDM_NEW);
         },
         [](const Files&) { return Opened(false, false, ""); }, {"Save As"}},
        {"Open, load succeeds",
         [this](const Files& f) {
             Start();
             Expect("Open", ChooseFile(f.wad));
             Command(IDM_OPEN);
         },
         [](const Files& f) { return Opened(true, false, f.wad); }, {"Open"}},
        {"Open after Save As keeps hasFileName",
         [this](const Files& f) {
             Start();
             NewNamedDocument(f.folder + "saved.wad");
             Expect("Open", ChooseFile(f.wad));
             Command(IDM_OPEN);
         },
         [](const Files& f) { return Opened(true, true, f.wad); }, {"Save As", "Open"}},
        {"Open, load fails",
         [this](const Files& f) {
             Start(f.wad.c_str());
             // The old document is already gone when the load fails, so the end is no document
             // with an empty path and not the file from the command line.
             Expect("Open", ChooseFile(f.bad));
             Expect(kCouldNotOpen, Press(IDOK));
             Command(IDM_OPEN);
         },
         [](const Files&) { return NoDocument(false, ""); }, {"Open", kCouldNotOpen}},
        {"Open, dialog cancelled",
         [this](const Files& f) {
             Start(f.wad.c_str());
             Expect("Open", Press(IDCANCEL));
             Command(IDM_OPEN);
         },
         [](const Files& f) { return Opened(true, false, f.wad); }, {"Open"}},
        {"command-line load",
         [this](const Files& f) { Start(f.wad.c_str()); },
         [](const Files& f) { return Opened(true, false, f.wad); }, {}},
        {"command-line path in quotes, with blanks",
         [this](const Files& f) {
             std::string spaced = f.folder + "my wads.wad";
             WriteFile(spaced, SmallWad());
             // currentPath loses the quotes while cmdLinePath keeps the text as it was given.
             std::string quoted = "\"" + spaced + "\"";
             Start(quoted.c_str());
             EXPECT_EQ(std::string(app.cmdLinePath), quoted);
         },
         [](const Files& f) { return Opened(true, false, f.folder + "my wads.wad"); }, {}},
        {"command-line path in quotes, followed by a blank",
         [this](const Files& f) {
             // The blank after the closing quote must not become a part of the path.
             std::string quoted = "\"" + f.wad + "\" ";
             Start(quoted.c_str());
             EXPECT_EQ(std::string(app.cmdLinePath), quoted);
         },
         [](const Files& f) { return Opened(true, false, f.wad); }, {}},
        {"command-line load fails, warned before the frame is shown",
         [this](const Files& f) {
             // The box comes up inside Start, so the look at the frame is made from the answer
             // itself; after Start it would be too late.
             Expect(kCouldNotOpen,
                    Inspect([](HWND) { EXPECT_FALSE(IsWindowVisible(app.frameWnd)); }, IDOK));
             Start(f.bad.c_str());
         },
         [](const Files&) { return NoDocument(false, ""); }, {kCouldNotOpen}},
        {"command-line path longer than a path buffer",
         [this](const Files& f) {
             // The name alone is longer than kPathSize characters, so with the folder before it
             // the path cannot fit; it must be refused as a whole and not cut to some other path.
             std::string path = f.folder + std::string(kPathSize, 'a') + ".wad";
             Expect(kCouldNotOpen, Press(IDOK));
             Start(path.c_str());
         },
         [](const Files&) { return NoDocument(false, ""); }, {kCouldNotOpen}},
        {"Close keeps currentPath",
         [this](const Files& f) {
             Start(f.wad.c_str());
             Command(IDM_CLOSE);
         },
         [](const Files& f) { return NoDocument(false, f.wad); }, {}},
        {"Save As, name typed without extension",
         [this](const Files& f) {
             Start();
             Command(IDM_NEW);
             // The extension is added to the typed name, so the file is looked for as saved.wad. A
             // new WAD has 0 entries.
             Expect("Save As", ChooseFile(f.folder + "saved"));
             Command(IDM_SAVEAS);
             EXPECT_EQ(HeaderCount(ReadFile(f.folder + "saved.wad")), 0);
         },
         [](const Files& f) { return Opened(true, true, f.folder + "saved.wad"); }, {"Save As"}},
        {"Save As, dialog cancelled",
         [this](const Files& f) {
             Start(f.wad.c_str());
             EditDocument();
             Expect("Save As", Press(IDCANCEL));
             Command(IDM_SAVEAS);
         },
         [](const Files& f) { return Opened(false, false, f.wad); }, {"Save As"}},
        {"Save with hasFileName writes without asking",
         [this](const Files& f) {
             Start();
             NewNamedDocument(f.folder + "saved.wad");
             // On disk are 0 entries from the Save As; the edit makes it 1. That the count is 1
             // afterwards, with a single Save As shown, means the second save wrote to the same
             // file unasked.
             EditDocument();
             Command(IDM_SAVE);
             EXPECT_EQ(HeaderCount(ReadFile(f.folder + "saved.wad")), 1);
         },
         [](const Files& f) { return Opened(true, true, f.folder + "saved.wad"); }, {"Save As"}},
        {"Save after Open asks for a name",
         [this](const Files& f) {
             // A document opened from a file has hasFileName 0, so Save goes to the name dialog
             // instead of writing over the source. SmallWad's 2 entries and the edit make 3 in the
             // new file, and the opened file keeps its bytes.
             Start(f.wad.c_str());
             EditDocument();
             Expect("Save As", ChooseFile(f.folder + "named.wad"));
             Command(IDM_SAVE);
             EXPECT_EQ(HeaderCount(ReadFile(f.folder + "named.wad")), 3);
             EXPECT_EQ(ReadFile(f.wad), SmallWad());
         },
         [](const Files& f) { return Opened(true, true, f.folder + "named.wad"); }, {"Save As"}},
        {"Save of an untitled document, name dialog cancelled",
         [this](const Files&) {
             Start();
             Command(IDM_NEW);
             Expect("Save As", Press(IDCANCEL));
             Command(IDM_SAVE);
         },
         [](const Files&) { return Opened(false, false, ""); }, {"Save As"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The files are made again for each case, before its steps, so a case starts from the same
        // doc.wad, other.wad and bad.wad.
        Files files;
        c.steps(files);
        EXPECT_EQ(ObservedLine(), c.expected(files).Line());
        EXPECT_EQ(DescribeAll(Shown()), c.shown);
        for (const ShownWindow& shown : Shown()) {
            if (shown.text == kCouldNotOpen) {
                EXPECT_EQ(shown.caption, "Tarvok");
                EXPECT_EQ(shown.icon, static_cast<UINT>(MB_ICONWARNING));
                EXPECT_EQ(shown.buttons, std::vector<int>{IDOK});
                EXPECT_EQ(shown.owner, app.frameWnd);
            }
        }
        Restart();
    }
}

// The three save questions with every answer. A Yes whose save did not happen (no name chosen,
// the write failed) stops the command as Cancel does.
enum class Reply { Cancel, No, Yes, YesNameCancelled, YesWriteFails };

// Where the command stands after the answer: stopped, the document as the question found it, or
// gone on to its end.
enum class End {
    Unchanged,
    NewUntitled,  // a new, empty, untitled document, not yet saved
    OtherOpened,  // other.wad open, unchanged; hasFileName stays as it was
    Closed,       // no document; currentPath and hasFileName stay as they were
    Ended,        // the program has ended with exit code 0
};

// One End for each Reply, in the order of the enum, so a row of the table below reads as the five
// answers to one command's question.
struct QuestionCase {
    const char* name;
    int command;  // 0: log-off (WM_QUERYENDSESSION)
    const char* question;
    End cancel, no, yes, yesNameCancelled, yesWriteFails;
};

// Gives the test framework a readable name for a parameter in its messages. It is found through
// the type's namespace, so it has to stay beside QuestionCase.
void PrintTo(const QuestionCase& c, std::ostream* out)
{
    *out << c.name;
}

class SaveQuestionTest : public DocumentTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(SaveQuestionTest, AnswerDecidesWhetherTheCommandGoesOn)
{
    const QuestionCase& command = GetParam();
    const struct {
        const char* label;
        Reply reply;
        int button;  // pressed in the question
        End end;
        // Only a Yes whose save goes through changes the file; after No the command goes on, but
        // the change is lost.
        bool written;  // the document's file holds the change
    } replies[] = {
        {"Cancel", Reply::Cancel, IDCANCEL, command.cancel, false},
        {"No", Reply::No, IDNO, command.no, false},
        {"Yes", Reply::Yes, IDYES, command.yes, true},
        {"Yes, then the name dialog cancelled", Reply::YesNameCancelled, IDYES,
         command.yesNameCancelled, false},
        {"Yes, then the write fails", Reply::YesWriteFails, IDYES, command.yesWriteFails, false},
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply.label);
        Files files;
        const std::string document = files.folder + "named.wad";
        Start();
        if (reply.reply == Reply::YesNameCancelled) {
            // A new document counts as unsaved from the start, so the question comes without an
            // edit.
            Command(IDM_NEW);  // untitled, so Save asks for a name
        } else {
            NewNamedDocument(document);  // an empty WAD on disk
            EditDocument();
            // The attribute is set after the first Save As has written the file, so it is the save
            // from the question that fails.
            if (reply.reply == Reply::YesWriteFails)
                SetFileAttributesA(document.c_str(), FILE_ATTRIBUTE_READONLY);
        }
        // Kept for the owner checks, which also run after the Exit that ends the program.
        const HWND frame = app.frameWnd;
        const std::string pathBefore = app.currentPath;
        const bool namedBefore = app.hasFileName;
        const std::vector<uint8_t> fileBefore = ReadFile(document);
        // Drops the Save As that the preparation showed, so that shown[0] below is the question.
        TakeShown();

        Expect(command.question, Press(reply.button));
        if (reply.reply == Reply::YesNameCancelled)
            Expect("Save As", Press(IDCANCEL));
        if (reply.reply == Reply::YesWriteFails)
            Expect(kCouldNotSave, Press(IDOK));
        // The Open dialog comes up only where the command goes on, so its answer is prepared for
        // No and for the successful Yes alone.
        if (reply.end == End::OtherOpened)
            Expect("Open", ChooseFile(files.other));

        LRESULT answer = 0;
        // -1 stands for a program that did not end, and is what ExitProgram is expected to give
        // when the exit was stopped.
        int exitCode = -1;
        if (command.command == 0)
            answer = SendMessageA(app.frameWnd, WM_QUERYENDSESSION, 0, 0);
        else if (command.command == IDM_EXIT)
            exitCode = ExitProgram();
        else
            Command(command.command);
        Pump();

        std::vector<ShownWindow> shown = TakeShown();
        ASSERT_FALSE(shown.empty());
        const ShownWindow& question = shown[0];
        EXPECT_EQ(question.text, command.question);
        EXPECT_EQ(question.caption, "Tarvok");
        EXPECT_EQ(question.icon, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(question.buttons, (std::vector<int>{IDYES, IDNO, IDCANCEL}));
        // Cancel is the default, so a hasty Enter neither writes the file nor loses the change.
        EXPECT_EQ(question.defaultButton, IDCANCEL);
        EXPECT_EQ(question.owner, frame);
        if (reply.reply == Reply::YesWriteFails) {
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[1].text, kCouldNotSave);
            EXPECT_EQ(shown[1].caption, "Tarvok");
            EXPECT_EQ(shown[1].icon, static_cast<UINT>(MB_ICONWARNING));
            EXPECT_EQ(shown[1].buttons, std::vector<int>{IDOK});
            EXPECT_EQ(shown[1].owner, frame);
        }
        // The document with the change has one entry. In the other cases the file is compared byte
        // by byte with its state before the command; this includes the read-only file.
        if (reply.written)
            EXPECT_EQ(HeaderCount(ReadFile(document)), 1);
        else
            EXPECT_EQ(ReadFile(document), fileBefore);

        // A log-off query that is allowed closes the document but leaves the program running,
        // since WM_ENDSESSION has not been sent yet.
        EXPECT_EQ(ProgramRunning(), reply.end != End::Ended);
        if (command.command == IDM_EXIT) {
            EXPECT_EQ(exitCode, reply.end == End::Ended ? 0 : -1);
        }
        if (command.command == 0) {
            EXPECT_EQ(answer != 0, reply.end != End::Unchanged) << "log-off allowed";
        }
        switch (reply.end) {
        case End::Unchanged:
            // The document still counts as changed after the stop, and its path and name flag must
            // be those from before, even when a Yes has tried to save.
            EXPECT_EQ(ObservedLine(), Opened(false, namedBefore, pathBefore).Line());
            break;
        case End::NewUntitled:
            EXPECT_EQ(ObservedLine(), Opened(false, false, "").Line());
            break;
        case End::OtherOpened:
            EXPECT_EQ(ObservedLine(), Opened(true, namedBefore, files.other).Line());
            break;
        case End::Closed:
            EXPECT_EQ(ObservedLine(), NoDocument(namedBefore, pathBefore).Line());
            break;
        case End::Ended:
            break;
        }
        Restart();
    }
}

// Five commands with five answers each make 25 runs. Exit and LogOff differ in one point: No and
// Yes end the program for Exit, and leave it running without a document for LogOff. The names
// become parts of the test names, so they must consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, SaveQuestionTest,
    // After: Cancel, No, Yes, Yes then no name chosen, Yes then the write fails.
    ::testing::Values(
        QuestionCase{"New", IDM_NEW, "Save current wad before creating a new one?",
                     End::Unchanged, End::NewUntitled, End::NewUntitled, End::Unchanged,
                     End::Unchanged},
        QuestionCase{"Open", IDM_OPEN, "Save current wad before opening a new one?",
                     End::Unchanged, End::OtherOpened, End::OtherOpened, End::Unchanged,
                     End::Unchanged},
        QuestionCase{"Close", IDM_CLOSE, "Save current wad before closing it?", End::Unchanged,
                     End::Closed, End::Closed, End::Unchanged, End::Unchanged},
        QuestionCase{"Exit", IDM_EXIT, "Save current wad before closing it?", End::Unchanged,
                     End::Ended, End::Ended, End::Unchanged, End::Unchanged},
        QuestionCase{"LogOff", 0, "Save current wad before closing it?", End::Unchanged,
                     End::Closed, End::Closed, End::Unchanged, End::Unchanged}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.name); });

TEST_F(DocumentTest, LogOffRefusedByCancelLeavesTheProgramWorking)
{
    Files files;
    Start(files.wad.c_str());
    EditDocument();
    Expect("Save current wad before closing it?", Press(IDCANCEL));
    EXPECT_EQ(SendMessageA(app.frameWnd, WM_QUERYENDSESSION, 0, 0), 0);
    // Windows called the log-off off: nothing was released, and the document saves as before.
    SendMessageA(app.frameWnd, WM_ENDSESSION, FALSE, 0);
    Pump();
    // The file came from the command line and hasFileName is not set, so Save asks. SmallWad's 2
    // entries plus the edit make the 3 that are counted.
    Expect("Save As", ChooseFile(files.folder + "after.wad"));
    Command(IDM_SAVE);
    EXPECT_EQ(HeaderCount(ReadFile(files.folder + "after.wad")), 3);
    EXPECT_EQ(ObservedLine(), Opened(true, true, files.folder + "after.wad").Line());
    EXPECT_EQ(ExitProgram(), 0);
}

// Inside a modal window, as Windows delivers them there: a log-off query that is then called
// off, and a close request. Neither may close anything under the window; the log-off may go on
// only when nothing unsaved would be lost.
void LogOffAndCloseInside(const char* window)
{
    SCOPED_TRACE(std::string("inside ") + window);
    // No question is put while the modal window is up, so the reply depends on the flags: refuse
    // with a changed document, allow otherwise.
    const bool unsaved = app.docOpen && !app.docSaved;
    EXPECT_EQ(SendMessageA(app.frameWnd, WM_QUERYENDSESSION, 0, 0) != 0, !unsaved);
    SendMessageA(app.frameWnd, WM_ENDSESSION, FALSE, 0);
    // The close request is taken but not carried out here; the frame, the document and the
    // directory window must still be there for the command under the modal window.
    EXPECT_EQ(SendMessageA(app.frameWnd, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(app.frameWnd));
    EXPECT_TRUE(app.docOpen);
    EXPECT_TRUE(IsWindow(app.dirWnd));
    ASSERT_NE(app.currentPath, nullptr);
}

Answer RequestsThen(const char* window, Answer answer)
{
    // window and answer are captured by value, as the lambda runs after this function has
    // returned. The requests come first because the answer closes the modal window.
    return [window, answer](HWND shown) {
        LogOffAndCloseInside(window);
        answer(shown);
    };
}

// Every kind of modal window that the frame and the directory window open: the close request
// waits until the window has closed and its command has finished, and then ends the program.
TEST_F(DocumentTest, CloseAndLogOffInsideAModalWindowWaitForItsCommand)
{
    const std::string iwadDialog = "Choose IWAD";
    const struct {
        const char* window;  // its caption, or a box's text
        int command;
        bool changed;        // the document before the command
        std::function<Answer(const Files&)> answer;
        const char* closeQuestion;  // asked when the put-off close runs, answered No
        std::function<void(const Files&)> check;
    } cases[] = {
        {"Save current wad before creating a new one?", IDM_NEW, true,
         [](const Files&) { return Press(IDNO); }, "Save current wad before closing it?",
         [](const Files&) {}},
        {"Open", IDM_OPEN, false, [](const Files&) { return Press(IDCANCEL); }, nullptr,
         [](const Files&) {}},
        {"Save As", IDM_SAVEAS, false, [](const Files&) { return Press(IDCANCEL); }, nullptr,
         [](const Files&) {}},
        {"Import Lump", IDM_IMPORT, false, [](const Files&) { return Press(IDCANCEL); }, nullptr,
         [](const Files&) {}},
        {"Export Lump", IDM_EXPORT, false,
         [](const Files& f) { return ChooseFile(f.folder + "out.lmp"); }, nullptr,
         [](const Files& f) {
             // With item 0 selected the export writes LUMPA, whose four bytes are DATA. That the
             // file is complete shows that the requests in the dialog did not disturb the command.
             EXPECT_EQ(ReadFile(f.folder + "out.lmp"), (std::vector<uint8_t>{'D', 'A', 'T', 'A'}));
         }},
        {"New Entry Name", IDM_NEWENTRY, false, [](const Files&) { return Press(IDCANCEL); },
         nullptr, [](const Files&) {}},
        {"Rename Entry", IDM_RENAMEENTRY, false, [](const Files&) { return Press(IDCANCEL); },
         nullptr, [](const Files&) {}},
        {"Choose IWAD", IDM_CHOOSEIWAD, false, [](const Files&) { return Press(IDCANCEL); },
         nullptr, [](const Files&) {}},
        {"About Tarvok", IDM_ABOUT, false, [](const Files&) { return Press(IDOK); }, nullptr,
         [](const Files&) {}},
        {"Clipboard is empty", IDM_PASTE, false, [](const Files&) { return Press(IDOK); }, nullptr,
         [](const Files&) {}},
        // The file dialog of Choose IWAD's Add, which Choose IWAD owns; both are cancelled.
        {"OpenIWAD", IDM_CHOOSEIWAD, false,
         [](const Files&) {
             return [](HWND fileDialog) {
                 // The chooser is looked up before its file dialog is closed, and cancelled after
                 // it, since it is still waiting below the file dialog.
                 HWND chooser = GetWindow(fileDialog, GW_OWNER);
                 Press(IDCANCEL)(fileDialog);
                 Press(IDCANCEL)(chooser);
             };
         },
         nullptr, [](const Files&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        Files files;
        Start(files.wad.c_str());
        if (c.changed)
            EditDocument();
        Expect(c.window, RequestsThen(c.window, c.answer(files)));
        // Add is pressed in the chooser to bring up the file dialog. This answer is set up second
        // although the chooser opens first, so answers are found by title and not by order.
        if (c.window == std::string("OpenIWAD"))
            Expect(iwadDialog, [](HWND chooser) {
                SendDlgItemMessageA(chooser, IDC_IWADLIST, LB_SETCURSEL, 1, 0);
                Press(IDC_ADDIWAD)(chooser);
            });
        // After No, New has left an untitled document that is unsaved again, so the put-off close
        // asks once more. In the other cases nothing is unsaved and the program ends without a
        // question.
        if (c.closeQuestion)
            Expect(c.closeQuestion, Press(IDNO));
        Command(c.command);
        c.check(files);
        EXPECT_FALSE(ProgramRunning()) << "the close request was carried out afterwards";
        EXPECT_EQ(ExitCode(), 0);
        Restart();
    }
}

// The two requests of a log-off and a taskkill inside New's question, then Cancel to the close
// question: the new document stays as New made it, and the program still closes normally.
TEST_F(DocumentTest, ClosePutOffByNewsQuestionCanBeCancelledAndTheProgramClosesLater)
{
    Files files;
    Start(files.wad.c_str());
    EditDocument();
    Expect("Save current wad before creating a new one?",
           RequestsThen("New's question", Press(IDNO)));
    Expect("Save current wad before closing it?", Press(IDCANCEL));
    Command(IDM_NEW);
    EXPECT_EQ(DescribeAll(Shown()), (std::vector<std::string>{
                                        "Save current wad before creating a new one?",
                                        "Save current wad before closing it?"}));
    EXPECT_EQ(ObservedLine(), Opened(false, false, "").Line());
    EXPECT_EQ(app.currentWad->numEntries, 0);
    Expect("Save current wad before closing it?", Press(IDNO));
    EXPECT_EQ(ExitProgram(), 0);
}

// A log-off inside Import's file dialog, called off: the import goes on with the entry it was
// started for, and the program closes normally afterwards.
TEST_F(DocumentTest, LogOffInsideImportsFileDialogClosesNothingAndTheImportGoesOn)
{
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed document" : "unchanged document");
        Files files;
        const std::string lump = files.folder + "known.lmp";
        WriteFile(lump, {1, 2, 3, 4, 5});
        Start(files.wad.c_str());
        // Changing the type marks the document as changed and leaves the entries alone, so LUMPA
        // is still entry 0 in both runs.
        if (changed)
            Command(IDM_CHANGETYPE);
        LRESULT logOff = -1;
        Expect("Import Lump", [&](HWND dialog) {
            logOff = SendMessageA(app.frameWnd, WM_QUERYENDSESSION, 0, 0);
            SendMessageA(app.frameWnd, WM_ENDSESSION, FALSE, 0);
            ChooseFile(lump)(dialog);
        });
        Command(IDM_IMPORT);
        // The log-off is refused for unsaved changes, and neither reply may stop the import: the
        // entry keeps its name and takes the 5 new bytes.
        EXPECT_EQ(logOff != 0, !changed) << "log-off allowed";
        ASSERT_EQ(app.currentWad->numEntries, 2);
        EXPECT_EQ(std::string(app.currentWad->entries[0].name), "LUMPA");
        ASSERT_EQ(app.currentWad->entries[0].size, 5);
        EXPECT_EQ(std::vector<uint8_t>(app.currentWad->lumpData[0], app.currentWad->lumpData[0] + 5),
                  (std::vector<uint8_t>{1, 2, 3, 4, 5}));
        // Import itself changes the document, so the line is the same in both runs and the exit
        // asks in both.
        EXPECT_EQ(ObservedLine(), Opened(false, false, files.wad).Line());
        Expect("Save current wad before closing it?", Press(IDNO));
        EXPECT_EQ(ExitProgram(), 0);
        Restart();
    }
}

TEST_F(DocumentTest, SaveDialogAsksBeforeReplacingAFile)
{
    const struct {
        const char* name;
        int reply;  // to the dialog's own question
        bool replaced;
    } cases[] = {{"Yes replaces the file", IDYES, true}, {"No, then Cancel", IDNO, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Files files;
        Start();
        Command(IDM_NEW);
        // doc.wad was made by Files, so the dialog finds an existing file and asks.
        Expect("Save As", ChooseFile(files.wad));
        // After No the file dialog is still open and must be cancelled too, or the command would
        // never come back.
        Expect(kReplaceQuestion, c.replaced ? Press(c.reply) : PressThenCancelFileDialog(c.reply));
        Command(IDM_SAVEAS);
        std::vector<ShownWindow> shown = Shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].owner, shown[0].window) << "the replace question is the dialog's own";
        EXPECT_EQ(shown[1].buttons, (std::vector<int>{IDYES, IDNO}));
        if (c.replaced) {
            EXPECT_EQ(HeaderCount(ReadFile(files.wad)), 0);
            EXPECT_EQ(ObservedLine(), Opened(true, true, files.wad).Line());
        } else {
            EXPECT_EQ(ReadFile(files.wad), SmallWad());
            EXPECT_EQ(ObservedLine(), Opened(false, false, "").Line());
        }
        Restart();
    }
}

TEST_F(DocumentTest, OpenDialogRefusesAMissingFile)
{
    Files files;
    Start(files.wad.c_str());
    Expect("Open", ChooseFile(files.folder + "missing.wad"));
    // OK closes the message alone; the Open dialog stays up for another try, so it is cancelled as
    // well.
    Expect(kNoSuchFile, PressThenCancelFileDialog(IDOK));
    Command(IDM_OPEN);
    std::vector<ShownWindow> shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].owner, shown[0].window);
    EXPECT_EQ(ObservedLine(), Opened(true, false, files.wad).Line());
}

// Every Choose operation: its title, the first filter pair selected, and a Cancel that answers
// false and leaves currentPath as it was. Before each, an import in which the user chose the
// second pair, "All Files (*.*)": the dialog writes that choice back into the shared record.
TEST_F(DocumentTest, FileDialogsShowTheirTitleAndFirstFilterAndCancelChangesNothing)
{
    const struct {
        const char* name;
        // Plain function pointers suffice; ChooseIwadFile needs a lambda around it because its
        // second parameter has a default, which a pointer with one parameter cannot use.
        bool (*choose)(char*);
        const char* title;
        const char* filter;
    } dialogs[] = {
        {"ChooseWadToOpen", ChooseWadToOpen, "Open", "Doom Files (*.WAD)"},
        {"ChooseWadToSave", ChooseWadToSave, "Save As", "Doom Files (*.WAD)"},
        {"ChooseIwadFile", [](char* path) { return ChooseIwadFile(path); }, "OpenIWAD",
         "Doom Files (*.WAD)"},
        {"ChooseLumpToImport", ChooseLumpToImport, "Import Lump", "Doom Lumps (*.LMP)"},
        {"ChooseLumpToExport", ChooseLumpToExport, "Export Lump", "Doom Lumps (*.LMP)"},
    };
    Files files;
    Start(files.wad.c_str());
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        Expect("Import Lump", [&files](HWND dialog) {
            // The combo box's notifications of a user's pick.
            SendDlgItemMessageA(dialog, cmb1, CB_SETCURSEL, 1, 0);
            // CB_SETCURSEL by itself sends no notification to the dialog, so the two that a real
            // pick causes are sent after it.
            for (WORD notification : {CBN_SELCHANGE, CBN_SELENDOK})
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(cmb1, notification),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, cmb1)));
            ChooseFile(files.other)(dialog);
        });
        char imported[kPathSize] = "";
        ASSERT_TRUE(ChooseLumpToImport(imported));
        // Takes the import's dialog off the list, so that the next list holds one window, the
        // dialog of this case.
        TakeShown();

        std::string filter;
        // The text has to be read in the answer, while the dialog still exists; the second pair
        // chosen before must not show here.
        Expect(d.title, Inspect(
                            [&filter](HWND dialog) {
                                char text[64] = "";
                                GetDlgItemTextA(dialog, cmb1, text, sizeof text);  // file type
                                filter = text;
                            },
                            IDCANCEL));
        char path[kPathSize] = "";
        EXPECT_FALSE(d.choose(path));
        std::vector<ShownWindow> shown = TakeShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, d.title);
        EXPECT_EQ(shown[0].owner, app.frameWnd);
        EXPECT_EQ(filter, d.filter);
        EXPECT_EQ(std::string(app.currentPath), files.wad);
    }
}

TEST_F(DocumentTest, ChoosingAnIwadLeavesTheDocumentPathAndRefusesASecondDialog)
{
    Files files;
    Start(files.wad.c_str());
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, app.frameWnd,
                                 nullptr, nullptr, nullptr);
    // Starts as true, so that the check for false also fails when the answer never ran.
    bool secondDialog = true;
    Expect("OpenIWAD", [&](HWND dialog) {
        char second[kPathSize] = "";
        // Called while the first dialog is open: it must return false and show no window of its
        // own, which the count of 1 below confirms.
        secondDialog = ChooseIwadFile(second);
        ChooseFile(files.other)(dialog);
    });
    char path[kPathSize] = "";
    EXPECT_TRUE(ChooseIwadFile(path, owner));
    Pump();
    EXPECT_FALSE(secondDialog);
    EXPECT_EQ(std::string(path), files.other);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].owner, owner);
    EXPECT_EQ(ObservedLine(), Opened(true, false, files.wad).Line());
    DestroyWindow(owner);
}

TEST_F(DocumentTest, CloseAllKeepsTheDocumentAndNewDirectoryListsItAgain)
{
    Files files;
    Start(files.wad.c_str());
    EditDocument();
    Command(IDM_CLOSEALL);
    DocState closed = Opened(false, false, files.wad);
    // Opened assumes a shown window, and here the document is open without one; that makes the
    // line expect +NewDir and no window part.
    closed.windowShown = false;
    EXPECT_EQ(ObservedLine(), closed.Line());
    // F3 stands for New Directory, and the edited document comes back in a new window still marked
    // as changed.
    PressKey(VK_F3);
    EXPECT_EQ(ObservedLine(), Opened(false, false, files.wad).Line());
    // Greyed now: F3 sends nothing, so there is still one directory window.
    PressKey(VK_F3);
    EXPECT_EQ(DirectoryWindows().size(), 1u);
    EXPECT_EQ(app.dirWnd, DirectoryWindows()[0]);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(DocumentTest, WindowMenuListActivatesTheChosenChild)
{
    Files files;
    Start(files.wad.c_str());
    HWND other = CreateDefaultChild("other");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(ActiveChild(), other);
    // The MDI client numbers the list in creation order from IDM_FIRSTCHILD.
    Command(IDM_FIRSTCHILD);
    EXPECT_EQ(ActiveChild(), app.dirWnd);
    Command(IDM_FIRSTCHILD + 1);
    EXPECT_EQ(ActiveChild(), other);
}

TEST_F(DocumentTest, WindowMenuListNamesTheDirectoryWindowByItsCaption)
{
    Files files;
    const auto listed = [] {
        char text[kPathSize + 8] = "";
        GetMenuStringA(app.dirMenu.windowPopup, IDM_FIRSTCHILD, text, sizeof text, MF_BYCOMMAND);
        return std::string(text);
    };
    Start();
    Expect("Open", ChooseFile(files.wad));
    Command(IDM_OPEN);
    // The MDI client puts the number with its mnemonic sign before the caption. The entry must
    // follow each change of the caption, not only the one at creation.
    EXPECT_EQ(listed(), "&1 " + files.wad) << "after Open";
    Expect("Save As", ChooseFile(files.folder + "renamed.wad"));
    Command(IDM_SAVEAS);
    EXPECT_EQ(listed(), "&1 " + files.folder + "renamed.wad") << "after Save As";
}

// Real Freedoom files.

TEST_F(DocumentTest, FreedoomOpensFromTheCommandLineAndFromTheOpenDialog)
{
    const std::string freedoom = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(freedoom.empty());
    const int entries = HeaderCount(ReadFile(freedoom));
    // Guards the comparison below: a file that has few entries, or no header and so gives -1,
    // stops the test here.
    ASSERT_GT(entries, 1000);
    for (bool fromDialog : {false, true}) {
        SCOPED_TRACE(fromDialog ? "Open dialog" : "command line");
        if (fromDialog) {
            Start();
            Expect("Open", ChooseFile(freedoom));
            Command(IDM_OPEN);
        } else {
            Start(freedoom.c_str());
        }
        EXPECT_EQ(ObservedLine(), Opened(true, false, freedoom).Line());
        EXPECT_EQ(app.currentWad->numEntries, entries);
        Restart();
    }
}

// The first difference between two WAD files as WADs: type, entry count, and each entry's name,
// size and bytes in directory order; empty when they hold the same WAD.
std::string WadDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    auto fits = [](const std::vector<uint8_t>& bytes, size_t at, size_t length) {
        // The test is written with a subtraction because at + length could wrap round. For 100
        // bytes, at 90 and length 16: 16 <= 10 is false. at <= size is tested first, so the
        // difference cannot go below zero.
        return at <= bytes.size() && length <= bytes.size() - at;
    };
    auto u32 = [](const std::vector<uint8_t>& bytes, size_t at) {
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    // The sizes are tested before the type is read, so a short file is reported as a header
    // difference and not read past its end.
    if (a.size() < 12 || b.size() < 12 || !std::equal(a.begin(), a.begin() + 4, b.begin()))
        return "header";
    const uint32_t count = u32(a, 4);
    if (u32(b, 4) != count)
        return "entry count";
    for (uint32_t i = 0; i < count; ++i) {
        // Each file has its own directory offset, read from byte 8, since the same WAD may be laid
        // out differently in two files.
        const size_t entryA = u32(a, 8) + size_t{16} * i, entryB = u32(b, 8) + size_t{16} * i;
        if (!fits(a, entryA, 16) || !fits(b, entryB, 16))
            return "directory of entry " + std::to_string(i);
        const uint32_t size = u32(a, entryA + 4);
        const size_t lumpA = u32(a, entryA), lumpB = u32(b, entryB);
        // The order of the conditions counts: both lumps must lie inside their files before their
        // bytes are compared. The name is compared as 8 raw bytes, padding included.
        if (u32(b, entryB + 4) != size || !fits(a, lumpA, size) || !fits(b, lumpB, size) ||
            !std::equal(a.begin() + entryA + 8, a.begin() + entryA + 16, b.begin() + entryB + 8) ||
            !std::equal(a.begin() + lumpA, a.begin() + lumpA + size, b.begin() + lumpB))
            return "entry " + std::to_string(i);
    }
    return "";
}

TEST_F(DocumentTest, SaveAsWritesAnUnchangedFreedoomAsItWas)
{
    const std::string freedoom = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(freedoom.empty());
    const std::string plain = TestFolder() + "plain.wad";
    const std::string first = TestFolder() + "first.wad";
    const std::string second = TestFolder() + "second.wad";
    ASSERT_TRUE(CopyFileA(freedoom.c_str(), plain.c_str(), TRUE));
    Start(plain.c_str());
    Expect("Save As", ChooseFile(first));
    Command(IDM_SAVEAS);
    EXPECT_EQ(ObservedLine(), Opened(true, true, first).Line());
    // freedoom2.wad has stray bytes between some lumps that belong to no entry, and a saved WAD
    // holds its entries alone: the same WAD, entry by entry.
    EXPECT_EQ(WadDifference(ReadFile(first), ReadFile(plain)), "");

    // A WAD that the program wrote comes back byte for byte.
    Expect("Open", ChooseFile(first));
    Command(IDM_OPEN);
    Expect("Save As", ChooseFile(second));
    Command(IDM_SAVEAS);
    EXPECT_EQ(ObservedLine(), Opened(true, true, second).Line());
    std::vector<uint8_t> original = ReadFile(first);
    std::vector<uint8_t> written = ReadFile(second);
    EXPECT_EQ(written.size(), original.size());
    // Comparing inside EXPECT_TRUE keeps the bytes of two large files out of the failure message.
    EXPECT_TRUE(written == original) << "the saved WAD differs from the file it was loaded from";
}

TEST_F(DocumentTest, FailedSaveIntoAReadOnlyFileKeepsTheDocumentChangedAndTheFileIntact)
{
    const std::string freedoom = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(freedoom.empty());
    const std::string target = TestFolder() + "readonly.wad";
    ASSERT_TRUE(CopyFileA(freedoom.c_str(), target.c_str(), TRUE));
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    Start(target.c_str());
    EditDocument();
    // Saving under the file's own name makes the dialog ask first; the attribute then makes the
    // write itself fail.
    Expect("Save As", ChooseFile(target));
    Expect(kReplaceQuestion, Press(IDYES));
    Expect(kCouldNotSave, Press(IDOK));
    Command(IDM_SAVEAS);

    std::vector<ShownWindow> shown = Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].text, kCouldNotSave);
    EXPECT_EQ(shown[2].caption, "Tarvok");
    EXPECT_EQ(shown[2].icon, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(shown[2].owner, app.frameWnd);
    // After the failed save the document is still changed, but hasFileName is set already, so the
    // line says changed and named.
    EXPECT_EQ(ObservedLine(), Opened(false, true, target).Line());
    EXPECT_TRUE(ReadFile(target) == ReadFile(freedoom)) << "the read-only file was changed";

    // Nothing is left behind beside it.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((TestFolder() + "*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // FindFirstFileA has already delivered one name, so the loop handles a result before it asks
    // for the next. A temporary file left by the failed save would turn up as a second name.
    do {
        if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..")
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_EQ(names, std::vector<std::string>{"readonly.wad"});
}
