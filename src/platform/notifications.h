#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QSystemTrayIcon;

// Desktop notifications: each shows through the desktop's notification service (its default
// action is a click) or, where there is none, as a message of a tray icon, and a click hands the
// notification's payload to the installed handler. Main thread.
class Notifications : public QObject
{
    Q_OBJECT
public:
    static Notifications &shared();

    // A click on a notification, with the payload it was shown with.
    using Clicked = std::function<void(const QJsonObject &payload)>;
    void setClicked(Clicked clicked) { m_clicked = std::move(clicked); }

    void show(const QString &title, const QString &body, const QJsonObject &payload);

    // Tests: notifications shown to the test instead of the desktop.
    class Fake
    {
    public:
        struct Shown
        {
            QString title;
            QString body;
            QJsonObject payload;
        };
        QList<Shown> shown;
        // The user clicks the notification shown at `index`.
        void click(int index);
    };
    static void setFakeForTesting(Fake *fake);

private Q_SLOTS:
    // The notification service's signals, connected by name.
    void invoked(uint id, const QString &action);
    void closed(uint id, uint reason);

private:
    Notifications();
    void clicked(const QJsonObject &payload);
    bool showOnBus(const QString &title, const QString &body, const QJsonObject &payload);
    void showInTray(const QString &title, const QString &body, const QJsonObject &payload);

    Clicked m_clicked;
    bool m_listening = false;
    QHash<uint, QJsonObject> m_onBus;
    QSystemTrayIcon *m_tray = nullptr;
    QJsonObject m_trayPayload;
};
