#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <optional>

#include "app/surface.h"
#include "app/recorder.h"
#include "core/clock.h"
#include "inbox/push_status_sheet.h"
#include "kit/ink.h"
#include "kit/on_off_switch.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "standin/chat/chat_voice.h"
#include "kit/keyed_rows.h"
#include "support/json_text.h"
#include "support/printers.h"
#include "support/shots.h"
#include "system/alerts/alerts_parts.h"
#include "system/alerts/alerts_text.h"
#include "system/alerts/alerts_view.h"
#include "system/system.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace alerts_cards_test {

// A recorder the test drives: it grants or refuses the microphone and hands back what it is told.
class FakeRecorder final : public Recorder
{
public:
    // Static because the page gets its recorder through the maker: a test has to choose the
    // outcome before the object exists. SetUp resets all three values.
    static inline bool grant = true;
    // What stop() returns. No value stands for a recording too short to send.
    static inline std::optional<Take> take;
    // Being static, the count can be read without holding the recorder.
    static inline int cancels = 0;

    QCoro::Task<bool> start() override
    {
        // The answer comes a moment after the tap, not inside it, so a test has to wait for the
        // recording to begin before it checks anything.
        co_await Clock::shared().sleep(0.01);
        if (grant)
            setRecording(true);
        // A refusal returns false and leaves the recording flag as it was, so the page never shows
        // a running recording for it.
        co_return grant;
    }
    std::optional<Take> stop() override
    {
        // Both values go back to rest, as in cancel(). The take handed back is the one the test
        // set, whatever was passed to hear().
        setRecording(false);
        setLevel(0);
        return take;
    }
    void cancel() override
    {
        // Counted apart from stop(), so a test can tell a recording that was thrown away from one
        // that was finished.
        ++cancels;
        setRecording(false);
        setLevel(0);
    }
    // Lets a test set the loudness by hand. At 1.0 the speak circle is expected to go from about
    // 0.35 opaque to about 0.95.
    void hear(float level) { setLevel(level); }
};

namespace {

// Loads, polls and saves all use this path, so a reply or delay scripted for one request goes to
// whichever comes next.
const QString alertsPath = u"webapi/alerts"_s;
const QString voicePath = u"webapi/voice"_s;

class AlertsCardsTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // The default is a granted microphone and a take of 8,000 bytes, well over the 4,000 that
        // a recording must exceed to be sent. Tests that need a refusal or a short take change
        // this before they tap.
        FakeRecorder::grant = true;
        FakeRecorder::take = Recorder::Take {QByteArray(8000, 'w'), 0.5f};
        FakeRecorder::cancels = 0;
        // Installed before any test opens the page, so the page never gets a real recorder.
        Recorder::setMaker([] { return std::make_unique<FakeRecorder>(); });
    }
    void TearDown() override
    {
        // The page goes first, while the fake maker and the signed-in session it was opened in
        // still stand.
        view.reset();
        Recorder::setMaker({});
        SignedInTest::TearDown();
    }
    // The height matters for long lists, as it decides how many rows are near enough to the
    // visible part to be built. Replies the first load should meet must be scripted before this
    // call.
    AlertsView &open(int height = 1400)
    {
        view = std::make_unique<AlertsView>();
        view->resize(720, height);
        view->show();
        return *view;
    }
    // Stays false when the reply fails to decode, because the feed then has no value. A test of a
    // failing reply has to wait for failure() instead.
    bool loaded()
    {
        return waitUntil([&] { return view->feed().value() != nullptr; });
    }
    // From here on the page polls every ten real seconds, and the poll already due has been
    // answered: a refusal scripted next meets the request the test makes, not a poll.
    bool pollsQuiet()
    {
        Clock::shared().setScale(1.0);
        // Read after the clock slows down. One more request than this must arrive and the feed
        // must stop loading, so the poll is both sent and answered. With 3 asked so far, the wait
        // ends at 4 or more.
        const int asked = standin().count(alertsPath);
        return waitUntil([&] { return standin().count(alertsPath) > asked && !view->feed().loading(); });
    }
    // Null when no child has that name and type. For rows of a long list that is also the result
    // when the row exists in the data but is too far from view to be built.
    template <typename T> T *find(const QString &id) const { return view->findChild<T *>(id); }
    AlertsRecentList *list() const { return find<AlertsRecentList>(u"alerts.recent.rows"_s); }
    // Scrolls the page until the first row with `id` stands in view: rows measured on the way
    // move the ones after them, so it aims again until the row is there.
    bool scrollTo(qint64 id)
    {
        // The first scroll area found must hold the list, since mapTo() below needs its target to
        // be an ancestor of the list.
        QScrollArea *area = view->findChild<QScrollArea *>();
        if (!area || !area->widget()->isAncestorOf(list()))
            return false;
        const QString name = u"alerts.row."_s + QString::number(id);
        return waitUntil([&] {
            // Aims at the place the list now gives the row, which may rest on estimated heights.
            // The scroll bar clamps the value to its range, and processing events lets the rows
            // around the new place be built before the look-up.
            const QPoint at = list()->mapTo(area->widget(), list()->rowRectOf(id).topLeft());
            area->verticalScrollBar()->setValue(at.y());
            QCoreApplication::processEvents();
            return find<AlertsRecentRow>(name) != nullptr;
        });
    }
    // Polls are not among these, so a size of 1 means exactly one save went out, however often the
    // page loaded.
    QList<QJsonObject> posts() { return postedBodies(standin(), alertsPath); }
    // Replaces the whole reply. Keys left out are truly absent, which is how tests reach the
    // page's defaults.
    void answer(const QJsonObject &reply) { standin().setPage(alertsPath, QJsonDocument(reply).toJson()); }
    void answerConfig(const QJsonObject &config) { answer({{u"config"_s, config}}); }
    QPlainTextEdit *field() const { return find<QPlainTextEdit>(u"alerts.case.text"_s); }
    void type(const QString &text) { field()->setPlainText(text); }
    QString speakLine() const
    {
        // A hidden line and an empty one read the same here. isHidden() looks at the label's own
        // state, so the result does not depend on whether its parents are on screen.
        auto *line = find<QLabel>(u"alerts.case.status"_s);
        return line->isHidden() ? QString() : line->text();
    }
    bool recording() const
    {
        // Read from the symbol on the button, so it tests what the user sees and not the
        // recorder's own flag.
        return find<AlertsRoundButton>(u"alerts.case.mic"_s)->symbol() == u"stop.circle.fill";
    }
    // Taps the speak button and waits for the recording to begin.
    bool startRecording()
    {
        // Needs the microphone to be granted; after a refusal the stop symbol never appears and
        // the wait runs out.
        find<AlertsRoundButton>(u"alerts.case.mic"_s)->click();
        return waitUntil([&] { return recording(); });
    }

    // Owned here so that a test can close the page early with reset() and open another one.
    std::unique_ptr<AlertsView> view;
};

// ---- system triggers

TEST_F(AlertsCardsTest, TriggersShowInOrderAllOffWithoutAMapAndSendOneMember)
{
    // The set-up is present but has no triggers map, so all four switches must fall back to off.
    answerConfig({{u"enabled"_s, true}});
    open();
    ASSERT_TRUE(loaded());
    // Starts below zero so that a first switch at y = 0 would still pass. Each later one must lie
    // strictly lower than the one before.
    int above = -1;
    for (const QString &id : {u"server"_s, u"machines"_s, u"automations"_s, u"projects"_s}) {
        auto *toggle = find<OnOffSwitch>(u"alerts.trigger."_s + id);
        ASSERT_TRUE(toggle) << id.toStdString();
        EXPECT_FALSE(toggle->isOn()) << id.toStdString();
        // Mapped to the page, because positions inside different parents could not be compared.
        const int y = toggle->mapTo(view.get(), QPoint()).y();
        EXPECT_GT(y, above) << id.toStdString();
        above = y;
    }
    find<OnOffSwitch>(u"alerts.trigger.automations"_s)->click();
    // Waits for the post to be recorded and for the save to end, since before the post arrives
    // last() would have nothing to return.
    ASSERT_TRUE(waitUntil([&] { return !posts().isEmpty() && !view->act().isBusy(u"save"_s); }));
    // Exact comparison: the changed trigger goes alone, without the other three and without the
    // rest of the set-up.
    EXPECT_EQ(posts().last(),
        (QJsonObject {{u"op"_s, u"save"_s}, {u"triggers"_s, QJsonObject {{u"automations"_s, true}}}}));
}

TEST_F(AlertsCardsTest, TriggerShowsItsNewStateAfterTheReloadAndWaitsWhileASaveRuns)
{
    open();
    ASSERT_TRUE(loaded());
    auto *machines = find<OnOffSwitch>(u"alerts.trigger.machines"_s);
    ASSERT_FALSE(machines->isOn());
    // Set after the first load, so the delay falls on the save and leaves time to look at the page
    // while it runs.
    standin().delay(alertsPath, 400, 1);
    machines->click();
    ASSERT_TRUE(view->act().isBusy(u"save"_s));
    EXPECT_FALSE(machines->isOn()); // the server's value until the reload
    for (const QString &id : {u"server"_s, u"machines"_s, u"automations"_s, u"projects"_s})
        EXPECT_TRUE(find<OnOffSwitch>(u"alerts.trigger."_s + id)->isBusy()) << id.toStdString();
    // This tap comes while the first save is running. The single post and the switch still being
    // off show that it was dropped, not queued for later.
    find<OnOffSwitch>(u"alerts.trigger.projects"_s)->click();
    // The switch turns on when the reloaded reply says so, which also means the delayed save is
    // over.
    ASSERT_TRUE(waitUntil([&] { return machines->isOn(); }));
    ASSERT_EQ(posts().size(), 1);
    EXPECT_FALSE(find<OnOffSwitch>(u"alerts.trigger.projects"_s)->isOn());
}

TEST_F(AlertsCardsTest, SourcesErrorIsTheFailureLine)
{
    // The page puts its own words in front and shows the server's text unchanged after them.
    answer({{u"sources_error"_s, u"watcher unreachable"_s}});
    open();
    ASSERT_TRUE(loaded());
    auto *line = find<QLabel>(u"alerts.sources.error"_s);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), u"The last check failed: watcher unreachable"_s);
}

// A reply whose triggers are not a map of booleans fails whole: the page keeps its placeholder.
TEST_F(AlertsCardsTest, TriggersOfTheWrongKindFailTheReply)
{
    answerConfig({{u"triggers"_s, QJsonObject {{u"server"_s, u"yes"_s}}}});
    open();
    // Waits for the failure, because loaded() would run out of time here: one trigger given as
    // text leaves the feed without any value.
    ASSERT_TRUE(waitUntil([&] { return !view->feed().failure().isEmpty(); }));
    EXPECT_EQ(view->feed().value(), nullptr);
}

// ---- own cases

struct TrimCase
{
    const char *name;
    QString typed;
    std::optional<QString> sent; // none: the add button stays off and nothing goes out
};

class AlertsCaseTrim : public AlertsCardsTest, public testing::WithParamInterface<TrimCase>
{
};

TEST_P(AlertsCaseTrim, SendsTheCaseTrimmedAtBothEndsOnly)
{
    open();
    ASSERT_TRUE(loaded());
    type(GetParam().typed);
    auto *add = find<AlertsRoundButton>(u"alerts.case.add"_s);
    // The button follows the trimmed text: three spaces count as nothing, so it stays off just as
    // for an empty field.
    EXPECT_EQ(add->isEnabled(), GetParam().sent.has_value());
    // Called directly, since a disabled button ignores clicks. This way the page's own check on
    // blank text is tested as well as the button.
    view->addCase();
    if (!GetParam().sent) {
        // Gives a request that was wrongly started the chance to go out before the count is
        // checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(posts().isEmpty());
        EXPECT_LT(add->ground().alphaF(), 0.5); // dimmed
        return;
    }
    // The field is emptied once the save succeeds, so by then the post has been recorded.
    ASSERT_TRUE(waitUntil([&] { return field()->toPlainText().isEmpty(); }));
    EXPECT_EQ(posts().last(), (QJsonObject {{u"op"_s, u"save"_s}, {u"add_case"_s, *GetParam().sent}}));
    EXPECT_FALSE(field()->hasFocus());
    EXPECT_TRUE(view->caseText().isEmpty());
}

// The rows differ in where the white space stands. " two  spaces\nand a line " loses one space at
// each end but keeps the double space and the line break inside. "  \n \t " trims to nothing, so
// no case is sent.
INSTANTIATE_TEST_SUITE_P(Values, AlertsCaseTrim,
    testing::Values(TrimCase {"plain", u"The site is down"_s, u"The site is down"_s},
        TrimCase {"spaces_around", u"   a paying client cancels  "_s, u"a paying client cancels"_s},
        TrimCase {"line_breaks_around", u"\n\n call me \n"_s, u"call me"_s},
        TrimCase {"inside_kept", u" two  spaces\nand a line "_s, u"two  spaces\nand a line"_s},
        TrimCase {"hebrew", u"  אם לקוח משלם ביטל מנוי\n"_s, u"אם לקוח משלם ביטל מנוי"_s},
        TrimCase {"blank", u"  \n \t "_s, std::nullopt}, TrimCase {"empty", QString(), std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AlertsCardsTest, AddedCaseShowsAfterTheReloadAndRemoveSendsItsId)
{
    open();
    ASSERT_TRUE(loaded());
    type(u"A server is down"_s);
    field()->setFocus();
    view->addCase();
    ASSERT_TRUE(waitUntil([&] {
        const auto &config = view->feed().value()->config;
        return config && config->cases && config->cases->size() == 2;
    }));
    // The id comes from the server's reply, and the new case stands last, at index 1.
    const QString added = view->feed().value()->config->cases->at(1).id;
    // The feed can hold the new case before its row is built, so the widget needs a wait of its
    // own.
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(u"alerts.case."_s + added) != nullptr; }));
    find<SymbolButton>(u"alerts.case.remove."_s + added)->click();
    ASSERT_TRUE(waitUntil([&] { return view->feed().value()->config->cases->size() == 1; }));
    EXPECT_EQ(posts().last(), (QJsonObject {{u"op"_s, u"save"_s}, {u"remove_case"_s, added}}));
    // A widget released with deleteLater() can still be found by name until its deferred delete
    // runs. This runs those deletes now, so the look-up below tells whether the row is really
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(find<QWidget>(u"alerts.case."_s + added), nullptr);
}

TEST_F(AlertsCardsTest, FailedAddKeepsTheText)
{
    open();
    ASSERT_TRUE(loaded());
    type(u"  keep me "_s);
    // Without this a poll could use up the single scripted refusal, and the add would then
    // succeed.
    ASSERT_TRUE(pollsQuiet());
    standin().answer(alertsPath, 500, R"({"detail":"Case refused"})", "application/json", 1);
    view->addCase();
    ASSERT_TRUE(waitUntil([&] { return view->act().failure() == u"Case refused"_s; }));
    // The spaces are still there: trimming applies to what is sent, never to what stands in the
    // field, so the user can try again with the same text.
    EXPECT_EQ(field()->toPlainText(), u"  keep me "_s);
    EXPECT_EQ(view->caseText(), u"  keep me "_s);
}

TEST_F(AlertsCardsTest, AddAndRemoveDuringARunningSaveSendNothing)
{
    open();
    ASSERT_TRUE(loaded());
    // Holds the save below open while the add and the remove are tried.
    standin().delay(alertsPath, 400, 1);
    find<OnOffSwitch>(u"alerts.enabled"_s)->click();
    ASSERT_TRUE(view->act().isBusy(u"save"_s));
    type(u"late case"_s);
    EXPECT_FALSE(find<AlertsRoundButton>(u"alerts.case.add"_s)->isEnabled());
    // The add button is off, so the page's method is called directly to show that it refuses too.
    // The remove button is tapped as a user would.
    view->addCase();
    find<SymbolButton>(u"alerts.case.remove.c1"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !view->act().isBusy(u"save"_s); }));
    ASSERT_EQ(posts().size(), 1);
    EXPECT_EQ(posts().at(0), (QJsonObject {{u"op"_s, u"save"_s}, {u"enabled"_s, false}}));
    // The refused case stays in the field, ready to be added once the save is over.
    EXPECT_EQ(view->caseText(), u"late case"_s);
}

// Five thousand characters and two hundred cases: no text is lost and nothing breaks.
TEST_F(AlertsCardsTest, LongCasesAndManyOfThem)
{
    QJsonArray cases;
    // The first case has 5,000 letters without a space and the others 20, so one list tests both a
    // very long row and a large number of rows.
    for (int i = 0; i < 200; ++i)
        cases.append(
            QJsonObject {{u"id"_s, u"k%1"_s.arg(i)}, {u"text"_s, QString(i == 0 ? 5000 : 20, u'c')}});
    answerConfig({{u"cases"_s, cases}});
    open();
    ASSERT_TRUE(loaded());
    QCoreApplication::processEvents();
    ASSERT_TRUE(find<QWidget>(u"alerts.case.k0"_s));
    // Only the cases near the visible part are made; all two hundred stand in the list.
    using CaseRows = KeyedRows<QWidget, AlertsPayload::Case>;
    // Found by its base type and then cast. The cast is not checked at run time, so the template
    // arguments must match those the page uses. A null result stays null and is caught below.
    auto *caseRows = static_cast<CaseRows *>(find<LazyColumn>(u"alerts.cases"_s));
    ASSERT_TRUE(caseRows);
    EXPECT_EQ(caseRows->rows().size(), 200);
    // An unbroken word of 5,000 letters stays inside the page rather than widening it.
    EXPECT_LE(find<QWidget>(u"alerts.case.k0"_s)->width(), view->width());
    const QString typed(5000, u'z');
    type(typed);
    EXPECT_EQ(view->caseText(), typed);
    auto *caseField = find<AlertsCaseField>(u"alerts.case.text"_s);
    // The number of wrapped lines depends on the width the field is given, so it is waited for.
    // The text needs far more than five lines, and the field stops growing there.
    ASSERT_TRUE(waitUntil([&] { return caseField->shownLines() == 5; }))
        << caseField->wrappedLines() << " lines at " << caseField->width() << " px";
}

TEST_F(AlertsCardsTest, CaseFieldGrowsFromOneLineToFive)
{
    open();
    ASSERT_TRUE(loaded());
    auto *caseField = find<AlertsCaseField>(u"alerts.case.text"_s);
    // The height of an empty field, which counts as one line. Three lines must be taller than
    // this, and eight lines are cut to five.
    const int one = caseField->height();
    EXPECT_EQ(caseField->shownLines(), 1);
    type(u"a\nb\nc"_s);
    EXPECT_EQ(caseField->shownLines(), 3);
    EXPECT_GT(caseField->height(), one);
    type(u"1\n2\n3\n4\n5\n6\n7\n8"_s);
    EXPECT_EQ(caseField->shownLines(), 5);
}

// ---- speaking a case

struct SpeakCase
{
    const char *name;
    bool grant;
    bool recorded; // the recording is longer than 4,000 bytes
    int voiceStatus; // 0: the stand-in transcribes
    QByteArray voiceBody;
    QString transcription;
    QString failure; // empty: the transcript joins the field
    // The field starts as "typed". A failure must leave exactly that.
    QString fieldAfter;
};

class AlertsSpeaking : public AlertsCardsTest, public testing::WithParamInterface<SpeakCase>
{
};

TEST_P(AlertsSpeaking, RecordsTranscribesAndFillsTheFieldOrSaysWhy)
{
    const SpeakCase &row = GetParam();
    // Overrides what SetUp chose, before the page is opened and the button tapped.
    FakeRecorder::grant = row.grant;
    if (!row.recorded)
        FakeRecorder::take.reset();
    if (row.voiceStatus)
        standin().answer(voicePath, row.voiceStatus, row.voiceBody);
    standin().state<ChatVoice>().transcription = row.transcription;
    open();
    ASSERT_TRUE(loaded());
    type(u"typed"_s);
    auto *mic = find<AlertsRoundButton>(u"alerts.case.mic"_s);
    mic->click();
    // After a refusal there is no recording to stop, so the reason and the idle button are checked
    // and the test ends.
    if (!row.grant) {
        ASSERT_TRUE(waitUntil([&] { return !speakLine().isEmpty(); }));
        EXPECT_EQ(speakLine(), row.failure);
        EXPECT_FALSE(recording());
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return recording(); }));
    EXPECT_EQ(speakLine(), u"Recording… tap the circle to stop"_s);
    mic->click();
    // Checked right after the tap, with no wait: the page must lock the button in the same step,
    // or a second tap could begin another recording while the first is being transcribed. A take
    // that is too short starts no transcription, so it has no such phase.
    if (row.recorded) {
        EXPECT_TRUE(view->hearing());
        EXPECT_TRUE(mic->isTurning());
        EXPECT_FALSE(mic->isEnabled());
    }
    // For a short take this is true at once; otherwise it waits for the voice reply, good or bad.
    ASSERT_TRUE(waitUntil([&] { return !view->hearing(); }));
    EXPECT_FALSE(mic->isTurning());
    EXPECT_EQ(speakLine(), row.failure);
    EXPECT_EQ(field()->toPlainText(), row.fieldAfter);
    // A short take is turned away on the page itself and never reaches the server.
    EXPECT_EQ(standin().count(voicePath), row.recorded ? 1 : 0);
    EXPECT_TRUE(posts().isEmpty()); // nothing is saved until Add
}

// One sentence serves a failing status, a body that cannot be used, ok set to false, and a
// transcript with nothing but white space.
const QString failedText = u"Transcription failed, type it instead"_s;

// In "heard" the transcript is trimmed and joined with one space: "typed" and "  call me at noon
// \n" give "typed call me at noon". In "ok_false_with_text" the word "hello" is ignored, because
// ok decides before the text does.
INSTANTIATE_TEST_SUITE_P(Values, AlertsSpeaking,
    testing::Values(
        SpeakCase {"heard", true, true, 0, {}, u"  call me at noon \n"_s, {}, u"typed call me at noon"_s},
        SpeakCase {"refused", false, true, 0, {}, {}, u"No microphone access"_s, u"typed"_s},
        SpeakCase {"too_short", true, false, 0, {}, u"x"_s, u"No speech was recorded"_s, u"typed"_s},
        SpeakCase {"server_fails", true, true, 500, R"({"detail":"down"})", {}, failedText, u"typed"_s},
        SpeakCase {"null_reply", true, true, 200, "null", {}, failedText, u"typed"_s},
        SpeakCase {"not_json", true, true, 200, "<html>", {}, failedText, u"typed"_s},
        SpeakCase {"ok_false_with_text", true, true, 200, R"({"ok":false,"text":"hello"})", {}, failedText,
            u"typed"_s},
        SpeakCase {"empty_transcript", true, true, 200, R"({"ok":true,"text":"  \n "})", {}, failedText,
            u"typed"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AlertsCardsTest, TranscriptReplacesABlankField)
{
    standin().state<ChatVoice>().transcription = u"  if the site is down "_s;
    open();
    ASSERT_TRUE(loaded());
    // Three spaces count as an empty field, so the transcript takes their place with no joining
    // space in front.
    type(u"   "_s);
    ASSERT_TRUE(startRecording());
    find<AlertsRoundButton>(u"alerts.case.mic"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !view->hearing(); }));
    EXPECT_EQ(field()->toPlainText(), u"if the site is down"_s);
    // Text that comes from speech must switch the add button on just as typed text does.
    EXPECT_TRUE(find<AlertsRoundButton>(u"alerts.case.add"_s)->isEnabled());
}

TEST_F(AlertsCardsTest, StartingARecordingTakesTheFocusAndTheCircleFollowsTheVoice)
{
    open();
    ASSERT_TRUE(loaded());
    // A widget has keyboard focus just in the active window. Without this the field might have
    // none to lose, and the check would pass for the wrong reason.
    view->activateWindow();
    field()->setFocus();
    ASSERT_TRUE(startRecording());
    EXPECT_FALSE(field()->hasFocus());
    auto *mic = find<AlertsRoundButton>(u"alerts.case.mic"_s);
    // rgb() leaves the opacity out, so the colour and its strength are checked apart.
    const QRgb pink = Ink::pink().resolve().rgb();
    EXPECT_EQ(mic->ground().rgb(), pink);
    EXPECT_NEAR(mic->ground().alphaF(), 0.35, 0.01);
    // The cast holds because the fixture's maker produces nothing but FakeRecorder. The circle
    // must follow the level at once, as there is no wait before the next check.
    static_cast<FakeRecorder *>(view->recorderForTesting())->hear(1.0f);
    EXPECT_NEAR(mic->ground().alphaF(), 0.95, 0.01);
}

TEST_F(AlertsCardsTest, LeavingThePageWhileRecordingCancelsIt)
{
    open();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(startRecording());
    // Hiding is enough; the page need not be destroyed. The recording is cancelled rather than
    // stopped, so no take goes to the voice service.
    view->hide();
    EXPECT_EQ(FakeRecorder::cancels, 1);
    EXPECT_FALSE(recording());
    EXPECT_EQ(standin().count(voicePath), 0);
}

// An answer that comes after the page went away touches nothing.
TEST_F(AlertsCardsTest, TranscriptAfterThePageLeftChangesNothing)
{
    // Holds the transcript back long enough for the page to be destroyed while the request is
    // under way.
    standin().delay(voicePath, 300, 1);
    open();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(startRecording());
    find<AlertsRoundButton>(u"alerts.case.mic"_s)->click();
    ASSERT_TRUE(view->hearing());
    view.reset();
    // The reply has now been given with no page to receive it. A handler that still used the old
    // page would fail around here.
    ASSERT_TRUE(waitUntil([&] { return standin().answered(voicePath) == 1; }));
    // The page opened after it starts with an empty case and has sent nothing for the old one.
    open();
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(field()->toPlainText().isEmpty());
    EXPECT_FALSE(view->hearing());
    EXPECT_TRUE(posts().isEmpty());
}

// ---- recent alerts

QJsonObject alert(
    qint64 id, const QString &status, const QString &reason = {}, const QString &statusText = {})
{
    // The 77 attempts are a marker: no text made here for ids such as 42 contains it, so a label
    // that does is showing the attempts.
    return {{u"id"_s, id}, {u"source"_s, u"webhook:grafana"_s}, {u"title"_s, u"Alert %1"_s.arg(id)},
        {u"situation"_s, u"What happened in %1"_s.arg(id)}, {u"created"_s, 1763158380.0},
        {u"status"_s, status}, {u"status_text"_s, statusText}, {u"reason"_s, reason}, {u"attempts"_s, 77}};
}

// Gives the rows that exist as widgets, which in a long list are far fewer than the alerts. The
// order follows the widget tree, so tests tell rows apart by id and not by place.
QList<AlertsRecentRow *> rows(const AlertsView &view)
{
    QList<AlertsRecentRow *> shown;
    for (AlertsRecentRow *row : view.findChildren<AlertsRecentRow *>())
        if (!row->isHidden())
            shown.append(row);
    return shown;
}

TEST_F(AlertsCardsTest, EmptyListSaysSo)
{
    answer({{u"alerts"_s, QJsonArray {}}});
    open();
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(find<QLabel>(u"alerts.recent.empty"_s)->isVisible());
    EXPECT_TRUE(rows(*view).isEmpty());
}

TEST_F(AlertsCardsTest, OneRowHasNoDividerAndNeverShowsAttempts)
{
    answer({{u"alerts"_s, QJsonArray {alert(42, u"answered"_s)}}});
    open();
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(find<QLabel>(u"alerts.recent.empty"_s)->isVisible());
    auto *row = find<AlertsRecentRow>(u"alerts.row.42"_s);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isDivided());
    // An empty reason takes its label away instead of leaving a blank line.
    EXPECT_FALSE(row->findChild<QLabel *>(u"alerts.recent.reason"_s)->isVisible());
    for (QLabel *label : row->findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(u"77"_s)) << label->text().toStdString();
    // "webhook:grafana" is split at the colon and shown as "Webhook · grafana", with a further
    // part after it.
    EXPECT_TRUE(
        row->findChild<QLabel *>(u"alerts.recent.source"_s)->text().startsWith(u"Webhook · grafana · "_s));
}

TEST_F(AlertsCardsTest, RowsSharingTheLastIdHaveNoDivider)
{
    answer({{u"alerts"_s, QJsonArray {alert(1, u"queued"_s), alert(5, u"failed"_s), alert(5, u"missed"_s)}}});
    open();
    ASSERT_TRUE(loaded());
    const QList<AlertsRecentRow *> shown = rows(*view);
    ASSERT_EQ(shown.size(), 3);
    // The divider depends on the id and not on the place: with ids 1, 5 and 5 the last id is 5, so
    // the middle row has no divider either, and just row 1 keeps one.
    for (AlertsRecentRow *row : shown)
        EXPECT_EQ(row->isDivided(), row->id() != 5) << row->id();
}

TEST_F(AlertsCardsTest, UnknownStatusShowsItsTextInPinkAndTheReasonInAmber)
{
    answer({{u"alerts"_s, QJsonArray {alert(3, u"parked"_s, u"No answer twice"_s, u"Parked by ops"_s)}}});
    open();
    ASSERT_TRUE(loaded());
    auto *row = find<AlertsRecentRow>(u"alerts.row.3"_s);
    ASSERT_TRUE(row);
    auto *pill = row->findChild<Pill *>(u"alerts.recent.status"_s);
    // The page has no title of its own for "parked", so the pill shows the status text sent by the
    // server.
    EXPECT_EQ(pill->text(), u"Parked by ops"_s);
    auto *reason = row->findChild<QLabel *>(u"alerts.recent.reason"_s);
    EXPECT_TRUE(reason->isVisible());
    EXPECT_EQ(reason->text(), u"No answer twice"_s);
    EXPECT_EQ(reason->palette().color(QPalette::WindowText).rgb(), Ink::amber().resolve().rgb());
}

TEST_F(AlertsCardsTest, RowsOpenByIdAndStayOpenAcrossReloads)
{
    answer({{u"alerts"_s, QJsonArray {alert(1, u"queued"_s), alert(2, u"answered"_s)}}});
    open();
    ASSERT_TRUE(loaded());
    auto *first = find<AlertsRecentRow>(u"alerts.row.1"_s);
    auto *second = find<AlertsRecentRow>(u"alerts.row.2"_s);
    // Both are opened to show that opening one row does not close another.
    first->click();
    second->click();
    // Looked up inside the row, because the labels have the same object names in each row.
    auto *situation = first->findChild<QLabel *>(u"alerts.recent.situation"_s);
    EXPECT_TRUE(situation->isVisible());
    EXPECT_EQ(situation->text(), u"What happened in 1"_s);
    second->click();
    EXPECT_FALSE(second->findChild<QLabel *>(u"alerts.recent.situation"_s)->isVisible());
    // A new alert arrives on top; the open row is still the same row, still open.
    answer({{u"alerts"_s,
        QJsonArray {alert(9, u"calling"_s), alert(1, u"answered"_s), alert(2, u"answered"_s)}}});
    // Runs the reload to its end here, so the test does not depend on when the next poll comes.
    QCoro::waitFor(view->reload());
    ASSERT_EQ(rows(*view).size(), 3);
    // The same pointer although the alert moved from first to second place: rows are matched by
    // id. Matching by place would have handed the open state to alert 9.
    EXPECT_EQ(find<AlertsRecentRow>(u"alerts.row.1"_s), first);
    EXPECT_TRUE(first->isOpened());
    EXPECT_TRUE(situation->isVisible());
    EXPECT_FALSE(find<AlertsRecentRow>(u"alerts.row.9"_s)->isOpened());
}

TEST_F(AlertsCardsTest, ThousandAlertsWithLongSituations)
{
    QJsonArray alerts;
    for (int i = 0; i < 1000; ++i) {
        QJsonObject one = alert(i + 1, u"answered"_s);
        one.insert(u"situation"_s, QString(10000, u's'));
        alerts.append(one);
    }
    answer({{u"alerts"_s, alerts}});
    open();
    // About ten million characters have to be decoded, hence the longer limit. The list's count is
    // waited for as well as the feed, since rows() and scrollTo() rely on the filled list.
    ASSERT_TRUE(waitUntil([&] { return view->feed().value() && list()->count() == 1000; }, patientMs));
    // Only the rows in or near view are widgets; the others are a height in the column.
    EXPECT_LT(rows(*view).size(), 60);
    ASSERT_TRUE(scrollTo(500));
    // Opening lays out 10,000 letters with no place to break, which must not make the row wider
    // than the page.
    find<AlertsRecentRow>(u"alerts.row.500"_s)->click();
    EXPECT_TRUE(find<AlertsRecentRow>(u"alerts.row.500"_s)->isOpened());
    QCoreApplication::processEvents();
    EXPECT_LE(find<AlertsRecentRow>(u"alerts.row.500"_s)->width(), view->width());
}

// A poll that changes one of 1,000 alerts refills that row in its widget and leaves the others'
// widgets as they were; a row opened, scrolled far away and back is still open.
TEST_F(AlertsCardsTest, ManyRowsKeepTheirWidgetsAndStayOpenWhenScrolledAway)
{
    QJsonArray alerts;
    for (int i = 0; i < 1000; ++i)
        alerts.append(alert(i + 1, u"queued"_s));
    answer({{u"alerts"_s, alerts}});
    open(900);
    ASSERT_TRUE(waitUntil([&] { return view->feed().value() && list()->count() == 1000; }));
    ASSERT_TRUE(scrollTo(1));
    auto *first = find<AlertsRecentRow>(u"alerts.row.1"_s);
    first->click();
    EXPECT_TRUE(first->isOpened());
    auto *second = find<AlertsRecentRow>(u"alerts.row.2"_s);
    ASSERT_TRUE(second);

    // Ids start at 1, so index 1 holds alert 2.
    alerts.replace(1, alert(2, u"answered"_s));
    answer({{u"alerts"_s, alerts}});
    QCoro::waitFor(view->reload());
    QCoreApplication::processEvents();
    EXPECT_EQ(find<AlertsRecentRow>(u"alerts.row.1"_s), first);
    EXPECT_EQ(find<AlertsRecentRow>(u"alerts.row.2"_s), second);
    // Compared with the title worked out from the same payload, so a change of wording does not
    // break this test.
    EXPECT_EQ(second->findChild<Pill *>(u"alerts.recent.status"_s)->text(),
        AlertsText::statusTitle(view->feed().value()->alerts.at(1)));
    EXPECT_TRUE(first->isOpened());

    ASSERT_TRUE(scrollTo(900));
    // Row 1 has no widget any more, so its open state has to be kept somewhere other than in the
    // widget.
    EXPECT_FALSE(find<AlertsRecentRow>(u"alerts.row.1"_s));
    EXPECT_LT(rows(*view).size(), 60);
    ASSERT_TRUE(scrollTo(1));
    // Looked up again, because the earlier pointer belongs to a widget that may have been deleted.
    auto *back = find<AlertsRecentRow>(u"alerts.row.1"_s);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isOpened());
    EXPECT_TRUE(back->findChild<QLabel *>(u"alerts.recent.situation"_s)->isVisible());
    // The open state comes back to its own alert and does not spill over to the neighbour.
    EXPECT_FALSE(find<AlertsRecentRow>(u"alerts.row.2"_s)->isOpened());
}

// ---- push and team inbox cards

struct NotificationsCase
{
    const char *name;
    QJsonObject reply; // empty: no reply yet
    QString pushPill;
    bool pushGreen;
    bool warning;
    QString teamPill;
    bool teamGreen;
    QString teamLine; // empty: no line
};

class AlertsNotifications : public AlertsCardsTest, public testing::WithParamInterface<NotificationsCase>
{
};

TEST_P(AlertsNotifications, ShowWhatTheReplySays)
{
    const NotificationsCase &row = GetParam();
    // An empty reply object means the first answer is held back beyond the checks, so they see the
    // page as it is before any reply. That is also why loaded() is skipped below.
    if (row.reply.isEmpty())
        standin().delay(alertsPath, 1500, 1);
    else
        answer(row.reply);
    open();
    if (!row.reply.isEmpty()) {
        ASSERT_TRUE(loaded());
    }
    auto *push = find<Pill>(u"alerts.push.pill"_s);
    EXPECT_EQ(push->text(), row.pushPill);
    EXPECT_EQ(push->accessibleName(), row.pushPill);
    EXPECT_EQ(!find<QLabel>(u"alerts.push.warning"_s)->isHidden(), row.warning);
    auto *team = find<Pill>(u"alerts.team.pill"_s);
    EXPECT_EQ(team->text(), row.teamPill);
    auto *line = find<QLabel>(u"alerts.team.line"_s);
    // The line opens with a left-to-right mark, so account, arrow and group keep their order.
    EXPECT_EQ(line->isHidden() ? QString() : line->text(),
        row.teamLine.isEmpty() ? QString() : u"\u200e"_s + row.teamLine);
    // The tones, as drawn.
    const auto near = [](QWidget *widget, const QColor &colour) {
        // Finds how close the drawn widget comes to a colour: the smallest sum of the red, green
        // and blue differences over all pixels. A pixel that is off by 5, 10 and 3 scores 18.
        const QImage picture = widget->grab().toImage();
        // The largest possible distance, 765, so the first pixel can already lower it.
        int best = 3 * 255;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                best = std::min(best,
                    std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                        + std::abs(pixel.blue() - colour.blue()));
            }
        return best;
    };
    // The "off" colour is a faded one, so only green is looked for: its letters are drawn in it.
    const QColor green = Ink::green().resolve();
    // A limit of 40 allows for small drawing differences while keeping the tones apart. The push
    // pill must be either green or amber; the team pill is tested for green alone.
    EXPECT_EQ(near(push, green) < 40, row.pushGreen);
    EXPECT_EQ(near(push, Ink::amber().resolve()) < 40, !row.pushGreen);
    EXPECT_EQ(near(team, green) < 40, row.teamGreen);
}

QJsonObject team(bool connected, bool enabled, bool ready, const QString &account, const QString &group)
{
    return {{u"connected"_s, connected}, {u"enabled"_s, enabled}, {u"ready"_s, ready},
        {u"account"_s, account}, {u"group"_s, group}};
}

// "push_on" stays green despite a reason and zero devices, since configured alone decides. For the
// team card the text looks at connected first, but the tone follows enabled:
// "enabled_not_connected" reads "Not connected" and is still green. The line needs a connection,
// and without a group it shows the account with no arrow.
INSTANTIATE_TEST_SUITE_P(Values, AlertsNotifications,
    testing::Values(NotificationsCase {"no_reply", {}, u"Off on the server"_s, false, true,
                        u"Not connected"_s, false, {}},
        NotificationsCase {"push_on",
            {{u"push"_s,
                QJsonObject {{u"configured"_s, true}, {u"reason"_s, u"key missing"_s}, {u"devices"_s, 0}}}},
            u"On"_s, true, false, u"Not connected"_s, false, {}},
        NotificationsCase {"push_off_with_reason",
            {{u"push"_s, QJsonObject {{u"configured"_s, false}, {u"reason"_s, u"no_key"_s}}}},
            u"Off on the server"_s, false, true, u"Not connected"_s, false, {}},
        NotificationsCase {"team_on_account_only",
            {{u"inbox_team"_s, team(true, true, false, u"Orvane"_s, {})}}, u"Off on the server"_s, false,
            true, u"On"_s, true, u"Orvane"_s},
        NotificationsCase {"team_off_both",
            {{u"inbox_team"_s, team(true, false, true, u"Orvane"_s, u"Staff"_s)}}, u"Off on the server"_s,
            false, true, u"Off"_s, false, u"Orvane → Staff"_s},
        NotificationsCase {"enabled_not_connected",
            {{u"inbox_team"_s, team(false, true, true, u"Orvane"_s, u"Staff"_s)}}, u"Off on the server"_s,
            false, true, u"Not connected"_s, true, {}},
        NotificationsCase {"ready_changes_nothing",
            {{u"inbox_team"_s, team(true, true, true, u"Orvane"_s, u"Staff"_s)}}, u"Off on the server"_s,
            false, true, u"On"_s, true, u"Orvane → Staff"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AlertsCardsTest, PushButtonOpensTheStatusSheetAndClosingClearsIt)
{
    // The sheet asks a path of its own, so that reply is scripted apart from the alerts one.
    standin().setPage(u"webapi/push/status"_s, R"({"configured":true,"reason":"","devices":[]})");
    open();
    ASSERT_TRUE(loaded());
    find<QPushButton>(u"alerts.push.open"_s)->click();
    // No wait is needed, as the sheet has to be there as soon as the tap returns.
    auto *sheet = view->findChild<PushStatusSheet *>();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_TRUE(view->pushSheet());
    sheet->reject();
    EXPECT_FALSE(view->pushSheet());
}

// The shell's Alerts page is this page, and it reads in Russian too.
TEST_F(AlertsCardsTest, ShellOpensThePageInRussian)
{
    // The systems are installed before the shell is asked for the page, and the language is set
    // before the page is built.
    systems::install();
    L::setCurrent(L::Language::Ru);
    // This page is held here and not in the fixture's view, so loaded() and find() cannot be used
    // on it.
    std::unique_ptr<QWidget> page(Surface(Surface::Alerts).view());
    auto *alerts = qobject_cast<AlertsView *>(page.get());
    ASSERT_TRUE(alerts);
    alerts->resize(720, 1400);
    alerts->show();
    ASSERT_TRUE(waitUntil([&] { return alerts->feed().value() != nullptr; }));
    EXPECT_EQ(AlertsView::title(), u"Оповещения"_s);
    EXPECT_EQ(alerts->findChild<Pill *>(u"alerts.push.pill"_s)->text(), u"Вкл"_s);
    EXPECT_EQ(alerts->findChild<QLabel *>(u"alerts.recent.empty"_s)->isVisible(), false);
}

// ---- screenshots

class AlertsCardShots : public AlertsCardsTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(AlertsCardShots, CasesRecordingRecentOpenAndTheTwoCards)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"alerts-cards"_s, QString());
    standin().state<ChatVoice>().transcription = u"call me"_s;
    // Tall enough for the cards to be drawn in full and for row 4 to be built without scrolling.
    open(3400);
    ASSERT_TRUE(loaded());
    type(GetParam().language == L::Language::He ? u"אם השרת נופל בלילה"_s
                                                : u"If the server falls over at night"_s);
    ASSERT_TRUE(startRecording());
    // A fixed level gives the circle the same strength in each picture.
    static_cast<FakeRecorder *>(view->recorderForTesting())->hear(0.6f);
    find<AlertsRecentRow>(u"alerts.row.4"_s)->click();
    shots.save(*view, u"page"_s);
    // The cards are found by their bare names, and each is saved on its own besides the whole
    // page.
    for (const QString &card : {u"system"_s, u"recent"_s, u"push"_s, u"team"_s})
        shots.save(*find<QWidget>(card), card);
}

INSTANTIATE_TEST_SUITE_P(Looks, AlertsCardShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace alerts_cards_test
