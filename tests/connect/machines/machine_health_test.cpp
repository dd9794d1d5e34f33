/*
 * Builds the health card from a machine's facts and checks which parts appear, what they say and
 * which colours they take. Small helpers make a device from a few facts, and build() lays the card
 * out so that its parts can be found by object name and measured. The rules for visibility,
 * battery colour and disk colour are also tested directly, without a card. Facts are mostly texts,
 * so many rows try figures that are empty, malformed or too large.
 */
#include "connect/machines/machine_health.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/thin_bar.h"
#include "support/printers.h"
#include "support/shots.h"
#include "support/shown_texts.h"

using namespace Qt::StringLiterals;

namespace machine_health_test {

namespace {

using Facts = MachineDetail::Facts;

// Passing nullopt gives a device with no facts at all, which is not the same as one with an empty
// Facts.
MachineDetail::Device device(std::optional<Facts> facts)
{
    MachineDetail::Device made;
    made.id = u"m1"_s;
    made.facts = std::move(facts);
    return made;
}

// The sizes stay texts, as in the facts themselves, so a test can also pass "nan" or "lots".
Facts disk(const QString &free, const QString &total)
{
    Facts made;
    made.diskFreeGb = free;
    made.diskTotalGb = total;
    return made;
}

// Gives an invalid colour when the cell or its value label is missing, so the comparison fails
// instead of reading through a null pointer.
QColor valueColour(const QWidget *root, const QString &cell)
{
    const QWidget *found = root->findChild<QWidget *>(cell);
    const auto *value = found ? found->findChild<QLabel *>(u"figure.value"_s) : nullptr;
    return value ? value->palette().color(QPalette::WindowText) : QColor();
}

// The figure cells present, in the order they sit from the leading edge.
QStringList cells(QWidget *card)
{
    QStringList out;
    auto *row = card->findChild<QWidget *>(u"health.figures"_s);
    if (!row)
        return out;
    // Expects each item in the row to hold a widget; a spacer or a nested layout would give a null
    // pointer here.
    for (int i = 0; i < row->layout()->count(); ++i)
        out.append(row->layout()->itemAt(i)->widget()->objectName());
    return out;
}

class MachineHealthTest : public testing::Test
{
protected:
    // Runs after a failed assertion too, so a test that switched to Hebrew cannot pass it on.
    void TearDown() override { L::setCurrent(L::Language::En); }

    // The card for these facts, laid out at a width.
    std::unique_ptr<QWidget> build(const Facts &facts, int width = 400)
    {
        // The caller owns the card. Its layout is activated by hand because the widths are read at
        // once, with no event loop run in between.
        std::unique_ptr<QWidget> card(MachineSections::health(device(facts)));
        card->resize(width, 300);
        card->show();
        card->layout()->activate();
        return card;
    }
};

struct ShowCase
{
    const char *name;
    std::optional<Facts> facts;
    bool shown;
};

// Lets a table row set the one fact it is about within an expression; the others keep their
// defaults.
Facts with(std::function<void(Facts &)> set)
{
    Facts made;
    set(made);
    return made;
}

class HealthVisibility : public testing::TestWithParam<ShowCase>
{
};

TEST_P(HealthVisibility, FollowsTheFacts)
{
    EXPECT_EQ(MachineSections::showsHealth(device(GetParam().facts)), GetParam().shown);
}

// Battery and load count as soon as they are present, even when empty. Uptime has to be above
// zero, and the disk needs both figures with a total that is a number other than zero. Power,
// tools and the time of reading do not bring up the card by themselves, though they are shown on
// it.
INSTANTIATE_TEST_SUITE_P(Rows, HealthVisibility,
    testing::Values(ShowCase {"no_facts", std::nullopt, false}, ShowCase {"empty_facts", Facts {}, false},
        ShowCase {"power_only", with([](Facts &f) { f.power = u"ac"_s; }), false},
        ShowCase {"tools_and_time_only", with([](Facts &f) {
                      f.tools = QStringList {u"git"_s};
                      f.readAt = 1700000000;
                  }),
            false},
        ShowCase {"empty_battery", with([](Facts &f) { f.battery = u""_s; }), true},
        ShowCase {"empty_load", with([](Facts &f) { f.load = u""_s; }), true},
        ShowCase {"uptime_zero", with([](Facts &f) { f.uptimeS = 0; }), false},
        ShowCase {"uptime_negative", with([](Facts &f) { f.uptimeS = -5; }), false},
        ShowCase {"uptime", with([](Facts &f) { f.uptimeS = 1; }), true},
        ShowCase {"disk", disk(u"25"_s, u"100"_s), true},
        ShowCase {"disk_total_zero_and_power", with([](Facts &f) {
                      f = disk(u"25"_s, u"0"_s);
                      f.power = u"battery"_s;
                  }),
            false},
        ShowCase {"disk_total_not_a_number", disk(u"25"_s, u"lots"_s), false},
        ShowCase {"free_only", with([](Facts &f) { f.diskFreeGb = u"25"_s; }), false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(HealthTones, BatteryIsLowOnlyAsAWholeNumberBelowTwenty)
{
    struct Row
    {
        QString battery;
        bool low;
    };
    // A sign or leading zeros still make a whole number, so "+5" and "019" are low, but "19.0", "
    // 5" and "5%" are not whole numbers and stay green. U+0665 is an Arabic-Indic digit five and
    // is not taken as 5. Numbers of any length are judged by their sign: the huge negative one is
    // low, the huge positive one is not.
    for (const Row &row : {Row {u"19"_s, true}, Row {u"20"_s, false}, Row {u"85.5"_s, false},
             Row {u"-3"_s, true}, Row {u"+5"_s, true}, Row {u"0"_s, true}, Row {u"019"_s, true},
             Row {u"19.0"_s, false}, Row {u" 5"_s, false}, Row {u"5%"_s, false}, Row {u"-"_s, false},
             Row {u"low"_s, false}, Row {u"\u0665"_s, false}, Row {u"99999999999999999999999"_s, false},
             Row {u"-99999999999999999999999"_s, true}}) {
        SCOPED_TRACE(row.battery.toStdString());
        EXPECT_EQ(MachineSections::batteryTone(row.battery), row.low ? Ink::pink() : Ink::green());
    }
}

TEST(HealthTones, DiskFillColourAndWidth)
{
    struct Row
    {
        qint64 used;
        Tone tone;
        qreal width;
    };
    // On a track 200 wide each percent takes 2, so 75 gives 150. The rows stand on both sides of
    // the colour limits: green up to 75, amber from 76 to 90, pink from 91.
    const QRectF track(0, 0, 200, 6);
    // A free figure above the total gives a negative share: an empty track, not a bar
    // running backwards; above 100 the fill stops at the track's end.
    for (const Row &row : {Row {75, Ink::green(), 150}, Row {76, Ink::amber(), 152},
             Row {90, Ink::amber(), 180}, Row {91, Ink::pink(), 182}, Row {0, Ink::green(), 0},
             Row {-20, Ink::green(), 0}, Row {120, Ink::pink(), 200}}) {
        SCOPED_TRACE(row.used);
        EXPECT_EQ(MachineSections::diskTone(row.used), row.tone);
        const std::unique_ptr<ThinBar> bar(MachineSections::diskBar(row.used));
        EXPECT_DOUBLE_EQ(ThinBar::fill(track, bar->fraction(), Qt::LeftToRight).width(), row.width);
    }
}

TEST_F(MachineHealthTest, EveryPartInItsPlace)
{
    Facts facts = disk(u"120"_s, u"500"_s);
    facts.battery = u"19"_s;
    facts.load = u"1.25"_s;
    // 90000 seconds are 25 hours, shown as "1d" with the odd hour left out.
    facts.uptimeS = 90000;
    facts.power = u"ac"_s;
    facts.tools = QStringList {u"git"_s, u"make"_s};
    facts.readAt = 1;
    auto card = build(facts);
    EXPECT_EQ(card->objectName(), u"health"_s);
    // Just the start is compared, because the rest depends on how long ago the reading was.
    EXPECT_TRUE(textOfLabel(card.get(), u"health.read"_s).startsWith(u"read "_s));
    EXPECT_EQ(textOfLabel(card.get(), u"health.free"_s), u"120GB free of 500GB"_s);
    ASSERT_NE(card->findChild<ThinBar *>(u"health.bar"_s), nullptr);
    EXPECT_EQ(card->findChild<ThinBar *>(u"health.bar"_s)->height(), 6);
    EXPECT_EQ(cells(card.get()),
        (QStringList {u"health.battery"_s, u"health.load"_s, u"health.uptime"_s, u"health.power"_s}));
    EXPECT_EQ(textOfLabel(card->findChild<QWidget *>(u"health.battery"_s), u"figure.value"_s), u"19%"_s);
    EXPECT_EQ(textOfLabel(card->findChild<QWidget *>(u"health.uptime"_s), u"figure.value"_s), u"1d"_s);
    EXPECT_EQ(valueColour(card.get(), u"health.battery"_s), Ink::pink().resolve());
    EXPECT_EQ(valueColour(card.get(), u"health.load"_s), Skins::current().accent.resolve());
    EXPECT_EQ(valueColour(card.get(), u"health.uptime"_s), Skins::current().accent2.resolve());
    EXPECT_EQ(valueColour(card.get(), u"health.power"_s), Ink::amber().resolve());
    EXPECT_EQ(textOfLabel(card.get(), u"health.tools"_s), u"git \u00B7 make"_s);
    // Four cells share the row equally; the margin of one pixel allows for a width that does not
    // divide by four.
    const int quarter = card->findChild<QWidget *>(u"health.battery"_s)->width();
    for (const QString &cell : {u"health.load"_s, u"health.uptime"_s, u"health.power"_s})
        EXPECT_NEAR(card->findChild<QWidget *>(cell)->width(), quarter, 1) << cell.toStdString();
}

TEST_F(MachineHealthTest, TwoCellsShareTheRowAndNoDisk)
{
    Facts facts;
    facts.load = u"0.5"_s;
    facts.power = u"battery"_s;
    // Zero uptime, an empty tool list and a zero reading time are set on purpose: each is present
    // but has nothing to show, so its part is left out.
    facts.uptimeS = 0;
    facts.tools = QStringList {};
    facts.readAt = 0;
    auto card = build(facts);
    EXPECT_EQ(cells(card.get()), (QStringList {u"health.load"_s, u"health.power"_s}));
    auto *row = card->findChild<QWidget *>(u"health.figures"_s);
    auto *load = card->findChild<QWidget *>(u"health.load"_s);
    EXPECT_NEAR(load->width(), row->width() / 2, 1);
    EXPECT_EQ(card->findChild<QWidget *>(u"health.disk"_s), nullptr);
    EXPECT_EQ(card->findChild<QLabel *>(u"health.read"_s), nullptr);
    EXPECT_EQ(card->findChild<QLabel *>(u"health.tools"_s), nullptr);
}

TEST_F(MachineHealthTest, AnEmptyBatteryLeavesTheHeaderAlone)
{
    Facts facts;
    // This is the "empty_battery" row from above seen on the card: the fact is enough to show it,
    // but an empty text gets no cell, and with no cells the whole row of figures is absent.
    facts.battery = u""_s;
    auto card = build(facts);
    EXPECT_TRUE(cells(card.get()).isEmpty());
    EXPECT_EQ(card->findChild<QWidget *>(u"health.figures"_s), nullptr);
    EXPECT_EQ(card->findChild<QWidget *>(u"health.disk"_s), nullptr);
}

// Figures that give no share (infinite on the way, NaN, a zero total) draw no disk block; a free
// figure above the total still draws one, held to its track.
TEST_F(MachineHealthTest, DiskFiguresThatGiveNoShare)
{
    struct Row
    {
        QString free;
        QString total;
        bool block;
    };
    // The two rows with equal figures differ through overflow: 100 times 1e308 is beyond the
    // largest double, about 1.8e308, while 100 times 1e300 still fits.
    for (const Row &row : {Row {u"1e308"_s, u"1e-308"_s, false}, Row {u"nan"_s, u"100"_s, false},
             Row {u"25"_s, u"nan"_s, false}, Row {u"25"_s, u"0"_s, false}, Row {u"120"_s, u"100"_s, true},
             Row {u"1e308"_s, u"1e308"_s, false}, Row {u"1e300"_s, u"1e300"_s, true}}) {
        SCOPED_TRACE(row.free.toStdString() + " of " + row.total.toStdString());
        Facts facts = disk(row.free, row.total);
        // Gives the card something besides the disk, so it has content in the rows where the block
        // is left out.
        facts.load = u"1"_s;
        auto card = build(facts);
        EXPECT_EQ(card->findChild<QWidget *>(u"health.disk"_s) != nullptr, row.block);
        card->grab(); // paints without fault
    }
}

// Hebrew reads the free-space phrase right to left, while the tools keep left to right.
TEST_F(MachineHealthTest, HebrewTextsAndDirections)
{
    L::setCurrent(L::Language::He);
    Facts facts = disk(u"120"_s, u"500"_s);
    facts.tools = QStringList {u"git"_s, u"make"_s};
    auto card = build(facts);
    // Turns the whole card round after it is built. The tools label must hold its own direction,
    // or it would take over this one.
    card->setLayoutDirection(Qt::RightToLeft);
    // The phrase opens with a right-to-left mark; without it the Latin digits and letters at the
    // front could set the direction of the line.
    EXPECT_EQ(textOfLabel(card.get(), u"health.free"_s), u"\u200F120GB פנוי מתוך 500GB"_s);
    auto *tools = card->findChild<QLabel *>(u"health.tools"_s);
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(tools->text(), u"git \u00B7 make"_s);
}

class HealthShots : public MachineHealthTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(HealthShots, FullAndSparse)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"machine"_s, QString());
    Facts full = disk(u"120"_s, u"500"_s);
    full.battery = u"85.5"_s;
    full.load = u"1.25"_s;
    // 273600 seconds are 3 days and 4 hours.
    full.uptimeS = 273600;
    full.power = u"ac"_s;
    full.tools = QStringList {u"git"_s, u"make"_s, u"python3"_s, u"docker"_s, u"node"_s};
    // Ten minutes before the current clock, so the picture shows a recent reading whenever it is
    // taken.
    full.readAt = qint64(Clock::shared().now()) - 600;
    // 12 free of 256 is about 95 percent used, above the limit of 90, so this card shows the pink
    // bar together with a low battery.
    Facts low = disk(u"12"_s, u"256"_s);
    low.battery = u"7"_s;
    Facts sparse;
    sparse.load = u"0.4"_s;
    sparse.power = u"battery"_s;
    auto page = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(page.get());
    for (const Facts &facts : {full, low, sparse})
        column->addWidget(MachineSections::health(device(facts)));
    // Takes up the spare height, so the three cards keep their own heights at the top of the page.
    column->addStretch(1);
    page->resize(420, 520);
    page->show();
    shots.save(*page, u"health"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, HealthShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace machine_health_test
