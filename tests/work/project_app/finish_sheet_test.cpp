/*
 * Tests the sheet that closes a day: the target total it works out, the summary tiles, the note
 * that goes to the save callback, and the ways to leave without saving. Most cases build a
 * checklist with day(), open a sheet on it and find the parts by object name. Only the save button
 * may call the callback; every other way out tried here has to leave it alone. The picture test at
 * the end also draws the target sheet, and runs only when a folder is named in the environment.
 */
#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

#include "core/lang.h"
#include "work/project_app/finish_sheet.h"
#include "work/project_app/target_sheet.h"
#include "support/printers.h"
#include "support/shots.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace finish_sheet_test_file {

namespace {

using Target = ProjectChecklist::Target;

// Large enough that huge times huge, 2^80, overflows 64 bits, while huge times 3 still fits.
constexpr qint64 huge = qint64(1) << 40;

ProjectTask named(const QString &title)
{
    ProjectTask task;
    task.title = title;
    return task;
}
constexpr qint64 most = std::numeric_limits<qint64>::max();

// Always five keys, so each done entry is worth 20 percent. A target is written as amount, then
// rounds: {10, 3} means 10 in each of 3 rounds.
ProjectChecklist day(QStringList done, QMap<QString, Target> targets = {}, QStringList amounts = {u"reps"_s})
{
    ProjectChecklist list;
    list.keys = {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    list.done = std::move(done);
    list.targets = std::move(targets);
    list.amounts = std::move(amounts);
    return list;
}

// ---- the day's target total

struct TotalCase
{
    const char *name;
    ProjectChecklist list;
    qint64 expected;
};
class FinishTotal : public testing::TestWithParam<TotalCase>
{
};

// The total runs over the done entries and adds amount times rounds for each one that has a
// target. A target whose key is not done adds nothing.
TEST_P(FinishTotal, SumsTheDoneTargets)
{
    EXPECT_EQ(FinishSheet::targetTotal(GetParam().list), GetParam().expected);
}

// In the first row 10 × 3 plus 12 × 1 gives 42, as zero rounds count as one. A key listed twice in
// done is added twice: 30 + 30 is 60. The product and the sum can each overflow alone: most - 5
// fits, but adding 10 to it does not, and the total must then stay at most.
INSTANTIATE_TEST_SUITE_P(Rows, FinishTotal,
    testing::Values(
        TotalCase {"roundsZeroCountsOnce", day({u"a"_s, u"b"_s}, {{u"a"_s, {10, 3}}, {u"b"_s, {12, 0}}}), 42},
        TotalCase {"roundsOneCountsOnce", day({u"a"_s}, {{u"a"_s, {7, 1}}}), 7},
        TotalCase {"doneWithoutTarget", day({u"c"_s}, {{u"a"_s, {10, 3}}}), 0},
        TotalCase {"targetNotDone", day({}, {{u"a"_s, {10, 3}}}), 0},
        TotalCase {"repeatedEntriesCountTwice", day({u"a"_s, u"a"_s}, {{u"a"_s, {10, 3}}}), 60},
        // 2^40 × 2^40 does not fit: the total stops at the largest integer instead of wrapping.
        TotalCase {"hugeProductSaturates", day({u"a"_s}, {{u"a"_s, {huge, huge}}}), most},
        TotalCase {
            "hugeSumSaturates", day({u"a"_s, u"b"_s}, {{u"a"_s, {most - 5, 1}}, {u"b"_s, {10, 1}}}), most},
        TotalCase {"hugeButFitting", day({u"a"_s}, {{u"a"_s, {huge, 3}}}), huge * 3}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the sheet

class FinishSheetTest : public testing::Test
{
protected:
    // Language and layout direction belong to the whole process, so both go back to the defaults
    // for the next test.
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Reads the summary row as a flat list of texts, value before label, in the order of the child
    // widgets. Without a row it returns an empty list, so the comparison fails and nothing is
    // dereferenced.
    static QStringList tileTexts(FinishSheet &sheet)
    {
        QStringList texts;
        auto *row = sheet.findChild<QWidget *>(u"project.app.finish.summary"_s);
        if (!row)
            return texts;
        for (QLabel *label : row->findChildren<QLabel *>())
            texts.append(label->text());
        return texts;
    }
};

struct TilesCase
{
    const char *name;
    ProjectChecklist list;
    QStringList expected; // value, label, value, label…
};
class FinishTiles : public FinishSheetTest, public testing::WithParamInterface<TilesCase>
{
};

TEST_P(FinishTiles, ShowTheDay)
{
    FinishSheet sheet(GetParam().list, QString(), [](const QString &) {});
    EXPECT_EQ(tileTexts(sheet), GetParam().expected);
}

// The amount tile appears only with a total above zero and at least one amount name, and it takes
// the first name as its unit. The score is done entries over keys without a cap, and entries
// outside the keys count as well: 7 of 5 gives 140%.
INSTANTIATE_TEST_SUITE_P(Rows, FinishTiles,
    testing::Values(TilesCase {"total", day({u"a"_s, u"b"_s, u"c"_s}, {{u"a"_s, {10, 3}}, {u"b"_s, {12, 0}}}),
                        {u"60%"_s, u"score"_s, u"3/5"_s, u"done"_s, u"42"_s, u"reps"_s}},
        TilesCase {"noDoneKeyWithATarget", day({u"c"_s}, {{u"a"_s, {10, 3}}}),
            {u"20%"_s, u"score"_s, u"1/5"_s, u"done"_s}},
        TilesCase {"noAmountNames", day({u"a"_s}, {{u"a"_s, {10, 3}}}, {}),
            {u"20%"_s, u"score"_s, u"1/5"_s, u"done"_s}},
        TilesCase {"moreDoneThanKeys", day({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"x"_s, u"y"_s}, {}, {}),
            {u"140%"_s, u"score"_s, u"7/5"_s, u"done"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// How a test edits the note before pressing save.
struct NoteCase
{
    const char *name;
    QString start;
    QString typed; // keys typed at the end of the note
    QString saved;
    // Describes the sheet as it opens, before anything is typed. That is why the row that types
    // into an empty note still expects true.
    bool placeholder; // shows over the editor
};
class FinishNote : public FinishSheetTest, public testing::WithParamInterface<NoteCase>
{
};

TEST_P(FinishNote, SaveHandsTheNoteAsTypedAndCloses)
{
    const NoteCase &row = GetParam();
    QStringList saves;
    FinishSheet sheet(day({u"a"_s}), row.start, [&](const QString &note) { saves.append(note); });
    sheet.show();
    auto *editor = sheet.findChild<QPlainTextEdit *>(u"project.app.finish.note"_s);
    auto *save = sheet.findChild<QAbstractButton *>(u"project.app.finish.save"_s);
    ASSERT_TRUE(editor && save);
    EXPECT_EQ(editor->toPlainText(), row.start);
    EXPECT_EQ(editor->placeholderText(), u"How did it go? What did I eat? Anything for next time"_s);
    // Qt shows the placeholder only while the document is empty, so a note of three spaces already
    // hides it.
    EXPECT_EQ(editor->toPlainText().isEmpty(), row.placeholder);
    if (!row.typed.isEmpty()) {
        editor->setFocus();
        // Typed keys go in at the cursor. Without this move ", tired" could land in front of
        // "Slept badly".
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, row.typed);
    }
    save->click();
    // Comparing the whole list checks two things at once: the callback ran exactly once, and the
    // note was not trimmed, as the rows with spaces require.
    EXPECT_EQ(saves, QStringList {row.saved});
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Rows, FinishNote,
    testing::Values(NoteCase {"empty", {}, {}, {}, true},
        NoteCase {"savedNoteUnchanged", u"Knees felt fine"_s, {}, u"Knees felt fine"_s, false},
        NoteCase {"onlySpacesKept", u"   "_s, {}, u"   "_s, false},
        NoteCase {"typedWithTrailingSpaces", {}, u"Ate late  "_s, u"Ate late  "_s, true},
        NoteCase {"typedAfterUnsent", u"Slept badly"_s, u", tired"_s, u"Slept badly, tired"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// Each row closes the sheet in its own way, through the QDialog interface or a key press, so one
// test body covers them all.
struct CloseCase
{
    const char *name;
    std::function<void(QDialog &)> close;
};
class FinishClose : public FinishSheetTest, public testing::WithParamInterface<CloseCase>
{
};

TEST_P(FinishClose, OtherwiseSavesNothing)
{
    int saves = 0;
    // Opens with a note already filled in, so there would be something to save if closing did so
    // by mistake.
    FinishSheet sheet(day({u"a"_s}), u"draft"_s, [&](const QString &) { ++saves; });
    sheet.show();
    GetParam().close(sheet);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(saves, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, FinishClose,
    testing::Values(CloseCase {"escape", [](QDialog &sheet) { QTest::keyClick(&sheet, Qt::Key_Escape); }},
        CloseCase {"windowClosed", [](QDialog &sheet) { sheet.close(); }},
        CloseCase {"rejected", [](QDialog &sheet) { sheet.reject(); }}),
    [](const auto &row) { return std::string(row.param.name); });

// The title follows the same rule as the finish button: the checklist's own label stays as written
// in every language, and an empty one falls back to the translated text. The note label and the
// save text are always translated.
TEST_F(FinishSheetTest, TitleIsTheFinishLabelInEveryLanguage)
{
    struct Row
    {
        L::Language language;
        QString label;
        QString title;
        QString noteLabel;
        QString save;
    };
    const Row rows[] {
        {L::Language::He, u"Leg day done"_s, u"Leg day done"_s, u"הערה (לא חובה)"_s, u"שמור ביומן"_s},
        {L::Language::Ru, {}, u"Готово на сегодня"_s, u"Заметка (необязательно)"_s, u"Сохранить в журнал"_s},
        {L::Language::En, {}, u"Done for today"_s, u"Note (optional)"_s, u"Save to the log"_s},
    };
    for (const Row &row : rows) {
        // Set before the sheet is built, because the texts are read without a language change
        // reaching an open sheet.
        L::setCurrent(row.language);
        ProjectChecklist list = day({});
        list.label = row.label;
        FinishSheet sheet(list, QString(), [](const QString &) {});
        auto *title = sheet.findChild<QLabel *>(u"project.app.finish.title"_s);
        auto *save = sheet.findChild<QAbstractButton *>(u"project.app.finish.save"_s);
        ASSERT_TRUE(title && save);
        EXPECT_EQ(title->text(), row.title);
        EXPECT_EQ(save->text(), row.save);
        // The note label is recognised by its text among all labels of the sheet, so this does not
        // depend on where it stands.
        bool noteLabel = false;
        for (QLabel *label : sheet.findChildren<QLabel *>())
            noteLabel = noteLabel || label->text() == row.noteLabel;
        EXPECT_TRUE(noteLabel) << row.noteLabel.toStdString();
    }
}

// A pasted wall of text must not freeze the sheet, and comes back whole.
TEST_F(FinishSheetTest, LongNoteStaysResponsive)
{
    const QString note = QString(100'000, u'x');
    QString saved;
    // Counts this thread's own time from before the sheet is built, so construction, layout and
    // saving all fall under the limit.
    const ThreadClock clock;
    FinishSheet sheet(day({u"a"_s}), note, [&](const QString &typed) { saved = typed; });
    sheet.show();
    // Lets the pending layout and paint events run now; otherwise the cost of wrapping the note
    // might fall outside the measured time.
    QCoreApplication::processEvents();
    auto *save = sheet.findChild<QAbstractButton *>(u"project.app.finish.save"_s);
    ASSERT_TRUE(save);
    save->click();
    EXPECT_LT(clock.elapsed(), 3000);
    // Compares lengths, so a failure prints two numbers and not 100,000 characters.
    EXPECT_EQ(saved.size(), note.size());
}

// ---- screenshots of the finish and target sheets

class ChecklistSheetShots : public testing::TestWithParam<ShotCase>
{
};

TEST_P(ChecklistSheetShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "set QV_SHOTS_DIR to look at the pictures";
    const Shots shots(GetParam(), u"checklist-sheet"_s, QString());
    const bool hebrew = GetParam().language == L::Language::He;

    // Three of five keys are done and the targets add up to 42, so the pictures show all three
    // tiles: 60%, 3/5 and 42.
    ProjectChecklist list = day({u"a"_s, u"b"_s, u"c"_s}, {{u"a"_s, {10, 3}}, {u"b"_s, {12, 0}}},
        hebrew ? QStringList {u"חזרות"_s, u"סבבים"_s} : QStringList {u"reps"_s, u"sets"_s});
    FinishSheet empty(list, QString(), [](const QString &) {});
    empty.resize(460, 520);
    empty.show();
    shots.save(empty, u"finish-empty"_s);
    FinishSheet noted(list,
        hebrew ? u"היה קשה בסוף, לישון מוקדם יותר"_s : u"Hard at the end; sleep earlier"_s,
        [](const QString &) {});
    noted.resize(460, 520);
    noted.show();
    shots.save(noted, u"finish-noted"_s);

    ProjectTask task;
    // The title carries Markdown marks, so the picture shows what the target sheet makes of them.
    task.title = hebrew ? u"**שכיבות סמיכה**"_s : u"**Push-ups** with a *slow* way down"_s;
    task.detail = hebrew ? u"3 סטים, גב ישר"_s : u"3 sets, keep the back straight"_s;
    TargetSheet target(task, list.amounts, 12, 3, [](qint64, qint64) {});
    target.resize(460, 560);
    target.show();
    shots.save(target, u"target"_s);
    // The opposite extreme: a task with only a title, no amount names, a thirteen-digit number and
    // a zero, to see how the sheet looks with the least text and the widest value.
    TargetSheet bare(named(u"Plank"_s), {}, huge, 0, [](qint64, qint64) {});
    bare.resize(460, 520);
    bare.show();
    shots.save(bare, u"target-bare"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ChecklistSheetShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace finish_sheet_test_file
