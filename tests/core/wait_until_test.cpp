#include <QObject>

#include <gtest/gtest.h>

#include "support/run_task.h"

// A wait that saw its condition hold says so, though what the condition reads moved on before the
// wait returned: a poll's next request, due in the same round of events as the check, starts
// a refresh again, and the test would fail on a condition that held.
TEST(WaitUntil, AnswersWhatItsCheckSaw)
{
    bool ready = false;
    bool flipped = false;
    auto *next = new QObject;
    QObject::connect(next, &QObject::destroyed, [&] { ready = false; });
    QTimer::singleShot(0, [&] { ready = true; });
    EXPECT_TRUE(waitUntil([&] {
        if (ready && !flipped) {
            flipped = true;
            next->deleteLater(); // what the condition reads moves on as the wait ends
        }
        return ready;
    }));
    EXPECT_TRUE(flipped);
    EXPECT_FALSE(ready) << "the condition moved on meanwhile";
}
