#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "standin/standin.h"

namespace standin {

// The owner's board: the runs that are running and the approvals that wait for a decision, in the
// order the board lists them. Tests change it through standin.state<WorkBoard>().
struct WorkBoard
{
    // A decision the board turns down instead of taking: the status and the reason it answers
    // with (an empty reason sends a failure body without one).
    struct Refusal
    {
        int status = 409;
        QString reason;
        int times = 1; // -1: until cleared
    };

    QJsonArray running;
    QList<QJsonObject> pending;
    QList<Refusal> refusals;
    // Every decision taken, as "<id>:<decision>", oldest first.
    QStringList decided;

    // The next `times` decisions are refused with this status and reason.
    void refuse(int status, const QString &reason = {}, int times = 1)
    {
        refusals.append({status, reason, times});
    }
    // One waiting approval as the service lists it.
    static QJsonObject approval(const QString &id, const QString &what, const QString &why,
        const QString &risk, const QString &action = QStringLiteral("email.send"),
        const QString &source = QStringLiteral("run-310"));
    // The demo's board, the board the routes start with, asked for shortly before `now`.
    static WorkBoard demo(double now);
};

// GET webapi/board: the board, for the account's owner only (403 for anyone else).
// POST webapi/board/approvals/<id> with {"decision": "approve" | "deny"}: takes the decision and
// drops the approval from the board (400 for any other body, 404 for an id the board does not
// list), unless a refusal is due. Registering again replaces the handlers and starts the board
// afresh.
void workBoardRoutes(Standin &standin);

} // namespace standin
