#pragma once

#include <QCoreApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include "core/clock.h"

// A move of the pointer over `widget` (shown for it) as the window system brings it: what the
// app counts as somebody at it. Whatever the window system still holds of it arrives before the
// test goes on, not after the test's clock moved.
inline void movePointerOver(QWidget &widget)
{
    widget.show();
    QTest::mouseMove(&widget, QPoint(5, 5));
    QTest::mouseMove(&widget, QPoint(6, 6));
    QCoreApplication::processEvents();
}

// Moves the app's clock on, and back again at the end whatever the test's outcome.
class ClockShift
{
public:
    ClockShift() = default;
    ClockShift(const ClockShift &) = delete;
    ClockShift &operator=(const ClockShift &) = delete;
    void by(double seconds)
    {
        Clock::shared().shift(seconds);
        m_total += seconds;
    }
    ~ClockShift() { Clock::shared().shift(-m_total); }

private:
    double m_total = 0;
};
