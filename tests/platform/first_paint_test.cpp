#include "platform/first_paint.h"

#include <QCoreApplication>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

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
