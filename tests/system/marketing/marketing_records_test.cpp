/*
 * Feeds small JSON replies to decodeReply and checks which inputs make the whole reply fail and
 * with what message, and how absent, null, empty and zero values come out when it succeeds. The
 * later tests build records by hand and check the ids derived from their fields, then equality and
 * hashing. Three tables drive the parameterised tests: a row carries its input, or a function that
 * makes or changes a record, and usually the expected result. The tests share only constants and
 * helpers that return fresh records, so they can run in any order.
 */
#include <QByteArray>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

#include "core/decode.h"
#include "support/printers.h"
#include "system/marketing/marketing_device.h"
#include "system/marketing/marketing_records.h"
#include "system/marketing/marketing_session.h"

using namespace Qt::StringLiterals;

namespace marketing_records_test {

namespace {

// Each reply of the marketing pages, decoded whole; the failure's coding path, or nothing.
enum class Reply { Overview, Platform, DevicePage };

// Turns the outcome of decoding into one comparable value. The decoded record is thrown away,
// since only success or failure matters here. Only Decode::Error is caught, so another exception
// type would escape and fail the test instead of passing for a decoding failure.
std::optional<QString> failureOf(Reply reply, const QByteArray &body)
{
    try {
        switch (reply) {
        case Reply::Overview:
            decodeReply<MarketingOverview>(body);
            break;
        case Reply::Platform:
            decodeReply<MarketingPlatform>(body);
            break;
        case Reply::DevicePage:
            decodeReply<MarketingDevicePage>(body);
            break;
        }
    } catch (const Decode::Error &error) {
        // The path parts are joined by dots and a space precedes the expected type or missing key,
        // as in "platforms.0.running Int". An error at the root has an empty path, so its text
        // starts with that space: " MarketingOverview" for the body "[]".
        return error.path().join(u'.') + u' ' + error.expected();
    }
    return std::nullopt;
}

struct DecodeCase
{
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique within the table and hold only ASCII letters, digits or underscores.
    const char *name;
    Reply reply;
    QByteArray body;
    std::optional<QString> failure; // coding path and the expected type (or the missing key)
};

class MarketingDecoding : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(MarketingDecoding, FailsTheWholeReplyOrNot)
{
    const DecodeCase &row = GetParam();
    EXPECT_EQ(failureOf(row.reply, row.body), row.failure);
}

// A null for a whole field is accepted, but a null inside a list of texts fails at its index:
// ["p",null] gives "platforms.0.devices.1 String". A wrong type is reported at the field itself,
// while a missing id is reported at the object that lacks it, as in "platforms.1 id". Numbers are
// not coerced, so "3" and 2.5 both fail as Int. When two fields are bad, only the first is named.
// The row with 9007199254740993, which is 2^53 + 1, checks that decoding succeeds and not which
// value results.
INSTANTIATE_TEST_SUITE_P(Rows, MarketingDecoding,
    testing::Values(DecodeCase {"emptyOverview", Reply::Overview, "{}", std::nullopt},
        DecodeCase {"emptyPlatform", Reply::Platform, "{}", std::nullopt},
        DecodeCase {"emptyDevicePage", Reply::DevicePage, "{}", std::nullopt},
        DecodeCase {"nullPlatforms", Reply::Overview, R"({"platforms":null})", std::nullopt},
        DecodeCase {
            "runningNull", Reply::Overview, R"({"platforms":[{"id":"a","running":null}]})", std::nullopt},
        DecodeCase {"runningText", Reply::Overview, R"({"platforms":[{"id":"a","running":"3"}]})",
            u"platforms.0.running Int"_s},
        DecodeCase {"runningFraction", Reply::Overview, R"({"platforms":[{"id":"a","running":2.5}]})",
            u"platforms.0.running Int"_s},
        DecodeCase {"platformWithoutId", Reply::Overview, R"({"platforms":[{"id":"a"},{"name":"b"}]})",
            u"platforms.1 id"_s},
        DecodeCase {
            "platformIdNumber", Reply::Overview, R"({"platforms":[{"id":7}]})", u"platforms.0.id String"_s},
        DecodeCase {"headWithoutId", Reply::Platform, R"({"platform":{"name":"X"}})", std::nullopt},
        DecodeCase {"nullInDevices", Reply::Overview, R"({"platforms":[{"id":"a","devices":["p",null]}]})",
            u"platforms.0.devices.1 String"_s},
        DecodeCase {
            "nullDevicesList", Reply::Overview, R"({"platforms":[{"id":"a","devices":null}]})", std::nullopt},
        DecodeCase {"numberInLog", Reply::Platform, R"({"automations":[{"id":"x","log":["ok",3]}]})",
            u"automations.0.log.1 String"_s},
        DecodeCase {"automationWithoutId", Reply::Platform, R"({"automations":[{"name":"x"}]})",
            u"automations.0 id"_s},
        DecodeCase {"choiceWithoutId", Reply::Platform, R"({"device_choices":[{"name":"x"}]})",
            u"device_choices.0 id"_s},
        DecodeCase {"deviceWithoutId", Reply::Platform, R"({"devices":[{"name":"x"}]})", u"devices.0 id"_s},
        DecodeCase {
            "pausedAtText", Reply::DevicePage, R"({"live":{"paused_at":"x"}})", u"live.paused_at Int"_s},
        DecodeCase {"pausedAtNull", Reply::DevicePage, R"({"live":{"paused_at":null}})", std::nullopt},
        DecodeCase {"flagAsText", Reply::DevicePage, R"({"device":{"id":"d","connected":"yes"}})",
            u"device.connected Bool"_s},
        DecodeCase {
            "objectForList", Reply::DevicePage, R"({"sessions":{}})", u"sessions Array<MarketingSession>"_s},
        DecodeCase {"usesWithoutId", Reply::DevicePage, R"({"planned":[{"name":"x"}]})", u"planned.0 id"_s},
        DecodeCase {"firstFailingFieldNamed", Reply::Overview,
            R"({"platforms":[{"id":"a","name":1,"running":"x"}]})", u"platforms.0.name String"_s},
        DecodeCase {"beyondTwoToTheFiftyThree", Reply::Overview,
            R"({"platforms":[{"id":"a","automations":9007199254740993}]})", std::nullopt},
        DecodeCase {"notAnObject", Reply::Overview, "[]", u" MarketingOverview"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The fields a page reads keep the difference between absent, empty and zero.
TEST(MarketingRecords, KeepsAbsentApartFromEmptyAndZero)
{
    // One reply holds the contrasting cases side by side: next_run is 0 in the first automation
    // and absent in the second, and sessions the other way round, absent and then an empty list.
    const MarketingPlatform platform = decodeReply<MarketingPlatform>(
        R"({"platform":{"name":"X"},"automations":[{"id":"a","next_run":0},{"id":"b","sessions":[]}],
            "devices":[{"id":"d","kind":"Phone","now":{}},{"id":"e","kind":"phone"}]})");
    ASSERT_TRUE(platform.platform);
    // The head of a platform may lack its id and then gets an empty one, unlike the entries of the
    // lists, where a missing id fails the reply.
    EXPECT_EQ(platform.platform->id, QString());
    // The size is asserted, not just expected, because the indexing below would run past the end
    // of a shorter list.
    ASSERT_EQ(platform.automations.size(), 2);
    EXPECT_EQ(platform.automations[0].nextRun, std::optional<qint64>(0));
    EXPECT_FALSE(platform.automations[0].sessions);
    ASSERT_TRUE(platform.automations[1].sessions);
    EXPECT_TRUE(platform.automations[1].sessions->isEmpty());
    EXPECT_FALSE(platform.automations[1].nextRun);
    // An automation without sessions is not one with no sessions.
    MarketingAutomation without = platform.automations[1];
    // The copy held an empty list until here. The reset leaves no list at all, so the two records
    // differ in nothing but that.
    without.sessions.reset();
    EXPECT_NE(without, platform.automations[1]);
    ASSERT_EQ(platform.devices.size(), 2);
    // The kind is matched with its case: "Phone" is not "phone" and falls back to Computer.
    EXPECT_EQ(platform.devices[0].kindOf(), MarketingDevice::Kind::Computer);
    EXPECT_EQ(platform.devices[1].kindOf(), MarketingDevice::Kind::Phone);
    // An empty object still counts as present and yields a Now with default fields. The second
    // device has no such key and so has no Now.
    ASSERT_TRUE(platform.devices[0].now);
    EXPECT_EQ(*platform.devices[0].now, MarketingDevice::Now {});
    EXPECT_FALSE(platform.devices[1].now);

    const MarketingOverview overview
        = decodeReply<MarketingOverview>(R"({"platforms":[{"id":"a","running":null,"devices":null}]})");
    ASSERT_EQ(overview.platforms.size(), 1);
    // These fields have no absent state of their own, so null decodes to the default: 0 for the
    // count and an empty list for the devices.
    EXPECT_EQ(overview.platforms[0].running, 0);
    EXPECT_TRUE(overview.platforms[0].devices.isEmpty());

    const MarketingDevicePage page = decodeReply<MarketingDevicePage>(
        R"({"live":{"controls":true,"paused_at":null},"device":{"id":"d","name_he":"","waiting_count":null}})");
    // Both optionals are dereferenced below, so the test has to stop here if either is missing.
    ASSERT_TRUE(page.live && page.device);
    EXPECT_TRUE(page.live->controls);
    EXPECT_FALSE(page.live->now);
    EXPECT_FALSE(page.live->pausedAt);
    EXPECT_TRUE(page.live->waiting.isEmpty());
    // An empty text is a present value, not an absent one. QString compares null and empty strings
    // as equal, so QString() stands for the "" in the reply.
    EXPECT_EQ(page.device->nameHe, std::optional<QString>(QString()));
    EXPECT_EQ(page.device->waitingCount, 0);
    EXPECT_TRUE(page.sessions.isEmpty() && page.automations.isEmpty() && page.planned.isEmpty());
}

struct IdCase
{
    const char *name;
    // A function, so that ids of sessions, results, waiters and steps fit in one table although
    // their types are unrelated. The record is built when the test calls it.
    std::function<QString()> id;
    QString expected;
};

class MarketingIds : public testing::TestWithParam<IdCase>
{
};

TEST_P(MarketingIds, AreWorkedOutFromTheirFields)
{
    EXPECT_EQ(GetParam().id(), GetParam().expected);
}

// Sets just the four fields that appear in a session's id; the others keep their defaults.
MarketingSession session(QString kind, QString owner, qint64 started, qint64 ended)
{
    MarketingSession out;
    out.kind = std::move(kind);
    out.owner = std::move(owner);
    out.started = started;
    out.ended = ended;
    return out;
}

MarketingDevicePage::Live::Step step(qint64 at, qint64 ms, QString detail)
{
    MarketingDevicePage::Live::Step out;
    out.at = at;
    out.ms = ms;
    out.detail = std::move(detail);
    return out;
}

// 31 user-perceived characters: Hebrew letters with their points, then an emoji of several code
// points, then a plain tail.
const QString pointedHebrew = u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD"_s; // 4 characters
// Three emoji joined by two zero-width joiners: five code points and eight UTF-16 units, yet one
// character to the reader. A cut by code units could split it.
const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s; // 1 character

// The parts are joined by hyphens without escaping, so negative numbers give double hyphens, as in
// "paused-me--5--1", and empty parts leave their hyphen behind, as in "0--". A step's id takes at
// most 30 characters of its detail, counted as the reader sees them: 4 Hebrew, 1 emoji and 26
// letters make 31, so only the final "z" is dropped. A detail of five letters stays whole.
INSTANTIATE_TEST_SUITE_P(Rows, MarketingIds,
    testing::Values(IdCase {"session", [] { return session(u"session"_s, u"bot"_s, 100, 0).id(); },
                        u"session-bot-100-0"_s},
        IdCase {
            "negativeStart", [] { return session(u"paused"_s, u"me"_s, -5, -1).id(); }, u"paused-me--5--1"_s},
        IdCase {"result",
            [] {
                MarketingAutomation::Result result;
                result.title = u"A"_s;
                return result.id();
            },
            u"0-A-"_s},
        IdCase {"emptyResult", [] { return MarketingAutomation::Result {}.id(); }, u"0--"_s},
        IdCase {"waiter",
            [] {
                MarketingDevicePage::Live::Waiter waiter;
                waiter.owner = u"a7"_s;
                waiter.since = 120;
                return waiter.id();
            },
            u"a7-120"_s},
        IdCase {"step", [] { return step(120, 350, u"liked a post"_s).id(); }, u"120-350-liked a post"_s},
        IdCase {"shortDetail", [] { return step(1, 2, u"abcde"_s).id(); }, u"1-2-abcde"_s},
        IdCase {"detailOf31",
            [] { return step(1, 2, pointedHebrew + family + u"abcdefghijklmnopqrstuvwxyz"_s).id(); },
            u"1-2-"_s + pointedHebrew + family + u"abcdefghijklmnopqrstuvwxy"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Ids repeat by design; the records stay apart by their other fields only.
TEST(MarketingRecords, SharedIdsStayTwoRecords)
{
    MarketingSession a = session(u"session"_s, u"bot"_s, 1, 2);
    MarketingSession b = a;
    // The number of actions is not part of the id, so this separates the records while their ids
    // remain the same.
    b.actions = 4;
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    EXPECT_EQ(step(1, 2, u"x"_s).id(), step(1, 2, u"x"_s).id());
}

struct EqualityCase
{
    const char *name;
    // Edits one field of a fresh demo platform in place. The new value has to differ from the one
    // in demoPlatform, or the row could not show that the field counts.
    std::function<void(MarketingOverview::Platform &)> change;
};

class PlatformEquality : public testing::TestWithParam<EqualityCase>
{
};

MarketingOverview::Platform demoPlatform()
{
    // The values are positional and must follow the order Platform expects. The name is written
    // decomposed, as "e" plus a combining accent, which the test of equivalent texts below depends
    // on.
    return {u"p1"_s, u"Cafe\u0301"_s, u"linkedin"_s, u"@me"_s, 5, 3, 2, {u"Pixel"_s}, {u"פיקסל"_s}};
}

TEST_P(PlatformEquality, EveryFieldCounts)
{
    MarketingOverview::Platform changed = demoPlatform();
    GetParam().change(changed);
    EXPECT_NE(changed, demoPlatform());
}

INSTANTIATE_TEST_SUITE_P(Fields, PlatformEquality,
    testing::Values(EqualityCase {"id", [](auto &p) { p.id = u"p2"_s; }},
        EqualityCase {"name", [](auto &p) { p.name = u"Cafe"_s; }},
        EqualityCase {"logo", [](auto &p) { p.logo.clear(); }},
        EqualityCase {"account", [](auto &p) { p.account = u"@you"_s; }},
        EqualityCase {"automations", [](auto &p) { p.automations = 6; }},
        EqualityCase {"running", [](auto &p) { p.running = 0; }},
        EqualityCase {"active", [](auto &p) { p.active = 1; }},
        EqualityCase {"devices", [](auto &p) { p.devices.append(u"Pixel"_s); }},
        EqualityCase {"devicesOrder",
            [](auto &p) {
                p.devices = {u"B"_s, u"A"_s};
            }},
        EqualityCase {"devicesHe", [](auto &p) { p.devicesHe.clear(); }}),
    [](const auto &row) { return std::string(row.param.name); });

// "Café" sent composed and decomposed is one platform, and keeps the form it came in.
TEST(MarketingRecords, CanonicallyEquivalentTextsAreEqualAndKeptAsSent)
{
    const MarketingOverview::Platform decomposed = demoPlatform();
    MarketingOverview::Platform composed = demoPlatform();
    composed.name = u"Caf\u00E9"_s;
    EXPECT_EQ(composed, decomposed);
    // Records that compare equal must hash alike, or the set below could keep both.
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    EXPECT_EQ(QSet<MarketingOverview::Platform>({composed, decomposed}).size(), 1);
    // QString's own comparison works on code units and does not normalise, so this shows that the
    // text was left decomposed even though the records compare equal.
    EXPECT_EQ(decomposed.name, u"Cafe\u0301"_s);

    MarketingAutomation a;
    a.id = u"x"_s;
    // The same equivalence has to hold for texts inside a list, not just for plain text fields.
    a.log = QStringList {u"Cafe\u0301"_s};
    MarketingAutomation b = a;
    b.log = QStringList {u"Caf\u00E9"_s};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Assigning even an empty string makes the optional present, while a's nameHe is still unset.
    b.nameHe = QString();
    EXPECT_NE(a, b); // an empty twin is not an absent one
    // Unequal records may share a hash in general; for this pair the check shows that the presence
    // of nameHe goes into it.
    EXPECT_NE(qHash(a), qHash(b));
}

} // namespace

} // namespace marketing_records_test
