#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "standin/standin.h"
#include "standin/work/work_projects.h"

namespace standin {

// The apps of the projects, by project id: the demo's until a test replaces them. A project that
// is not here has no app. Kept in Standin::state<WorkProjectApps>(); main thread only.
struct WorkProjectApps
{
    QHash<qint64, QJsonObject> apps;
    bool seeded = false;

    // The demo's apps, dated from `now`; replaces whatever the state held.
    void seed(double now);
};

// webapi/projects/<id>/app and what lies under it; `rest` holds the path's parts after "app"
// (empty for the app itself). The caller has found the project and knows the account may read
// it. GET of the app answers {app} (a project without one answers {"app": null}), 304 when
// X-QV-Have names the digest of the same reply. POST of <slug>/check {key, done}, <slug>/finish
// {note} and <slug>/target {key, amount, rounds} changes that checklist page's state, which the next
// GET shows, and answers {checklist}; a page that is not there or holds no checklist answers 404,
// a body of the wrong shape or an unknown task key 400.
Reply projectApp(
    Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project, const QStringList &rest);

// The picture host that the demo apps' task photos name (https://pictures.hollowquay.test/<name>),
// played by the stand-in at GET pictures/<name>: a small PNG whose colours follow the name, for
// any name of letters, digits, "-" and "_" ending in ".png" or ".jpg"; open to anyone, like the
// video stills. Tests point the photos' addresses here.
void projectPictureRoutes(Standin &standin);

} // namespace standin
