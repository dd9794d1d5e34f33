/*
 * Answers each question from the installed fake if there is one, and otherwise from fixed answers,
 * the environment or the host name. The fake is looked up on every call, so installing or removing
 * one takes effect at the next. Callbacks go through the event loop, so none runs before the call
 * that took it returns.
 */
#include "platform/push_registry.h"

#include <QHostInfo>
#include <QTimer>

#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace {

PushRegistry::Fake *&fakeRegistry()
{
    static PushRegistry::Fake *fake = nullptr;
    return fake;
}

// Later, from the event loop, as the system's answers come.
void later(std::function<void()> work)
{
    // The timer has no receiver object, so the work runs even if whoever asked is gone; its
    // captures must last until then.
    QTimer::singleShot(0, [work = std::move(work)] { work(); });
}

} // namespace

PushRegistry::Authorization PushRegistry::authorization()
{
    if (Fake *fake = fakeRegistry())
        return fake->state;
    return Authorization::Authorized;
}

void PushRegistry::requestAuthorization(std::function<void(bool granted, QString error)> answer)
{
    if (Fake *fake = fakeRegistry()) {
        ++fake->requests;
        fake->m_waiting.push_back(std::move(answer));
        if (fake->answerAtOnce)
            fake->answerRequests();
        return;
    }
    later([answer = std::move(answer)] { answer(true, {}); });
}

void PushRegistry::Fake::answerRequests()
{
    std::vector<std::function<void(bool, QString)>> waiting;
    // Emptying the list first brings waiting() to 0 at once and keeps a request from being
    // answered twice. The queued answers carry copies, so changing `grant` afterwards does not
    // alter them.
    waiting.swap(m_waiting);
    const bool granted = grant;
    const QString error = requestError;
    // A failed request decides nothing, so the state stays as it was.
    if (error.isEmpty())
        state = granted ? Authorization::Authorized : Authorization::Denied;
    for (auto &answer : waiting)
        later([answer = std::move(answer), granted, error] { answer(granted, error); });
}

void PushRegistry::registerForRemote(
    std::function<void(QByteArray token)> registered, std::function<void(QString error)> failed)
{
    if (Fake *fake = fakeRegistry()) {
        ++fake->registrations;
        if (!fake->registerError.isEmpty())
            later([failed = std::move(failed), error = fake->registerError] { failed(error); });
        else
            later([registered = std::move(registered), token = fake->token] { registered(token); });
        return;
    }
    // An unset variable gives an empty token and so the failure below; 0aff00 gives three bytes.
    const QByteArray token = QByteArray::fromHex(qgetenv("QV_PUSH_TEST_TOKEN"));
    if (!token.isEmpty()) {
        later([registered = std::move(registered), token] { registered(token); });
        return;
    }
    later([failed = std::move(failed)] {
        failed(L::t(u"שולחן העבודה הזה לא מקבל התראות מרחוק: השירות לא יכול לשלוח לכאן."_s,
            u"This desktop cannot receive remote notifications: the service cannot deliver here."_s,
            u"Этот компьютер не получает удалённые уведомления: сервис не может доставить их сюда."_s));
    });
}

bool PushRegistry::receivesRemote()
{
    if (Fake *fake = fakeRegistry())
        return fake->remote;
    return !qgetenv("QV_PUSH_TEST_TOKEN").isEmpty();
}

QString PushRegistry::deviceName()
{
    if (Fake *fake = fakeRegistry())
        return fake->deviceName;
    return QHostInfo::localHostName();
}

void PushRegistry::setFakeForTesting(Fake *fake)
{
    fakeRegistry() = fake;
}
