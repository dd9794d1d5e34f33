/*
 * Answers the four webapi/mt4 paths from one in-memory table that maps a user to a token and a
 * count of status reads. Linking creates the user's entry, status reads raise its count until
 * statusOf reports the terminal as connected, the ea path writes the token into a download, and
 * unlinking drops the entry. No timer is involved: a client has to keep reading the status for the
 * report to appear.
 */
#include "standin/connect/connect_terminal.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <memory>

using namespace Qt::StringLiterals;

namespace standin {

namespace {

using Seen = Standin::Seen;

// Status reads after a link before the terminal's first report arrives.
constexpr int readsBeforeReport = 3;

struct Link
{
    QString token;
    // Survives a repeated link request; unlinking is what brings it back to zero.
    int reads = 0;
};

using Links = QHash<QString, Link>; // by user

// A null link means the user has none: the reply then has linked false and no token.
QJsonObject statusOf(const Standin &standin, const Link *link)
{
    QJsonObject status {{u"ok"_s, true}, {u"linked"_s, link != nullptr},
        {u"endpoint"_s, standin.base().toString() + u"/webapi/mt4/report"_s}};
    // Strictly greater, with the count raised before this runs: reads 1 to 3 give false, read 4
    // gives true.
    const bool connected = link && link->reads > readsBeforeReport;
    status.insert(u"connected"_s, connected);
    if (link)
        status.insert(u"token"_s, link->token);
    if (connected) {
        status.insert(u"account"_s,
            QJsonObject {{u"login"_s, 5012345}, {u"server"_s, u"Quayside-Demo"_s}, {u"balance"_s, 1234.5},
                {u"equity"_s, 1250.75}, {u"currency"_s, u"USD"_s}});
        status.insert(u"positions"_s,
            QJsonArray {QJsonObject {{u"symbol"_s, u"EURUSD"_s}, {u"lots"_s, 0.1}},
                QJsonObject {{u"symbol"_s, u"XAUUSD"_s}, {u"lots"_s, 0.05}}});
    }
    return status;
}

Reply status(const Standin &standin, Links &links, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const auto found = links.find(seen.user);
    if (found == links.end())
        return Reply::json(200, statusOf(standin, nullptr));
    ++found->reads;
    return Reply::json(200, statusOf(standin, &*found));
}

Reply link(const Standin &standin, Links &links, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    // Creates an empty entry on first use. A second link keeps the token and the count, so a file
    // already downloaded still holds the current token.
    Link &made = links[seen.user];
    if (made.token.isEmpty())
        made.token = QUuid::createUuid().toString(QUuid::Id128);
    return Reply::json(200, statusOf(standin, &made));
}

Reply expertAdvisor(const Links &links, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const auto found = links.constFind(seen.user);
    if (found == links.constEnd())
        return Reply::failure(404, u"not linked"_s, u"Create a token first."_s);
    Reply reply;
    reply.contentType = "application/octet-stream";
    reply.body = "// Quay reporter\n#property strict\ninput string Token = \"" + found->token.toUtf8()
        + "\";\nint OnInit() { return INIT_SUCCEEDED; }\n";
    return reply;
}

Reply unlink(Links &links, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    if (!objectOf(seen.body))
        return Reply::badRequest();
    // Removing a user who has no link does nothing and still answers ok.
    links.remove(seen.user);
    return Reply::json(200, {{u"ok"_s, true}});
}

} // namespace

void terminalRoutes(Standin &standin, const Standin::Demo &)
{
    // The handlers share ownership of the table, so it outlives this function and lasts as long as
    // they do.
    auto links = std::make_shared<Links>();
    standin.route(u"webapi/mt4/status"_s,
        [&standin, links](const Seen &seen) { return status(standin, *links, seen); });
    standin.route(
        u"webapi/mt4/link"_s, [&standin, links](const Seen &seen) { return link(standin, *links, seen); });
    standin.route(u"webapi/mt4/ea"_s, [links](const Seen &seen) { return expertAdvisor(*links, seen); });
    standin.route(u"webapi/mt4/unlink"_s, [links](const Seen &seen) { return unlink(*links, seen); });
}

} // namespace standin
