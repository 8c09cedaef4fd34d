#include <gtest/gtest.h>

#include "pellam.h"

TEST(Pellam, RecordIsSixteenBytesPerEntry)
{
    EXPECT_EQ(sizeof(WadDirEntry), 16u);
}
