#include "act.h"

#include <QPointer>

#include "net/api.h"

Act::Act(Say say, QObject *parent)
    : QObject(parent)
    , m_say(std::move(say))
{ }

QString Act::describe(const std::exception &error)
{
    return ::Say::failure(error).value_or(QString());
}

void Act::run(const QString &key, Work work)
{
    if (m_busy.contains(key))
        return;
    m_busy.insert(key);
    m_failure.clear();
    Q_EMIT changed();
    // Not tied to this object's life: a write already sent runs to its end.
    QCoro::connect(perform(key, std::move(work)), this, [] {});
}

QCoro::Task<> Act::perform(QString key, Work work)
{
    QPointer self(this);
    QString failure;
    try {
        co_await work();
    } catch (const API::Unauthorized &) {
        // the session deals with it; nothing to say here
    } catch (const std::exception &error) {
        // The screen may be gone: ask it for its wording only while it lives.
        failure = self && m_say ? m_say(error) : describe(error);
    }
    if (!self)
        co_return;
    m_busy.remove(key);
    if (!failure.isEmpty())
        m_failure = failure;
    Q_EMIT changed();
}
