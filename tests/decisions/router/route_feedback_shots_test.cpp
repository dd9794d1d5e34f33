/*
 * Drives the chat and the note sheet through the shared fixture and saves a picture of each, once
 * for each look from everyLook(). The chat is grabbed first; then the sheet is opened on its split
 * card, filled in part by part and grabbed with its questions open.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "support/shots.h"
#include "decisions/router/route_feedback_fixture.h"

using namespace Qt::StringLiterals;

namespace route_feedback_shots_test {

namespace {

// ---- Screenshots (for looking, not asserting; QV_SHOTS_DIR names a folder to keep them in)

class RouteFeedbackShots : public route_feedback::RouteFeedbackTest,
                           public testing::WithParamInterface<ShotCase>
{
};

TEST_P(RouteFeedbackShots, Grab)
{
    // An empty value counts as unset. The skip returns before a chat is opened, so an ordinary run
    // does little here.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    // Made before openAs, which puts back the language it finds after signing in.
    const Shots shots(GetParam(), u"route"_s, dataFolder());
    ChatView &chat = openAs(u"demo"_s,
        {said(1, u"user"_s, u"Split this into tasks, please."_s),
            said(2, u"assistant"_s, u"🧭 מקבילי · medium\nפוצל ל-3 משימות"_s),
            said(3, u"assistant"_s, u"On it: three tasks."_s), said(4, u"user"_s, u"תזכיר לי מחר ב-9"_s),
            said(5, u"assistant"_s, u"🧭 מסלול מהיר · low"_s, {{u"route_vote"_s, u"up"_s}}),
            said(6, u"assistant"_s, u"Done: tomorrow at 09:00."_s)});
    chat.resize(560, 760);
    shots.save(chat, u"chat"_s);

    RouteNoteSheet *sheet = sheetOn(2, u"down"_s);
    ASSERT_NE(sheet, nullptr);
    sheet->resize(560, 1250);
    click(sheet, u"route.aspect.split.down"_s);
    click(sheet, u"route.parts.2"_s);
    click(sheet, u"route.parts.other"_s);
    find<QPlainTextEdit>(sheet, u"route.parts.other.text"_s)
        ->setPlainText(u"One for the skip, one for the rest"_s);
    click(sheet, u"route.aspect.level.down"_s);
    click(sheet, u"route.level.high"_s);
    click(sheet, u"route.aspect.lane.down"_s);
    // This choice shows the row that holds the number field, so it comes before the typing.
    click(sheet, u"route.want.continue_task"_s);
    QTest::keyClicks(find<QLineEdit>(sheet, u"route.continue.task"_s), u"482"_s);
    find<QPlainTextEdit>(sheet, u"route.note.text"_s)->setPlainText(u"אחת לשכירת המכולה ואחת לכל השאר"_s);
    shots.save(*sheet, u"sheet"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, RouteFeedbackShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace route_feedback_shots_test
