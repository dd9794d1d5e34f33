/*
 * Turns one fetch of a project page into a plain value, catching every exception so that callers
 * check fields instead of handling errors.
 */
#include "work/records/project_read.h"

#include <exception>

#include "net/api.h"

using namespace Qt::StringLiterals;

QCoro::Task<ProjectRead> readProject(qint64 id)
{
    ProjectRead read;
    try {
        // ProjectReply requires the project, so a page without one lands in the catch below like a
        // failed request.
        const auto reply = co_await API::page<ProjectReply>(u"webapi/projects/"_s + QString::number(id));
        read.project = reply.value->project;
    } catch (...) {
        // A sign-out or a cancel: nothing to say.
        read.quiet = !Say::failure(std::current_exception());
    }
    co_return read;
}
