/*
 * Checks how alert replies are decoded from JSON, mostly through a table in which a row gives a
 * reply and either the error it must fail with or a check on the result. The table runs as one
 * parameterised test, so each row passes or fails under its own name. A separate test decodes one
 * very large reply.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "support/decode_rows.h"
#include "system/alerts/alerts_record.h"

using namespace Qt::StringLiterals;

namespace alerts_record_test {

namespace {

using Row = DecodeCase<AlertsPayload>;

// A row holds its name, the JSON, the expected error and the check; one of the last two is left
// empty. Errors name the full path with list positions, so a bad id in the first alert reads
// "alerts.0.id". Null and absent values are accepted where a default exists, but a value of the
// wrong kind fails the whole reply.
const Row rows[] = {
    {"empty", "{}", {},
        [](const AlertsPayload &p) {
            // Parts missing from the reply stay unset instead of being filled with empty objects,
            // so the page can tell "not sent" from "sent empty".
            EXPECT_FALSE(p.push || p.inboxTeam || p.config || p.hook);
            EXPECT_FALSE(p.inHours);
            EXPECT_FALSE(p.calling);
            EXPECT_EQ(p.voiceMinutes, 0);
            EXPECT_EQ(p.lastTick, 0.0);
            EXPECT_TRUE(p.inboxError.isEmpty() && p.sourcesError.isEmpty() && p.alerts.isEmpty());
            // With no set-up in the reply the page works with the defaults.
            const AlertsPayload::Config shown = p.shownConfig();
            // These defaults, hours 8 to 22 and a delay of 20, come from shownConfig() and not
            // from decoding. The next row shows the difference: a set-up that is sent but empty
            // gives zeros.
            EXPECT_FALSE(shown.enabled);
            EXPECT_TRUE(shown.phone.isEmpty());
            EXPECT_EQ(shown.hoursFrom, 8);
            EXPECT_EQ(shown.hoursTo, 22);
            EXPECT_FALSE(shown.inbox);
            EXPECT_EQ(shown.inboxDelay, 20);
            EXPECT_FALSE(shown.triggers || shown.cases);
        }},
    {"emptyConfigGivesZeros", R"({"config":{}})", {},
        [](const AlertsPayload &p) {
            // An empty object counts as a set-up, so shownConfig() returns it unchanged and the
            // defaults above do not step in.
            ASSERT_TRUE(p.config);
            EXPECT_EQ(p.config->hoursFrom, 0);
            EXPECT_EQ(p.config->hoursTo, 0);
            EXPECT_EQ(p.config->inboxDelay, 0);
            EXPECT_EQ(p.shownConfig(), *p.config);
        }},
    {"inHoursNull", R"({"in_hours":null})", {}, [](const AlertsPayload &p) { EXPECT_FALSE(p.inHours); }},
    {"inHoursTrue", R"({"in_hours":true})", {}, [](const AlertsPayload &p) { EXPECT_TRUE(p.inHours); }},
    {"inHoursText", R"({"in_hours":"yes"})", u"in_hours is not Bool"_s, {}},
    {"alertsNull", R"({"alerts":null})", {}, [](const AlertsPayload &p) { EXPECT_TRUE(p.alerts.isEmpty()); }},
    {"alertIdFraction", R"({"alerts":[{"id":1.5}]})", u"alerts.0.id is not Int"_s, {}},
    {"alertIdText", R"({"alerts":[{"id":"7"}]})", u"alerts.0.id is not Int"_s, {}},
    {"alertIdMissing", R"({"alerts":[{"title":"x"}]})", u"missing alerts.0.id"_s, {}},
    {"alertIdWhole", R"({"alerts":[{"id":7.0,"source":"webhook:grafana","status":"queued"}]})", {},
        [](const AlertsPayload &p) {
            // 7.0 is accepted as the whole number 7, while 1.5 and the text "7" in the rows above
            // are refused.
            ASSERT_EQ(p.alerts.size(), 1);
            EXPECT_EQ(p.alerts[0].id, 7);
            EXPECT_EQ(p.alerts[0].source, u"webhook:grafana"_s);
            // A missing status text becomes empty, unlike a missing id, which fails the reply.
            EXPECT_TRUE(p.alerts[0].statusText.isEmpty());
        }},
    {"triggersNull", R"({"config":{"triggers":null}})", {},
        [](const AlertsPayload &p) { EXPECT_FALSE(p.config->triggers); }},
    {"triggersOne", R"({"config":{"triggers":{"server":true}}})", {},
        [](const AlertsPayload &p) {
            // The map holds just the keys that were sent; the other triggers are not added as
            // false. The row after this one shows that the number 1 does not pass for true.
            ASSERT_TRUE(p.config->triggers);
            EXPECT_EQ(*p.config->triggers, (QMap<QString, bool> {{u"server"_s, true}}));
        }},
    {"triggersNotBools", R"({"config":{"triggers":{"server":1}}})", u"config.triggers.server is not Bool"_s,
        {}},
    {"caseWithoutText", R"({"config":{"cases":[{"id":"c1"}]}})", {},
        [](const AlertsPayload &p) {
            // A case needs no text to be decoded: the missing text becomes an empty string and the
            // case keeps its place in the list.
            ASSERT_TRUE(p.config->cases);
            EXPECT_EQ(*p.config->cases, (QList<AlertsPayload::Case> {{u"c1"_s, {}}}));
        }},
    {"hookNotObject", R"({"hook":"x"})", u"hook is not Hook"_s, {}},
    // An integer beyond 2^53 keeps its exact value.
    {"minutesBeyond2pow53", R"({"voice_minutes":18014398509481985})", {},
        [](const AlertsPayload &p) { EXPECT_EQ(p.voiceMinutes, 18014398509481985LL); }},
    {"minutesNegative", R"({"voice_minutes":-5})", {},
        [](const AlertsPayload &p) { EXPECT_EQ(p.voiceMinutes, -5); }},
    {"lastTickHuge", R"({"last_tick":1e300})", {},
        [](const AlertsPayload &p) { EXPECT_EQ(p.lastTick, 1e300); }},
};

class AlertsDecoding : public testing::TestWithParam<Row>
{
};

TEST_P(AlertsDecoding, ReadsTheReplyOrFailsItWhole)
{
    // Decodes the row's JSON and compares the outcome with its error or its check.
    checkDecodeRow(GetParam());
}

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, AlertsDecoding, testing::ValuesIn(rows),
    [](const testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

TEST(AlertsDecodingLoad, ThousandAlertsWithALongSituation)
{
    // A thousand alerts of 10,000 letters each make about ten million characters of text in one
    // reply.
    QJsonArray alerts;
    for (int i = 0; i < 1000; ++i)
        alerts.append(QJsonObject {{u"id"_s, i}, {u"situation"_s, QString(10000, u'x')}});
    const QByteArray json = QJsonDocument(QJsonObject {{u"alerts"_s, alerts}}).toJson();
    const AlertsPayload payload = decodeReply<AlertsPayload>(json);
    // Stops the test here if alerts are missing, since the next line reads the last one by its
    // index.
    ASSERT_EQ(payload.alerts.size(), 1000);
    // The full length of the last text shows that nothing was cut off towards the end of the
    // reply.
    EXPECT_EQ(payload.alerts[999].situation.size(), 10000);
}

} // namespace

} // namespace alerts_record_test
