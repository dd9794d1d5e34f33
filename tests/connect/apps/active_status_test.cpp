#include <QCoreApplication>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "connect/apps/connect_records.h"
#include "connect/apps/connected_section.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace active_status_test {

namespace {

struct StatusCase
{
    const char *name;
    QString status;
    bool active;
};

void PrintTo(const StatusCase &row, std::ostream *out)
{
    *out << row.name;
}

class ActiveStatus : public testing::TestWithParam<StatusCase>
{
};

// Live is the status upper-cased being the word, nothing more and nothing less.
TEST_P(ActiveStatus, IsTheWordInAnyCase)
{
    EXPECT_EQ(isActiveStatus(GetParam().status), GetParam().active);
}

INSTANTIATE_TEST_SUITE_P(Statuses, ActiveStatus,
    testing::Values(StatusCase {"Upper", u"ACTIVE"_s, true}, StatusCase {"Lower", u"active"_s, true},
        StatusCase {"Mixed", u"Active"_s, true}, StatusCase {"Other", u"EXPIRED"_s, false},
        StatusCase {"Empty", QString(), false}, StatusCase {"Shorter", u"ACTIV"_s, false},
        StatusCase {"TrailingSpace", u"ACTIVE "_s, false},
        StatusCase {"WordThenMore", u"ACTIVE"_s + QString(100000, u'x'), false}),
    [](const auto &row) { return std::string(row.param.name); });

// Connections whose statuses run to a megabyte each: the page upper-cased every status whole, for
// the live counts and for each card, at every refresh, which held the main thread for hundreds of
// milliseconds on a few megabytes. A status that long is not the word, and costs nothing to tell.
TEST(LongStatuses, AreToldApartWithoutCopyingThem)
{
    ConnectionsWire wire;
    QList<Connection> list;
    for (int at = 0; at < 24; ++at) {
        Connection connection;
        connection.id = u"c"_s + QString::number(at);
        connection.toolkit = u"gmail"_s;
        connection.status = (at % 2 ? u"ACTIVE"_s : u"active "_s) + QString(1024 * 1024, u'a');
        list.append(connection);
    }
    wire.connections = list;
    ConnectedSection section(nullptr);
    section.resize(600, 800);
    const ThreadClock clock;
    for (int refresh = 0; refresh < 4; ++refresh) {
        EXPECT_TRUE(wire.liveCounts().isEmpty());
        section.setConnections(list);
        for (const Connection &connection : list)
            EXPECT_FALSE(ConnectedSection::isLive(connection));
    }
    EXPECT_LT(clock.elapsed(), 60);
}

} // namespace

} // namespace active_status_test
