#include "standin/work_project_app.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include "standin/project_app_demo.h"
#include "standin/work_state.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace {

Reply noSuchPage()
{
    return Reply::failure(404, u"not_found"_s, u"No such page."_s);
}

Reply picture(const Standin::Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    // One plain file name: no deeper path, nothing that could climb out of the folder.
    static const QRegularExpression name(uR"(^pictures/([A-Za-z0-9_-]+\.(?:png|jpg))$)"_s);
    const QRegularExpressionMatch match = name.match(seen.path);
    if (!match.hasMatch())
        return Reply::failure(404, u"not_found"_s, u"No such picture."_s);
    return {200, "image/png", projectPicture(match.captured(1)), {}, false};
}

} // namespace

void WorkProjectApps::seed(double now)
{
    apps = projectAppDemos(now);
    seeded = true;
}

Reply projectApp(
    Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project, const QStringList &rest)
{
    if (!rest.isEmpty())
        return noSuchPage();
    if (seen.method != "GET")
        return Reply::wrongMethod();
    WorkProjectApps &state = standin.state<WorkProjectApps>();
    if (!state.seeded)
        state.seed(standin.state<WorkState>().now());
    const auto found = state.apps.constFind(project.id);
    const QJsonObject body {
        {u"app"_s, found == state.apps.cend() ? QJsonValue(QJsonValue::Null) : QJsonValue(*found)}};
    return Reply::page(QJsonDocument(body).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

void projectPictureRoutes(Standin &standin)
{
    standin.route(u"pictures/*"_s, picture, Standin::Access::Anyone);
}

} // namespace standin
