/*
 * Checks how JSON replies about machines and connections turn into records, and which error text a
 * malformed reply gives. Each table row pairs a JSON string with either an expected failure text
 * or a check on the decoded value, and the shared row checker runs it. Within a machine or a
 * connection the id is required, other fields may be left out, a wrong type is refused and unknown
 * keys are ignored. The last test covers equality between records.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/connection_records.h"
#include "support/decode_rows.h"

using namespace Qt::StringLiterals;

namespace {

// A machines page either fails with `failure`, or decodes and passes `check`.
using FleetCase = DecodeCase<FleetFeed>;
class FleetFeedRows : public testing::TestWithParam<FleetCase>
{
};

TEST_P(FleetFeedRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Failure texts give the path to the bad field, with list positions counted from zero: in
// machineWithoutId the second machine lacks its id, so the text is "missing devices.1.id". Fields
// are read in the record's own order, not the order of the JSON. In firstBadFieldInOrder both
// enrolled and os have a wrong type and enrolled is written first, yet the error names os. Row
// names become test names, so they must be unique within the suite and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, FleetFeedRows,
    testing::Values(FleetCase {"machineWithOnlyId", R"({"devices":[{"id":"m-1"}]})", {},
                        [](const FleetFeed &p) {
                            // Stops this check before at(0) could read past the end of an empty
                            // list.
                            ASSERT_EQ(p.devices.size(), 1);
                            EXPECT_EQ(p.devices.at(0), (Machine {u"m-1"_s, {}, {}, {}, false, false, {}}));
                        }},
        FleetCase {"everyField",
            R"({"devices":[{"id":"m-1","label":"Desk","os":"Debian 12","role":"worker","online":true,
                "enrolled":true,"last_seen":1763200800.75,"cpu":"ignored"}],"total":1})",
            {},
            [](const FleetFeed &p) {
                EXPECT_EQ(p.devices.at(0),
                    (Machine {u"m-1"_s, u"Desk"_s, u"Debian 12"_s, u"worker"_s, true, true, 1763200800.75}));
            }},
        FleetCase {"nullsAreFallbacksOrAbsent",
            R"({"devices":[{"id":"m","label":null,"os":null,"online":null,"role":null,"last_seen":null}]})",
            {},
            [](const FleetFeed &p) {
                EXPECT_EQ(p.devices.at(0), (Machine {u"m"_s, {}, {}, {}, false, false, {}}));
            }},
        FleetCase {"wholeNumberTime", R"({"devices":[{"id":"m","last_seen":0}]})", {},
            [](const FleetFeed &p) { EXPECT_EQ(p.devices.at(0).lastSeen, 0.0); }},
        FleetCase {"emptyDevices", R"({"devices":[]})", {},
            [](const FleetFeed &p) { EXPECT_TRUE(p.devices.isEmpty()); }},
        FleetCase {"devicesMissing", "{}", u"missing .devices"_s, {}},
        FleetCase {"devicesNull", R"({"devices":null})", u"devices is null, expected Array<Machine>"_s, {}},
        FleetCase {
            "machineWithoutId", R"({"devices":[{"id":"a"},{"label":"b"}]})", u"missing devices.1.id"_s, {}},
        FleetCase {"lastSeenAsText", R"({"devices":[{"id":"m","last_seen":"yesterday"}]})",
            u"devices.0.last_seen is not Double"_s, {}},
        FleetCase {"onlineAsNumber", R"({"devices":[{"id":"m","online":1}]})",
            u"devices.0.online is not Bool"_s, {}},
        FleetCase {"machineNotAnObject", R"({"devices":["m"]})", u"devices.0 is not Machine"_s, {}},
        FleetCase {"firstBadFieldInOrder", R"({"devices":[{"id":"m","enrolled":1,"os":2}]})",
            u"devices.0.os is not String"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// A list of connections, as the connections page and the owner's overview hold it.
using ConnectionCase = DecodeCase<QList<Connection>>;
class ConnectionRows : public testing::TestWithParam<ConnectionCase>
{
};

TEST_P(ConnectionRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// The root here is a bare array, so a path starts with the index: a first connection without an id
// gives "missing 0.id".
INSTANTIATE_TEST_SUITE_P(Rows, ConnectionRows,
    testing::Values(ConnectionCase {"onlyId", R"([{"id":"c-1"}])", {},
                        [](const QList<Connection> &c) {
                            EXPECT_EQ(c.at(0), (Connection {u"c-1"_s, {}, {}, {}, {}, {}}));
                            EXPECT_TRUE(c.at(0).status.isEmpty());
                        }},
        ConnectionCase {"everyField",
            R"([{"id":"c-1","name":"Mail","app":"gmail","toolkit":"GMAIL","logo":"https://x/l.png",
                "status":"ACTIVE","scopes":["ignored"]},{"id":"c-2","status":null}])",
            {},
            [](const QList<Connection> &c) {
                ASSERT_EQ(c.size(), 2);
                EXPECT_EQ(c.at(0),
                    (Connection {
                        u"c-1"_s, u"Mail"_s, u"gmail"_s, u"GMAIL"_s, u"https://x/l.png"_s, u"ACTIVE"_s}));
                // A null status reads as empty, just like the absent one in the onlyId row.
                EXPECT_TRUE(c.at(1).status.isEmpty());
            }},
        ConnectionCase {"withoutId", R"([{"name":"x"}])", u"missing 0.id"_s, {}},
        ConnectionCase {"logoAsObject", R"([{"id":"c","logo":{}}])", u"0.logo is not String"_s, {}},
        ConnectionCase {"statusAsNumber", R"([{"id":"c","status":1}])", u"0.status is not String"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(MachineAndConnection, EqualityCoversEveryFieldWhileIdentityIsTheId)
{
    const Machine seen {u"m"_s, u"Desk"_s, {}, {}, true, true, 10.5};
    Machine later = seen;
    // The two differ in lastSeen alone, 10.5 against 11.0, so a comparison by id would call them
    // equal and fail below.
    later.lastSeen = 11.0;
    EXPECT_NE(later, seen);
    const Connection live {u"c"_s, {}, {}, {}, {}, u"ACTIVE"_s};
    Connection lapsed = live;
    lapsed.status = u"EXPIRED"_s;
    EXPECT_NE(lapsed, live);
    EXPECT_EQ(lapsed.id, live.id);
}

} // namespace
