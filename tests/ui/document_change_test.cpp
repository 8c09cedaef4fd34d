// How the windows on one document follow each other's changes: an entry found again after the
// directory changed, the directory window hearing of another window's change, and a range of
// entries selected for another window.

#include "dirwin/entry_list.h"
#include "endoom/endoom_window.h"
#include "map/map_window.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"
#include "texture/texture_window.h"
#include "ui/document.h"
#include "ui/entry_ref.h"
#include "ui/mdi_child.h"

using namespace ui;

namespace {

WadRecord Directory(const std::vector<const char*>& names)
{
    WadRecord wad = {};
    PellamDeallocWad(&wad);
    for (const char* name : names)
        PellamInsertEntry(&wad, wad.numEntries, name);
    return wad;
}

// The entry is ENDOOM at 1 of A ENDOOM B C; each edit is made on the record after the ref was
// taken.
TEST(EntryRefTest, FollowsItsOwnEntryByIdAndNeverANamesake)
{
    const struct {
        const char* label;
        void (*edit)(WadRecord* wad);
        int32_t found;
        const char* name;  // its name then
    } cases[] = {
        {"unchanged", [](WadRecord*) {}, 1, "ENDOOM"},
        {"an entry inserted before it", [](WadRecord* w) { PellamInsertEntry(w, 0, "NEW"); }, 2,
         "ENDOOM"},
        {"the entry before it deleted", [](WadRecord* w) { PellamDeleteEntry(w, 0); }, 0,
         "ENDOOM"},
        {"entries behind it deleted",
         [](WadRecord* w) {
             PellamDeleteEntry(w, 3);
             PellamDeleteEntry(w, 2);
         },
         1, "ENDOOM"},
        {"renamed", [](WadRecord* w) { PellamRenameEntry(w, 1, "ENDTEXT"); }, 1, "ENDTEXT"},
        {"new bytes",
         [](WadRecord* w) {
             const uint8_t bytes[] = {1, 2, 3};
             PellamReplaceEntryBytes(w, 1, bytes, 3);
         },
         1, "ENDOOM"},
        {"deleted", [](WadRecord* w) { PellamDeleteEntry(w, 1); }, -1, "ENDOOM"},
        {"deleted, with a namesake behind it",
         [](WadRecord* w) {
             PellamInsertEntry(w, 3, "ENDOOM");
             PellamDeleteEntry(w, 1);
         },
         -1, "ENDOOM"},
        {"deleted and one of its name put in its place",
         [](WadRecord* w) {
             PellamDeleteEntry(w, 1);
             PellamInsertEntry(w, 1, "ENDOOM");
         },
         -1, "ENDOOM"},
        {"everything deleted", [](WadRecord* w) { PellamDeallocWad(w); }, -1, "ENDOOM"},
    };
    for (const auto& c : cases) {
        WadRecord wad = Directory({"A", "ENDOOM", "B", "C"});
        EntryRef ref = RefToEntry(wad, 1);
        c.edit(&wad);
        EXPECT_EQ(ResolveEntry(wad, ref), c.found) << c.label;
        EXPECT_EQ(EntryName(ref), c.name) << c.label;
        if (c.found >= 0) {
            EXPECT_EQ(ref.index, c.found) << c.label << ": the new place is remembered";
        }
        PellamDeallocWad(&wad);
    }
}

class DocumentChangeTest : public UiTest {
protected:
    HWND List() const { return GetDlgItem(app.dirWnd, IDC_ENTRYLIST); }
    HWND Info() const { return GetDlgItem(app.dirWnd, IDC_INFOLINE); }
};

TEST_F(DocumentChangeTest, AChangeFromAnotherWindowReachesTheDirectoryWindow)
{
    Start();
    OpenFixtureDocument({{"FIRST", Bytes(4)}, {"SECOND", Bytes(8)}});
    HWND other = CreateDefaultChild("other");

    // Only lump bytes: the list keeps its items and selection, the panel reads the entry again.
    SendMessageA(List(), LB_SETSEL, FALSE, -1);
    SendMessageA(List(), LB_SETSEL, TRUE, 1);
    const char name[9] = "SECOND";  // the call takes all 8 name bytes
    PellamReplaceEntry(app.currentWad, 1, name, Bytes(300).data(), 300);
    MarkDocumentChanged(other, DocumentChange::lump);
    EXPECT_EQ(app.docSaved, 0);
    EXPECT_FALSE(IsGreyed(app.dirMenu.menu, IDM_SAVE));
    EXPECT_EQ(FirstSelected(List()), 1);
    EXPECT_EQ(WindowText(Info()).substr(0, 26), "SECOND           300 bytes");

    // Entries came: the list is filled again.
    PellamInsertEntry(app.currentWad, 0, "THIRD");
    MarkDocumentChanged(other, DocumentChange::directory);
    ASSERT_EQ(SendMessageA(List(), LB_GETCOUNT, 0, 0), 3);
    char first[16] = "";
    SendMessageA(List(), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, "THIRD");
}

// An entry window opens on an entry only (CreateEntryWindow): made without one, it refuses to
// open and leaves the frame as it was.
TEST_F(DocumentChangeTest, EntryWindowsRefuseToOpenWithoutAnEntry)
{
    Start();
    OpenFixtureDocument({{"ENDOOM", Bytes(4000)}});
    for (const char* className : {kEndoomWindowClass, kMapWindowClass, kTextureWindowClass}) {
        SCOPED_TRACE(className);
        EXPECT_EQ(CreateMdiChild(className, "no entry"), nullptr);
        EXPECT_TRUE(ChildrenOfClass(className).empty());
        EXPECT_EQ(GetMenu(app.frameWnd), app.dirMenu.menu);
    }
}

TEST_F(DocumentChangeTest, ARangeSelectedForAnotherWindowStandsAloneWithThePanelOnItsFirst)
{
    Start();
    OpenFixtureDocument({{"MAP01", {}}, {"THINGS", Bytes(10)}, {"LINEDEFS", Bytes(14)}, {"MAP02", {}}});
    SendMessageA(List(), LB_SETSEL, TRUE, 3);
    SendMessageA(app.dirWnd, MSG_SELECT_ENTRIES, 0, 3);
    EXPECT_EQ(SelectedEntries(List()).Count(), 3);
    EXPECT_EQ(FirstSelected(List()), 0);
    EXPECT_EQ(SendMessageA(List(), LB_GETCARETINDEX, 0, 0), 0);
    EXPECT_EQ(WindowText(Info()).substr(0, 5), "MAP01");
}

}  // namespace
