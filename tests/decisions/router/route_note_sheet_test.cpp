#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "core/lang.h"
#include "standin/chat/chat_voice.h"
#include "standin/chat/route_votes.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "decisions/router/route_feedback_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace route_note_sheet_test {

namespace {

using route_feedback::FakeRecorder;
using Answers = RouteNoteSheet::Answers;

// Opening a sheet posts its vote here and Save posts the full feedback here too, so a count of 1
// is the opening vote and a first Save makes it 2.
const QString feedbackPath = u"webapi/router/feedback"_s;

// ---- the answers of the parts

Answers everyAnswer()
{
    // Each field gets a value, so a clear that reaches too far shows as a difference. On empty
    // answers it would go unseen.
    Answers all;
    all.aspects
        = {{u"lane"_s, u"down"_s}, {u"level"_s, u"down"_s}, {u"split"_s, u"down"_s}, {u"task"_s, u"down"_s}};
    // Clearing the task part drops this want but keeps another, such as fast, so the value matters
    // to the task rows.
    all.want = u"new_task"_s;
    all.level = u"high"_s;
    all.parts = 3;
    all.otherParts = true;
    all.partsNote = u"by room"_s;
    all.continueTask = u"482"_s;
    return all;
}

struct ClearCase
{
    const char *name;
    QString aspect;
    std::function<void(Answers &)> before; // on everyAnswer()
    std::function<void(Answers &)> after; // what clear changes of it
};

class SheetClears : public testing::TestWithParam<ClearCase>
{
};

TEST_P(SheetClears, ForgetsOnlyThatPartsAnswers)
{
    Answers held = everyAnswer();
    GetParam().before(held);
    // Copied after the row's own setup, so whatever the row does not name must come through
    // unchanged. No row changes aspects: clear is expected to leave the ratings alone.
    Answers expected = held;
    GetParam().after(expected);
    held.clear(GetParam().aspect);
    EXPECT_EQ(held, expected);
}

INSTANTIATE_TEST_SUITE_P(Aspects, SheetClears,
    testing::Values(ClearCase {"level", u"level"_s, [](Answers &) {}, [](Answers &a) { a.level.clear(); }},
        ClearCase {"split", u"split"_s, [](Answers &) {},
            [](Answers &a) {
                // The split question has three answers, the chip, the Other switch and its words,
                // and they go together.
                a.parts = 0;
                a.otherParts = false;
                a.partsNote.clear();
            }},
        ClearCase {"taskWithNone", u"task"_s, [](Answers &) {},
            [](Answers &a) {
                a.continueTask.clear();
                // new_task is what the None choice of the task question stores, so it belongs to
                // that question and goes with the number.
                a.want.clear();
            }},
        ClearCase {"taskKeepsAnotherWant", u"task"_s, [](Answers &a) { a.want = u"fast"_s; },
            [](Answers &a) { a.continueTask.clear(); }},
        ClearCase {"lane", u"lane"_s, [](Answers &a) { a.want = u"continue_task"_s; },
            [](Answers &a) {
                a.want.clear();
                // With continue_task chosen, the typed 482 is part of the answer about the lane,
                // so it goes along with the want.
                a.continueTask.clear();
            }}),
    [](const auto &row) { return std::string(row.param.name); });

struct WantsCase
{
    const char *name;
    QString lane;
    // In the order offered; the comparison is of whole lists, so a changed order fails.
    QStringList wants;
};

class SheetLaneWants : public testing::TestWithParam<WantsCase>
{
};

TEST_P(SheetLaneWants, OfferWhatTheLaneWasNot)
{
    EXPECT_EQ(RouteNoteSheet::laneWants(GetParam().lane), GetParam().wants);
}

// New and split cards already made new tasks, so new_task is not offered for them, and a fast card
// is not offered fast. Query and main get all three. There is no row for continue, because
// RouteCase gives such a card no lane part to rate.
INSTANTIATE_TEST_SUITE_P(Lanes, SheetLaneWants,
    testing::Values(WantsCase {"new", u"new"_s, {u"continue_task"_s, u"fast"_s}},
        WantsCase {"split", u"split"_s, {u"continue_task"_s, u"fast"_s}},
        WantsCase {"fast", u"fast"_s, {u"new_task"_s, u"continue_task"_s}},
        WantsCase {"query", u"query"_s, {u"new_task"_s, u"continue_task"_s, u"fast"_s}},
        WantsCase {"main", u"main"_s, {u"new_task"_s, u"continue_task"_s, u"fast"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- what Save sends

struct SentCase
{
    const char *name;
    QString vote;
    // Runs on fresh answers and uses the same small steps of rating, choosing, typing and
    // flipping, so a row can also show what a later step does to an earlier answer.
    std::function<void(Answers &)> answer;
    QString note;
    // Filled by position: want, level, note, then the keys that are sent only when they apply.
    // Empty braces expect all four to be empty.
    RouteNoteSheet::Feedback sent;
};

class SheetSends : public testing::TestWithParam<SentCase>
{
};

TEST_P(SheetSends, TheRatingHoldsEachKeyOnlyUnderItsCondition)
{
    Answers answers;
    GetParam().answer(answers);
    EXPECT_EQ(RouteNoteSheet::feedback(GetParam().vote, answers, GetParam().note), GetParam().sent);
}

QJsonObject rated(std::initializer_list<std::pair<QString, QString>> parts)
{
    // JSON objects compare by content, so the order in which a row lists its pairs does not
    // matter.
    QJsonObject out;
    for (const auto &[key, value] : parts)
        out.insert(key, value);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Ratings, SheetSends,
    testing::Values(SentCase {"nothingRated", u"down"_s, [](Answers &) {}, u""_s, {}},
        // The example of a right route whose lane was still wrong.
        SentCase {"upWithLaneWrongContinuing482", u"up"_s,
            [](Answers &a) {
                // Under an up vote the want itself goes out empty, yet the number typed for it is
                // still sent as continue_task 482.
                a.rate(u"lane"_s, u"down"_s);
                a.chooseWant(u"continue_task"_s);
                a.typeTask(u"482"_s);
            },
            u""_s,
            {u""_s, u""_s, u""_s,
                {{u"aspects"_s, rated({{u"lane"_s, u"down"_s}})}, {u"continue_task"_s, 482}}}},
        SentCase {"downKeepsItsWant", u"down"_s,
            [](Answers &a) {
                // The same kind of answer under a down vote does send its want, here fast.
                a.rate(u"lane"_s, u"down"_s);
                a.chooseWant(u"fast"_s);
            },
            u""_s, {u"fast"_s, u""_s, u""_s, {{u"aspects"_s, rated({{u"lane"_s, u"down"_s}})}}}},
        SentCase {"splitWithOtherWords", u"down"_s,
            [](Answers &a) {
                // A chip and the Other words can be sent together: parts is 3, and the words go
                // out without the blanks and the line break around them.
                a.rate(u"split"_s, u"down"_s);
                a.chooseParts(3);
                a.flipOther();
                a.partsNote = u"  one per room \n"_s;
            },
            u""_s,
            {u""_s, u""_s, u""_s,
                {{u"aspects"_s, rated({{u"split"_s, u"down"_s}})}, {u"parts"_s, 3},
                    {u"parts_note"_s, u"one per room"_s}}}},
        SentCase {"otherTurnedOffSendsNoWords", u"down"_s,
            [](Answers &a) {
                a.rate(u"split"_s, u"down"_s);
                a.chooseParts(3);
                a.flipOther();
                a.partsNote = u"one per room"_s;
                // The second flip turns Other off. The words are still held, but only the chip's 3
                // is sent.
                a.flipOther();
            },
            u""_s,
            {u""_s, u""_s, u""_s, {{u"aspects"_s, rated({{u"split"_s, u"down"_s}})}, {u"parts"_s, 3}}}},
        SentCase {"blankOtherWords", u"down"_s,
            [](Answers &a) {
                a.rate(u"split"_s, u"down"_s);
                a.flipOther();
                // Words of nothing but blanks count as none, and with no chip chosen there is no
                // parts key either, so only the rating remains.
                a.partsNote = u" \n "_s;
            },
            u""_s, {u""_s, u""_s, u""_s, {{u"aspects"_s, rated({{u"split"_s, u"down"_s}})}}}},
        SentCase {"levelOnlyWhenRatedWrong", u"down"_s,
            [](Answers &a) {
                a.rate(u"level"_s, u"down"_s);
                a.chooseLevel(u"xhigh"_s);
                // A part rated right sends its rating and nothing more, while the level rated
                // wrong sends xhigh as well.
                a.rate(u"split"_s, u"up"_s);
            },
            u""_s,
            {u""_s, u"xhigh"_s, u""_s,
                {{u"aspects"_s, rated({{u"level"_s, u"down"_s}, {u"split"_s, u"up"_s}})}}}},
        SentCase {"taskOfZeros", u"down"_s,
            [](Answers &a) {
                a.rate(u"task"_s, u"down"_s);
                // Three zeros make the number 0, which is treated as no task, so continue_task is
                // left out rather than sent as 0.
                a.typeTask(u"000"_s);
            },
            u""_s, {u""_s, u""_s, u""_s, {{u"aspects"_s, rated({{u"task"_s, u"down"_s}})}}}},
        SentCase {"taskOfTheTaskQuestion", u"down"_s,
            [](Answers &a) {
                a.rate(u"task"_s, u"down"_s);
                // Sent as a number, not as the text typed: 0311 becomes 311.
                a.typeTask(u"0311"_s);
            },
            u""_s,
            {u""_s, u""_s, u""_s,
                {{u"aspects"_s, rated({{u"task"_s, u"down"_s}})}, {u"continue_task"_s, 311}}}},
        // The number stays typed but hidden once the lane question has another answer.
        SentCase {"numberOfAnotherLaneAnswer", u"down"_s,
            [](Answers &a) {
                a.rate(u"lane"_s, u"down"_s);
                a.chooseWant(u"continue_task"_s);
                a.typeTask(u"77"_s);
                a.chooseWant(u"fast"_s);
            },
            u""_s, {u"fast"_s, u""_s, u""_s, {{u"aspects"_s, rated({{u"lane"_s, u"down"_s}})}}}},
        SentCase {"noteTrimmed", u"up"_s, [](Answers &) {}, u" \n  fine as it was\n\n"_s,
            {u""_s, u""_s, u"fine as it was"_s, {}}},
        SentCase {"noteOfBlanks", u"up"_s, [](Answers &) {}, u"  \n\t "_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the sheet as the owner uses it

class NoteSheet : public route_feedback::RouteFeedbackTest
{
protected:
    // The seq picks the kind of card from cards(): 2 is split into three at medium, 3 is a quick
    // answer at low that already has an up vote, 4 continues #482 at medium, and 12 is main at
    // high. The result is null when the chat holds no such card, so tests assert on it first.
    RouteNoteSheet *opened(qint64 seq, const QString &vote)
    {
        openAs(u"demo"_s);
        return sheetOn(seq, vote);
    }
};

TEST_F(NoteSheet, TheWrongRouteOfASplitCardAsksPartByPart)
{
    RouteNoteSheet *sheet = opened(2, u"down"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(find<QLabel>(sheet, u"route.title"_s)->text(), u"👎 Wrong route"_s);
    // The lane is part of the widget's name, so finding it already shows that the card was read as
    // split.
    QLabel *caseLine = find<QLabel>(sheet, u"route.case.split"_s);
    ASSERT_NE(caseLine, nullptr);
    EXPECT_EQ(caseLine->text(), u"Split into 3 tasks · medium each"_s);
    QStringList rows;
    // The loop asks in its own fixed order, so rows tells which parts are visible, not how they
    // are arranged on the sheet.
    for (const QString &key : {u"split"_s, u"level"_s, u"lane"_s, u"task"_s}) {
        // A part without a row and a part whose row is hidden both count as not asked.
        if (QWidget *row = find<QWidget>(sheet, u"route.aspect."_s + key); row && row->isVisible())
            rows.append(key);
    }
    EXPECT_EQ(rows, (QStringList {u"split"_s, u"level"_s, u"lane"_s}));
    // A card rated before starts unrated: no thumb chosen, no question open.
    for (const QString &key : rows) {
        EXPECT_FALSE(find(sheet, u"route.aspect."_s + key + u".up"_s)->isChecked());
        EXPECT_FALSE(find(sheet, u"route.aspect."_s + key + u".down"_s)->isChecked());
        EXPECT_FALSE(find<QWidget>(sheet, u"route.question."_s + key)->isVisible());
    }
    // The spoken name carries the label, the card's level and the verdict, since the thumb alone
    // would not say what it rates.
    EXPECT_EQ(find(sheet, u"route.aspect.level.down"_s)->accessibleName(),
        u"Thinking level of each part: medium, wrong"_s);
}

TEST_F(NoteSheet, TheLevelQuestionKeepsItsChoiceAndSaveWaitsForIt)
{
    RouteNoteSheet *sheet = opened(12, u"down"_s);
    ASSERT_NE(sheet, nullptr);
    auto *save = find(sheet, u"route.note.save"_s);
    // Nothing has to be rated: the sheet can be saved just as it opens.
    EXPECT_TRUE(save->isEnabled());
    ASSERT_TRUE(click(sheet, u"route.aspect.level.down"_s));
    EXPECT_TRUE(find<QWidget>(sheet, u"route.question.level"_s)->isVisible());
    EXPECT_FALSE(save->isEnabled()) << "the level is rated wrong and none is chosen";
    ASSERT_TRUE(click(sheet, u"route.level.high"_s));
    // The second tap is deliberate. A level stays chosen, while the same tap on a part chip takes
    // the choice back.
    ASSERT_TRUE(click(sheet, u"route.level.high"_s));
    EXPECT_EQ(sheet->answers().level, u"high"_s) << "tapping the chosen level keeps it";
    EXPECT_TRUE(find(sheet, u"route.level.high"_s)->isChecked());
    EXPECT_TRUE(save->isEnabled());
    // Rating the level right drops the high chosen while it was rated wrong and closes its
    // question.
    ASSERT_TRUE(click(sheet, u"route.aspect.level.up"_s));
    EXPECT_TRUE(sheet->answers().level.isEmpty());
    EXPECT_FALSE(find<QWidget>(sheet, u"route.question.level"_s)->isVisible());
    // Tapping the thumb that is already on removes the entry from aspects instead of storing an
    // empty one, which is why the whole map is empty here.
    ASSERT_TRUE(click(sheet, u"route.aspect.level.up"_s));
    EXPECT_TRUE(sheet->answers().aspects.isEmpty()) << "a second tap withdraws the rating";
    EXPECT_FALSE(find(sheet, u"route.aspect.level.up"_s)->isChecked());
}

TEST_F(NoteSheet, TheSplitQuestionsChipsAndOtherWords)
{
    RouteNoteSheet *sheet = opened(2, u"down"_s);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(click(sheet, u"route.aspect.split.down"_s));
    ASSERT_TRUE(click(sheet, u"route.parts.3"_s));
    ASSERT_TRUE(click(sheet, u"route.parts.3"_s));
    EXPECT_EQ(sheet->answers().parts, 0) << "a chip tapped twice chooses nothing";
    // The button's name keeps the plain number 6, while its text tells the owner that it covers
    // more.
    EXPECT_EQ(find(sheet, u"route.parts.6"_s)->text(), u"6+"_s);
    ASSERT_TRUE(click(sheet, u"route.parts.other"_s));
    auto *words = find<QPlainTextEdit>(sheet, u"route.parts.other.text"_s);
    ASSERT_NE(words, nullptr);
    EXPECT_TRUE(words->isVisible());
    words->setFocus();
    QTest::keyClicks(words, u"by room"_s);
    ASSERT_TRUE(click(sheet, u"route.parts.other"_s));
    EXPECT_FALSE(words->isVisible());
    EXPECT_EQ(sheet->answers().partsNote, u"by room"_s) << "turning Other off keeps its words";
    // Rating the split right erases the words that turning Other off had kept, in the answers and
    // in the editor. Both are checked, as text left in the editor would no longer match the
    // answers.
    ASSERT_TRUE(click(sheet, u"route.aspect.split.up"_s));
    EXPECT_TRUE(sheet->answers().partsNote.isEmpty());
    EXPECT_TRUE(words->toPlainText().isEmpty());
}

TEST_F(NoteSheet, TheTaskNumberTakesSixDigitsAndReplacesNone)
{
    RouteNoteSheet *sheet = opened(4, u"down"_s);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(click(sheet, u"route.aspect.task.down"_s));
    ASSERT_TRUE(click(sheet, u"route.task.new"_s));
    // None is not stored as a value of its own: it is the want new_task, which the lane question
    // uses too.
    EXPECT_EQ(sheet->answers().want, u"new_task"_s);
    auto *field = find<QLineEdit>(sheet, u"route.continue.task"_s);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // The letter is skipped and the digits stop at six: 1, 2, 3, 4, 5 and 6 stay, 7 is dropped.
    QTest::keyClicks(field, u"12a34567"_s);
    EXPECT_EQ(sheet->answers().continueTask, u"123456"_s);
    EXPECT_EQ(field->text(), u"123456"_s);
    EXPECT_TRUE(sheet->answers().want.isEmpty()) << "a typed number unchooses None";
    EXPECT_FALSE(find(sheet, u"route.task.new"_s)->isChecked());
    ASSERT_TRUE(click(sheet, u"route.task.new"_s));
    EXPECT_TRUE(field->text().isEmpty()) << "choosing None empties the field";
    EXPECT_TRUE(sheet->answers().continueTask.isEmpty());
    ASSERT_TRUE(click(sheet, u"route.aspect.task.up"_s));
    EXPECT_TRUE(sheet->answers().want.isEmpty());
}

TEST_F(NoteSheet, TheLaneQuestionOfAQuickAnswer)
{
    // This card already has an up vote. sheetOn taps on a copy without it, so the down thumb acts
    // as a first vote and opens the sheet.
    RouteNoteSheet *sheet = opened(3, u"down"_s);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(click(sheet, u"route.aspect.lane.down"_s));
    EXPECT_EQ(find(sheet, u"route.want.new_task"_s)->text(), u"Should have been a new task"_s);
    EXPECT_EQ(find(sheet, u"route.want.continue_task"_s)->text(), u"Should have continued a task"_s);
    // The card already was a quick answer, so laneWants leaves that choice out.
    EXPECT_EQ(find(sheet, u"route.want.fast"_s), nullptr);
    QWidget *row = find<QWidget>(sheet, u"route.continue.row"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isVisible());
    ASSERT_TRUE(click(sheet, u"route.want.continue_task"_s));
    EXPECT_TRUE(row->isVisible());
    QTest::keyClicks(find<QLineEdit>(sheet, u"route.continue.task"_s), u"77"_s);
    // A second tap on the chosen want takes it back, and the number row hides with it.
    ASSERT_TRUE(click(sheet, u"route.want.continue_task"_s));
    EXPECT_FALSE(row->isVisible());
    // Chosen once more so that rating the lane right has a want to clear; otherwise the check on
    // want would pass with nothing done.
    ASSERT_TRUE(click(sheet, u"route.want.continue_task"_s));
    ASSERT_TRUE(click(sheet, u"route.aspect.lane.up"_s));
    EXPECT_TRUE(sheet->answers().want.isEmpty());
    EXPECT_TRUE(sheet->answers().continueTask.isEmpty());
}

TEST_F(NoteSheet, SavePostsTheWholeFeedbackAndCloses)
{
    RouteNoteSheet *sheet = opened(2, u"down"_s);
    ASSERT_NE(sheet, nullptr);
    // The vote sent on opening has to arrive first, or it could be mistaken for the Save in the
    // count and in last().
    ASSERT_TRUE(waitUntil([&] { return standin().count(feedbackPath) == 1; }));
    // Becomes null when the sheet is deleted, which is how these tests notice that it has closed.
    // The plain pointer must not be used after that.
    QPointer<RouteNoteSheet> alive(sheet);
    ASSERT_TRUE(click(sheet, u"route.aspect.split.down"_s));
    ASSERT_TRUE(click(sheet, u"route.parts.2"_s));
    ASSERT_TRUE(click(sheet, u"route.aspect.level.down"_s));
    ASSERT_TRUE(click(sheet, u"route.level.low"_s));
    auto *note = find<QPlainTextEdit>(sheet, u"route.note.text"_s);
    note->setFocus();
    QTest::keyClicks(note, u"  two would do "_s);
    ASSERT_TRUE(click(sheet, u"route.note.save"_s));
    ASSERT_TRUE(waitUntil([&] { return !alive; }));
    ASSERT_EQ(standin().count(feedbackPath), 2);
    // The whole body is compared, so an extra key fails as well as a missing one. An empty want is
    // still sent, and the note arrives without the blanks typed around it.
    const QJsonObject expected {{u"seq"_s, 2}, {u"vote"_s, u"down"_s}, {u"want"_s, u""_s},
        {u"level"_s, u"low"_s}, {u"note"_s, u"two would do"_s},
        {u"aspects"_s, QJsonObject {{u"split"_s, u"down"_s}, {u"level"_s, u"down"_s}}}, {u"parts"_s, 2}};
    EXPECT_EQ(bodyOf(standin().last(feedbackPath)), expected);
    const QList<RouteVotes::Vote> &kept = standin().state<RouteVotes>().votes;
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.last().body, expected);
    EXPECT_EQ(kept.last().user, u"demo"_s);
    EXPECT_GT(kept.last().at, 0);
}

TEST_F(NoteSheet, ARefusedSaveKeepsEveryAnswerUntilItSucceeds)
{
    RouteNoteSheet *sheet = opened(12, u"down"_s);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return standin().count(feedbackPath) == 1; }));
    QPointer<RouteNoteSheet> alive(sheet);
    ASSERT_TRUE(click(sheet, u"route.aspect.lane.down"_s));
    ASSERT_TRUE(click(sheet, u"route.want.fast"_s));
    // Used for one request only. The status is 200, so the sheet has to look at ok in the body to
    // know that it was refused.
    standin().answer(feedbackPath, 200, R"({"ok": false})", "application/json", 1);
    ASSERT_TRUE(click(sheet, u"route.note.save"_s));
    auto *failed = find<QLabel>(sheet, u"route.note.failed"_s);
    ASSERT_TRUE(waitUntil([&] { return failed->isVisible(); }));
    EXPECT_EQ(failed->text(), u"Not saved, try again"_s);
    EXPECT_TRUE(alive && sheet->isVisible());
    EXPECT_EQ(sheet->answers().want, u"fast"_s);
    EXPECT_TRUE(find(sheet, u"route.note.save"_s)->isEnabled());
    // A reply that is not JSON is refused the same way, and sent once.
    standin().answer(feedbackPath, 200, "<html>busy</html>", "text/html", 1);
    ASSERT_TRUE(click(sheet, u"route.note.save"_s));
    // The third request is this one, after the opening vote and the first refused Save. A request
    // can be counted before the sheet has handled its reply, so the wait also needs saving() to be
    // over.
    ASSERT_TRUE(waitUntil([&] { return standin().count(feedbackPath) == 3 && !sheet->saving(); }));
    EXPECT_TRUE(alive);
    ASSERT_TRUE(click(sheet, u"route.note.save"_s));
    ASSERT_TRUE(waitUntil([&] { return !alive; }));
    // The opening vote and three taps on Save make 4, so neither refusal led to a repeat that
    // nobody asked for.
    EXPECT_EQ(standin().count(feedbackPath), 4);
    EXPECT_EQ(bodyOf(standin().last(feedbackPath)).value(u"want"_s), u"fast"_s);
}

TEST_F(NoteSheet, AHundredKilobyteNoteIsSentWhole)
{
    RouteNoteSheet *sheet = opened(12, u"up"_s);
    ASSERT_NE(sheet, nullptr);
    QPointer<RouteNoteSheet> alive(sheet);
    // The length counts QChars. This letter takes two bytes in UTF-8, so the note alone is 204800
    // bytes in the request.
    const QString note = QString(100 * 1024, u'ש');
    find<QPlainTextEdit>(sheet, u"route.note.text"_s)->setPlainText(note);
    ASSERT_TRUE(click(sheet, u"route.note.save"_s));
    ASSERT_TRUE(waitUntil([&] { return !alive; }));
    EXPECT_EQ(bodyOf(standin().last(feedbackPath)).value(u"note"_s).toString(), note);
}

TEST_F(NoteSheet, AMegabyteCardOfHashesOpensItsSheet)
{
    QString card = u"🧭 מקבילי · high\r\n"_s;
    // 512 * 1024 QChars take a megabyte in memory. The lines mix lone hashes, numbers and both
    // writing directions, so work repeated for each hash would show as time.
    while (card.size() < 512 * 1024)
        card += u"#### #1 ## שלום world #12a مرحبا #\r\n"_s;
    // The split phrase comes after all the filler, so the 4 is found only by reading through the
    // whole card.
    card += u"פוצל ל-4 משימות\r\n#48213"_s;
    openAs(u"demo"_s, {said(7, u"assistant"_s, card)});
    RouteNoteSheet *sheet = sheetOn(7, u"down"_s);
    ASSERT_NE(sheet, nullptr);
    QLabel *caseLine = find<QLabel>(sheet, u"route.case.split"_s);
    ASSERT_NE(caseLine, nullptr);
    EXPECT_EQ(caseLine->text(), u"Split into 4 tasks"_s) << "the header's CR spoils its level";
    ASSERT_TRUE(waitUntilComputed([&] { return standin().answered(feedbackPath) == 1; }));
}

// ---- dictation

class NoteDictation : public NoteSheet
{
protected:
    // One dictation: the microphone on, then off.
    void dictate(RouteNoteSheet *sheet)
    {
        click(sheet, u"route.note.mic"_s);
        // The recorder starts a moment after the tap, so a second tap sent at once would find
        // nothing to stop. The last wait is for the transcript, which joins the note before
        // hearing() turns false.
        waitUntil([&] { return sheet->recorder().recording(); });
        click(sheet, u"route.note.mic"_s);
        waitUntil([&] { return !sheet->hearing(); });
    }
};

TEST_F(NoteDictation, TwoDictationsJoinWithOneSpace)
{
    RouteNoteSheet *sheet = opened(12, u"up"_s);
    ASSERT_NE(sheet, nullptr);
    standin().state<ChatVoice>().transcription = u"first"_s;
    dictate(sheet);
    EXPECT_EQ(sheet->note(), u"first"_s);
    // The blanks and the line break are trimmed and one space is put between: "first" and "
    // second\n" give "first second".
    standin().state<ChatVoice>().transcription = u"  second\n"_s;
    dictate(sheet);
    EXPECT_EQ(sheet->note(), u"first second"_s);
    EXPECT_EQ(find<QPlainTextEdit>(sheet, u"route.note.text"_s)->toPlainText(), u"first second"_s);
    EXPECT_FALSE(QFile::exists(FakeRecorder::lastFile));
}

TEST_F(NoteDictation, WhileRecordingTheLevelShowsAndSaveWaits)
{
    RouteNoteSheet *sheet = opened(12, u"up"_s);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(click(sheet, u"route.note.mic"_s));
    ASSERT_TRUE(waitUntil([&] { return sheet->recorder().recording(); }));
    EXPECT_TRUE(find<QWidget>(sheet, u"route.note.level"_s)->isVisible());
    EXPECT_FALSE(find(sheet, u"route.note.save"_s)->isEnabled());
    EXPECT_EQ(find(sheet, u"route.note.mic"_s)->accessibleName(), u"Stop recording"_s);
    // Holds back one voice reply, so that the checks after the next tap see the sheet while it is
    // still waiting for the transcript.
    standin().delay(u"webapi/voice"_s, 300, 1);
    ASSERT_TRUE(click(sheet, u"route.note.mic"_s));
    // Checked without a wait: click() runs its handlers before it returns, so the sheet has to
    // show this state at once.
    EXPECT_TRUE(find<QWidget>(sheet, u"route.note.hearing"_s)->isVisible());
    EXPECT_FALSE(find(sheet, u"route.note.mic"_s)->isEnabled());
    EXPECT_FALSE(find(sheet, u"route.note.save"_s)->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !sheet->hearing(); }));
    EXPECT_TRUE(find(sheet, u"route.note.save"_s)->isEnabled());
}

struct DictationFailure
{
    const char *name;
    // Runs with the sheet open and before the microphone is tapped. It may script the service or
    // change the static state of FakeRecorder.
    std::function<void(Standin &)> script;
    QString failed;
};

class NoteDictationFails : public NoteDictation, public testing::WithParamInterface<DictationFailure>
{
};

TEST_P(NoteDictationFails, SaysWhyAndKeepsTheNote)
{
    RouteNoteSheet *sheet = opened(12, u"up"_s);
    ASSERT_NE(sheet, nullptr);
    find<QPlainTextEdit>(sheet, u"route.note.text"_s)->setPlainText(u"typed"_s);
    GetParam().script(standin());
    ASSERT_TRUE(click(sheet, u"route.note.mic"_s));
    // When access is refused no recording begins, so waiting for a recording alone would run out
    // of time. A failure ends the wait too.
    ASSERT_TRUE(waitUntil([&] { return sheet->recorder().recording() || !sheet->failed().isEmpty(); }));
    if (sheet->recorder().recording()) {
        ASSERT_TRUE(click(sheet, u"route.note.mic"_s));
    }
    // hearing() is also false before anything has been sent, so it is checked together with a
    // failure being shown.
    ASSERT_TRUE(waitUntil([&] { return !sheet->hearing() && !sheet->failed().isEmpty(); }));
    EXPECT_EQ(sheet->failed(), GetParam().failed);
    EXPECT_EQ(find<QLabel>(sheet, u"route.note.failed"_s)->text(), GetParam().failed);
    EXPECT_EQ(sheet->note(), u"typed"_s);
    EXPECT_FALSE(sheet->recorder().recording());
}

// The causes strike at different steps: the refused microphone at the start, the missing take at
// the stop, and the other three at the transcription. A blank transcript and a reply that is not
// JSON come with no error status from the service, yet both must be reported as a failed
// transcription.
INSTANTIATE_TEST_SUITE_P(Causes, NoteDictationFails,
    testing::Values(DictationFailure {"noMicrophone", [](Standin &) { FakeRecorder::grant = false; },
                        u"No microphone access"_s},
        DictationFailure {
            "nothingRecorded", [](Standin &) { FakeRecorder::take.reset(); }, u"No speech was recorded"_s},
        DictationFailure {"emptyTranscript",
            [](Standin &standin) { standin.state<ChatVoice>().transcription = u" \n"_s; },
            u"Transcription failed, type it instead"_s},
        DictationFailure {"serviceFails",
            [](Standin &standin) { standin.answer(u"webapi/voice"_s, 500, R"({"detail":"busy"})"); },
            u"Transcription failed, type it instead"_s},
        DictationFailure {"notJson",
            [](Standin &standin) { standin.answer(u"webapi/voice"_s, 200, "ok", "text/plain"); },
            u"Transcription failed, type it instead"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- however the sheet closes, the microphone is let go

struct CloseCase
{
    const char *name;
    // May delete the sheet before it returns, so the test looks only at the QPointer afterwards.
    std::function<void(RouteNoteSheet *)> close;
};

class NoteSheetCloses : public NoteSheet, public testing::WithParamInterface<CloseCase>
{
};

TEST_P(NoteSheetCloses, WhileRecordingTheRecorderIsCancelledAndItsFileGone)
{
    RouteNoteSheet *sheet = opened(12, u"up"_s);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return standin().count(feedbackPath) == 1; }));
    QPointer<RouteNoteSheet> alive(sheet);
    ASSERT_TRUE(click(sheet, u"route.note.mic"_s));
    ASSERT_TRUE(waitUntil([&] { return sheet->recorder().recording(); }));
    const QString file = FakeRecorder::lastFile;
    // The file has to be there first, or its absence at the end would prove nothing.
    ASSERT_TRUE(QFile::exists(file));
    GetParam().close(sheet);
    ASSERT_TRUE(waitUntil([&] { return !alive; }));
    // The fake removes its file in stop() as well, so it is this count that shows the recording
    // was thrown away, and just once.
    EXPECT_EQ(FakeRecorder::cancels, 1);
    EXPECT_FALSE(QFile::exists(file));
    // A recording that was cancelled must not be sent for transcription.
    EXPECT_EQ(standin().count(u"webapi/voice"_s), 0);
}

// The last row deletes the sheet outright, which does not reach a closeEvent override in it, so
// letting the microphone go in such a handler alone would not be enough.
INSTANTIATE_TEST_SUITE_P(Ways, NoteSheetCloses,
    testing::Values(
        CloseCase {"closeButton",
            [](RouteNoteSheet *sheet) { sheet->findChild<QPushButton *>(u"route.note.close"_s)->click(); }},
        CloseCase {"escape", [](RouteNoteSheet *sheet) { QTest::keyClick(sheet, Qt::Key_Escape); }},
        CloseCase {"windowCloseButton", [](RouteNoteSheet *sheet) { sheet->close(); }},
        CloseCase {"destroyed", [](RouteNoteSheet *sheet) { delete sheet; }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(NoteSheet, ASaveThatSucceedsWhileRecordingLetsTheMicrophoneGo)
{
    RouteNoteSheet *sheet = opened(12, u"up"_s);
    ASSERT_NE(sheet, nullptr);
    // The delay below holds one request. The opening vote must be through already, or it would
    // take the delay meant for the Save.
    ASSERT_TRUE(waitUntil([&] { return standin().count(feedbackPath) == 1; }));
    QPointer<RouteNoteSheet> alive(sheet);
    standin().delay(feedbackPath, 400, 1);
    // Save comes first because it is disabled while recording. Its delayed reply leaves time for
    // the recording to begin.
    ASSERT_TRUE(click(sheet, u"route.note.save"_s));
    ASSERT_TRUE(click(sheet, u"route.note.mic"_s)); // the microphone stays usable while saving
    ASSERT_TRUE(waitUntil([&] { return sheet->recorder().recording(); }));
    const QString file = FakeRecorder::lastFile;
    ASSERT_TRUE(waitUntil([&] { return !alive; }));
    // The sheet closes because the Save succeeded, and the recording in progress is cancelled
    // rather than stopped and sent.
    EXPECT_EQ(FakeRecorder::cancels, 1);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(standin().count(feedbackPath), 2);
}

TEST_F(NoteSheet, ATranscriptThatComesAfterCloseGoesNowhere)
{
    RouteNoteSheet *sheet = opened(12, u"up"_s);
    ASSERT_NE(sheet, nullptr);
    QPointer<RouteNoteSheet> alive(sheet);
    // Made before the voice request goes out, so that its reply cannot be missed.
    const RepliesReceived replies;
    standin().delay(u"webapi/voice"_s, 600000, 1); // until the sheet has closed
    ASSERT_TRUE(click(sheet, u"route.note.mic"_s));
    ASSERT_TRUE(waitUntil([&] { return sheet->recorder().recording(); }));
    ASSERT_TRUE(click(sheet, u"route.note.mic"_s));
    ASSERT_TRUE(sheet->hearing());
    // Close works while the transcription has not answered.
    ASSERT_TRUE(click(sheet, u"route.note.close"_s));
    ASSERT_TRUE(waitUntil([&] { return !alive; }));
    // The request must have reached the service before the next line, or there would be no held
    // reply to release.
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/voice"_s) == 1; }));
    standin().releaseHeld();
    ASSERT_TRUE(replies.waitFor(u"webapi/voice"_s)); // the late answer is read and dropped
    quietAfter(standin(), 0); // a request sent after it reaches the service after anything it led to
    // The one request is the vote from opening the sheet; the late transcript must not cause a
    // second.
    EXPECT_EQ(standin().count(feedbackPath), 1) << "nothing more is sent";
}

} // namespace

} // namespace route_note_sheet_test
