#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/measure_cut.h"
#include "kit/title_bar.h"
#include "support/printers.h"
#include "support/shots.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace title_bar_test {

namespace {

constexpr int windowWidth = 480;

QString grown(const QString &words, qsizetype size)
{
    QString out;
    out.reserve(size + words.size());
    while (out.size() < size)
        out += words;
    return out;
}

// A page's window: the bar over the page, the window as wide as the page asked it to be.
class TitleBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins({});
        bar = new TitleBar(QString(), window.get());
        column->addWidget(bar);
        column->addStretch(1);
        window->resize(windowWidth, 200);
    }
    void TearDown() override
    {
        window.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    void shown()
    {
        window->show();
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    TitleBar *bar = nullptr;
};

struct LongCase
{
    const char *name;
    QString words;
    Qt::LayoutDirection direction;
};
class TitleBarLong : public TitleBarTest, public testing::WithParamInterface<LongCase>
{
};

// A page title comes from the service whole: a megabyte of it was shaped at every layout and
// widened the window to its length. The bar shows what its width holds, at a cost that does not
// follow the title's length, and offers the beginning of the rest in the tooltip.
TEST_P(TitleBarLong, AMegabyteTitleIsElidedToTheWindowAtABoundedCost)
{
    const LongCase &row = GetParam();
    QGuiApplication::setLayoutDirection(row.direction);
    const QString title = grown(row.words, 1024 * 1024);
    const ThreadClock clock;
    bar->setTitle(title);
    shown();
    EXPECT_FALSE(window->grab().isNull());
    window->resize(windowWidth - 80, 200);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->grab().isNull());
    window->resize(windowWidth, 200);
    QCoreApplication::processEvents();
    const qint64 spent = clock.elapsed();
    RecordProperty("main_thread_ms", int(spent));
    EXPECT_LT(spent, 150) << "a megabyte title took " << spent << " ms of this thread";

    EXPECT_EQ(window->width(), windowWidth) << "the title did not widen the window";
    EXPECT_LE(bar->width(), window->width());
    EXPECT_LT(window->minimumSizeHint().width(), windowWidth);
    EXPECT_LE(bar->sizeHint().width(), 2 * windowWidth) << "the bar asks for a sane width";
    EXPECT_EQ(bar->titleLabel()->text(), title) << "the title is kept as given";
    const QString tip = bar->titleLabel()->toolTip();
    EXPECT_FALSE(tip.isEmpty());
    EXPECT_LE(tip.size(), MeasureCut::oneLine);
    QString flat = title;
    flat.replace(u'\n', u' ').replace(u'\t', u' ');
    EXPECT_TRUE(flat.startsWith(tip.chopped(1))) << "the tooltip is the title's beginning, on one line";
    EXPECT_TRUE(tip.endsWith(u'…'));
}

INSTANTIATE_TEST_SUITE_P(Rows, TitleBarLong,
    testing::Values(LongCase {"english", u"The ledger rows the agent checked today "_s, Qt::LeftToRight},
        LongCase {"hebrewInHebrew", u"השורות ביומן שהסוכן בדק היום "_s, Qt::RightToLeft},
        LongCase {"hebrewInEnglish", u"השורות ביומן שהסוכן בדק היום "_s, Qt::LeftToRight},
        LongCase {"linesInOne", u"The ledger\nrows the agent\tchecked\n"_s, Qt::LeftToRight}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TitleBarTest, AShortTitleShowsWholeWithNoTooltip)
{
    bar->setTitle(u"Ledger"_s);
    shown();
    EXPECT_EQ(bar->titleLabel()->text(), u"Ledger"_s);
    EXPECT_TRUE(bar->titleLabel()->toolTip().isEmpty());
    EXPECT_GE(bar->sizeHint().width(), bar->titleLabel()->fontMetrics().horizontalAdvance(u"Ledger"_s));
}

// An elided title runs in its own words' direction: its end (and the ellipsis) is at the left for
// Hebrew and at the right for English, whichever way the interface is laid out.
TEST_F(TitleBarTest, AnElidedTitleEndsWhereItsOwnWordsEnd)
{
    const auto drawn = [this](const QString &title, Qt::LayoutDirection direction) {
        QGuiApplication::setLayoutDirection(direction);
        bar->setTitle(title);
        shown();
        return bar->titleLabel()->grab().toImage();
    };
    for (const QString &words :
        {u"השורות ביומן שהסוכן בדק היום "_s, u"The ledger rows the agent checked "_s}) {
        const QString title = grown(words, 4000);
        const QImage leftToRight = drawn(title, Qt::LeftToRight);
        const QImage rightToLeft = drawn(title, Qt::RightToLeft);
        EXPECT_FALSE(leftToRight.isNull());
        EXPECT_EQ(leftToRight, rightToLeft) << words.toStdString();
    }
}

// The title stays centred and clear of the controls at either end.
TEST_F(TitleBarTest, ALongTitleStaysClearOfTheControls)
{
    auto *back = new QToolButton;
    back->setText(u"Back"_s);
    bar->addLeading(back);
    bar->setTitle(grown(u"The ledger rows the agent checked "_s, 4000));
    shown();
    const QImage drawn = bar->titleLabel()->grab().toImage();
    const int clear = back->geometry().right() + 1 - bar->titleLabel()->geometry().left();
    ASSERT_GT(clear, 0);
    const QColor ground = drawn.pixelColor(0, 0);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < clear && x < drawn.width(); ++x)
            ASSERT_EQ(drawn.pixelColor(x, y), ground)
                << "title ink under the back button at " << x << "," << y;
    }
}

// ---- screenshots

class TitleBarShots : public TitleBarTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(TitleBarShots, AShortAndALongTitleBesideTheBackButton)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"title-bar"_s);
    auto *back = new QToolButton;
    back->setText(u"<"_s);
    bar->addLeading(back);
    bar->setTitle(u"Ledger"_s);
    shown();
    shots.save(*window, u"short"_s);
    const QString words = GetParam().language == L::Language::He
        ? u"השורות ביומן שהסוכן בדק היום "_s
        : u"The ledger rows the agent checked today "_s;
    bar->setTitle(grown(words, 1024 * 1024));
    shots.save(*window, u"long"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, TitleBarShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace title_bar_test
