#include "work/detail/project_manage.h"

#include <QJsonObject>

#include "core/lang.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "net/session_link.h"

using namespace Qt::StringLiterals;

namespace {

const QString runningWork = u"project_has_running_work"_s;

} // namespace

QString ProjectManage::runningWorkText()
{
    return L::t(u"יש בפרויקט הזה עבודה שרצה עכשיו. תנו לה להסתיים ואז מחקו."_s,
        u"This project has work running right now. Let it finish, then delete."_s,
        u"В этом проекте сейчас идёт работа. Дождитесь её окончания и затем удалите."_s);
}

QCoro::Task<> ProjectManage::run(QString action, qint64 id)
{
    const QString project = u"webapi/projects/"_s + QString::number(id);
    try {
        if (action == u"delete"_s)
            co_await API::remove(project + u"?confirm=delete"_s);
        else
            co_await API::post(project + u'/' + action, QJsonObject());
    } catch (const API::Failed &failed) {
        // The service names the refusal by its code alone; a detail text of its own is already
        // worded for people and passes unchanged.
        if (failed.status == 409 && failed.reason == runningWork)
            throw API::Failed(409, runningWorkText(), QString());
        throw;
    }
    // Only these two pages show where the project stands; other pages under its path (its tasks,
    // its files) are left for their own screens to refresh.
    const QString user = SessionLink::shared().currentUser();
    ProjectCache::remove(u"webapi/projects"_s, user);
    ProjectCache::remove(project, user);
}
