#include <QApplication>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/defaults.h"
#include "kit/appearance.h"
#include "kit/card.h"
#include "kit/night_area.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/thin_bar.h"
#include "kit/tint.h"
#include "kit/title_bar.h"
#include "kit/tone_button.h"
#include "kit/tone_dot.h"
#include "support/colours.h"

using namespace Qt::StringLiterals;

namespace night_area_test_file {

namespace {

// A tone whose day and night cannot be mistaken for each other or for a skin's.
const Tone probe(QColor(230, 20, 20), QColor(20, 20, 230));

struct PaintCase
{
    const char *name;
    std::function<QWidget *(QWidget *host)> make;
    std::function<Tone()> painted; // the tone the widget paints where it is sampled
    QPointF at; // where, as a share of the widget's width and height
};

void PrintTo(const PaintCase &row, std::ostream *out)
{
    *out << row.name;
}

class NightAreaPaint : public testing::TestWithParam<PaintCase>
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        Defaults::remove(u"qv.appearance"_s);
        Skins::forgetForTesting();
        Appearance::setSystemDarkForTesting(false); // the app by day
        Appearance::resetForTesting();
    }
};

// Every kit widget paints the night tone inside a night area and the day tone outside it, by day.
TEST_P(NightAreaPaint, TakesTheNightToneOnlyInsideTheArea)
{
    const PaintCase &row = GetParam();
    for (const bool inside : {false, true}) {
        QWidget area;
        auto *between = new QWidget(&area); // the mark reaches widgets further down too
        QWidget *widget = row.make(between);
        if (inside)
            NightArea::mark(&area);
        widget->resize(
            widget->sizeHint().isValid() ? widget->sizeHint().expandedTo({40, 20}) : QSize(80, 40));
        const QImage image = widget->grab().toImage();
        const QPoint at(int(image.width() * row.at.x()), int(image.height() * row.at.y()));
        const QColor expected = row.painted().resolve(inside);
        EXPECT_TRUE(nearColour(image.pixelColor(at), expected, 6))
            << (inside ? "inside: " : "outside: ") << image.pixelColor(at).name().toStdString() << " for "
            << expected.name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Widgets, NightAreaPaint,
    testing::Values(PaintCase {"card", [](QWidget *host) { return new Card(host); },
                        [] { return Skins::current().panel; }, {0.5, 0.5}},
        PaintCase {"thinBar",
            [](QWidget *host) {
                auto *bar = new ThinBar([] { return probe; }, host);
                bar->setFraction(1);
                return bar;
            },
            [] { return probe; }, {0.5, 0.5}},
        PaintCase {"toneDot", [](QWidget *host) { return new ToneDot(16, probe, 0, host); },
            [] { return probe; }, {0.5, 0.5}},
        PaintCase {"glowingToneDot",
            [](QWidget *host) {
                auto *dot = new ToneDot(9, probe, 0, host);
                dot->setHalo(ToneDot::Halo::Glow, 5);
                return dot;
            },
            [] { return probe; }, {0.5, 0.5}},
        PaintCase {"roundedPanel",
            [](QWidget *host) { return new RoundedPanel([] { return probe; }, 4, host); },
            [] { return probe; }, {0.5, 0.5}},
        PaintCase {"titleBar", [](QWidget *host) { return new TitleBar(QString(), host); },
            [] { return Skins::current().shell; }, {0.05, 0.5}},
        PaintCase {"prominentToneButton",
            [](QWidget *host) {
                ToneButton::Look look;
                look.prominent = true;
                look.tone = [] { return probe; };
                return new ToneButton(look, host);
            },
            [] { return probe; }, {0.5, 0.5}}),
    [](const auto &row) { return std::string(row.param.name); });

class NightAreaText : public NightAreaPaint
{
};

// A label tinted before it is placed in the area takes the night tone once it shows there.
TEST_F(NightAreaText, TintedTextTakesTheNightToneWhereItShows)
{
    QWidget area;
    NightArea::mark(&area);
    auto *label = new QLabel(u"text"_s);
    Tint::text(label, probe);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), probe.day());
    auto *column = new QWidget(&area);
    label->setParent(column);
    area.show();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), probe.night());

    QLabel outside;
    Tint::text(&outside, probe);
    outside.show();
    EXPECT_EQ(outside.palette().color(QPalette::WindowText), probe.day());
}

} // namespace

} // namespace night_area_test_file
