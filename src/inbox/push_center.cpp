/*
 * Registers the device through a chain of callbacks: the permission's answer leads to the remote
 * registration, whose token is posted to the service unless a stored receipt shows it was done
 * already. The steps leave their outcome in the shared center, and changed tells listeners to read
 * it again. Clicked notifications take a separate path, through route to PendingRoute.
 */
#include "inbox/push_center.h"

#include <QLoggingCategory>
#include <QTimer>

#include "app/session.h"
#include "core/defaults.h"
#include "inbox/push_route.h"
#include "net/api.h"
#include "platform/notifications.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcPush, "qv.inbox.push")

namespace {

// Outside the coroutine: the logging macro's holder may not live in a coroutine frame.
void noteStopped(const char *what)
{
    qCWarning(lcPush) << "registration stopped:" << what;
}

} // namespace

PushCenter &PushCenter::shared()
{
    // Never deleted, so the callbacks that capture this can run until the process ends.
    static PushCenter *center = new PushCenter;
    return *center;
}

void PushCenter::arm()
{
    Notifications::shared().setClicked([](const QJsonObject &payload) { route(payload); });
    refreshAuthorization();
}

void PushCenter::refreshAuthorization()
{
    const Authorization now = PushRegistry::authorization();
    if (now == m_authorization)
        return;
    m_authorization = now;
    Q_EMIT changed();
}

void PushCenter::setFailure(QString failure)
{
    // An empty text stands for no failure, so clearing it twice emits nothing the second time.
    if (failure == m_failure)
        return;
    m_failure = std::move(failure);
    Q_EMIT changed();
}

void PushCenter::syncRegistration()
{
    if (m_asking)
        return;
    m_asking = true;
    Q_EMIT changed();
    // The callbacks carry the round they were asked in. A reset raises m_round, so an answer from
    // round 0 that arrives in round 1 is dropped.
    const int round = m_round;
    PushRegistry::requestAuthorization([this, round](bool granted, QString error) {
        if (round != m_round)
            return;
        // Cleared before the outcome is looked at, so that after an error or a refusal the next
        // syncRegistration can ask again.
        m_asking = false;
        refreshAuthorization();
        Q_EMIT changed();
        if (!error.isEmpty()) {
            setFailure(std::move(error));
            return;
        }
        if (!granted)
            return;
        PushRegistry::registerForRemote(
            [this, round](QByteArray token) {
                if (round == m_round)
                    didRegister(token);
            },
            [this, round](QString failure) {
                if (round == m_round)
                    didFail(failure);
            });
    });
}

void PushCenter::didRegister(const QByteArray &token)
{
    setFailure({});
    QCoro::connect(publishToken(hex(token)), this, [this] { ++m_settled; });
}

void PushCenter::didFail(const QString &error)
{
    setFailure(error);
}

QCoro::Task<> PushCenter::publishToken(QString token)
{
    // Fire and forget: whatever goes wrong ends as the published failure.
    try {
        const QString user = Session::shared().user();
        if (user.isEmpty())
            co_return;
        // User "ann", token "0aff00" and build "12" give "ann|0aff00|12"; a change in any of the
        // three posts the token again.
        const QString receipt = user + u'|' + token + u'|' + build();
        if (Defaults::text(receiptKey()) == receipt)
            co_return;
        const QJsonObject body {{u"token"_s, token}, {u"env"_s, u"production"_s},
            {u"device_name"_s, PushRegistry::deviceName()}, {u"app_build"_s, build()}};
        std::exception_ptr failed;
        try {
            const QJsonObject reply = co_await API::post(u"webapi/push/register"_s, body);
            Q_UNUSED(reply)
        } catch (...) {
            failed = std::current_exception();
        }
        if (failed) {
            // The older receipt goes too: a later token that would have matched it is posted
            // rather than skipped.
            Defaults::remove(receiptKey());
            setFailure(Say::failure(failed).value_or(QString()));
            co_return;
        }
        // Written only once the post has returned without throwing, so a failed attempt is not
        // taken for a registration.
        Defaults::set(receiptKey(), receipt);
        setFailure({});
    } catch (const std::exception &e) {
        noteStopped(e.what());
    }
}

void PushCenter::route(const QJsonObject &userInfo)
{
    const std::optional<PushRoute> chosen = PushRoute::from(userInfo);
    if (!chosen)
        return;
    // Setting the route can open a sheet through changed; the zero timer lets the click's callback
    // return first.
    QTimer::singleShot(0, &PendingRoute::shared(), [chosen] { PendingRoute::shared().setRoute(chosen); });
}

QString PushCenter::hex(const QByteArray &token)
{
    return QString::fromLatin1(token.toHex());
}

QString PushCenter::build()
{
    return API::build();
}

QString PushCenter::receiptKey()
{
    return u"qv.push.registered"_s;
}

void PushCenter::resetForTesting()
{
    ++m_round;
    m_authorization = Authorization::NotDetermined;
    m_failure.clear();
    m_askForSettings = false;
    m_asking = false;
}
