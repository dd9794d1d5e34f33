#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>

#include "connect/automations/automation_records.h"
#include "net/act.h"

// The automation that waits for the delete confirmation.
struct AutomationDoomed
{
    QString id; // an own automation's decimal id, or a schedule's or one-off's id
    QString name; // what the confirmation shows
    bool system = false; // a schedule or one-off: deleted under webapi/automations/system/
};

// The automations page's four writes. Each runs under the page's Act with its own busy key,
// sends one request and, after a success only, reloads the page's main reply; the key stays
// busy until that reload has ended. Keeps no state beyond what it was given.
class AutomationWrites
{
public:
    using Reload = std::function<QCoro::Task<>()>;

    AutomationWrites(Act *act, Reload reload);

    // Starts an own automation now (key: its decimal id).
    void run(const QString &id);
    // Pauses or resumes a schedule, cancels or restores a one-off job (key: "en-<id>").
    void setEnabled(const QString &id, bool enabled);
    // Deletes an own automation, a schedule or a one-off job (key: "del-<id>").
    void remove(const AutomationDoomed &doomed);
    // Turns a suggestion into an own automation (key: the suggestion's id).
    void create(const AutomationsFeed::Recommendation &rec);

    // What create() sends.
    static QJsonObject createBody(const AutomationsFeed::Recommendation &rec);

private:
    QPointer<Act> m_act;
    Reload m_reload;
};
