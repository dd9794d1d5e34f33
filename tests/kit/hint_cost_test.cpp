#include <QApplication>
#include <QList>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "core/markup.h"
#include "kit/card.h"
#include "kit/styled_label.h"
#include "kit/text_style.h"
#include "support/printers.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace hint_cost_test {

namespace {

QString grown(const QString &words, qsizetype size)
{
    QString out;
    out.reserve(size + words.size());
    while (out.size() < size)
        out += words;
    return out;
}

// A widget whose height follows its width, noting every width it is asked about.
class WidthNoter final : public QWidget
{
public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        asked.append(width);
        return 40;
    }
    QSize sizeHint() const override { return {200, 40}; }

    mutable QList<int> asked;
};

// A card's hint took the height of its content at its own width, and a card not yet placed has a
// new widget's width, which it never shows at: a page of long texts laid each out at a hundred
// pixels before it laid them out where they show.
TEST(CardHint, AsksNoHeightAtTheWidthOfACardNotYetPlaced)
{
    Card card;
    auto *noter = new WidthNoter;
    card.add(noter);
    const int unplaced = card.width() - 28; // a new widget's width, inside the card's margins
    (void)card.sizeHint();
    EXPECT_FALSE(noter->asked.contains(unplaced)) << "laid out at a width the card never shows at";
    card.resize(480, 200);
    noter->asked.clear();
    card.updateGeometry();
    (void)card.sizeHint();
    ASSERT_FALSE(noter->asked.isEmpty()) << "a placed card's hint holds its content's height there";
    for (const int width : std::as_const(noter->asked))
        EXPECT_EQ(width, 480 - 28) << "a placed card's hint is its content's height at its width alone";
}

struct HintCase
{
    const char *name;
    QString words;
};
class StyledLabelHint : public testing::TestWithParam<HintCase>
{
};

// The hint of a label of some thousands of characters laid them all out at the hint's width, and
// its layouts then laid them out again at the width it shows at: the hint costs a small part of
// that layout now, however long the text.
TEST_P(StyledLabelHint, ALongTextsHintCostsFarLessThanItsLayout)
{
    {
        StyledLabel warm(Markup::shown(GetParam().words), TextStyle::body());
        (void)warm.heightForWidth(300);
    }
    // The least of a few rounds, each over a text of its own: a single sub-millisecond reading
    // can carry a first use of a font's tables.
    double hinting = std::numeric_limits<double>::max();
    double layout = std::numeric_limits<double>::max();
    QSize hint;
    int height = 0;
    for (int round = 0; round < 5; ++round) {
        const QString text = grown(GetParam().words, 20000) + QString::number(round);
        StyledLabel hinted(Markup::shown(text), TextStyle::body());
        StyledLabel laid(Markup::shown(text), TextStyle::body());
        double from = threadCpuMs();
        hint = hinted.sizeHint();
        hinting = std::min(hinting, threadCpuMs() - from);
        from = threadCpuMs();
        height = laid.heightForWidth(hint.width() - 37);
        layout = std::min(layout, threadCpuMs() - from);
    }
    RecordProperty("hint_us", int(hinting * 1000));
    RecordProperty("layout_us", int(layout * 1000));
    EXPECT_LT(hinting, layout / 4) << "the hint took " << hinting << " ms, a layout " << layout << " ms";
    // Still a fair hint: about as tall as the text laid out a little narrower.
    EXPECT_GT(hint.height(), height / 2);
    EXPECT_LT(hint.height(), height * 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, StyledLabelHint,
    testing::Values(HintCase {"english", u"the agent checked the ledger row and found nothing amiss "_s},
        HintCase {"hebrew", u"הסוכן בדק את השורה ביומן \u2066ledger 42\u2069 ולא מצא דבר "_s},
        HintCase {"paragraphs", u"the agent checked the ledger row\nand found nothing amiss\n"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A short text's hint is its exact height, as before.
TEST(StyledLabelHintShort, IsTheHeightAtTheHintsWidth)
{
    StyledLabel label(Markup::shown(u"the agent checked the ledger row"_s), TextStyle::body());
    const QSize hint = label.sizeHint();
    EXPECT_EQ(hint.height(), label.heightForWidth(hint.width()));
}

} // namespace

} // namespace hint_cost_test
