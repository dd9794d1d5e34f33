#include "work/records/project_read.h"

#include <exception>

#include "net/api.h"

using namespace Qt::StringLiterals;

QCoro::Task<ProjectRead> readProject(qint64 id)
{
    ProjectRead read;
    try {
        const auto reply = co_await API::page<ProjectReply>(u"webapi/projects/"_s + QString::number(id));
        read.project = reply.value->project;
    } catch (const API::Unauthorized &) {
        read.quiet = true;
    } catch (const API::TransportError &error) {
        read.quiet = error.cancelled();
    } catch (const std::exception &) { }
    co_return read;
}
