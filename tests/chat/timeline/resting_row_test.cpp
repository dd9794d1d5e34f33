#include <gtest/gtest.h>

#include "chat/store/chat_store.h"
#include "chat/timeline/reading_hold.h"
#include "chat/timeline/resting_row.h"

using namespace Qt::StringLiterals;

namespace resting_row_test_file {

namespace {

ChatRow messageRow(qint64 seq, const QString &role, const QString &text,
    std::optional<QList<ChatAttachment>> attachments = std::nullopt)
{
    ChatMessage message;
    message.seq = seq;
    message.role = role;
    message.text = text;
    message.attachments = std::move(attachments);
    return ChatRow {message};
}

TEST(RestingRow, WhichRowsMayRest)
{
    ReadingHold hold;
    ChatStore &store = ChatStore::shared();
    ChatLane lane;
    lane.id = u"run_a"_s;
    lane.after = 4;
    const ChatRow laneRow {lane};
    struct Case
    {
        const char *name;
        ChatRow row;
        bool restable;
    };
    const Case cases[] = {
        {"plainMessage", messageRow(5, u"assistant"_s, u"Done."_s), true},
        {"ownDeliveredMessage", messageRow(6, u"user"_s, u"Thanks"_s), true},
        {"unconfirmedTurn", messageRow(0, u"user"_s, u"Thanks"_s), false},
        {"routeCard", messageRow(7, u"assistant"_s, u"  \U0001F9ED fast route"_s), false},
        {"routeCardAfterALineBreak", messageRow(7, u"assistant"_s, u"\n\U0001F9ED fast route"_s), true},
        {"routeSignFromTheUser", messageRow(7, u"user"_s, u"\U0001F9ED?"_s), true},
        {"withAttachments", messageRow(8, u"assistant"_s, u"Here"_s, QList<ChatAttachment>(1)), false},
        {"emptyAttachmentList", messageRow(8, u"assistant"_s, u"Here"_s, QList<ChatAttachment>()), true},
        {"marker", messageRow(9, u"user"_s, u"See [attachment: f1]"_s), false},
        {"videoLink", messageRow(10, u"assistant"_s, u"https://youtu.be/abcdefghijk"_s), false},
        {"lane", laneRow, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RestingRow::restable(c.row, store, hold), c.restable) << c.name;
    hold.pinned.insert(laneRow.id());
    EXPECT_FALSE(RestingRow::restable(laneRow, store, hold));
}

TEST(RestingRow, RestsOnlyNineHundredPixelsAwayWhileMeasured)
{
    const double height = 120;
    // The visible span measured from the row's top: a row 900 px below the visible bottom.
    EXPECT_FALSE(RestingRow::near(-1500, -900, height));
    EXPECT_TRUE(RestingRow::near(-1499, -899, height));
    // A row whose bottom is 900 px above the visible top.
    EXPECT_FALSE(RestingRow::near(height + 900, height + 1500, height));
    EXPECT_TRUE(RestingRow::near(height + 899, height + 1499, height));

    RestingRow row;
    row.nearnessChanged(false, true);
    EXPECT_FALSE(row.space(2)); // never measured: built anyway
    row.measured(2, 400, height);
    EXPECT_EQ(row.space(2), height);
    EXPECT_FALSE(row.space(3)); // another text size: built again
    row.widthChanged(400.5);
    EXPECT_EQ(row.space(2), height);
    row.widthChanged(400.6);
    EXPECT_FALSE(row.space(2));
    row.measured(2, 400.6, 80);
    row.nearnessChanged(true, true);
    EXPECT_FALSE(row.space(2));
    row.nearnessChanged(false, false); // far, but not restable
    EXPECT_FALSE(row.space(2));
}

TEST(RestingRow, AnEstimateStandsInUntilTheRowIsKnownNear)
{
    RestingRow row;
    EXPECT_TRUE(row.mayGuess()); // never judged: may stand at an estimate
    row.guessed(2, 400, 900);
    EXPECT_EQ(row.guess(2), 900);
    EXPECT_FALSE(row.guess(3)); // another text size: estimated again
    EXPECT_FALSE(row.guessCameNear());
    row.nearnessChanged(false, true);
    EXPECT_EQ(row.space(2), 900); // far: rests at the estimate
    row.nearnessChanged(true, true);
    EXPECT_FALSE(row.mayGuess());
    EXPECT_FALSE(row.guess(2));
    EXPECT_FALSE(row.space(2));
    EXPECT_TRUE(row.guessCameNear()); // to be measured
    row.measured(2, 400, 1000);
    EXPECT_FALSE(row.guessCameNear());
    row.nearnessChanged(false, true);
    EXPECT_EQ(row.space(2), 1000);
    row.widthChanged(300); // far and of another width: an estimate may stand in again
    EXPECT_TRUE(row.mayGuess());
    EXPECT_FALSE(row.space(2));
}

} // namespace

} // namespace resting_row_test_file
