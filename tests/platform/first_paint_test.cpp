#include "platform/first_paint.h"

#include <QCoreApplication>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Work held back while the first page paints runs once it has painted, in the order given, from
// the event loop, and never for an owner that is gone by then.
TEST(FirstPaint, HeldWorkRunsAfterTheFirstPaintInOrder)
{
    QObject owner;
    auto gone = std::make_unique<QObject>();
    QStringList ran;
    FirstPaint::hold();
    ASSERT_TRUE(FirstPaint::holding());
    FirstPaint::after(&owner, [&ran] { ran << QStringLiteral("backend"); });
    FirstPaint::after(gone.get(), [&ran] { ran << QStringLiteral("gone"); });
    FirstPaint::after(&owner, [&ran] { ran << QStringLiteral("queues"); });
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty()); // still painting

    FirstPaint::reached();
    EXPECT_FALSE(FirstPaint::holding());
    EXPECT_TRUE(ran.isEmpty()); // from the loop, not inside the paint that reached it
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 5000));
    EXPECT_EQ(ran, (QStringList {QStringLiteral("backend"), QStringLiteral("queues")}));
}

// Where nobody holds work back (tests, tools without a window), it runs from the next turn.
TEST(FirstPaint, WorkNobodyHoldsBackRunsFromTheNextTurn)
{
    ASSERT_FALSE(FirstPaint::holding());
    QObject owner;
    bool ran = false;
    FirstPaint::after(&owner, [&ran] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));
}

// Runs the event loop until a precise timer of `ms`, started now, has struck.
void struckAfter(int ms, const std::function<void()> &then = {})
{
    QTimer due;
    due.setSingleShot(true);
    due.setTimerType(Qt::PreciseTimer);
    bool struck = false;
    QObject::connect(&due, &QTimer::timeout, [&] {
        if (then)
            then();
        struck = true;
    });
    due.start(ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return struck; }, 60000));
}

// A hold ends by itself after three seconds (a coarse timer: within 5% of it); that limit belongs
// to its own hold. An earlier hold's limit once ended a later hold early.
TEST(FirstPaint, AnEarlierHoldsLimitDoesNotEndALaterHold)
{
    FirstPaint::hold();
    FirstPaint::reached();
    struckAfter(1000);
    FirstPaint::hold();
    // Due after the first hold's limit and before the second's; timers that are late together
    // still strike in the order they were due.
    bool heldThen = false;
    struckAfter(2400, [&heldThen] { heldThen = FirstPaint::holding(); });
    EXPECT_TRUE(heldThen);
    FirstPaint::reached();
}

// Pins: an app that quit in the turn of its first paint hung as its application object went, when
// a piece still queued owned a promise that a suspended coroutine awaited.
TEST(FirstPaint, AnAppThatQuitsAsItFirstPaintsStillEnds)
{
    QProcess child;
    child.start(QStringLiteral(FIRST_PAINT_CHILD), {});
    const bool ended = child.waitForFinished(2000);
    if (!ended) {
        child.kill();
        child.waitForFinished(1000);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

} // namespace
