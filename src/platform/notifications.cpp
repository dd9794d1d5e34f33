#include "platform/notifications.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QSystemTrayIcon>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

const QString service = u"org.freedesktop.Notifications"_s;
const QString objectPath = u"/org/freedesktop/Notifications"_s;
const QString interfaceName = u"org.freedesktop.Notifications"_s;
const QString defaultAction = u"default"_s;

Notifications::Fake *&fakeNotifications()
{
    static Notifications::Fake *fake = nullptr;
    return fake;
}

} // namespace

Notifications &Notifications::shared()
{
    static Notifications *notifications = new Notifications;
    return *notifications;
}

Notifications::Notifications() = default;

void Notifications::show(const QString &title, const QString &body, const QJsonObject &payload)
{
    if (Fake *fake = fakeNotifications()) {
        fake->shown.append({title, body, payload});
        return;
    }
    if (!showOnBus(title, body, payload))
        showInTray(title, body, payload);
}

bool Notifications::showOnBus(const QString &title, const QString &body, const QJsonObject &payload)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service))
        return false;
    if (!m_listening) {
        m_listening = bus.connect(
            service, objectPath, interfaceName, u"ActionInvoked"_s, this, SLOT(invoked(uint, QString)));
        bus.connect(
            service, objectPath, interfaceName, u"NotificationClosed"_s, this, SLOT(closed(uint, uint)));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interfaceName, u"Notify"_s);
    call << QCoreApplication::applicationName() << uint(0) << QString() << title << body
         << QStringList {defaultAction, title} << QVariantMap() << int(-1);
    const QDBusReply<uint> reply = bus.call(call, QDBus::Block, 2000);
    if (!reply.isValid())
        return false;
    m_onBus.insert(reply.value(), payload);
    return true;
}

void Notifications::showInTray(const QString &title, const QString &body, const QJsonObject &payload)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()
        || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] { clicked(m_trayPayload); });
        m_tray->show();
    }
    // A tray shows one message at a time: a click answers for the newest.
    m_trayPayload = payload;
    m_tray->showMessage(title, body, QApplication::windowIcon());
}

void Notifications::invoked(uint id, const QString &action)
{
    const auto found = m_onBus.constFind(id);
    if (found == m_onBus.constEnd() || action != defaultAction)
        return;
    const QJsonObject payload = *found;
    m_onBus.erase(found);
    clicked(payload);
}

void Notifications::closed(uint id, uint)
{
    m_onBus.remove(id);
}

void Notifications::clicked(const QJsonObject &payload)
{
    if (m_clicked)
        m_clicked(payload);
}

void Notifications::Fake::click(int index)
{
    if (index >= 0 && index < shown.size())
        Notifications::shared().clicked(shown.at(index).payload);
}

void Notifications::setFakeForTesting(Fake *fake)
{
    fakeNotifications() = fake;
}
