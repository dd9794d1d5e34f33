/*
 * Sends wheel events to controls inside a scrolling page and checks who takes them: an unfocused
 * control keeps its value while the page scrolls, and a focused one changes. Each row picks a
 * control of a fresh Page and reads a value through two functions, so one test body serves them
 * all. The last test asks the guard directly which widgets it covers.
 */
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

#include "kit/wheel_guard.h"

using namespace Qt::StringLiterals;

namespace wheel_guard_test {

// One notch of the wheel down over the middle of `widget`, delivered as the desktop delivers it.
static void wheelDown(QWidget *widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // As from the desktop: only such a wheel goes on to the parents when it is not taken.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Delivery is synchronous, so the caller can read values and scroll position straight after.
    QApplication::sendEvent(widget, &wheel);
}

// The scroll area owns the content and, through it, the controls; the plain pointers are good as
// long as the Page lives.
struct Page
{
    QScrollArea area;
    QSlider *slider = nullptr;
    QSpinBox *spin = nullptr;
    QComboBox *combo = nullptr;

    Page()
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        slider = new QSlider(Qt::Horizontal);
        slider->setRange(-60, 0);
        // Well inside the range, so a notch either way has room to change the value; the spin box
        // starts midway for the same reason.
        slider->setValue(-33);
        spin = new QSpinBox;
        spin->setRange(0, 100);
        spin->setValue(50);
        combo = new QComboBox;
        combo->addItems({u"one"_s, u"two"_s, u"three"_s});
        // Pushes the controls down the page yet within the 400-point view. The larger spacing
        // below them makes the page taller than the view, without which it could not scroll.
        column->addSpacing(300);
        column->addWidget(slider);
        column->addWidget(spin);
        column->addWidget(combo);
        column->addSpacing(2000);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(300, 400);
    }
};

struct WheelCase
{
    const char *name;
    std::function<QWidget *(Page &)> control;
    std::function<int(Page &)> value;
    bool focusedTakes = true; // the control itself, not a part that hands the wheel to it
};
class WheelOverAControl : public testing::TestWithParam<WheelCase>
{
protected:
    // Runs once, before the suite's first test.
    static void SetUpTestSuite() { WheelGuard::install(); }
};

// Scrolling the voice page moved the barge-in slider as it passed under the pointer.
TEST_P(WheelOverAControl, ScrollsThePageUnlessTheControlHasTheFocus)
{
    Page page;
    page.area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.area));
    QWidget *control = GetParam().control(page);
    // A control that kept the focus would take the first wheel and spoil the unfocused half.
    page.area.setFocus(); // the window gave its first control the focus
    // Qt::WheelFocus holds the bits of Qt::StrongFocus and one more for the wheel. Masked this
    // way, the policy must still allow focus by tab and click but lack the wheel's bit.
    EXPECT_EQ(control->focusPolicy() & Qt::WheelFocus, Qt::StrongFocus & Qt::WheelFocus)
        << "the wheel gives it no focus";
    const int before = GetParam().value(page);
    wheelDown(control);
    EXPECT_EQ(GetParam().value(page), before);
    EXPECT_GT(page.area.verticalScrollBar()->value(), 0) << "the page scrolled instead";

    if (!GetParam().focusedTakes)
        return;
    page.area.activateWindow();
    // A widget gets the keyboard focus only in an active window, so this wait comes before
    // setFocus().
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page.area));
    page.area.verticalScrollBar()->setValue(0);
    control->setFocus();
    ASSERT_TRUE(control->hasFocus());
    wheelDown(control);
    EXPECT_NE(GetParam().value(page), before) << "a focused control takes the wheel";
}

INSTANTIATE_TEST_SUITE_P(Controls, WheelOverAControl,
    testing::Values(WheelCase {"slider", [](Page &p) -> QWidget * { return p.slider; },
                        [](Page &p) { return p.slider->value(); }},
        WheelCase {
            "spinBox", [](Page &p) -> QWidget * { return p.spin; }, [](Page &p) { return p.spin->value(); }},
        WheelCase {"spinBoxField",
            [](Page &p) -> QWidget * {
                // The wheel goes to a child of the spin box while the value is read from the spin
                // box itself.
                return p.spin->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
            },
            [](Page &p) { return p.spin->value(); }, false},
        WheelCase {"comboBox", [](Page &p) -> QWidget * { return p.combo; },
            [](Page &p) { return p.combo->currentIndex(); }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(WheelGuard, LeavesScrollBarsAndControlsOutsideAScrollingPageAlone)
{
    QSlider alone(Qt::Horizontal);
    EXPECT_EQ(WheelGuard::guarded(&alone), nullptr);
    Page page;
    // A scroll bar belongs to the scroll area too, yet must stay free to take the wheel.
    EXPECT_EQ(WheelGuard::guarded(page.area.verticalScrollBar()), nullptr);
    EXPECT_EQ(WheelGuard::guarded(page.slider), page.slider);
}

} // namespace wheel_guard_test
