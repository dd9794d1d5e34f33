/*
 * Decodes small JSON replies into CallsPayload and checks that each is read in full or refused as
 * a whole. A table of rows feeds one parameterised test: failureOf reports why a decode failed,
 * and a row meant to succeed is decoded a second time so that its own check can look at the
 * payload. A separate load test sends five thousand calls with long stamps through the same
 * decodeReply.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

#include "support/decode_rows.h"
#include "system/calls/calls_record.h"

using namespace Qt::StringLiterals;

namespace calls_record_test {

namespace {

struct CallsDecodeCase
{
    const char *name;
    const char *json;
    bool fails;
    // Left empty by the rows that fail. A row with fails set to false must supply one, since
    // calling an empty std::function throws std::bad_function_call.
    std::function<void(const CallsPayload &)> check;
};

const CallsDecodeCase rows[] = {
    {"empty", "{}", false,
        [](const CallsPayload &p) {
            EXPECT_TRUE(p.calls.isEmpty());
            EXPECT_TRUE(p.number.isEmpty() && p.callerId.isEmpty());
            EXPECT_EQ(p.agentProjectId, 0);
            EXPECT_FALSE(p.agentDialer);
        }},
    {"callsNull", R"({"calls":null})", false, [](const CallsPayload &p) { EXPECT_TRUE(p.calls.isEmpty()); }},
    {"callsNumber", R"({"calls":5})", true, {}},
    {"rowWithoutId", R"({"calls":[{"at":"x"}]})", true, {}},
    {"rowIdNull", R"({"calls":[{"id":null}]})", true, {}},
    {"rowIdNumber", R"({"calls":[{"id":7}]})", true, {}},
    {"rowWithOnlyId", R"({"calls":[{"id":"c1"}]})", false,
        [](const CallsPayload &p) {
            ASSERT_EQ(p.calls.size(), 1);
            // With id alone set, the comparison also covers what the JSON left out: those fields
            // must still equal their defaults.
            CallsPayload::Row expected;
            expected.id = u"c1"_s;
            EXPECT_EQ(p.calls.first(), expected);
        }},
    {"secondsAsText", R"({"calls":[{"id":"c1","seconds":"65"}]})", true, {}},
    {"secondsFraction", R"({"calls":[{"id":"c1","seconds":6.5}]})", true, {}},
    {"secondsHuge", R"({"calls":[{"id":"c1","seconds":1e12}]})", false,
        [](const CallsPayload &p) { EXPECT_EQ(p.calls.first().seconds, 1000000000000LL); }},
    {"secondsNegative", R"({"calls":[{"id":"c1","seconds":-5}]})", false,
        [](const CallsPayload &p) { EXPECT_EQ(p.calls.first().seconds, -5); }},
    {"voicemailAsText", R"({"calls":[{"id":"c1","voicemail":"yes"}]})", true, {}},
    {"oneBadRowFailsAll", R"({"calls":[{"id":"c1"},{"id":"c2","summary":3}]})", true, {}},
    {"dialerNull", R"({"agent_dialer":null})", false,
        [](const CallsPayload &p) { EXPECT_FALSE(p.agentDialer); }},
    {"dialerMissing", R"({"caller_id":"+97237630500"})", false,
        [](const CallsPayload &p) {
            // A missing object leaves agentDialer unset, whereas "{}" in the next row gives one
            // that is set but holds defaults.
            EXPECT_FALSE(p.agentDialer);
            EXPECT_EQ(p.callerId, u"+97237630500"_s);
        }},
    {"dialerEmpty", R"({"agent_dialer":{}})", false,
        [](const CallsPayload &p) {
            ASSERT_TRUE(p.agentDialer);
            EXPECT_EQ(*p.agentDialer, CallsPayload::Dialer {});
        }},
    {"dialerWrongShape", R"({"agent_dialer":[]})", true, {}},
    {"dialerFields", R"({"agent_dialer":{"to":"+972541234567","brief":"Book","updated_at":1766048400.5,
        "by":"agent","placed_to":"+972541234567","placed_at":1766048529}})",
        false,
        [](const CallsPayload &p) {
            ASSERT_TRUE(p.agentDialer);
            EXPECT_EQ(p.agentDialer->to, u"+972541234567"_s);
            EXPECT_EQ(p.agentDialer->brief, u"Book"_s);
            // Exact comparison works here because a fraction of .5 has an exact binary form.
            EXPECT_EQ(p.agentDialer->updatedAt, 1766048400.5);
            EXPECT_EQ(p.agentDialer->by, u"agent"_s);
            EXPECT_EQ(p.agentDialer->placedAt, 1766048529.0);
        }},
    {"projectAsText", R"({"agent_project_id":"12"})", true, {}},
    {"unknownKeysIgnored", R"({"calls":[{"id":"c1","extra":{"a":1}}],"more":[1,2]})", false,
        [](const CallsPayload &p) { EXPECT_EQ(p.calls.size(), 1); }},
    {"orderKept", R"({"calls":[{"id":"b"},{"id":"a"},{"id":"c"}]})", false,
        [](const CallsPayload &p) {
            // Guards the two index reads below. The order b, a, c is neither ascending nor
            // descending, so sorting either way would change the first id.
            ASSERT_EQ(p.calls.size(), 3);
            EXPECT_EQ(p.calls[0].id, u"b"_s);
            EXPECT_EQ(p.calls[2].id, u"c"_s);
        }},
};

class CallsDecoding : public testing::TestWithParam<CallsDecodeCase>
{
};

TEST_P(CallsDecoding, ReadsTheReplyOrFailsItWhole)
{
    const CallsDecodeCase &row = GetParam();
    const QString failure = failureOf<CallsPayload>(QByteArray(row.json));
    // A failing row stops here, before its empty check could be called.
    if (row.fails) {
        EXPECT_FALSE(failure.isEmpty());
        return;
    }
    ASSERT_EQ(failure, QString());
    row.check(decodeReply<CallsPayload>(QByteArray(row.json)));
}

INSTANTIATE_TEST_SUITE_P(Rows, CallsDecoding, testing::ValuesIn(rows),
    [](const testing::TestParamInfo<CallsDecodeCase> &info) { return std::string(info.param.name); });

TEST(CallsDecodingLoad, FiveThousandRowsWithALongStamp)
{
    // The stamps alone come to 5000 × 10240 = 51,200,000 characters, so the decoder faces more
    // than 51 MB of JSON.
    QJsonArray calls;
    for (int i = 0; i < 5000; ++i)
        calls.append(QJsonObject {{u"id"_s, u"c%1"_s.arg(i)}, {u"at"_s, QString(10240, u'9')}});
    const CallsPayload payload
        = decodeReply<CallsPayload>(QJsonDocument(QJsonObject {{u"calls"_s, calls}}).toJson());
    ASSERT_EQ(payload.calls.size(), 5000);
    // The last row is the one looked at, to show that neither the list nor a long string was cut
    // short.
    EXPECT_EQ(payload.calls[4999].at.size(), 10240);
}

} // namespace

} // namespace calls_record_test
