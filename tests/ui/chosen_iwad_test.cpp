// The chosen IWAD as a second record: which slot counts, when it is read again, and what a path
// that does not load gives.
#include <cstdio>

#include "pellam.h"
#include "tests/ui/harness.h"
#include "ui/chosen_iwad.h"

using namespace ui;

namespace {

class ChosenIwadTest : public UiTest {};

void ChooseSlot(int slot, const std::string& path)
{
    // At most kPathSize bytes are written, the ending null included, so a longer path is cut
    // rather than written past the slot.
    std::snprintf(app.iwadSlots[slot].path, kPathSize, "%s", path.c_str());
    app.iwadIndex = slot;
    app.useIwad = 1;
}

TEST_F(ChosenIwadTest, OnlyALoadableChosenSlotGivesARecord)
{
    Start();
    const std::string freedoom = FreedoomPath("freedoom2.wad");
    ASSERT_FALSE(freedoom.empty());

    EXPECT_EQ(ChosenIwad(), nullptr) << "UseIWAD is not set";
    ChooseSlot(3, freedoom);
    const WadRecord* iwad = ChosenIwad();
    ASSERT_NE(iwad, nullptr);
    EXPECT_GE(PellamGetEntryIndex(iwad, "PLAYPAL"), 0);
    EXPECT_EQ(ChosenIwad(), iwad) << "read once, then kept";

    // Slot 3 still holds a path that loads, so the null record comes from the flag alone.
    app.useIwad = 0;
    EXPECT_EQ(ChosenIwad(), nullptr) << "UseIWAD cleared";
    app.useIwad = 1;
    app.iwadIndex = 4;  // "(empty)"
    EXPECT_EQ(ChosenIwad(), nullptr) << "an empty slot";

    const std::string broken = TestFolder() + "broken.wad";
    // The type is right, but a WAD header has 12 bytes and this file stops after 6, inside the
    // entry count, so the load fails before a directory is found.
    WriteFile(broken, {'P', 'W', 'A', 'D', 1, 0});
    ChooseSlot(5, broken);
    EXPECT_EQ(ChosenIwad(), nullptr) << "a file that does not load";

    ChooseSlot(3, freedoom);
    ASSERT_NE(ChosenIwad(), nullptr) << "the slot chosen again is read again";
    EXPECT_EQ(ChosenIwad()->numEntries, iwad->numEntries);
}

}  // namespace
