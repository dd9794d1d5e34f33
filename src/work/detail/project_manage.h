#pragma once

#include <QString>

#include <QCoroTask>

// Archives, restores and deletes projects for the projects list and the project screen: sends
// the request, drops the cached pages the change makes stale, and words the service's refusal to
// delete a project with running work in the user's language. It keeps nothing between calls.
class ProjectManage
{
public:
    // "delete" (exactly) deletes the project for good; any other word is posted as the last path
    // segment ("archive", "restore"), so a new service action needs no change here. Throws what
    // the API throws, with the running-work refusal reworded.
    static QCoro::Task<> run(QString action, qint64 id);

    // The refusal to delete while work runs, in the interface language.
    static QString runningWorkText();
};
