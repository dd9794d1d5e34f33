#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextLayout>
#include <QToolButton>

#include <gtest/gtest.h>

#include <limits>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/on_off_switch.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "net/screen.h"
#include "support/json_text.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "system/alerts/alerts_parts.h"
#include "system/alerts/alerts_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace alerts_view_test {

namespace {

// Loads, polls and saves all use this one path, so a delay or refusal scripted for it meets
// whichever request comes next.
const QString alertsPath = u"webapi/alerts"_s;

class AlertsViewTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // Some tests change the scale of the shared clock, so it is set back here. The view goes
        // before the base fixture is torn down, so that no page is still polling while the rest is
        // taken apart.
        Clock::shared().setScale(1);
        view.reset();
        SignedInTest::TearDown();
    }
    AlertsView &open()
    {
        // Returns without waiting for a reply: call loaded() before reading anything that comes
        // from the server. A second call replaces the earlier view and destroys it.
        view = std::make_unique<AlertsView>();
        view->resize(720, 1400);
        view->show();
        return *view;
    }
    bool loaded()
    {
        // The feed holds null until the first reply has been taken in, which is what tells a
        // loaded page from one showing its defaults.
        return waitUntil([&] { return view->feed().value() != nullptr; });
    }
    // From here on the page polls every ten real seconds, and the poll already due has been
    // answered: a refusal scripted next meets the request the test makes, not a poll.
    bool pollsQuiet()
    {
        Clock::shared().setScale(1.0);
        // Counted after the change of scale, so that the wait ends only once a newer request has
        // gone out and the feed is idle again.
        const int asked = standin().count(alertsPath);
        return waitUntil([&] { return standin().count(alertsPath) > asked && !view->feed().loading(); });
    }
    // Gives null when no descendant has both this name and this type, so assert on the result
    // where the widget may be missing.
    template <typename T> T *find(const QString &id) const { return view->findChild<T *>(id); }
    QList<QJsonObject> posts() { return postedBodies(standin(), alertsPath); }
    QString stepperText(const QString &id) const { return find<QLabel>(id + u".value"_s)->text(); }
    void answerConfig(const QJsonObject &config)
    {
        // Replaces the whole page with a reply that holds a config and nothing else. To change
        // what a save leads to, call it before the save, since the reload is what brings the new
        // values in.
        standin().setPage(alertsPath, QJsonDocument(QJsonObject {{u"config"_s, config}}).toJson());
    }

    std::unique_ptr<AlertsView> view;
};

// Every card has its place on the page, filled from the stand-in's reply.
TEST_F(AlertsViewTest, ShowsTheCardsInOrderOnceLoaded)
{
    open();
    ASSERT_TRUE(loaded());
    for (const QString &id :
        {u"intro"_s, u"agent"_s, u"sources"_s, u"system"_s, u"recent"_s, u"push"_s, u"team"_s}) {
        QWidget *place = find<QWidget>(id);
        ASSERT_TRUE(place) << id.toStdString();
    }
    EXPECT_EQ(find<QPushButton>(u"alerts.phone.edit"_s)->text(), u"+972 50 123 4567"_s);
    EXPECT_TRUE(find<OnOffSwitch>(u"alerts.enabled"_s)->isOn());
    EXPECT_EQ(stepperText(u"alerts.from"_s), u"08:00"_s);
    EXPECT_EQ(stepperText(u"alerts.to"_s), u"22:00"_s);
    EXPECT_EQ(stepperText(u"alerts.delay"_s), u"20 min"_s);
    // The token is masked until the show button is pressed.
    EXPECT_EQ(find<QLabel>(u"alerts.token"_s)->text(), QString(12, u'•'));
}

TEST_F(AlertsViewTest, NoReplyGivesTheDefaultSetUp)
{
    // Holds the first reply back for 1.5 seconds. The checks below run without returning to the
    // event loop, so they see the page as it stands with no data.
    standin().delay(alertsPath, 1500, 1);
    open();
    EXPECT_FALSE(find<OnOffSwitch>(u"alerts.enabled"_s)->isOn());
    EXPECT_EQ(find<QPushButton>(u"alerts.phone.edit"_s)->text(), QString());
    EXPECT_EQ(stepperText(u"alerts.from"_s), u"08:00"_s);
    EXPECT_EQ(stepperText(u"alerts.to"_s), u"22:00"_s);
    EXPECT_EQ(stepperText(u"alerts.delay"_s), u"20 min"_s);
    EXPECT_FALSE(find<QPushButton>(u"alerts.test"_s)->isEnabled());
    EXPECT_FALSE(find<Pill>(u"alerts.pill.calling"_s)->isVisible());
    EXPECT_EQ(find<Pill>(u"alerts.pill.hours"_s)->text(), u"Outside hours"_s);
    EXPECT_EQ(find<Pill>(u"alerts.pill.minutes"_s)->text(), u"0 voice min"_s);
}

// Stored values outside a stepper's range show as stored and send nothing when the range is empty.
TEST_F(AlertsViewTest, StoredHoursOutsideTheRangesNeitherCrashNorWrite)
{
    // With the start stored as 30, the end has no hour left to step to, so neither of its buttons
    // may send anything.
    answerConfig({{u"hours_from"_s, 30}, {u"hours_to"_s, 0}, {u"enabled"_s, true}});
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(stepperText(u"alerts.from"_s), u"30:00"_s);
    EXPECT_EQ(stepperText(u"alerts.to"_s), u"00:00"_s);
    find<QToolButton>(u"alerts.to.up"_s)->click();
    find<QToolButton>(u"alerts.to.down"_s)->click();
    // Lets work queued by the two clicks run before the list of posts is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(posts().isEmpty());
}

// The extreme whole numbers a reply may carry step without overflowing: what a step asks for is
// inside its range, whatever the stored value.
TEST_F(AlertsViewTest, ExtremeStoredValuesStepIntoTheRange)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    answerConfig({{u"hours_from"_s, most}, {u"hours_to"_s, least}, {u"inbox_delay"_s, least},
        {u"inbox"_s, true}, {u"enabled"_s, true}});
    open();
    ASSERT_TRUE(loaded());
    // The stored hour is printed in full, neither wrapped nor clamped; only a step brings it into
    // the range.
    EXPECT_EQ(stepperText(u"alerts.from"_s), u"9223372036854775807:00"_s);
    for (const QString &id : {u"alerts.from"_s, u"alerts.to"_s, u"alerts.delay"_s}) {
        for (const QString &side : {u".up"_s, u".down"_s}) {
            auto *button = find<QToolButton>(id + side);
            ASSERT_TRUE(button) << id.toStdString();
            // A stepper at the end of its range has that button disabled, so which buttons can be
            // pressed depends on the stored value.
            if (button->isEnabled())
                button->click();
        }
    }
    // The save and the reload after it end here, not in the next test.
    ASSERT_TRUE(waitUntil([&] { return !view->act().isBusy(u"save"_s) && !view->feed().loading(); }));
    // 240 is the highest delay and lies above any hour, so one pair of bounds serves both kinds of
    // field. The "op" key holds a word, which toInteger turns into 0, so it passes too.
    for (const QJsonObject &body : posts()) {
        for (const QString &key : body.keys()) {
            const qint64 asked = body.value(key).toInteger();
            EXPECT_GE(asked, 0) << key.toStdString();
            EXPECT_LE(asked, 240) << key.toStdString();
        }
    }
}

// One lane: a change made while a save runs sends nothing, and its control shows the server's value.
TEST_F(AlertsViewTest, SecondChangeDuringASaveIsDropped)
{
    open();
    ASSERT_TRUE(loaded());
    // Keeps the save under way for 400 ms, long enough for the second click to fall inside it.
    standin().delay(alertsPath, 400, 1);
    find<OnOffSwitch>(u"alerts.enabled"_s)->click();
    ASSERT_TRUE(view->act().isBusy(u"save"_s));
    find<QToolButton>(u"alerts.from.up"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !view->act().isBusy(u"save"_s); }));
    ASSERT_EQ(posts().size(), 1);
    // A save carries only the field that changed, next to its op, and not the whole config.
    EXPECT_EQ(posts().at(0), (QJsonObject {{u"op"_s, u"save"_s}, {u"enabled"_s, false}}));
    // The switch takes the server's value, which comes with the reload, so its state is waited for
    // after the save has ended.
    ASSERT_TRUE(waitUntil([&] { return !find<OnOffSwitch>(u"alerts.enabled"_s)->isOn(); }));
    EXPECT_EQ(stepperText(u"alerts.from"_s), u"08:00"_s);
}

// The number goes out as typed; the editor closes only after the save and its reload.
TEST_F(AlertsViewTest, PhoneIsSentAsTypedAndTheEditorClosesAfterTheReload)
{
    // On the fast test clock the page polls every 100 ms: a poll sent during the save's reload
    // would be the one that shows the number, a moment after the editor closed.
    Clock::shared().setScale(1);
    open();
    ASSERT_TRUE(loaded());
    find<QPushButton>(u"alerts.phone.edit"_s)->click();
    auto *field = find<QLineEdit>(u"alerts.phone"_s);
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), u"+972 50 123 4567"_s);
    EXPECT_EQ(field->inputMethodHints(), Qt::ImhDialableCharactersOnly);
    // Starts with a right-to-left mark and ends with a space; both must reach the server
    // untouched.
    const QString typed = u"\u200f050 765 4321 "_s;
    field->setText(typed);
    // QLineEdit::setText emits textChanged but not textEdited, so the signal that typing would
    // give is sent by hand.
    Q_EMIT field->textEdited(typed);
    find<QPushButton>(u"alerts.phone.save"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !view->editingPhone(); }));
    EXPECT_EQ(posts().last(), (QJsonObject {{u"op"_s, u"save"_s}, {u"phone"_s, typed}}));
    // Read without another wait: the reload must already have brought the number in when the
    // editor closes.
    EXPECT_EQ(find<QPushButton>(u"alerts.phone.edit"_s)->text(), typed);
}

TEST_F(AlertsViewTest, FailedPhoneSaveKeepsTheEditorAndIsTheNote)
{
    open();
    ASSERT_TRUE(loaded());
    find<QPushButton>(u"alerts.phone.edit"_s)->click();
    // Must come before the refusal is scripted. The refusal is spent on one request, and a poll
    // that took it would leave the save to succeed.
    ASSERT_TRUE(pollsQuiet());
    standin().answer(alertsPath, 500, R"({"detail":"Number refused"})", "application/json", 1);
    find<QPushButton>(u"alerts.phone.save"_s)->click();
    // The "detail" of the error reply becomes the failure text, and the page's Screen shows the
    // same words as its note.
    ASSERT_TRUE(waitUntil([&] { return view->act().failure() == u"Number refused"_s; }));
    EXPECT_TRUE(view->editingPhone());
    EXPECT_TRUE(find<QLineEdit>(u"alerts.phone"_s)->isVisible());
    EXPECT_EQ(view->findChild<Screen *>()->note(), u"Number refused"_s);
}

TEST_F(AlertsViewTest, TestCallConfirmsWithTheStoredNumberAndPosts)
{
    open();
    ASSERT_TRUE(loaded());
    find<QPushButton>(u"alerts.phone.edit"_s)->click();
    // Typed but never saved, so the question below must still name the stored number.
    find<QLineEdit>(u"alerts.phone"_s)->setText(u"999"_s);
    find<QPushButton>(u"alerts.test"_s)->click();
    auto *dialog = find<QDialog>(u"alerts.confirm"_s);
    ASSERT_TRUE(dialog && dialog->isVisible());
    // The spaces inside the number become no-break spaces and the whole number sits in a
    // left-to-right isolate, so it neither splits across lines nor turns round in Hebrew.
    EXPECT_EQ(dialog->findChild<QLabel *>(u"alerts.confirm.text"_s)->text(),
        u"The agent will call now: \u2066+972\u00A050\u00A0123\u00A04567\u2069"_s);
    dialog->findChild<QPushButton *>(u"alerts.confirm.call"_s)->click();
    // Waits for both the post and the reload after it, since the calling state is the server's to
    // report.
    ASSERT_TRUE(waitUntil([&] { return !posts().isEmpty() && view->feed().value()->calling; }));
    EXPECT_EQ(posts().last(), (QJsonObject {{u"op"_s, u"test"_s}}));
    EXPECT_FALSE(find<QPushButton>(u"alerts.test"_s)->isEnabled());
    EXPECT_TRUE(find<Pill>(u"alerts.pill.calling"_s)->isVisible());
}

// The question is drawn on the skin's card, and its number never breaks across lines, however
// narrow the question and in either direction.
TEST_F(AlertsViewTest, TestCallQuestionKeepsTheNumberWholeOnTheCard)
{
    ShellStyled styled;
    // One language for each direction of text; the view is built again in each pass so that its
    // words follow the language.
    for (const auto language : {L::Language::En, L::Language::He}) {
        L::setCurrent(language);
        open();
        ASSERT_TRUE(loaded());
        find<QPushButton>(u"alerts.test"_s)->click();
        auto *dialog = find<QDialog>(u"alerts.confirm"_s);
        ASSERT_TRUE(dialog && dialog->isVisible());
        // A pixel just inside the corner shows the card's own ground, clear of text and buttons.
        EXPECT_EQ(dialog->grab().toImage().pixel(3, 3), Skins::current().panel.resolve().rgb());
        auto *label = dialog->findChild<QLabel *>(u"alerts.confirm.text"_s);
        const QString text = label->text();
        // The plus sign and the final 7 of 4567 are the two ends of the number. If both fall on
        // the same line, the number is whole.
        const qsizetype first = text.indexOf(u'+');
        const qsizetype last = text.lastIndexOf(u'7');
        ASSERT_GT(first, 0);
        // The label's real width, then two that force the sentence to wrap.
        for (const int width : {label->contentsRect().width(), 160, 90}) {
            QTextLayout layout(text, label->font());
            QTextOption option;
            // Breaks only between words, so the no-break spaces are what holds the number together
            // at 90 pixels.
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            // createLine gives an invalid line once the text is used up, which ends the loop.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                line.setLineWidth(width);
            layout.endLayout();
            EXPECT_EQ(layout.lineForTextPosition(int(first)).lineNumber(),
                layout.lineForTextPosition(int(last)).lineNumber())
                << width << " " << text.toStdString();
        }
        dialog->reject();
        view.reset();
    }
    L::setCurrent(L::Language::En);
}

TEST_F(AlertsViewTest, TokenCopiesTheRealTokenAndRotates)
{
    open();
    ASSERT_TRUE(loaded());
    // Kept before the rotation, both to compare with the clipboard and to notice when the token
    // has changed.
    const QString token = view->feed().value()->hook->token;
    find<QToolButton>(u"alerts.copy.url"_s)->click();
    EXPECT_EQ(find<QToolButton>(u"alerts.copy.url"_s)->text(), u"✓"_s);
    find<QToolButton>(u"alerts.copy.token"_s)->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), token);
    // One tick at a time: copying the token turns the tick on the address back into the copy sign.
    EXPECT_EQ(find<QToolButton>(u"alerts.copy.url"_s)->text(), u"⧉"_s);
    EXPECT_EQ(find<QToolButton>(u"alerts.copy.token"_s)->text(), u"✓"_s);
    find<QPushButton>(u"alerts.token.show"_s)->click();
    EXPECT_EQ(find<QLabel>(u"alerts.token"_s)->text(), token);
    find<QPushButton>(u"alerts.token.rotate"_s)->click();
    // The token stays unmasked through the reload, so the label's text changes as soon as the new
    // one arrives.
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>(u"alerts.token"_s)->text() != token; }));
    EXPECT_EQ(posts().last(), (QJsonObject {{u"op"_s, u"save"_s}, {u"rotate_token"_s, true}}));
}

TEST_F(AlertsViewTest, DelayStepsByFiveOnlyWhileTheInboxIsOn)
{
    answerConfig({{u"inbox"_s, false}, {u"inbox_delay"_s, 20}});
    open();
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(find<QWidget>(u"alerts.delay"_s)->isEnabled());
    // Set before the save so that the reload finds it: the inbox on and the delay already at its
    // top, 240.
    answerConfig({{u"inbox"_s, true}, {u"inbox_delay"_s, 240}});
    view->save({{u"inbox"_s, true}});
    // A tap while a save is under way is dropped, so the step waits for the switch's save to end.
    ASSERT_TRUE(waitUntil(
        [&] { return find<QWidget>(u"alerts.delay"_s)->isEnabled() && !view->act().isBusy(u"save"_s); }));
    // At 240 there is nothing above to step to, so only the way down is open.
    EXPECT_FALSE(find<QToolButton>(u"alerts.delay.up"_s)->isEnabled());
    const qsizetype saved = posts().size();
    find<QToolButton>(u"alerts.delay.down"_s)->click();
    // The step's own save reached the service and ended: not the one before it.
    ASSERT_TRUE(waitUntil([&] { return posts().size() > saved && !view->act().isBusy(u"save"_s); }));
    // One step of five down from 240.
    EXPECT_EQ(posts().last(), (QJsonObject {{u"op"_s, u"save"_s}, {u"inbox_delay"_s, 235}}));
}

TEST_F(AlertsViewTest, HugeLastTickShowsNoTimeLine)
{
    // 1e300 seconds is beyond any date, so the status line is left out; the negative minutes are
    // shown as they came.
    standin().setPage(alertsPath, R"({"last_tick":1e300,"voice_minutes":-4})");
    open();
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(find<QLabel>(u"alerts.status"_s)->isVisible());
    EXPECT_EQ(find<Pill>(u"alerts.pill.minutes"_s)->text(), u"-4 voice min"_s);
}

TEST_F(AlertsViewTest, PollsOnTheTestClockAndStopsWhenHidden)
{
    // Ten seconds between polls become 10 ms at this scale.
    Clock::shared().setScale(0.001);
    open();
    ASSERT_TRUE(loaded());
    const int first = standin().answered(alertsPath);
    // Two further answers show that polling repeats, where one could be a single late reload.
    ASSERT_TRUE(waitUntil([&] { return standin().answered(alertsPath) >= first + 2; }));
    view->hide();
    QCoreApplication::processEvents();
    const int stopped = standin().answered(alertsPath);
    quietAfter(standin(), 2 * AlertsView::pollEvery);
    // A request already on its way when the page was hidden may still be answered, hence the one
    // extra.
    EXPECT_LE(standin().answered(alertsPath), stopped + 1);
}

// A number has no strong letters, so in Hebrew it would take the page's direction and its plus
// sign would move to the far end.
TEST_F(AlertsViewTest, PhoneReadsLeftToRightInHebrew)
{
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    open();
    ASSERT_TRUE(loaded());
    find<QPushButton>(u"alerts.phone.edit"_s)->click();
    auto *field = find<QLineEdit>(u"alerts.phone"_s);
    ASSERT_TRUE(field->isVisible());
    // One pixel from the left edge the caret position is 0, so the first character stands at the
    // left although the page runs right to left.
    EXPECT_EQ(field->cursorPositionAt(QPoint(1, field->height() / 2)), 0);
    EXPECT_EQ(find<QLabel>(u"alerts.token"_s)->layoutDirection(), Qt::LeftToRight);
}

// How near the picture of a widget comes to a colour: the smallest distance of any pixel.
int nearest(QWidget *widget, const QColor &colour)
{
    // The distance is the sum of the three channel differences, from 0 for the same colour to 765
    // for black against white. For example, (250, 10, 0) against (255, 0, 0) is 5 + 10 + 0 = 15.
    const QImage picture = widget->grab().toImage();
    int best = 3 * 255;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            best = std::min(best,
                std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue()));
        }
    return best;
}

struct PillToneCase
{
    const char *name;
    QByteArray reply; // empty: no reply yet
    const char *pill;
    QString text;
    // A function and not a Tone, because the table is built when gtest registers the tests, while
    // the accent depends on the skin current when the test runs.
    Tone (*tone)();
    // A tone the pill must not be drawn in; for the minutes and hours rows it is the one used on
    // the other side of the choice.
    Tone (*otherTone)();
};

Tone pinkTone()
{
    return Ink::pink();
}
Tone accentTone()
{
    return Skins::current().accent;
}
Tone greenTone()
{
    return Ink::green();
}
Tone amberTone()
{
    return Ink::amber();
}

// Adds the parameter to the existing fixture through WithParamInterface, as the fixture itself
// also serves the plain TEST_F cases.
class AlertsPillTones : public AlertsViewTest, public testing::WithParamInterface<PillToneCase>
{
};

// The pills are drawn in the tone their value calls for, not only labelled with it.
TEST_P(AlertsPillTones, DrawEachPillInItsTone)
{
    const PillToneCase &row = GetParam();
    if (row.reply.isEmpty())
        standin().delay(alertsPath, 1500, 1);
    else
        standin().setPage(alertsPath, row.reply);
    open();
    if (!row.reply.isEmpty()) {
        ASSERT_TRUE(loaded());
    }
    auto *pill = find<Pill>(QString::fromLatin1(row.pill));
    ASSERT_TRUE(pill);
    // Before the first reply the screen shows its spinner; the card behind it is drawn all the same.
    EXPECT_TRUE(row.reply.isEmpty() || pill->isVisible());
    EXPECT_EQ(pill->text(), row.text);
    const int mine = nearest(pill, row.tone().resolve());
    const int other = nearest(pill, row.otherTone().resolve());
    // Antialiased text may not hold the exact colour, so up to 59 of 765 is accepted. The
    // comparison with the other tone then rules out a match that is merely close to both.
    EXPECT_LT(mine, 60) << "the pill is not drawn in its tone";
    EXPECT_LT(mine, other);
}

// The minutes turn from pink to the accent between 2 and 3. Without a reply they count as 0 and
// the hours as outside, so those rows expect the same tones as a low count and a false "in_hours".
INSTANTIATE_TEST_SUITE_P(Values, AlertsPillTones,
    testing::Values(
        PillToneCase {"no_reply_minutes", {}, "alerts.pill.minutes", u"0 voice min"_s, pinkTone, accentTone},
        PillToneCase {"no_reply_hours", {}, "alerts.pill.hours", u"Outside hours"_s, amberTone, greenTone},
        PillToneCase {"two_minutes", R"({"voice_minutes":2})", "alerts.pill.minutes", u"2 voice min"_s,
            pinkTone, accentTone},
        PillToneCase {"three_minutes", R"({"voice_minutes":3})", "alerts.pill.minutes", u"3 voice min"_s,
            accentTone, pinkTone},
        PillToneCase {
            "in_hours", R"({"in_hours":true})", "alerts.pill.hours", u"Within hours"_s, greenTone, amberTone},
        PillToneCase {"outside_hours", R"({"in_hours":false})", "alerts.pill.hours", u"Outside hours"_s,
            amberTone, greenTone},
        PillToneCase {
            "calling", R"({"calling":true})", "alerts.pill.calling", u"Calling now"_s, greenTone, amberTone}),
    [](const auto &row) { return std::string(row.param.name); });

// The test button's ground is full only while calling is on, and it turns while a test call runs.
TEST_F(AlertsViewTest, TestButtonShowsCallingAndARunningTestCall)
{
    // There is a phone number but calling is off, so it is the switch that keeps the button
    // disabled here.
    answerConfig({{u"enabled"_s, false}, {u"phone"_s, u"050"_s}});
    open();
    ASSERT_TRUE(loaded());
    auto *button = find<AlertsTestButton>(u"alerts.test"_s);
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isFull());
    EXPECT_FALSE(button->isEnabled());
    const QColor accent = Skins::current().accent.resolve();
    // Taken before calling is turned on, to compare the same point of the ground in both states.
    const QImage faint = button->grab().toImage();
    // The reload after the save reads this page, so it must already say that calling is on.
    answerConfig({{u"enabled"_s, true}, {u"phone"_s, u"050"_s}});
    view->save({{u"enabled"_s, true}});
    ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
    EXPECT_TRUE(button->isFull());
    const QImage full = button->grab().toImage();
    const QPoint ground(6, full.height() / 2); // inside the rounding, before the label
    const auto distance = [&accent](const QColor &pixel) {
        return std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green())
            + std::abs(pixel.blue() - accent.blue());
    };
    // Compared with each other and not with a fixed colour: the full ground only has to be nearer
    // the accent than the faint one.
    EXPECT_LT(distance(full.pixelColor(ground)), distance(faint.pixelColor(ground)));

    // Keeps the test call under way while the button is looked at; without it the turning state
    // could be over too soon.
    standin().delay(alertsPath, 400, 1);
    view->testCall();
    EXPECT_TRUE(button->isTurning());
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !view->act().isBusy(u"test"_s); }));
    EXPECT_FALSE(button->isTurning());
}

// A long address or token keeps both its ends in sight; the copy is still the whole value.
TEST_F(AlertsViewTest, LongAddressAndTokenAreCutInTheMiddle)
{
    // Three hundred letters in the middle are far wider than the 720 pixel page, so both values
    // have to be cut.
    const QString url = u"https://hooks.example.org/"_s + QString(300, u'x') + u"/end"_s;
    const QString token = u"tok-"_s + QString(300, u'y') + u"-last"_s;
    standin().setPage(alertsPath,
        QJsonDocument(QJsonObject {{u"hook"_s, QJsonObject {{u"url"_s, url}, {u"token"_s, token}}}})
            .toJson());
    open();
    ASSERT_TRUE(loaded());
    find<QPushButton>(u"alerts.token.show"_s)->click();
    // Lets the layout settle after the token is shown, as the cut depends on the width the label
    // was given.
    QCoreApplication::processEvents();
    for (const auto &[id, value, head, tail] :
        {std::tuple {u"alerts.url"_s, url, u"https://hooks"_s, u"/end"_s},
            std::tuple {u"alerts.token"_s, token, u"tok-"_s, u"-last"_s}}) {
        auto *shown = find<AlertsMiddleCut>(id);
        ASSERT_TRUE(shown) << id.toStdString();
        // text() keeps the whole value while shown() is the shortened form that is drawn.
        EXPECT_EQ(shown->text(), value);
        const QString cut = shown->shown();
        EXPECT_TRUE(cut.contains(u'…')) << cut.toStdString();
        EXPECT_TRUE(cut.startsWith(head)) << cut.toStdString();
        EXPECT_TRUE(cut.endsWith(tail)) << cut.toStdString();
        // A long value must not push its label wider than the page.
        EXPECT_LE(shown->width(), view->width());
    }
    find<QToolButton>(u"alerts.copy.url"_s)->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), url);
}

class AlertsShots : public AlertsViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(AlertsShots, EditorOpenAndTokenShown)
{
    // Skipped in ordinary runs; the pictures are made only when shots are asked for.
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"alerts"_s, QString());
    open();
    ASSERT_TRUE(loaded());
    find<QPushButton>(u"alerts.phone.edit"_s)->click();
    find<QPushButton>(u"alerts.token.show"_s)->click();
    shots.save(*view, u"page"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, AlertsShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace alerts_view_test
