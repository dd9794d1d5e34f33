#include "work/files/project_context_state.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <exception>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/lang.h"
#include "net/api.h"
#include "net/session_link.h"
#include "app/files/stored_files.h"
#include "work/records/project_file_copy.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double contextPollEvery = 2;

QString openRefused()
{
    return L::t(u"לא ניתן לפתוח כאן קובץ מסוג זה."_s, u"This kind of file can’t be opened here."_s,
        u"Файл такого типа здесь не открывается."_s);
}

// What a failed call to the service says on screen; nothing for a missing or expired sign-in
// (the session deals with it) or a cancelled call.
std::optional<QString> failureOf(const std::exception_ptr &error)
{
    return Say::failure(error);
}

} // namespace

ProjectContextState::ProjectContextState(qint64 projectId, QObject *parent)
    : QObject(parent)
    , m_projectId(projectId)
    , m_feed(path(projectId))
{
    // A failed reload is said over the context shown.
    m_feed.setKeepsContentOnFailure(true);
    if (const ProjectChatContextReply *remembered = m_feed.value())
        m_context = remembered->context;
    // The stored copy stands in while nothing shows; a fetch that finished meanwhile is newer.
    connect(&m_feed, &FeedBase::changed, this, [this] {
        if (const ProjectChatContextReply *stored = m_feed.value(); stored && !m_context)
            setContext(stored->context);
    });
    connect(&m_feed, &FeedBase::settled, this, &ProjectContextState::settle);
}

QString ProjectContextState::path(qint64 projectId)
{
    return u"webapi/projects/"_s + QString::number(projectId) + u"/chat-context"_s;
}

void ProjectContextState::setContext(std::optional<ProjectChatContext> context)
{
    if (m_context == context)
        return;
    m_context = std::move(context);
    Q_EMIT changed();
}

void ProjectContextState::setContextError(const QString &error)
{
    if (m_contextError == error)
        return;
    m_contextError = error;
    Q_EMIT changed();
}

QString ProjectContextState::contextLabel() const
{
    if (!m_contextError.isEmpty())
        return L::t(u"לא ניתן לבדוק את הקבצים. הקש לפרטים."_s, u"Could not check files. Tap for details."_s,
            u"Не удалось проверить файлы. Подробнее."_s);
    if (!m_context)
        return L::t(
            u"מכין את הקשר הפרויקט…"_s, u"Preparing project context…"_s, u"Подготовка контекста проекта…"_s);
    if (m_context->runtimeReady == false)
        return L::t(u"שיחת הפרויקט מחכה לסיום עדכון השירות"_s,
            u"Project chat is waiting for the service update"_s, u"Чат проекта ожидает обновления сервиса"_s);
    if (m_context->status == u"preparing"_s)
        return L::t(
            u"מכין את קובצי הפרויקט…"_s, u"Preparing project files…"_s, u"Подготовка файлов проекта…"_s);
    if (m_context->status == u"error"_s)
        return L::t(u"יש בעיה בהכנת הקבצים. הקש לפרטים."_s,
            u"File preparation needs attention. Tap for details."_s,
            u"При подготовке файлов возникла проблема."_s);
    if (m_context->status == u"partial"_s)
        return L::t(u"חלק מהקבצים דורשים בדיקה"_s, u"Some files need attention"_s,
            u"Некоторые файлы требуют проверки"_s);
    if (m_context->mode == u"complete"_s)
        return L::t(u"הקשר הפרויקט מוכן"_s, u"Project context ready"_s, u"Контекст проекта готов"_s);
    return L::t(u"מקורות הפרויקט זמינים"_s, u"Project sources available"_s, u"Источники проекта доступны"_s);
}

QString ProjectContextState::contextIcon() const
{
    const bool ready = m_context && m_context->status == u"ready"_s && m_context->runtimeReady != false;
    return ready ? u"checkmark.circle"_s : u"doc.text.magnifyingglass"_s;
}

QCoro::Task<> ProjectContextState::loadContext()
{
    co_await m_feed.load();
}

void ProjectContextState::settle(bool fetched)
{
    if (!fetched) {
        if (!m_feed.failure().isEmpty())
            setContextError(m_feed.failure());
        return;
    }
    const ProjectChatContextReply *reply = m_feed.value();
    std::optional<ProjectChatContext> context = reply ? reply->context : std::nullopt;
    // One signal for both, so a view never draws the new context beside the old error.
    const bool differs = m_context != context || !m_contextError.isEmpty();
    m_context = std::move(context);
    m_contextError.clear();
    if (differs)
        Q_EMIT changed();
}

QCoro::Task<> ProjectContextState::follow(std::stop_token stop)
{
    QPointer self(this);
    try {
        co_await loadContext();
        // The error test waits for a reload inside the loop: a failed first load under a
        // remembered "preparing" context sleeps and tries once more.
        while (self && !stop.stop_requested() && m_context && m_context->status == u"preparing"_s) {
            co_await Clock::shared().sleep(contextPollEvery);
            if (!self || stop.stop_requested())
                co_return;
            co_await loadContext();
            if (!self || !m_contextError.isEmpty())
                co_return;
        }
    } catch (const std::exception &) {
        // nobody awaits the screen's poll; loadContext already turned its failures into state
    }
}

QCoro::Task<> ProjectContextState::open(ProjectChatContext::File file, QWidget *window)
{
    QPointer self(this);
    QPointer<QWidget> owner(window);
    try {
        const QString source
            = u"webapi/projects/"_s + QString::number(m_projectId) + u"/files/"_s + QString::number(file.id);
        const QString cookie = SessionLink::shared().currentCookie();
        if (cookie.isEmpty())
            co_return;

        // Not API::fetch: that keeps what it fetched under webapi/projects/ in the page cache,
        // and a file is no page (a large one would be written there on the main thread).
        std::optional<API::Reply> reply;
        std::optional<QString> failure;
        try {
            reply = co_await API::exchange(API::build(source, "GET", cookie));
        } catch (...) {
            failure = failureOf(std::current_exception());
        }
        if (!self)
            co_return;
        if (failure)
            setContextError(*failure);
        if (!reply)
            co_return;

        // One private folder per project and file, never a guessable name in the shared /tmp
        // where another account could have planted the folder or a link in its place.
        const QString copy
            = co_await writeProjectFileCopy(u"project-chat"_s, m_projectId, file.id, file.name, reply->data);
        if (!self)
            co_return;
        if (copy.isEmpty()) {
            setContextError(projectFileCopyFailed());
            co_return;
        }
        m_lastOpened = copy;
        if (!owner)
            co_return;
        const QString mime = QString::fromLatin1(reply->header("Content-Type")).section(u';', 0, 0).trimmed();
        if (!StoredFiles::open(owner, copy, mime) && self)
            setContextError(openRefused());
    } catch (const std::exception &) {
        if (self)
            setContextError(projectFileCopyFailed());
    }
}
