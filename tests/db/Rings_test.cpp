// The ids of a window of ring rows, oldest first, across the top of the
// ring.

#include "platform/db/Rings.h"

#include <gtest/gtest.h>

namespace {

using db::ring::MaxId;

TEST(Rings, WindowIdsRunOldestFirstAcrossTheTop)
{
    const struct {
        int32_t end;
        int size;
        int32_t start, olderFirst, olderLast, newerFirst, newerLast;   // newer 1..0: none
    } cases[] = {
        {500, 241, 259, 260, 500, 1, 0},
        {241, 241, 0, 1, 241, 1, 0},
        {240, 241, MaxId - 1, MaxId, MaxId, 1, 240},
        {100, 241, MaxId - 141, MaxId - 140, MaxId, 1, 100},
        // The whole ring: from the row after the head.
        {30000, MaxId, 30000, 30001, MaxId, 1, 30000},
        {MaxId, MaxId, 0, 1, MaxId, 1, 0},
        {0, MaxId, 0, 1, MaxId, 1, 0},
        {1, MaxId, 1, 2, MaxId, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "end " << c.end << ", size " << c.size);
        const db::ring::IdWindow w = db::ring::WindowIds(c.end, c.size);
        EXPECT_EQ(w.start, c.start);
        EXPECT_EQ(w.older.first, c.olderFirst);
        EXPECT_EQ(w.older.last, c.olderLast);
        if (c.newerLast < c.newerFirst) {
            EXPECT_TRUE(w.newer.Empty());
        } else {
            EXPECT_EQ(w.newer.first, c.newerFirst);
            EXPECT_EQ(w.newer.last, c.newerLast);
        }
        const int count = (w.older.last - w.older.first + 1) + (w.newer.Empty() ? 0 : w.newer.last);
        EXPECT_EQ(count, c.size);
    }
}

} // namespace
