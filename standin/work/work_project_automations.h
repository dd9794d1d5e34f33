#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include "standin/standin.h"
#include "standin/work/work_projects.h"

namespace standin {

// The automations service: one catalogue of automations the account may link, and which of them
// each project links, in link order. An automation linked to several projects is one record, so a
// schedule change shows in all of them. A project's own `automations` in its row are taken into
// the catalogue the first time the project is asked about, and every write puts the project's
// linked records back into its row. Tests change it through standin.state<ProjectAutomationsState>().
struct ProjectAutomationsState
{
    QList<QJsonObject> catalogue; // strict records, as the service sends them
    QHash<qint64, QStringList> linked; // keys by project
    QSet<qint64> adopted; // projects whose row was taken in
    QSet<QString> runs; // client request ids taken: a repeat starts nothing
    qint64 nextKey = 1;
    bool seeded = false;

    // The demo catalogue: manual, one-off, recurring and "job:" automations in several zones.
    void seed(double now);
    QJsonObject *find(const QString &key);
    // The project's linked records, in link order.
    QJsonArray linkedOf(qint64 project) const;
};

// webapi/projects/<id>/automations and …/automations/<action> ("run", "enabled", "create",
// "schedule"; `action` is empty for the page itself and for linking). The caller has found the
// project and knows the account may read it.
// GET → {linked, available}; POST {linked, key} links or unlinks; POST run {client_request_id, key}
// posts the result into the project's chat; POST enabled {enabled, key}; POST create {key, title,
// instruction, schedule, timezone} makes an automation and links it; POST schedule {key, schedule,
// timezone}. Writes are the owner's alone (403); an unknown key is 404.
Reply projectAutomations(
    Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project, const QString &action);

} // namespace standin
