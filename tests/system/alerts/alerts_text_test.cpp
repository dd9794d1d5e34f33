/*
 * Checks the words, tones and time stamps that AlertsText gives for alerts, in Hebrew, Russian and
 * English. Status, source and stamp cases sit in tables, one row per case, and the row's name
 * becomes part of the test's name. The list of triggers has a fixed order and is checked by a
 * plain test. The current language is shared state that the tests switch as they go, so the
 * fixtures that switch it put English back in TearDown.
 */
#include <gtest/gtest.h>

#include "core/lang.h"
#include "kit/ink.h"
#include "support/in_zone.h"
#include "support/printers.h"
#include "system/alerts/alerts_text.h"

using namespace Qt::StringLiterals;

namespace alerts_text_test {

namespace {

class AlertsLanguage : public testing::Test
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

struct StatusRow
{
    // Becomes the gtest case name, so it must be unique in its table and hold only letters, digits
    // or underscores.
    const char *name;
    QString status;
    // The fallback title. It counts only when the status is not a known word: the "answered" row
    // carries "ignored" here and still expects the title "Answered".
    QString statusText;
    QString he, en, ru;
    Tone tone;
};

class AlertStatus : public testing::TestWithParam<StatusRow>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(AlertStatus, TitleAndToneMatchTheWordExactly)
{
    // The tone is asked for from the status word alone, so statusText can never influence it; the
    // title takes the whole alert because it may need the fallback.
    const StatusRow &row = GetParam();
    AlertsPayload::Alert alert;
    alert.status = row.status;
    alert.statusText = row.statusText;
    L::setCurrent(L::Language::He);
    EXPECT_EQ(AlertsText::statusTitle(alert), row.he);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(AlertsText::statusTitle(alert), row.ru);
    L::setCurrent(L::Language::En);
    EXPECT_EQ(AlertsText::statusTitle(alert), row.en);
    EXPECT_EQ(AlertsText::tone(row.status), row.tone);
}

// The match is case-sensitive. "Answered" with a capital is unknown, so its title is statusText,
// "Picked up", in all three languages; with no statusText the raw status is shown instead. Unknown
// and empty statuses take the pink tone, the same as "failed" and "expired".
INSTANTIATE_TEST_SUITE_P(Rows, AlertStatus,
    testing::Values(StatusRow {"queued", u"queued"_s, {}, u"ממתינה"_s, u"Waiting"_s, u"Ждёт"_s, Ink::amber()},
        StatusRow {"calling", u"calling"_s, {}, u"מתקשר"_s, u"Calling"_s, u"Звонок"_s, Ink::amber()},
        StatusRow {
            "answered", u"answered"_s, u"ignored"_s, u"נענתה"_s, u"Answered"_s, u"Отвечено"_s, Ink::green()},
        StatusRow {
            "missed", u"missed"_s, {}, u"לא נענתה"_s, u"Missed"_s, u"Пропущено"_s, Ink::state(u"off"_s)},
        StatusRow {"failed", u"failed"_s, {}, u"נכשלה"_s, u"Failed"_s, u"Сбой"_s, Ink::pink()},
        StatusRow {"resolved", u"resolved"_s, {}, u"נפתרה"_s, u"Resolved"_s, u"Решено"_s, Ink::green()},
        StatusRow {"skippedReadsOff", u"skipped"_s, {}, u"כבוי"_s, u"Off"_s, u"Выкл"_s, Ink::state(u"off"_s)},
        StatusRow {"expired", u"expired"_s, {}, u"פג תוקף"_s, u"Expired"_s, u"Истекло"_s, Ink::pink()},
        StatusRow {"capitalFallsToText", u"Answered"_s, u"Picked up"_s, u"Picked up"_s, u"Picked up"_s,
            u"Picked up"_s, Ink::pink()},
        StatusRow {"capitalWithoutText", u"Answered"_s, {}, u"Answered"_s, u"Answered"_s, u"Answered"_s,
            Ink::pink()},
        StatusRow {"bothEmpty", {}, {}, {}, {}, {}, Ink::pink()}),
    [](const testing::TestParamInfo<StatusRow> &info) { return std::string(info.param.name); });

struct SourceRow
{
    const char *name;
    QString source;
    QString he, en, ru;
};

class AlertSource : public testing::TestWithParam<SourceRow>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(AlertSource, NamesWhoRaisedIt)
{
    const SourceRow &row = GetParam();
    L::setCurrent(L::Language::He);
    EXPECT_EQ(AlertsText::sourceTitle(row.source), row.he);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(AlertsText::sourceTitle(row.source), row.ru);
    L::setCurrent(L::Language::En);
    EXPECT_EQ(AlertsText::sourceTitle(row.source), row.en);
}

// A source that starts with "webhook" loses those seven letters and the one character after them,
// whatever it is: "webhook:x" leaves "x", while "webhookABC" leaves "BC". When nothing is left the
// separator goes too, so "webhook:" reads "Webhook". Unknown, capitalised and empty sources read
// as the agent.
INSTANTIATE_TEST_SUITE_P(Rows, AlertSource,
    testing::Values(
        SourceRow {"inbox", u"inbox"_s, u"Corvane Inbox"_s, u"Corvane Inbox"_s, u"Corvane Inbox"_s},
        SourceRow {"test", u"test"_s, u"בדיקה"_s, u"Test"_s, u"Тест"_s},
        SourceRow {
            "watcher", u"watcher"_s, u"Dizuz-ER Udezaru"_s, u"Dizuz-ER Udezaru"_s, u"Dizuz-ER Udezaru"_s},
        SourceRow {"automation", u"automation"_s, u"אוטומציה"_s, u"Automation"_s, u"Автоматизация"_s},
        SourceRow {"project", u"project"_s, u"פרויקט"_s, u"Project"_s, u"Проект"_s},
        SourceRow {"case", u"case"_s, u"מקרה שלך"_s, u"Your case"_s, u"Ваш случай"_s},
        SourceRow {"webhook", u"webhook"_s, u"Webhook"_s, u"Webhook"_s, u"Webhook"_s},
        SourceRow {"webhookColon", u"webhook:"_s, u"Webhook"_s, u"Webhook"_s, u"Webhook"_s},
        SourceRow {"webhookOneChar", u"webhook:x"_s, u"Webhook · x"_s, u"Webhook · x"_s, u"Webhook · x"_s},
        SourceRow {
            "webhookNoSeparator", u"webhookABC"_s, u"Webhook · BC"_s, u"Webhook · BC"_s, u"Webhook · BC"_s},
        SourceRow {"webhookGrafana", u"webhook:grafana"_s, u"Webhook · grafana"_s, u"Webhook · grafana"_s,
            u"Webhook · grafana"_s},
        SourceRow {"capitalInbox", u"Inbox"_s, u"סוכן"_s, u"Agent"_s, u"Агент"_s},
        SourceRow {"agent", u"agent"_s, u"סוכן"_s, u"Agent"_s, u"Агент"_s},
        SourceRow {"empty", {}, u"סוכן"_s, u"Agent"_s, u"Агент"_s}),
    [](const testing::TestParamInfo<SourceRow> &info) { return std::string(info.param.name); });

struct StampRow
{
    const char *name;
    // Seconds since the epoch, as a double.
    double created;
    QString shown;
};

class AlertStamp : public testing::TestWithParam<StampRow>
{
};

TEST_P(AlertStamp, ReadsInTheDeviceZoneInsideIsolates)
{
    InZone zone("Asia/Jerusalem"); // two hours east of Greenwich in winter, and in 1970
    // U+2066 and U+2069 open and close a left-to-right isolate, which keeps the date and time in
    // order inside Hebrew text.
    EXPECT_EQ(AlertsText::stamp(GetParam().created), u"\u2066"_s + GetParam().shown + u"\u2069"_s);
}

// 1700000000 is 22:13 UTC on 14 November 2023, so two hours east it is already 00:13 on the 15th.
// The last row adds 366 days because the span holds 29 February 2024; it lands on the same day and
// minute, and the stamp shows no year to tell them apart.
INSTANTIATE_TEST_SUITE_P(Rows, AlertStamp,
    testing::Values(StampRow {"crossesMidnight", 1700000000, u"15.11 00:13"_s},
        StampRow {"epoch", 0, u"1.1 02:00"_s},
        StampRow {"aYearLaterReadsTheSame", 1700000000 + 366 * 86400.0, u"15.11 00:13"_s}),
    [](const testing::TestParamInfo<StampRow> &info) { return std::string(info.param.name); });

TEST_F(AlertsLanguage, TriggersKeepTheirOrderAndFollowTheLanguage)
{
    const QStringList order {u"server"_s, u"machines"_s, u"automations"_s, u"projects"_s};
    const QStringList icons {
        u"server.rack"_s, u"laptopcomputer"_s, u"gearshape.2"_s, u"folder.badge.questionmark"_s};
    L::setCurrent(L::Language::En);
    QList<SystemTrigger> triggers = AlertsText::systemTriggers();
    // An assertion, not an expectation, because the loop and the lines below index up to 3.
    ASSERT_EQ(triggers.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(triggers[i].id, order[i]);
        EXPECT_EQ(triggers[i].icon, icons[i]);
    }
    EXPECT_EQ(triggers[2].title, u"An automation failed"_s);
    EXPECT_EQ(triggers[3].detail, u"A project action stopped and needs you. One call a day per project."_s);
    L::setCurrent(L::Language::Ru);
    // The list is asked for again after each switch, as the words are those of the language
    // current at the call.
    triggers = AlertsText::systemTriggers();
    EXPECT_EQ(triggers[0].title, u"Dizuz-ER Udezaru: срочная проблема сервера"_s);
    EXPECT_EQ(triggers[2].detail, u"Автоматизация завершилась ошибкой. Один звонок в день на каждую."_s);
    L::setCurrent(L::Language::He);
    triggers = AlertsText::systemTriggers();
    EXPECT_EQ(triggers[1].title, u"מחשב שלי במצב דחוף"_s);
    EXPECT_EQ(triggers[3].title, u"פרויקט נעצר ומחכה לי"_s);
}

} // namespace

} // namespace alerts_text_test
