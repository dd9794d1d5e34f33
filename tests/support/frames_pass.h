#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include "support/run_task.h"

// Lets `frames` turns of a timer that strikes every `ms` go by: a turning spinner whose frames
// come as often, started before it, would have taken as many steps by then.
inline void framesPass(int ms, int frames)
{
    struct Frames : QObject
    {
        int struck = 0;
        void timerEvent(QTimerEvent *) override { ++struck; }
    } counter;
    QBasicTimer timer;
    timer.start(ms, &counter);
    EXPECT_TRUE(waitUntil([&] { return counter.struck >= frames; }));
}
