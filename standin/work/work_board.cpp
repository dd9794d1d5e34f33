#include "standin/work/work_board.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "standin/demo_time.h"
#include "standin/work/work_state.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

using Seen = Standin::Seen;

// Must stay equal to the decision route's pattern without its "*": approvalOf cuts off this many
// characters without comparing them.
constexpr QStringView approvalsPrefix = u"webapi/board/approvals/";

bool isOwner(const Accounts &accounts, const QString &user)
{
    // An account that is not known gives a null pointer here and counts as not the owner.
    const auto *known = accounts.user(user);
    return known && known->role == u"owner"_s;
}

Reply board(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    if (!isOwner(standin.accounts(), seen.user))
        return Reply::failure(403, u"forbidden"_s, u"Only the account's owner decides approvals."_s);
    const WorkBoard &held = standin.state<WorkBoard>();
    QJsonArray pending;
    for (const QJsonObject &approval : held.pending)
        pending.append(approval);
    // A running entry's time so far runs from its start on the stand-in's clock.
    const double now = standin.state<WorkState>().now();
    QJsonArray running;
    for (const QJsonValue &value : held.running) {
        QJsonObject entry = value.toObject();
        const QJsonValue started = entry.value(u"created_at"_s);
        // Recomputed on each read: a start of 6400 read at 10000.7 gives 3600. A start later than
        // the clock gives 0, and an entry without a numeric start keeps whatever elapsed_sec it
        // holds.
        if (started.isDouble())
            entry.insert(u"elapsed_sec"_s, qint64(std::max(0.0, std::floor(now - started.toDouble()))));
        running.append(entry);
    }
    const QJsonObject page {{u"running"_s, running}, {u"pending"_s, pending}};
    return Reply::page(QJsonDocument(page).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

// The approval id of the path: exactly one segment after the prefix, its escapes undone (an
// escaped "/" belongs to the id; a plain one would make a deeper path, which names nothing).
std::optional<QString> approvalOf(const QString &path)
{
    const QString rest = path.mid(approvalsPrefix.size());
    if (rest.isEmpty() || rest.contains(u'/'))
        return std::nullopt;
    // Decoding comes after the check for "/", so "a%2Fb" passes as one segment and becomes the id
    // "a/b".
    return QUrl::fromPercentEncoding(rest.toUtf8());
}

Reply decide(Standin &standin, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    if (!isOwner(standin.accounts(), seen.user))
        return Reply::failure(403, u"forbidden"_s, u"Only the account's owner decides approvals."_s);
    const std::optional<QString> id = approvalOf(seen.path);
    if (!id)
        return Reply::failure(404, u"not_found"_s, u"No such approval"_s);
    const auto body = objectOf(seen.body);
    // A body that did not parse leaves a null value, which matches neither word below and so gets
    // the same 400 as a wrong decision.
    const QJsonValue decision = body ? body->value(u"decision"_s) : QJsonValue();
    if (decision != u"approve"_s && decision != u"deny"_s)
        return Reply::failure(400, u"bad_request"_s, u"The decision is \"approve\" or \"deny\"."_s);

    WorkBoard &held = standin.state<WorkBoard>();
    const auto found = std::find_if(held.pending.begin(), held.pending.end(),
        [&id](const QJsonObject &approval) { return approval.value(u"id"_s) == *id; });
    if (found == held.pending.end())
        return Reply::failure(404, u"not_found"_s, u"No such approval"_s);

    // Refusals come after the checks above, so a malformed request or an unlisted id uses none up.
    // A refused approval stays pending and can be decided again.
    if (!held.refusals.isEmpty()) {
        WorkBoard::Refusal &refusal = held.refusals.first();
        // Copied because removeFirst below destroys the element that the reference names. With
        // times 2, the first decision leaves 1 and the second reaches 0 and drops the entry; -1 is
        // never counted down.
        const WorkBoard::Refusal due = refusal;
        if (refusal.times > 0 && --refusal.times == 0)
            held.refusals.removeFirst();
        // Without a reason the body names neither an error nor a detail, as a bare proxy refusal.
        if (due.reason.isEmpty())
            return Reply::json(due.status, {{u"ok"_s, false}});
        return Reply::failure(due.status, u"refused"_s, due.reason);
    }

    // The iterator is still valid, since nothing has changed the pending list since the search.
    // Once erased, a second decision on the same id gets 404.
    held.pending.erase(found);
    held.decided.append(*id + u':' + decision.toString());
    return Reply::json(200, {{u"ok"_s, true}, {u"id"_s, *id}, {u"decision"_s, decision}});
}

} // namespace

QJsonObject WorkBoard::approval(const QString &id, const QString &what, const QString &why,
    const QString &risk, const QString &action, const QString &source)
{
    // The time set here is only a default; demo() overwrites it with its own.
    return {{u"id"_s, id}, {u"what"_s, what}, {u"why"_s, why}, {u"action"_s, action}, {u"risk"_s, risk},
        {u"source"_s, source},
        {u"created_at"_s,
            QDateTime::fromSecsSinceEpoch(qint64(demoNow()), QTimeZone::utc()).toString(Qt::ISODate)}};
}

WorkBoard WorkBoard::demo(double now)
{
    WorkBoard board;
    board.running.append(QJsonObject {{u"id"_s, u"run-311"_s}, {u"number"_s, 311},
        {u"title"_s, u"Compare three quotes for the roof repair"_s}, {u"state"_s, u"running"_s},
        {u"created_at"_s, std::floor(now) - 3600}, {u"elapsed_sec"_s, 3600}});
    // Risks come as the agent wrote them: "High" is not the service's "high".
    board.pending = {
        approval(u"ap-78"_s, u"Pay the **₪1,260** deposit to North Roofs"_s,
            u"The quote holds until Friday; see [the quote](https://example.com/quotes/north-roofs)."_s,
            u"high"_s, u"payment.send"_s, u"run-311"_s),
        approval(
            u"ap-77"_s, u"Send an email to the garage"_s, u"To book the service slot on Tuesday"_s, u"low"_s),
        approval(u"ap-79"_s, u"לשלוח לוועד ההורים את **רשימת התאריכים**"_s,
            u"כדי שכולם יידעו על הטיול; הפרטים ב-https://example.com/newsletter"_s, u"High"_s,
            u"message.send"_s, u"run-309"_s),
        approval(u"ap-80"_s, u"Archive the 14 old drafts in the shared folder"_s, QString(), u"low"_s,
            u"files.archive"_s, u"run-311"_s),
    };
    // Asked a little while ago, the newest last.
    const QList<int> minutesAgo {95, 240, 52, 18};
    for (qsizetype at = 0; at < board.pending.size(); ++at) {
        // For the first approval, 95 minutes puts the time 5700 seconds before the clock's whole
        // second.
        const auto asked = qint64(std::floor(now)) - minutesAgo.at(at) * 60;
        board.pending[at].insert(
            u"created_at"_s, QDateTime::fromSecsSinceEpoch(asked, QTimeZone::utc()).toString(Qt::ISODate));
    }
    return board;
}

void workBoardRoutes(Standin &standin)
{
    standin.state<WorkBoard>() = WorkBoard::demo(standin.state<WorkState>().now());
    standin.route(u"webapi/board"_s, [&standin](const Seen &seen) { return board(standin, seen); });
    standin.route(
        u"webapi/board/approvals/*"_s, [&standin](const Seen &seen) { return decide(standin, seen); });
}

} // namespace standin
