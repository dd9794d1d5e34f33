/*
 * Builds the list sections of a machine's page (recent actions, failures, knowledge and the last
 * session) and checks their headers, rows, colours and text direction. Helpers make actions and
 * turns with plain defaults, and find finished rows by object name at any depth. Most tests follow
 * one pattern: fill in the data, build a section, then read its labels. Headers may state a total
 * larger than the number of rows shown, so the two are checked apart. The language is shared by
 * the whole process, so the fixture resets it after each test.
 */
#include "connect/machines/machine_lists.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "support/printers.h"
#include "support/shots.h"
#include "support/shown_texts.h"

using namespace Qt::StringLiterals;

namespace machine_lists_test {

namespace {

// The defaults describe a success with no duration and no exit code. A missing code is nullopt,
// which differs from a code of 0.
MachineDetail::Action action(const QString &title, qint64 ok = 1, qint64 ms = 0,
    std::optional<qint64> exitCode = std::nullopt, double ts = 1000)
{
    MachineDetail::Action made;
    made.ts = ts;
    made.kind = u"shell"_s;
    made.title = title;
    made.ok = ok;
    made.ms = ms;
    made.exitCode = exitCode;
    return made;
}

QList<MachineDetail::Action> actions(int count)
{
    QList<MachineDetail::Action> out;
    // The times are one second apart and the titles are numbered, so each row can be told from the
    // others and its place in the list can be read from its title.
    for (int i = 0; i < count; ++i)
        out.append(action(u"step %1"_s.arg(i), 1, 10, std::nullopt, 1000 + i));
    return out;
}

MachineDetail::Turn turn(const QString &role, const QString &text)
{
    MachineDetail::Turn made;
    made.role = role;
    made.text = text;
    return made;
}

QList<QWidget *> rows(const QWidget *root, const QString &name)
{
    return root->findChildren<QWidget *>(name);
}

// Collects the keys in the order the rows are found. A row without the property adds an empty
// text, so it still shows up in the comparison.
QStringList rowKeys(const QWidget *root, const QString &name)
{
    QStringList out;
    for (const QWidget *row : rows(root, name))
        out.append(row->property("rowKey").toString());
    return out;
}

class MachineListsTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The device languages are cleared as well, since a list left behind would decide the
        // language of later tests with nothing stored.
        L::setDeviceLanguagesForTesting(std::nullopt);
        L::setCurrent(L::Language::En);
    }
};

// What is stored and what the device prefers, with the text that should follow. A device of
// nullopt sets no list of its own.
struct ExitCase
{
    const char *name;
    std::optional<QString> stored; // qv.lang as written; none: unset
    std::optional<QStringList> device;
    QString expected;
};

class ExitText : public MachineListsTest, public testing::WithParamInterface<ExitCase>
{
};

TEST_P(ExitText, FollowsTheStoredLanguage)
{
    L::setDeviceLanguagesForTesting(GetParam().device);
    // The key is removed when a row has none, because a value stored by the row before would hide
    // the device's languages.
    if (GetParam().stored)
        Defaults::set(u"qv.lang"_s, *GetParam().stored);
    else
        Defaults::remove(u"qv.lang"_s);
    EXPECT_EQ(MachineSections::exitText(127), GetParam().expected);
}

// The device counts just when nothing is stored: a stored "fr" gives English even on a Hebrew
// device, while the same device with no stored value gives Hebrew. Region endings such as "-IL" do
// not matter.
INSTANTIATE_TEST_SUITE_P(Rows, ExitText,
    testing::Values(ExitCase {"english", u"en"_s, std::nullopt, u"exit 127"_s},
        ExitCase {"hebrew", u"he"_s, std::nullopt, u"קוד יציאה 127"_s},
        ExitCase {"russian", u"ru"_s, std::nullopt, u"код выхода 127"_s},
        ExitCase {"other_code", u"fr"_s, QStringList {u"he-IL"_s}, u"exit 127"_s},
        ExitCase {"unset_on_a_hebrew_device", std::nullopt, QStringList {u"he-IL"_s}, u"קוד יציאה 127"_s},
        ExitCase {"unset_on_a_russian_device", std::nullopt, QStringList {u"ru-RU"_s}, u"код выхода 127"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct LineCase
{
    const char *name;
    MachineDetail::Action action;
    bool failed;
    QString lasted; // empty: none shown
    QString exit; // empty: none shown
};

class ActionLine : public MachineListsTest, public testing::WithParamInterface<LineCase>
{
};

TEST_P(ActionLine, ShowsWhatTheActionCarries)
{
    const LineCase &row = GetParam();
    std::unique_ptr<QWidget> line(MachineSections::line(row.action));
    EXPECT_EQ(MachineSections::actionTone(row.action), row.failed ? Ink::pink() : Ink::green());
    auto *pill = line->findChild<Pill *>(u"action.kind"_s);
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(), u"shell"_s);
    const auto *lasted = line->findChild<QLabel *>(u"action.lasted"_s);
    // A missing label reads as an empty text here, which is how the rows say that none is shown.
    EXPECT_EQ(lasted ? lasted->text() : QString(), row.lasted);
    const auto *exit = line->findChild<QLabel *>(u"action.exit"_s);
    EXPECT_EQ(exit ? exit->text() : QString(), row.exit);
    if (exit) {
        EXPECT_EQ(exit->palette().color(QPalette::WindowText), Ink::pink().resolve());
    }
    EXPECT_FALSE(textOfLabel(line.get(), u"action.when"_s).isEmpty());
}

// Success is exactly 1, so 2 counts as a failure. From one second up the duration is in seconds,
// 1500 giving "1.5s"; below that it is in milliseconds, and zero or less shows nothing. A success
// with code 0 shows no exit text.
INSTANTIATE_TEST_SUITE_P(Rows, ActionLine,
    testing::Values(
        LineCase {"failed_with_code", action(u"make"_s, 0, 1500, 1), true, u"1.5s"_s, u"exit 1"_s},
        LineCase {"failed_without_code", action(u"make"_s, 0, 250), true, u"250ms"_s, u""_s},
        LineCase {"ok_with_code_zero", action(u"make"_s, 1, 0, 0), false, u""_s, u""_s},
        LineCase {"ok_two_is_a_failure", action(u"make"_s, 2, 1, 3), true, u"1ms"_s, u"exit 3"_s},
        LineCase {"negative_duration", action(u"make"_s, 1, -5), false, u""_s, u""_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A ten-line title shows three lines, left to right also in a Hebrew interface.
TEST_F(MachineListsTest, LongTitlesAreCutAtThreeLinesLeftToRight)
{
    L::setCurrent(L::Language::He);
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines.append(u"echo line %1"_s.arg(i));
    std::unique_ptr<QWidget> line(MachineSections::line(action(lines.join(u'\n'))));
    // Set after building, as a page in Hebrew would do; the title has to keep its own direction in
    // spite of it.
    line->setLayoutDirection(Qt::RightToLeft);
    auto *title = line->findChild<ClampedText *>(u"action.title"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->layoutDirection(), Qt::LeftToRight);
    // At 600 these short lines do not wrap, so the cut comes from the line breaks in the title
    // alone.
    const QStringList shown = title->shownLines(600);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], u"echo line 1"_s);
    EXPECT_EQ(shown[1], u"echo line 2"_s);
    EXPECT_EQ(shown[2], u"echo line 3\u2026"_s) << "the fourth line is not run into the third";
}

// The name does two jobs: it labels the test and chooses which section is built.
struct ListCase
{
    const char *name;
    int count;
    QString header;
    int rows;
};

class ActionLists : public MachineListsTest, public testing::WithParamInterface<ListCase>
{
};

// Headers count the whole list; recent shows its first 20, failures every one.
TEST_P(ActionLists, HeaderCountsAllRowsShowTheirShare)
{
    const ListCase &row = GetParam();
    const QList<MachineDetail::Action> list = actions(row.count);
    // Compared as a std::string because the name is a char pointer, and == between two pointers
    // would compare addresses and not letters. A name other than exactly "failures" builds the
    // recent list.
    std::unique_ptr<QWidget> section(row.name == std::string("failures") ? MachineSections::failures(list)
                                                                         : MachineSections::recent(list));
    EXPECT_EQ(textOfLabel(section.get(), u"section.count"_s), QString::number(row.count));
    EXPECT_EQ(textOfLabel(section.get(), u"section.title"_s), row.header);
    const QList<QWidget *> shown = rows(section.get(), u"action"_s);
    // Must stop the test on a mismatch, since first() and last() below need a list that is not
    // empty.
    ASSERT_EQ(shown.size(), row.rows);
    EXPECT_EQ(shown.first()->findChild<ClampedText *>()->text(), u"step 0"_s);
    // Rows are numbered from 0, so 20 rows end at "step 19". This shows that the front of the list
    // is kept and not its end.
    EXPECT_EQ(shown.last()->findChild<ClampedText *>()->text(), u"step %1"_s.arg(row.rows - 1));
}

INSTANTIATE_TEST_SUITE_P(Rows, ActionLists,
    testing::Values(ListCase {"recent", 25, u"What we did here"_s, 20},
        ListCase {"recent_few", 3, u"What we did here"_s, 3},
        ListCase {"recent_ten_thousand", 10000, u"What we did here"_s, 20},
        ListCase {"failures", 30, u"What failed"_s, 30}),
    [](const auto &row) { return std::string(row.param.name); });

// The two sections are built alike, so the object name and the title colour are what tells them
// apart.
TEST_F(MachineListsTest, SectionsCarryTheirNamesAndTones)
{
    std::unique_ptr<QWidget> recent(MachineSections::recent(actions(1)));
    std::unique_ptr<QWidget> failures(MachineSections::failures(actions(1)));
    EXPECT_EQ(recent->objectName(), u"recent"_s);
    EXPECT_EQ(failures->objectName(), u"failures"_s);
    EXPECT_EQ(recent->findChild<QLabel *>(u"section.title"_s)->palette().color(QPalette::WindowText),
        Skins::current().text.resolve());
    EXPECT_EQ(failures->findChild<QLabel *>(u"section.title"_s)->palette().color(QPalette::WindowText),
        Ink::pink().resolve());
}

// One command run twice in one second with one duration: both rows stay, each with a key.
TEST_F(MachineListsTest, RowsSharingAnIdentityStayApart)
{
    // The key joins whole seconds, duration and title: 12.9 seconds and 15 ms give
    // "12-15-Restart". The second of two equal keys gets "#2", which keeps keys unique within the
    // list.
    const MachineDetail::Action twice = action(u"Restart"_s, 1, 15, std::nullopt, 12.9);
    std::unique_ptr<QWidget> section(MachineSections::recent({twice, twice, action(u"other"_s)}));
    EXPECT_EQ(rowKeys(section.get(), u"action"_s),
        (QStringList {u"12-15-Restart"_s, u"12-15-Restart#2"_s, u"1000-0-other"_s}));
}

TEST_F(MachineListsTest, KnowledgeShowsTotalsAndTheFirstTwelve)
{
    MachineDetail detail;
    // The totals differ from the list lengths on purpose, 240 against 15 notes and 2 against 3
    // skills, so a header that counted its rows would be noticed.
    detail.memories = 240;
    detail.skills = 2;
    QList<MachineDetail::Note> notes;
    for (int i = 0; i < 15; ++i)
        notes.append({double(i), u"note %1"_s.arg(i)});
    detail.memoryList = notes;
    detail.skillList = QList<MachineDetail::SkillRow> {{u"deploy"_s}, {u"backup"_s}, {u"deploy"_s}};
    std::unique_ptr<QWidget> block(MachineSections::knowledge(detail));
    EXPECT_EQ(block->objectName(), u"knowledge"_s);
    auto *memories = block->findChild<QWidget *>(u"knowledge.memories"_s);
    auto *skills = block->findChild<QWidget *>(u"knowledge.skills"_s);
    ASSERT_TRUE(memories && skills);
    EXPECT_EQ(textOfLabel(memories, u"section.count"_s), u"240"_s);
    EXPECT_EQ(textOfLabel(memories, u"section.title"_s), u"What we know about it"_s);
    EXPECT_EQ(textOfLabel(skills, u"section.count"_s), u"2"_s)
        << "the service's total, not the list's length";
    const QList<DotLabel *> shown = block->findChildren<DotLabel *>();
    ASSERT_EQ(shown.size(), 12);
    EXPECT_EQ(shown.first()->text(), u"note 0"_s);
    EXPECT_EQ(shown.last()->text(), u"note 11"_s);
    // Repeats are numbered over the whole list and not just between neighbours: "backup" stands
    // between the two "deploy" rows.
    EXPECT_EQ(rowKeys(block.get(), u"skill"_s), (QStringList {u"deploy"_s, u"backup"_s, u"deploy#2"_s}));
}

TEST_F(MachineListsTest, KnowledgeWithoutListsDrawsNothing)
{
    MachineDetail detail;
    detail.memories = 5;
    // One list is present but empty and the other is left at its default; both count as nothing to
    // show, whatever the total of 5 says.
    detail.memoryList = QList<MachineDetail::Note> {};
    std::unique_ptr<QWidget> block(MachineSections::knowledge(detail));
    EXPECT_EQ(block->findChild<QWidget *>(u"knowledge.memories"_s), nullptr);
    EXPECT_EQ(block->findChild<QWidget *>(u"knowledge.skills"_s), nullptr);
    EXPECT_EQ(block->layout()->count(), 0);
    // The block is still a widget, so it must ask for no height, or an empty gap would appear
    // where it is placed.
    EXPECT_EQ(block->sizeHint().height(), 0);
}

TEST_F(MachineListsTest, SessionShowsTheLastEightInOrder)
{
    QList<MachineDetail::Turn> turns;
    // Turns 0 to 10 make eleven, so the last eight begin at turn 3. The header still counts all
    // eleven.
    for (int i = 0; i < 11; ++i)
        turns.append(turn(i % 2 ? u"assistant"_s : u"user"_s, u"turn %1"_s.arg(i)));
    std::unique_ptr<QWidget> section(MachineSections::session(turns));
    EXPECT_EQ(section->objectName(), u"session"_s);
    EXPECT_EQ(textOfLabel(section.get(), u"section.count"_s), u"11"_s);
    QStringList shown;
    for (const QWidget *row : rows(section.get(), u"turn"_s))
        shown.append(row->findChild<ClampedText *>(u"turn.text"_s)->text());
    EXPECT_EQ(shown.size(), 8);
    EXPECT_EQ(shown.first(), u"turn 3"_s);
    EXPECT_EQ(shown.last(), u"turn 10"_s);
}

TEST_F(MachineListsTest, OnlyExactlyUserAsked)
{
    struct Row
    {
        QString role;
        QString word;
        Tone tone;
    };
    // The comparison is exact, so "User" with a capital counts as the other side, as does an empty
    // role.
    for (const Row &row :
        {Row {u"user"_s, u"asked"_s, Skins::current().accent}, Row {u"User"_s, u"did"_s, Ink::green()},
            Row {u"assistant"_s, u"did"_s, Ink::green()}, Row {u""_s, u"did"_s, Ink::green()}}) {
        SCOPED_TRACE(row.role.toStdString());
        std::unique_ptr<QWidget> made(MachineSections::turn(turn(row.role, u"text"_s)));
        auto *role = made->findChild<QLabel *>(u"turn.role"_s);
        ASSERT_NE(role, nullptr);
        EXPECT_EQ(role->text(), row.word);
        EXPECT_EQ(role->palette().color(QPalette::WindowText), row.tone.resolve());
    }
}

// An English text in the Hebrew interface keeps its full stop at its own end, and the reverse.
TEST_F(MachineListsTest, TextsOfTheOtherDirectionAreIsolated)
{
    struct Row
    {
        L::Language language;
        QString text;
        QString shown;
    };
    // U+2066 and U+2067 open a left-to-right or right-to-left isolate and U+2069 closes it. A text
    // gets them when its direction differs from that of the interface. "42" has no letters to give
    // it a direction, so it stays bare.
    for (const Row &row : {Row {L::Language::He, u"Removed caches."_s, u"\u2066Removed caches.\u2069"_s},
             Row {L::Language::He, u"ניקינו."_s, u"ניקינו."_s},
             Row {L::Language::En, u"Removed caches."_s, u"Removed caches."_s},
             Row {L::Language::En, u"ניקינו."_s, u"\u2067ניקינו.\u2069"_s},
             Row {L::Language::He, u"42"_s, u"42"_s}}) {
        SCOPED_TRACE(row.text.toStdString());
        // Set before the widgets are made, because the marks are already part of the text that
        // they hold.
        L::setCurrent(row.language);
        std::unique_ptr<QWidget> made(MachineSections::turn(turn(u"assistant"_s, row.text)));
        EXPECT_EQ(made->findChild<ClampedText *>(u"turn.text"_s)->text(), row.shown);
        MachineDetail detail;
        detail.memoryList = QList<MachineDetail::Note> {{0, row.text}};
        std::unique_ptr<QWidget> block(MachineSections::knowledge(detail));
        EXPECT_EQ(block->findChild<DotLabel *>()->text(), row.shown);
    }
}

// The dot sits at the leading edge, by the first line, in either direction.
TEST_F(MachineListsTest, DotLeadsTheLabel)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // At a width of 160 this text needs more than one line, so a dot centred on the label's
        // height would not be at the top.
        DotLabel label(u"A memory long enough to wrap onto a second line of its own"_s);
        label.setLayoutDirection(direction);
        label.resize(160, 60);
        label.show();
        label.layout()->activate();
        const QRect dot = label.dot()->geometry();
        EXPECT_EQ(dot.top(), 0);
        EXPECT_EQ(dot.width(), 4);
        // The leading edge is on the left or the right depending on the direction. QRect::right()
        // is the last pixel inside the rectangle, one less than the width when it touches the
        // edge.
        if (direction == Qt::LeftToRight)
            EXPECT_EQ(dot.left(), 0);
        else
            EXPECT_EQ(dot.right(), label.width() - 1);
    }
}

class ListShots : public MachineListsTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ListShots, EveryList)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"machine"_s, QString());
    // Times are taken back from the current clock, so the ages in the pictures stay the same from
    // run to run.
    const double now = Clock::shared().now();
    // The middle action has four lines, one more than a title shows, and is a failure with a code
    // and a long duration, so one row shows the cut, the colour and both extra labels.
    QList<MachineDetail::Action> recent {
        action(u"git pull --rebase origin main"_s, 1, 1500, std::nullopt, now - 300),
        action(u"make -j8 && ./run_tests --filter=unit\nsecond line\nthird line\nfourth line"_s, 0, 65000, 2,
            now - 7200),
        action(u"brew upgrade"_s, 1, 0, std::nullopt, now - 30)};
    recent[1].kind = u"build"_s;
    MachineDetail detail;
    detail.memories = 240;
    detail.skills = 2;
    detail.memoryList = QList<MachineDetail::Note> {{0, u"Runs the nightly backup to the NAS at 02:00"_s},
        {0, u"Prefers zsh; Homebrew lives under /opt/homebrew and the projects under ~/src with one folder per repository"_s}};
    detail.skillList = QList<MachineDetail::SkillRow> {{u"deploy-site"_s}, {u"rotate-logs"_s}};
    QList<MachineDetail::Turn> turns {turn(u"user"_s, u"Free some disk space on the build machine"_s),
        turn(u"assistant"_s, u"Removed 14 GB of old build caches and docker images."_s)};
    auto page = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(page.get());
    column->setSpacing(14);
    column->addWidget(MachineSections::recent(recent));
    // The failed action is used here again, after its kind was changed above, so the same row can
    // be compared in both sections.
    column->addWidget(MachineSections::failures({recent[1]}));
    column->addWidget(MachineSections::knowledge(detail));
    column->addWidget(MachineSections::session(turns));
    // Pushes the sections to the top; without it the column would spread the spare height among
    // them.
    column->addStretch(1);
    page->resize(420, 1000);
    page->show();
    shots.save(*page, u"lists"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ListShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace machine_lists_test
