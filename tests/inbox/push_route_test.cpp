/*
 * Feeds tables of values to the functions that need no server or window: PushRoute::from, which
 * turns a notification's user info into at most one place to open, PushRoute::id and
 * PushCenter::hex. The payload rows together fix an order of precedence: a message with a usable
 * seq, then a task, then a project, then the updates list. A field that cannot be used is passed
 * over and the next one decides.
 */
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

#include "inbox/push_center.h"
#include "inbox/push_route.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace push_route_test {

namespace {

struct PayloadCase
{
    const char *name;
    QJsonObject userInfo;
    // Without a value the payload names no place at all, so a click on it leads nowhere.
    std::optional<PushRoute> expected;
};

QJsonObject qv(const QJsonObject &fields)
{
    return {{u"qv"_s, fields}};
}

// Numbers are read from text alone. "+7" counts as 7, while "+" by itself and " 7" with a space do
// not count. 9223372036854775807 is the largest signed 64-bit value and is accepted; one more does
// not fit, and the row then falls back to project 2.
class PushPayload : public testing::TestWithParam<PayloadCase>
{
};

TEST_P(PushPayload, ReadsThePlaceItNames)
{
    const std::optional<PushRoute> route = PushRoute::from(GetParam().userInfo);
    // Ends the test on a mismatch, so `expected` is dereferenced below only when both sides hold a
    // route.
    ASSERT_EQ(route.has_value(), GetParam().expected.has_value());
    if (route) {
        EXPECT_EQ(route->id(), GetParam().expected->id());
    }
}

// In the first row seq 41, project 7 and a task are all present, and the message wins. With seq
// "0" the task wins, and with kind "Message" the project does. A bare task id gains a prefix,
// "abc" becoming "p-abc", while "w-12" and "p-8" stay as they are. Projects must be above zero:
// "0" and "-4" give way to the update. A JSON number, object or list in a field counts as absent,
// and so does a `qv` that is not an object.
INSTANTIATE_TEST_SUITE_P(Values, PushPayload,
    testing::Values(PayloadCase {"messageBeatsTask",
                        qv({{u"kind"_s, u"message"_s}, {u"seq"_s, u"41"_s}, {u"project_id"_s, u"7"_s},
                            {u"task_id"_s, u"abc"_s}}),
                        PushRoute::toMessage(41, 7)},
        PayloadCase {"mainChatMessage", qv({{u"kind"_s, u"message"_s}, {u"seq"_s, u"5"_s}}),
            PushRoute::toMessage(5, 0)},
        PayloadCase {"messageWithoutSeqIsTask",
            qv({{u"kind"_s, u"message"_s}, {u"seq"_s, u"0"_s}, {u"task_id"_s, u"abc"_s}}),
            PushRoute::toTask(u"p-abc"_s)},
        PayloadCase {"kindIsCaseSensitive",
            qv({{u"kind"_s, u"Message"_s}, {u"seq"_s, u"3"_s}, {u"project_id"_s, u"9"_s}}),
            PushRoute::toProject(9)},
        PayloadCase {"taskBeatsProject", qv({{u"task_id"_s, u"w-12"_s}, {u"project_id"_s, u"3"_s}}),
            PushRoute::toTask(u"w-12"_s)},
        PayloadCase {"prefixedTaskUnchanged", qv({{u"task_id"_s, u"p-8"_s}}), PushRoute::toTask(u"p-8"_s)},
        PayloadCase {"projectBeatsUpdate", qv({{u"project_id"_s, u"12"_s}, {u"update_id"_s, u"5"_s}}),
            PushRoute::toProject(12)},
        PayloadCase {"projectZeroIsUpdates", qv({{u"project_id"_s, u"0"_s}, {u"update_id"_s, u"5"_s}}),
            PushRoute::toUpdates()},
        PayloadCase {"negativeProjectIsUpdates", qv({{u"project_id"_s, u"-4"_s}, {u"update_id"_s, u"5"_s}}),
            PushRoute::toUpdates()},
        PayloadCase {"projectAsNumber", qv({{u"project_id"_s, 12}}), std::nullopt},
        PayloadCase {
            "projectAsObject", qv({{u"project_id"_s, QJsonObject {{u"id"_s, u"12"_s}}}}), std::nullopt},
        PayloadCase {"taskAsList", qv({{u"task_id"_s, QJsonArray {u"abc"_s}}}), std::nullopt},
        PayloadCase {"seqAsNumber", qv({{u"kind"_s, u"message"_s}, {u"seq"_s, 5}, {u"project_id"_s, u"2"_s}}),
            PushRoute::toProject(2)},
        PayloadCase {
            "plusSign", qv({{u"seq"_s, u"+7"_s}, {u"kind"_s, u"message"_s}}), PushRoute::toMessage(7, 0)},
        PayloadCase {"signAlone",
            qv({{u"kind"_s, u"message"_s}, {u"seq"_s, u"+"_s}, {u"project_id"_s, u"2"_s}}),
            PushRoute::toProject(2)},
        PayloadCase {"spaces",
            qv({{u"kind"_s, u"message"_s}, {u"seq"_s, u" 7"_s}, {u"project_id"_s, u"2 "_s}}), std::nullopt},
        PayloadCase {"overflow",
            qv({{u"kind"_s, u"message"_s}, {u"seq"_s, u"9223372036854775808"_s}, {u"project_id"_s, u"2"_s}}),
            PushRoute::toProject(2)},
        PayloadCase {"largestSeq", qv({{u"kind"_s, u"message"_s}, {u"seq"_s, u"9223372036854775807"_s}}),
            PushRoute::toMessage(9223372036854775807LL, 0)},
        PayloadCase {"noQv", {{u"task_id"_s, u"abc"_s}}, std::nullopt},
        PayloadCase {"qvNotAnObject", {{u"qv"_s, u"task_id=abc"_s}}, std::nullopt},
        PayloadCase {
            "qvAList", {{u"qv"_s, QJsonArray {QJsonObject {{u"task_id"_s, u"abc"_s}}}}}, std::nullopt},
        PayloadCase {"allEmpty",
            qv({{u"task_id"_s, u""_s}, {u"project_id"_s, u""_s}, {u"update_id"_s, u""_s}, {u"seq"_s, u""_s},
                {u"kind"_s, u""_s}}),
            std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

struct IdCase
{
    const char *name;
    PushRoute route;
    QString id;
};

class PushRouteId : public testing::TestWithParam<IdCase>
{
};

TEST_P(PushRouteId, TellsRoutesApart)
{
    EXPECT_EQ(GetParam().route.id(), GetParam().id);
}

// The message id puts the project first, the reverse of the arguments: toMessage(41, 7) gives
// message:7:41. The payload tests compare routes by these ids, so two different places must not
// share one.
INSTANTIATE_TEST_SUITE_P(Values, PushRouteId,
    testing::Values(IdCase {"task", PushRoute::toTask(u"p-8"_s), u"task:p-8"_s},
        IdCase {"project", PushRoute::toProject(12), u"project:12"_s},
        IdCase {"message", PushRoute::toMessage(41, 7), u"message:7:41"_s},
        IdCase {"updates", PushRoute::toUpdates(), u"updates"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Bytes 0A, FF and 00 give six digits, with the zeros kept and the letters made lowercase. The
// same token thus has one spelling, which matters where it is compared as text, as in the receipt.
// No bytes give an empty string.
TEST(PushToken, IsLowercaseHexTwoDigitsPerByte)
{
    EXPECT_EQ(PushCenter::hex(QByteArray::fromHex("0AFF00")), u"0aff00"_s);
    EXPECT_EQ(PushCenter::hex({}), QString());
}

} // namespace

} // namespace push_route_test
