#include "work/projects/project_inbox.h"

#include <QLoggingCategory>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "net/api.h"
#include "app/session.h"

using namespace Qt::StringLiterals;

namespace {

// Coroutines log through qWarning(lcInbox) and the like: the loop of qCWarning holds a type of
// Qt's anonymous namespace, which a coroutine frame may not hold in a unity build.
Q_LOGGING_CATEGORY(lcInbox, "qv.work.inbox")

constexpr double watchEvery = 20;

qint64 messageNumber(const ProjectRow &project)
{
    return project.lastMessage ? project.lastMessage->seq : 0;
}

// Unread: newer than its mark, or without a mark any message at all.
bool unread(const ProjectRow &project, const QMap<QString, qint64> &read)
{
    const qint64 number = messageNumber(project);
    const auto mark = read.constFind(QString::number(project.id));
    return mark != read.cend() ? *mark < number : number > 0;
}

// A stored value holds marks only when every entry is a whole number; anything else (another
// type, a text, a fraction) reads as no marks at all, and the next mark replaces it whole.
QMap<QString, qint64> storedMarks(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    QMap<QString, qint64> marks;
    const QVariantMap map = stored.toMap();
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        const QVariant &value = entry.value();
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            marks.insert(entry.key(), value.toLongLong());
            break;
        case QMetaType::Double: {
            const double number = value.toDouble();
            if (number != std::trunc(number) || std::abs(number) > 9.0e15)
                return {};
            marks.insert(entry.key(), qint64(number));
            break;
        }
        default:
            return {};
        }
    }
    return marks;
}

// The session keeps its last user name after a sign-out (the sign-in screen offers it again);
// nobody is signed in without a cookie, and no marks are read or written then.
QString signedInUser()
{
    const Session &session = Session::shared();
    return session.cookie() ? session.user() : QString();
}

} // namespace

ProjectInbox &ProjectInbox::shared()
{
    static ProjectInbox *inbox = new ProjectInbox;
    return *inbox;
}

QString ProjectInbox::failureText()
{
    return L::t(u"לא ניתן לעדכן את ההודעות. משוך לרענון."_s, u"Could not refresh messages. Pull to retry."_s,
        u"Не удалось обновить сообщения. Потяните для повтора."_s);
}

QString ProjectInbox::key(const QString &user)
{
    return u"qv.projectMessages."_s + user;
}

void ProjectInbox::select()
{
    const QString user = signedInUser();
    if (user == m_account)
        return;
    QMap<QString, qint64> marks
        = user.isEmpty() ? QMap<QString, qint64> {} : storedMarks(Defaults::value(key(user)));
    const bool news = !m_projects.isEmpty() || !m_failure.isEmpty() || marks != m_read;
    m_account = user;
    m_projects.clear();
    m_failure.clear();
    m_read = std::move(marks);
    if (news)
        Q_EMIT changed();
}

QList<ProjectRow> ProjectInbox::unreadProjects() const
{
    QList<ProjectRow> shown;
    for (const ProjectRow &project : m_projects) {
        if (unread(project, m_read))
            shown.append(project);
    }
    std::stable_sort(shown.begin(), shown.end(),
        [](const ProjectRow &a, const ProjectRow &b) { return messageNumber(a) > messageNumber(b); });
    return shown;
}

int ProjectInbox::unreadCount() const
{
    int count = 0;
    for (const ProjectRow &project : m_projects) {
        if (unread(project, m_read))
            ++count;
    }
    return count;
}

void ProjectInbox::markRead(qint64 project, qint64 through)
{
    select();
    if (m_account.isEmpty())
        return;
    const QString id = QString::number(project);
    const auto mark = m_read.constFind(id);
    if (mark != m_read.cend() ? *mark >= through : through < 1)
        return;
    m_read.insert(id, through);
    QVariantMap stored;
    for (auto entry = m_read.cbegin(); entry != m_read.cend(); ++entry)
        stored.insert(entry.key(), entry.value());
    Defaults::set(key(m_account), stored);
    Q_EMIT changed();
}

QCoro::Task<bool> ProjectInbox::refresh()
{
    select();
    if (m_account.isEmpty() || m_refreshing)
        co_return true;
    m_refreshing = true;
    const QString account = m_account;
    const NewestStamp::Ticket generation = m_resets.current();

    std::optional<QList<ProjectRow>> fetched;
    try {
        const API::Typed<ProjectsFeed> page = co_await API::page<ProjectsFeed>(u"webapi/projects"_s);
        fetched = page.value ? page.value->projects : QList<ProjectRow> {};
    } catch (const std::exception &error) {
        qInfo(lcInbox) << "project messages not refreshed:" << error.what();
    } catch (...) {
        qInfo(lcInbox) << "project messages not refreshed";
    }

    if (!m_resets.isNewest(generation))
        co_return false; // reset meanwhile: the fetch belongs to nobody now
    m_refreshing = false;
    // A reply for the account signed in before belongs to nobody on screen, failed or not: its
    // failure would otherwise stand over the next account's messages.
    if (signedInUser() != account || m_account != account)
        co_return false;
    if (!fetched) {
        if (m_failure != failureText()) {
            m_failure = failureText();
            Q_EMIT changed();
        }
        co_return false;
    }
    if (*fetched != m_projects || !m_failure.isEmpty()) {
        m_projects = std::move(*fetched);
        m_failure.clear();
        Q_EMIT changed();
    }
    co_return true;
}

QCoro::Task<> ProjectInbox::watch(bool active, std::stop_token stop)
{
    select();
    if (!active || !Session::shared().may(u"projects"_s) || stop.stop_requested())
        co_return;
    while (true) {
        const bool refreshed = co_await refresh();
        if (!refreshed || stop.stop_requested())
            co_return;
        co_await Clock::shared().sleep(watchEvery);
        if (stop.stop_requested())
            co_return;
    }
}

void ProjectInbox::resetForTesting()
{
    m_resets.drop();
    m_projects.clear();
    m_failure.clear();
    m_read.clear();
    m_account.clear();
    m_refreshing = false;
}
