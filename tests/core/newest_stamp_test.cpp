#include <gtest/gtest.h>

#include "core/newest_stamp.h"

TEST(NewestStamp, OnlyTheLastTicketPublishes)
{
    NewestStamp stamp;
    const auto first = stamp.next();
    const auto second = stamp.next();
    // The older reply that lands last is dropped; the newer one still counts.
    EXPECT_FALSE(stamp.isNewest(first));
    EXPECT_TRUE(stamp.isNewest(second));
}

TEST(NewestStamp, DropMakesEveryTicketStale)
{
    NewestStamp stamp;
    const auto ticket = stamp.next();
    stamp.drop();
    EXPECT_FALSE(stamp.isNewest(ticket));
    // A ticket never given out is not the newest either: a fresh stamp publishes nothing yet.
    EXPECT_FALSE(NewestStamp().isNewest(1));
    EXPECT_TRUE(stamp.isNewest(stamp.next()));
}
