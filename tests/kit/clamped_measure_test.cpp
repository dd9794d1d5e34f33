/*
 * Times how long a card takes to measure and paint a widget holding over five million characters.
 * Each row of the parameter list supplies a factory for one kind of widget, and the single test
 * body puts the result through the same steps: build, add to a card, ask for hints, paint, then
 * repeat at a narrower width. The text is built once and shared by the rows.
 */
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

#include "core/markup.h"
#include "kit/capsule_chip.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/measured_label.h"
#include "kit/pill.h"
#include "kit/skin.h"
#include "kit/styled_label.h"
#include "kit/text_style.h"
#include "kit/written_text.h"
#include "support/printers.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace clamped_measure_test {

namespace {

QString hugeText()
{
    static const QString text = [] {
        QString out;
        // The loop stops at the first size at or past the target, so it can overshoot by less than
        // one phrase: 57 characters a turn end at 5,242,917, 37 over, within the 64 spare.
        out.reserve(5 * 1024 * 1024 + 64);
        const QString words = u"the agent checked the ledger row and found nothing amiss "_s;
        while (out.size() < 5 * 1024 * 1024)
            out += words;
        return out;
    }();
    return text;
}

struct MeasureCase
{
    // Becomes the test's name suffix, so GoogleTest needs it unique and made of letters, digits or
    // underscores.
    const char *name;
    std::function<QWidget *(const QString &text)> make;
};

class ClampedMeasure : public testing::TestWithParam<MeasureCase>
{
};

// A usage reply with a 5 MB text stalled the Center for 6 s: the card's size hint had its label
// shape the whole text, on one line or a few, though it shows a line of it.
TEST_P(ClampedMeasure, AFiveMegabyteTextIsMeasuredAsWhatShows)
{
    const QString text = hugeText();
    Card card;
    card.resize(480, 200);
    // Starts after the text exists, so building it is not counted, but before the factory runs, so
    // the widget's constructor and setters are.
    const ThreadClock clock;
    QWidget *shown = GetParam().make(text);
    card.add(shown);
    card.show();
    (void)card.sizeHint();
    (void)card.heightForWidth(480);
    (void)card.grab();
    // A new width, so a measure remembered for 480 alone cannot answer the second pass.
    card.resize(400, 200);
    (void)card.sizeHint();
    (void)card.grab();
    // Generous: shaping the whole text takes seconds; what shows takes a few milliseconds.
    EXPECT_LT(clock.elapsed(), 400);
    // On one line the whole text would pass this even at one pixel a character.
    EXPECT_LT(shown->sizeHint().width(), 100000);
}

INSTANTIATE_TEST_SUITE_P(Widgets, ClampedMeasure,
    testing::Values(
        MeasureCase {"writtenLabel",
            [](const QString &text) { return WrittenText::label(text, TextStyle::caption(), &Skin::dim); }},
        MeasureCase {"oneLineLabel",
            [](const QString &text) {
                auto *label = new MeasuredLabel;
                label->setShownText(text, 400);
                return label;
            }},
        MeasureCase {"clampedText",
            [](const QString &text) {
                auto *clamped = new ClampedText(TextStyle::caption(), &Skin::dim, 2);
                clamped->setText(text);
                return clamped;
            }},
        MeasureCase {"styledLabelOfThreeLines",
            [](const QString &text) {
                auto *styled = new StyledLabel(Markup::Styled {text, {}}, TextStyle::caption());
                styled->setMaximumLines(3);
                return styled;
            }},
        MeasureCase {"pill", [](const QString &text) { return new Pill(text, Tone()); }},
        MeasureCase {"chip",
            [](const QString &text) {
                return new CapsuleChip({{}, {}, text, u"7"_s}, 5);
            }}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace clamped_measure_test
