#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "kit/on_off_switch.h"
#include "kit/pill.h"
#include "net/screen.h"
#include "support/printers.h"
#include "support/shots.h"
#include "system/alerts/alerts_view.h"
#include "work/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace alerts_view_test {

namespace {

const QString alertsPath = u"webapi/alerts"_s;

class AlertsViewTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        Clock::shared().setScale(1);
        view.reset();
        SignedInTest::TearDown();
    }
    AlertsView &open()
    {
        view = std::make_unique<AlertsView>();
        view->resize(720, 1400);
        view->show();
        return *view;
    }
    bool loaded()
    {
        return waitUntil([&] { return view->feed().value() != nullptr; });
    }
    template <typename T> T *find(const QString &id) const { return view->findChild<T *>(id); }
    QList<QJsonObject> posts()
    {
        QList<QJsonObject> bodies;
        for (const Standin::Seen &seen : standin().seen(alertsPath))
            if (seen.method == "POST")
                bodies.append(QJsonDocument::fromJson(seen.body).object());
        return bodies;
    }
    QString stepperText(const QString &id) const { return find<QLabel>(id + u".value"_s)->text(); }
    void answerConfig(const QJsonObject &config)
    {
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
    EXPECT_EQ(find<QLabel>(u"alerts.token"_s)->text(), QString(12, u'•'));
}

TEST_F(AlertsViewTest, NoReplyGivesTheDefaultSetUp)
{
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
    answerConfig({{u"hours_from"_s, 30}, {u"hours_to"_s, 0}, {u"enabled"_s, true}});
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(stepperText(u"alerts.from"_s), u"30:00"_s);
    EXPECT_EQ(stepperText(u"alerts.to"_s), u"00:00"_s);
    find<QToolButton>(u"alerts.to.up"_s)->click();
    find<QToolButton>(u"alerts.to.down"_s)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(posts().isEmpty());
}

// One lane: a change made while a save runs sends nothing, and its control shows the server's value.
TEST_F(AlertsViewTest, SecondChangeDuringASaveIsDropped)
{
    open();
    ASSERT_TRUE(loaded());
    standin().delay(alertsPath, 400, 1);
    find<OnOffSwitch>(u"alerts.enabled"_s)->click();
    ASSERT_TRUE(view->act().isBusy(u"save"_s));
    find<QToolButton>(u"alerts.from.up"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !view->act().isBusy(u"save"_s); }));
    ASSERT_EQ(posts().size(), 1);
    EXPECT_EQ(posts().at(0), (QJsonObject {{u"op"_s, u"save"_s}, {u"enabled"_s, false}}));
    ASSERT_TRUE(waitUntil([&] { return !find<OnOffSwitch>(u"alerts.enabled"_s)->isOn(); }));
    EXPECT_EQ(stepperText(u"alerts.from"_s), u"08:00"_s);
}

// The number goes out as typed; the editor closes only after the save and its reload.
TEST_F(AlertsViewTest, PhoneIsSentAsTypedAndTheEditorClosesAfterTheReload)
{
    open();
    ASSERT_TRUE(loaded());
    find<QPushButton>(u"alerts.phone.edit"_s)->click();
    auto *field = find<QLineEdit>(u"alerts.phone"_s);
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), u"+972 50 123 4567"_s);
    EXPECT_EQ(field->inputMethodHints(), Qt::ImhDialableCharactersOnly);
    const QString typed = u"\u200f050 765 4321 "_s;
    field->setText(typed);
    Q_EMIT field->textEdited(typed);
    find<QPushButton>(u"alerts.phone.save"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !view->editingPhone(); }));
    EXPECT_EQ(posts().last(), (QJsonObject {{u"op"_s, u"save"_s}, {u"phone"_s, typed}}));
    EXPECT_EQ(find<QPushButton>(u"alerts.phone.edit"_s)->text(), typed);
}

TEST_F(AlertsViewTest, FailedPhoneSaveKeepsTheEditorAndIsTheNote)
{
    open();
    ASSERT_TRUE(loaded());
    find<QPushButton>(u"alerts.phone.edit"_s)->click();
    standin().answer(alertsPath, 500, R"({"detail":"Number refused"})");
    find<QPushButton>(u"alerts.phone.save"_s)->click();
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
    find<QLineEdit>(u"alerts.phone"_s)->setText(u"999"_s);
    find<QPushButton>(u"alerts.test"_s)->click();
    auto *dialog = find<QDialog>(u"alerts.confirm"_s);
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel *>(u"alerts.confirm.text"_s)->text(),
        u"The agent will call now: \u2066+972 50 123 4567\u2069"_s);
    dialog->findChild<QPushButton *>(u"alerts.confirm.call"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !posts().isEmpty() && view->feed().value()->calling; }));
    EXPECT_EQ(posts().last(), (QJsonObject {{u"op"_s, u"test"_s}}));
    EXPECT_FALSE(find<QPushButton>(u"alerts.test"_s)->isEnabled());
    EXPECT_TRUE(find<Pill>(u"alerts.pill.calling"_s)->isVisible());
}

TEST_F(AlertsViewTest, TokenCopiesTheRealTokenAndRotates)
{
    open();
    ASSERT_TRUE(loaded());
    const QString token = view->feed().value()->hook->token;
    find<QToolButton>(u"alerts.copy.url"_s)->click();
    EXPECT_EQ(find<QToolButton>(u"alerts.copy.url"_s)->text(), u"✓"_s);
    find<QToolButton>(u"alerts.copy.token"_s)->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), token);
    EXPECT_EQ(find<QToolButton>(u"alerts.copy.url"_s)->text(), u"⧉"_s);
    EXPECT_EQ(find<QToolButton>(u"alerts.copy.token"_s)->text(), u"✓"_s);
    find<QPushButton>(u"alerts.token.show"_s)->click();
    EXPECT_EQ(find<QLabel>(u"alerts.token"_s)->text(), token);
    find<QPushButton>(u"alerts.token.rotate"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>(u"alerts.token"_s)->text() != token; }));
    EXPECT_EQ(posts().last(), (QJsonObject {{u"op"_s, u"save"_s}, {u"rotate_token"_s, true}}));
}

TEST_F(AlertsViewTest, DelayStepsByFiveOnlyWhileTheInboxIsOn)
{
    answerConfig({{u"inbox"_s, false}, {u"inbox_delay"_s, 20}});
    open();
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(find<QWidget>(u"alerts.delay"_s)->isEnabled());
    answerConfig({{u"inbox"_s, true}, {u"inbox_delay"_s, 240}});
    view->save({{u"inbox"_s, true}});
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(u"alerts.delay"_s)->isEnabled(); }));
    EXPECT_FALSE(find<QToolButton>(u"alerts.delay.up"_s)->isEnabled());
    find<QToolButton>(u"alerts.delay.down"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !view->act().isBusy(u"save"_s); }));
    EXPECT_EQ(posts().last(), (QJsonObject {{u"op"_s, u"save"_s}, {u"inbox_delay"_s, 235}}));
}

TEST_F(AlertsViewTest, HugeLastTickShowsNoTimeLine)
{
    standin().setPage(alertsPath, R"({"last_tick":1e300,"voice_minutes":-4})");
    open();
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(find<QLabel>(u"alerts.status"_s)->isVisible());
    EXPECT_EQ(find<Pill>(u"alerts.pill.minutes"_s)->text(), u"-4 voice min"_s);
}

TEST_F(AlertsViewTest, PollsOnTheTestClockAndStopsWhenHidden)
{
    Clock::shared().setScale(0.001);
    open();
    ASSERT_TRUE(loaded());
    const int first = standin().answered(alertsPath);
    ASSERT_TRUE(waitUntil([&] { return standin().answered(alertsPath) >= first + 2; }));
    view->hide();
    QCoreApplication::processEvents();
    const int stopped = standin().answered(alertsPath);
    waitUntil([] { return false; }, 100);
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
    EXPECT_EQ(field->cursorPositionAt(QPoint(1, field->height() / 2)), 0);
    EXPECT_EQ(find<QLabel>(u"alerts.token"_s)->layoutDirection(), Qt::LeftToRight);
}

class AlertsShots : public AlertsViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(AlertsShots, EditorOpenAndTokenShown)
{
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
