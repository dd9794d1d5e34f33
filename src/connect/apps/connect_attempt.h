#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "connect/apps/connect_records.h"
#include "kit/tone.h"

// What the Connections page opens the connection sheet for: one app, and whether to connect a
// further account even when the app is connected already.
struct ConnectTarget
{
    CatalogApp app;
    bool force = false;

    // The slug, with "#force" after it when forced: a forced and a plain opening of one app are
    // different openings.
    QString id() const;

    bool operator==(const ConnectTarget &) const = default;
};

size_t qHash(const ConnectTarget &target, size_t seed = 0);

// One opening of the connection sheet: what the app needs, the form and what was typed, and the
// attempt to connect it. The page owns it, not the sheet, because an attempt outlives its sheet:
// once the provider's page is open, polling goes on after the sheet is closed and still ends by
// calling `done`. Main thread.
class ConnectAttempt : public QObject
{
    Q_OBJECT
public:
    // What the page runs when the attempt connected the app or gave up waiting for it.
    using Done = std::function<QCoro::Task<>()>;
    // The colour of the note, resolved against the look in force when drawn.
    enum class Role { Dim, Pink, Amber, Green };

    ConnectAttempt(ConnectTarget target, Done done, QObject *parent = nullptr);

    const ConnectTarget &target() const { return m_target; }
    const std::optional<ConnectRequirements> &requirements() const { return m_requirements; }
    const QList<ConnectField> &fields() const { return m_fields; }
    const QMap<QString, QString> &values() const { return m_values; }
    QString value(const QString &name) const { return m_values.value(name); }
    // Typing never changes a request already sent; it only shapes the next one.
    void setValue(const QString &name, const QString &text);
    const QString &headline() const { return m_headline; }
    const QString &note() const { return m_note; }
    Role role() const { return m_role; }
    Tone tone() const;
    bool busy() const { return m_busy; }
    // Nothing more to do: connected, or the app needs no connection.
    bool settled() const { return m_settled; }
    // The app is connected on the account already.
    bool live() const { return m_live; }
    // A required field is empty or blank.
    bool missing() const;

    // The app's name, else (once loaded) the name the requirements give, else the slug.
    QString title() const;
    // Where to find the credentials, when the service gives an address.
    std::optional<QUrl> guide() const;
    QString buttonText() const;
    // The main button shows once the requirements are in and something is left to do.
    bool offersButton() const { return m_requirements && !m_settled; }

    // Asks the service what the app needs and shows it.
    QCoro::Task<> load();
    // The main button: starts an attempt unless one runs. The attempt is not tied to any view.
    void connect();
    // Watches the connection `id` until it is active, failed or timed out.
    QCoro::Task<> poll(QString id);
    // The app is connected: says so, runs `done`, and after a short pause asks to be closed.
    QCoro::Task<> succeed();

    static constexpr int pollLimit = 60;
    static constexpr double pollEvery = 3;
    static constexpr double closeAfter = 0.9;

Q_SIGNALS:
    void changed();
    // The sheet showing this attempt should close now.
    void finished();

private:
    QCoro::Task<> attempt();
    QCoro::Task<> callDone();
    QJsonObject body() const;
    void setFields(const QList<ConnectField> &fields);
    void setNote(const QString &note, Role role);

    ConnectTarget m_target;
    Done m_done;
    std::optional<ConnectRequirements> m_requirements;
    QList<ConnectField> m_fields;
    QMap<QString, QString> m_values;
    QString m_headline;
    QString m_note;
    Role m_role = Role::Dim;
    bool m_busy = false;
    bool m_settled = false;
    bool m_live = false;
};
