// The information panel: the info line's columns and what the dump area shows for each kind of
// entry and selection.
#include <cstring>

#include "dirwin/dir_window.h"
#include "dirwin/entry_info.h"
#include "dirwin/entry_list.h"
#include "pellam.h"
#include "resource.h"
#include "tests/ui/document_fixture.h"
#include "tests/ui/harness.h"

using namespace ui;

namespace {

// Copies exactly name.size() bytes over a zeroed record, so a short name ends in NULs, an
// eight-character one has no terminator, and a NUL inside the name is kept along with what follows
// it. The name must fit the field, as nothing here checks its length.
WadDirEntry Entry(const std::string& name, uint32_t size)
{
    WadDirEntry entry = {};
    std::memcpy(entry.name, name.data(), name.size());
    // The field is signed: 0xFFFFFFFF is stored as -1, and the line must still print it as
    // 4294967295.
    entry.size = static_cast<int32_t>(size);
    return entry;
}

TEST(InfoLine, EachFieldStandsInItsColumns)
{
    // Name and type are std::string because some cases hold NUL bytes, which need an explicit
    // length: std::string("AB\0CD", 5) keeps all five characters where a plain literal would stop
    // after "AB".
    const struct {
        const char* label;
        std::string name;
        uint32_t size;
        std::string type;
        const char* line;
    } cases[] = {
        {"PLAYPAL in an IWAD", "PLAYPAL", 10752, "IWAD",
         "PLAYPAL        10752 bytes dec      2A00 bytes hex   Wad type: IWAD"},
        {"sprite name with a bracket", "VILE[1", 1234, "PWAD",
         "VILE 1          1234 bytes dec       4D2 bytes hex   Wad type: PWAD"},
        {"zero-length marker keeps its underscore", "F_START", 0, "PWAD",
         "F_START            0 bytes dec         0 bytes hex   Wad type: PWAD"},
        {"bytes behind a NUL still show", std::string("AB\0CD", 5), 16, "PWAD",
         "AB CD             16 bytes dec        10 bytes hex   Wad type: PWAD"},
        {"eight characters, no terminator", "COLORMAP", 8704, "IWAD",
         "COLORMAP        8704 bytes dec      2200 bytes hex   Wad type: IWAD"},
        {"largest size, printed unsigned", "BIG", 0xFFFFFFFFu, "PWAD",
         "BIG       4294967295 bytes dec  FFFFFFFF bytes hex   Wad type: PWAD"},
        {"high bytes, DEL and punctuation blank, case kept", "a\xE9" "b-\x7Fz9", 255, "PWAD",
         "a b  z9          255 bytes dec        FF bytes hex   Wad type: PWAD"},
        {"type tag starting with NUL", "E1M1", 11, std::string("\0WAD", 4),
         "E1M1              11 bytes dec         B bytes hex   Wad type: "},
        {"type tag ends at its first NUL", "E1M1", 11, std::string("PW\0D", 4),
         "E1M1              11 bytes dec         B bytes hex   Wad type: PW"},
    };
    for (const auto& c : cases) {
        // The tag is four bytes with no terminator, and the copy reads four, so each case's type
        // must hold at least that many.
        char type[4];
        std::memcpy(type, c.type.data(), 4);
        EXPECT_EQ(FormatInfoLine(Entry(c.name, c.size), type), c.line) << c.label;
    }
    // Eight columns of name, 12 of decimal size, 10 for " bytes dec", 10 of hex size, 10 for "
    // bytes hex", 13 for the type's label and 4 for the tag make 67.
    EXPECT_EQ(std::strlen(cases[0].line), 67u);
}

class EntryInfoTest : public UiTest {
protected:
    HWND Dump() const { return GetDlgItem(app.dirWnd, IDC_DUMPAREA); }
    HWND Info() const { return GetDlgItem(app.dirWnd, IDC_INFOLINE); }
    HWND List() const { return GetDlgItem(app.dirWnd, IDC_ENTRYLIST); }

    void Select(std::initializer_list<int> items)
    {
        // Index -1 clears every item, so Select({}) leaves nothing selected. LB_SETSEL sends the
        // parent no selection-change notification, which is why the tests call RefreshEntryInfo
        // afterwards.
        SendMessageA(List(), LB_SETSEL, FALSE, -1);
        for (int item : items)
            SendMessageA(List(), LB_SETSEL, TRUE, item);
    }

    // Built by the dump routine itself, so a comparison with it shows which entry the panel chose,
    // not that the text is right; the keyboard test checks literal text.
    std::string ExpectedDump(int index)
    {
        std::string dump;
        PellamGetHexEntry(dump, index, app.currentWad, DirDumpLines());
        return dump;
    }

    std::string ExpectedInfo(int index)
    {
        return FormatInfoLine(app.currentWad->entries[index], app.currentWad->type);
    }
};

TEST_F(EntryInfoTest, PanelFollowsTheKeyboardThroughEveryKindOfEntry)
{
    Start();
    // HUGE has no bytes, only a directory size of 0xFFFFFFFF. The info line shows that size
    // unsigned, while the dump area is expected to treat the entry as empty.
    OpenFixtureDocument({{"PLAYPAL", Bytes(20)},
                         {"F_START", {}},
                         {"HUGE", {}, 0xFFFFFFFF},
                         {"DATA", Bytes(40, 0x41)}},
                        "IWAD");
    SetFocus(List());
    const std::string kZeroLength = "(Entry is zero length)";
    // The steps build on one another: each key moves on from the entry the step before it reached.
    // DATA's 40 bytes make rows of 16, 16 and 8; the short row is padded so its text column stays
    // aligned, and no line break follows it.
    const struct {
        const char* label;
        WORD key;  // 0: the state after the window opened
        int entry;
        std::string info;
        std::string dump;
    } steps[] = {
        {"opened: item 0", 0, 0,
         "PLAYPAL           20 bytes dec        14 bytes hex   Wad type: IWAD",
         "00000000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ................\r\n"
         "00000010  10 11 12 13                                       ...."},
        {"down to the zero-length marker", VK_DOWN, 1,
         "F_START            0 bytes dec         0 bytes hex   Wad type: IWAD", kZeroLength},
        {"down to a size with its top bit set", VK_DOWN, 2,
         "HUGE      4294967295 bytes dec  FFFFFFFF bytes hex   Wad type: IWAD", kZeroLength},
        {"end: the last entry", VK_END, 3,
         "DATA              40 bytes dec        28 bytes hex   Wad type: IWAD",
         "00000000  41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP\r\n"
         "00000010  51 52 53 54 55 56 57 58  59 5A 5B 5C 5D 5E 5F 60  QRSTUVWXYZ[\\]^_`\r\n"
         "00000020  61 62 63 64 65 66 67 68                           abcdefgh"},
        {"home: the first entry again", VK_HOME, 0,
         "PLAYPAL           20 bytes dec        14 bytes hex   Wad type: IWAD",
         "00000000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ................\r\n"
         "00000010  10 11 12 13                                       ...."},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        if (step.key != 0)
            PressKey(step.key);
        // Stops the test on a wrong entry, since every later step would start from the wrong
        // place.
        ASSERT_EQ(FirstSelected(List()), step.entry);
        EXPECT_EQ(WindowText(Info()), step.info);
        EXPECT_EQ(WindowText(Dump()), step.dump);
    }
}

TEST_F(EntryInfoTest, PanelDescribesTheLowestSelectedEntryOrSaysTheSelectionIsInvalid)
{
    Start();
    OpenFixtureDocument({{"A", Bytes(16)}, {"B", Bytes(32)}, {"C", Bytes(48)}, {"D", {}}});

    // The higher item is selected first, so the expected entry 1 is both the lowest and the last
    // one selected; entry 3 is empty and would give a different dump.
    Select({3, 1});
    RefreshEntryInfo(app.dirWnd, DirDumpLines());
    EXPECT_EQ(WindowText(Info()), ExpectedInfo(1));
    EXPECT_EQ(WindowText(Dump()), ExpectedDump(1));

    Select({});
    RefreshEntryInfo(app.dirWnd, DirDumpLines());
    EXPECT_EQ(WindowText(Info()), "(Invalid selection)");
    EXPECT_EQ(WindowText(Dump()), "(Invalid selection)");
}

TEST_F(EntryInfoTest, EmptyDocumentOpensWithAnInvalidSelection)
{
    Start();
    // With no entries there is nothing to select, and no refresh is requested here: opening the
    // window must fill both fields itself.
    OpenFixtureDocument({});
    EXPECT_EQ(WindowText(Info()), "(Invalid selection)");
    EXPECT_EQ(WindowText(Dump()), "(Invalid selection)");
}

}  // namespace
