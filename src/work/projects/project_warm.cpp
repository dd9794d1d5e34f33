#include "work/projects/project_warm.h"

#include <QHash>

#include <exception>

#include "core/clock.h"
#include "core/decode.h"
#include "app/session.h"
#include "net/api.h"
#include "work/records/project_records.h"

using namespace Qt::StringLiterals;

namespace project_warm_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

// A warm-up per user at most this often, counted from the start of the previous one.
constexpr double warmSpacing = 600;
// Lets the window's own first requests go out before the warm-up starts.
constexpr double settle = 4;

const QString listPath = u"webapi/projects"_s;

} // namespace

// A project's page is only stored, never read here: any well-formed JSON will do, and nothing
// is spent taking it apart.
struct Whatever
{
    static constexpr const char *decodeName = "Whatever";
    static Whatever decode(const Json &) { return {}; }
};

namespace {

// When each user's last warm-up began, by wall clock. Main thread only; lives with the process.
QHash<QString, double> &last()
{
    static QHash<QString, double> table;
    return table;
}

bool signedIn(const Session &session)
{
    return session.gate().kind == Session::Gate::Kind::Inside && !session.user().isEmpty();
}

} // namespace

} // namespace project_warm_file

using namespace project_warm_file;

namespace ProjectWarm {

QCoro::Task<> run(QString, bool active, std::stop_token stop)
{
    // The shell does not await what this throws: nothing may leave it.
    try {
        const Session &session = Session::shared();
        if (!active || !signedIn(session))
            co_return;
        const QString user = session.user();
        const auto mark = last().constFind(user);
        // A clock set back makes the elapsed time negative: still too soon.
        if (mark != last().cend() && Clock::shared().now() - *mark <= warmSpacing)
            co_return;
        last().insert(user, Clock::shared().now());

        co_await Clock::shared().sleep(settle);
        if (stop.stop_requested()) {
            // Stopped before anything was fetched: the next activation may try again at once.
            last().remove(user);
            co_return;
        }

        QList<qint64> ids;
        try {
            const API::Typed<ProjectsFeed> page = co_await API::page<ProjectsFeed>(listPath);
            for (const ProjectRow &project : page.value->projects)
                ids.append(project.id);
            for (const ProjectRow &project : page.value->archived)
                ids.append(project.id);
        } catch (const std::exception &) {
            last().remove(user);
            co_return;
        }

        for (const qint64 id : ids) {
            if (stop.stop_requested() || Session::shared().user() != user)
                co_return;
            try {
                const API::Typed<Whatever> page
                    = co_await API::page<Whatever>(listPath + u'/' + QString::number(id));
                Q_UNUSED(page);
            } catch (const std::exception &) {
                // One project's page missing is no reason to skip the others.
            }
        }
    } catch (...) {
        // Nothing to tell anyone: the pages are fetched again when they are opened.
    }
}

void resetForTesting()
{
    last().clear();
}

} // namespace ProjectWarm
