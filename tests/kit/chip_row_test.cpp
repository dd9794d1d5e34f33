#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QSet>

#include <gtest/gtest.h>

#include "kit/capsule_chip.h"
#include "kit/chip_row.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace chip_row_test {

namespace {

QList<ChipRow::Entry> entriesOf(qsizetype count, qsizetype nameLength, int counted = 0)
{
    QList<ChipRow::Entry> out;
    out.reserve(count);
    const QString padding(std::max<qsizetype>(0, nameLength - 8), u'x');
    for (qsizetype at = 0; at < count; ++at) {
        const QString key = u"c%1"_s.arg(at) + padding;
        out.append({key, u"chips."_s + key, {{}, {}, key, QString::number(at + counted)}});
    }
    return out;
}

// Every key a user can reach: a chip, or an entry of the last chip's menu through its groups.
QSet<QString> reachable(ChipRow &row)
{
    QSet<QString> out;
    for (const ChipRow::Entry &entry : row.entries()) {
        if (row.chip(entry.key))
            out.insert(entry.key);
    }
    if (!row.more())
        return out;
    QList<QMenu *> menus {row.restMenu()};
    while (!menus.isEmpty()) {
        QMenu *menu = menus.takeLast();
        for (QAction *action : menu->actions()) {
            if (QMenu *inner = action->menu()) {
                Q_EMIT inner->aboutToShow();
                menus.append(inner);
            } else {
                out.insert(action->objectName().mid(6));
            }
        }
    }
    return out;
}

struct RowCase
{
    const char *name;
    qsizetype count;
    qsizetype nameLength;
};

class ChipRowSizes : public testing::TestWithParam<RowCase>
{
};

// 343 category names stalled the app for 3 s and 3,675 froze it: every name made a chip, each
// chip shown laid the row out again, and a count changed remade the chip.
TEST_P(ChipRowSizes, MakesWhatIsShownAndReachesEveryName)
{
    const RowCase &row = GetParam();
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *chips = new ChipRow(u"chips.more"_s, 5);
    area.setWidget(chips);
    area.resize(600, 60);
    area.show();

    const ThreadClock clock;
    chips->setEntries(entriesOf(row.count, row.nameLength));
    chips->setChosen(row.count > 0 ? entriesOf(1, row.nameLength).first().key : QString());
    area.grab(); // laid out and painted once
    const auto made = chips->findChildren<CapsuleChip *>();
    const qsizetype shown = std::min(row.count, ChipRow::shownMost);
    EXPECT_EQ(made.size(), shown + (row.count > shown ? 1 : 0));
    for (const CapsuleChip *chip : made)
        EXPECT_LT(chip->sizeHint().width(), 1000); // a name of 10 KB is measured as what shows

    // A reply that changes every count keeps every chip.
    chips->setEntries(entriesOf(row.count, row.nameLength, 1));
    area.grab();
    EXPECT_EQ(chips->findChildren<CapsuleChip *>(), made);
    if (row.count > 0) {
        EXPECT_EQ(chips->chip(chips->entries().first().key)->look().trailing, u"1"_s);
    }
    EXPECT_LT(clock.elapsed(), 2000); // generous: the freeze took seconds for a few hundred

    const QSet<QString> keys = reachable(*chips);
    EXPECT_EQ(keys.size(), row.count);
    for (const ChipRow::Entry &entry : chips->entries())
        ASSERT_TRUE(keys.contains(entry.key)) << entry.key.left(20).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names, ChipRowSizes,
    testing::Values(RowCase {"none", 0, 8}, RowCase {"one", 1, 8},
        RowCase {"aFullRow", ChipRow::shownMost, 8}, RowCase {"oneMore", ChipRow::shownMost + 1, 8},
        RowCase {"aThousand", 1000, 8}, RowCase {"fiftyThousand", 50000, 8},
        RowCase {"longNames", 300, 10240}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ChipRow, AChosenNameAmongTheRestChecksTheLastChipAndTheMenuChoosesIt)
{
    ChipRow chips(u"chips.more"_s, 5);
    chips.setEntries(entriesOf(ChipRow::shownMost + 5, 8));
    const QString last = chips.entries().last().key;
    QString chosen;
    QObject::connect(&chips, &ChipRow::chosen, [&chosen](const QString &key) { chosen = key; });
    chips.setChosen(last);
    ASSERT_TRUE(chips.more());
    EXPECT_TRUE(chips.more()->isChecked());
    const QList<QAction *> actions = chips.restMenu()->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions.last()->isChecked());
    actions.first()->trigger();
    EXPECT_EQ(chosen, chips.entries().at(ChipRow::shownMost).key);

    chips.setChosen(chips.entries().first().key);
    EXPECT_FALSE(chips.more()->isChecked());
    EXPECT_TRUE(chips.chip(chips.entries().first().key)->isChecked());
    chips.setEntries(entriesOf(3, 8)); // the set shrinks: the last chip goes
    EXPECT_FALSE(chips.more());
    EXPECT_EQ(chips.findChildren<CapsuleChip *>().size(), 3);
}

} // namespace

} // namespace chip_row_test
