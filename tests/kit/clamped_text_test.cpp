#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/bidi.h"
#include "kit/clamped_text.h"
#include "kit/skin.h"
#include "kit/text_style.h"
#include "support/shots.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace clamped_text_test {

namespace {

const QStringList titles {u"Новые тарифы: что говорить клиентам (3)"_s,
    u"Backups of the customer database."_s, u"Отчёт: דוח שבועי מלא של כל הסוכנים"_s,
    u"גיבוי של מסד הנתונים (3)"_s,
    u"Очень длинный заголовок темы, который не помещается в две строки карточки и обрезается многоточием"_s};

struct TitleCase
{
    const char *name;
    QString title;
    Qt::LayoutDirection reads;
};
class OwnDirection : public testing::TestWithParam<TitleCase>
{
};

// A text in its own direction reads in its script's direction in a window of either direction,
// broken into the same lines; only the edge it keeps to changes. Without it, it takes the window's.
TEST_P(OwnDirection, ReadsInItsScriptsDirectionInAWindowOfEitherDirection)
{
    const TitleCase &row = GetParam();
    QStringList lines;
    for (const Qt::LayoutDirection window : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget page;
        page.setLayoutDirection(window);
        auto *text = new ClampedText(TextStyle::subheadline(), &Skin::text, 2, &page);
        text->setText(row.title);
        EXPECT_EQ(text->textDirection(), window);
        const QStringList before = text->shownLines(260);
        text->setOwnDirection(true);
        EXPECT_EQ(text->textDirection(), row.reads);
        EXPECT_EQ(text->shownLines(260), before);
        if (lines.isEmpty())
            lines = text->shownLines(260);
        else
            EXPECT_EQ(text->shownLines(260), lines);
    }
}

// The direction is the lean of the text shown now, whichever came before it.
TEST(ClampedTextLean, FollowsEachNewText)
{
    QWidget page;
    auto *text = new ClampedText(TextStyle::subheadline(), &Skin::text, 2, &page);
    text->setOwnDirection(true);
    text->setText(u"שלום לכולם"_s);
    EXPECT_EQ(text->textDirection(), Qt::RightToLeft);
    text->setText(u"Hello everyone"_s);
    EXPECT_EQ(text->textDirection(), Qt::LeftToRight);
    text->setText(u"שלום לכולם"_s);
    EXPECT_EQ(text->textDirection(), Qt::RightToLeft);
    text->setText({});
    EXPECT_EQ(text->textDirection(), Bidi::direction(QString()));
}

INSTANTIATE_TEST_SUITE_P(Titles, OwnDirection,
    testing::Values(TitleCase {"cyrillic", u"Новые тарифы: что говорить клиентам"_s, Qt::LeftToRight},
        TitleCase {"cyrillicQuestion", u"Что говорить клиентам?"_s, Qt::LeftToRight},
        TitleCase {"cyrillicOpensWithANumber", u"3 совета."_s, Qt::LeftToRight},
        TitleCase {"cyrillicQuoted", u"«Новые тарифы»"_s, Qt::LeftToRight},
        TitleCase {"cyrillicYo", u"Отчёт готов"_s, Qt::LeftToRight},
        TitleCase {"cyrillicElided",
            u"Очень длинный заголовок темы, который не помещается в две строки карточки и обрезается многоточием"_s,
            Qt::LeftToRight},
        TitleCase {"latin", u"Backups of the customer database."_s, Qt::LeftToRight},
        TitleCase {"latinOpensWithABracket", u"(beta) Notes from the call"_s, Qt::LeftToRight},
        TitleCase {"latinAccented", u"Éclair: résumé"_s, Qt::LeftToRight},
        TitleCase {"hebrew", u"גיבוי של מסד הנתונים."_s, Qt::RightToLeft},
        TitleCase {"hebrewOpensWithANumber", u"3 קבצים חדשים"_s, Qt::RightToLeft},
        TitleCase {"digitsOnly", u"18250 / 50000"_s, Qt::LeftToRight}),
    [](const auto &row) { return std::string(row.param.name); });

class ClampedShots : public testing::TestWithParam<ShotCase>
{
};

TEST_P(ClampedShots, TitlesInBothDirections)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"clamped"_s, QString());
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    for (const bool own : {false, true}) {
        for (const QString &title : titles) {
            auto *text = new ClampedText(TextStyle::subheadline(), &Skin::text, 2);
            text->setOwnDirection(own);
            text->setText(title);
            column->addWidget(text);
        }
    }
    page.resize(360, 520);
    shots.save(page, u"titles"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ClampedShots, testing::ValuesIn(everyLook()), shotName);

// A row's layout asks a clamped text for its hint and its height many times a pass, and every
// paint draws its lines: a long text was cut and shaped again for each ask.
TEST(ClampedTextMeasure, AsksAfterTheFirstCostNothingUntilTheTextChanges)
{
    QString text;
    while (text.size() < 200000)
        text += u"the agent read the ledger and found a row that did not add up "_s;
    ClampedText clamped(TextStyle::caption(), &Skin::text, 6);
    clamped.setText(text);
    const QSize first = clamped.sizeHint();
    const int height = clamped.heightForWidth(320);
    const QStringList lines = clamped.shownLines(320);
    const ThreadClock clock;
    for (int ask = 0; ask < 3000; ++ask) {
        EXPECT_EQ(clamped.sizeHint(), first);
        EXPECT_EQ(clamped.heightForWidth(320), height);
        EXPECT_EQ(clamped.shownLines(320), lines);
    }
    // Cutting and shaping a line's worth 3,000 times takes hundreds of milliseconds.
    EXPECT_LT(clock.elapsed(), 40);
    clamped.setText(u"short"_s);
    EXPECT_LT(clamped.sizeHint().width(), first.width());
    EXPECT_EQ(clamped.shownLines(320), QStringList {u"short"_s});
}

// A clamped text's hint once laid its text out at the widest plausible line, a width no window
// gives it, shaping each text once more than its real widths do. Its height comes now from that
// line's advance and the text's length, within a line of what the layout would say.
TEST(ClampedTextMeasure, AHintLaysNoTextOutAtAWidthNoWindowHas)
{
    QString words;
    while (words.size() < 5000)
        words += u"the agent read the ledger and found a row that did not add up "_s;
    const int line = QFontMetrics(TextStyle::caption()).lineSpacing();
    struct Case
    {
        const char *name;
        QString text;
        int lines;
    };
    const Case cases[] = {
        {"short", u"Blocked at the gate"_s, 3},
        {"long", words, 100},
        {"longClamped", words, 4},
        {"ownBreaks", u"first\nsecond\nthird"_s, 6},
    };
    for (const Case &c : cases) {
        ClampedText clamped(TextStyle::caption(), &Skin::text, c.lines);
        clamped.setText(c.text);
        const QSize hint = clamped.sizeHint();
        ClampedText laid(TextStyle::caption(), &Skin::text, c.lines);
        laid.setText(c.text);
        EXPECT_NEAR(hint.height(), laid.heightForWidth(hint.width()), line) << c.name;
        EXPECT_GE(hint.height(), line) << c.name;
        EXPECT_LE(hint.height(), c.lines * line) << c.name;
    }

    // What the hints of texts never measured cost against one layout of each at a row's width:
    // the least of a few rounds, each over texts of its own.
    double hints = 1e9;
    double layouts = 1e9;
    for (int round = 0; round < 5; ++round) {
        std::vector<std::unique_ptr<ClampedText>> asked;
        std::vector<std::unique_ptr<ClampedText>> measured;
        for (int i = 0; i < 20; ++i) {
            const QString text = words + u"%1-%2"_s.arg(round).arg(i);
            asked.push_back(std::make_unique<ClampedText>(TextStyle::caption(), &Skin::text, 100));
            asked.back()->setText(text);
            measured.push_back(std::make_unique<ClampedText>(TextStyle::caption(), &Skin::text, 100));
            measured.back()->setText(u'#' + text);
        }
        const double from = threadCpuMs();
        for (const auto &text : asked)
            EXPECT_GT(text->sizeHint().height(), 0);
        const double between = threadCpuMs();
        for (const auto &text : measured)
            EXPECT_GT(text->heightForWidth(320), 0);
        hints = std::min(hints, between - from);
        layouts = std::min(layouts, threadCpuMs() - between);
    }
    EXPECT_LT(hints, 0.5 * layouts) << hints << " ms of hints, " << layouts << " ms of layouts";
}

} // namespace

} // namespace clamped_text_test
