#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

#include "net/api.h"

// The one record of who is signed in: the gate the root routes on, the account as the service
// reports it, its preferences and the session cookie every request is signed with.
// Main thread only.
class Session : public QObject
{
    Q_OBJECT
public:
    enum class Exit { Fresh, SignedOut, Expired, Deleted };
    static QString words(Exit exit);

    struct Gate
    {
        enum class Kind { Out, Checking, Reconnecting, Inside };
        Kind kind = Kind::Checking;
        Exit exit = Exit::Fresh; // meaningful only when out

        static Gate out(Exit exit) { return {Kind::Out, exit}; }
        static Gate checking() { return {Kind::Checking, Exit::Fresh}; }
        static Gate reconnecting() { return {Kind::Reconnecting, Exit::Fresh}; }
        static Gate inside() { return {Kind::Inside, Exit::Fresh}; }
        bool isOut() const { return kind == Kind::Out; }
        bool operator==(const Gate &other) const
        {
            return kind == other.kind && (kind != Kind::Out || exit == other.exit);
        }
    };

    struct Usage
    {
        qint64 used = 0;
        std::optional<qint64> limit;
        bool operator==(const Usage &) const = default;
    };

    static Session &shared();
    // Tests: a fresh session, read again from the key store (the old one is dropped).
    static void resetForTesting();

    const Gate &gate() const { return m_gate; }
    const QString &user() const { return m_user; }
    const QString &role() const { return m_role; }
    const QSet<QString> &pages() const { return m_pages; }
    const QString &plan() const { return m_plan; }
    const Usage &credits() const { return m_credits; }
    const Usage &daily() const { return m_daily; }
    const QString &planLabel() const { return m_planLabel; }
    const QString &email() const { return m_email; }
    const QMap<QString, QString> &prefs() const { return m_prefs; }
    bool voiceLive() const { return m_voiceLive; }
    const QString &workspace() const { return m_workspace; }
    const std::optional<QString> &cookie() const { return m_cookie; }

    bool isOwner() const;
    QString label() const;
    bool may(const QString &key) const;

    // Start-up: decides the gate as fast as the stored state allows, then keeps trying.
    QCoro::Task<> boot();
    // The one read of the account's state from the service.
    QCoro::Task<> refresh();
    QCoro::Task<> signIn(QString username, QString password);
    QCoro::Task<> signInWithToken(QString token);
    QCoro::Task<> signOut();
    QCoro::Task<bool> deleteAccount();
    QCoro::Task<> setPref(QString key, QString value);
    // Ends the session locally with the given reason; callers close the coach first.
    void forget(Exit exit);
    // Ends an expired session unless it is already out (the 401 rule of every caller).
    void expire();

    // What subsystems above install: closing the live coach, and what forgetting a session (or
    // another account signing in over it) must also clear (chat stores, transcripts).
    void setCoachCloser(std::function<void()> close) { m_closeCoach = std::move(close); }
    void addForgetStep(std::function<void()> step) { m_forgetSteps.push_back(std::move(step)); }
    void closeCoach();

    // The pages primed from disk at start-up, and the type each is read as. A page is primed
    // only once the subsystem that owns it has installed its record's decoder: a memo entry of
    // any other type would be read by nobody.
    struct TabPage
    {
        QString path;
        std::optional<Decoder> decoder;
    };
    static QList<TabPage> &tabPages();

    QString sessionHash() const;
    static QString offlineProfileFile();

Q_SIGNALS:
    void changed();
    void gateChanged();

private:
    Session();

    void setGate(Gate gate);
    void adopt(const QString &cookie);
    QCoro::Task<> signInWith(QString cookie);
    QCoro::Task<> rerunBoot();
    // Drops what the device keeps of the account: the subsystems' forget steps, the page cache and
    // the pictures.
    void forgetAccount();
    void saveOfflineProfile() const;
    // Sends the preference writes the service has not taken yet, one at a time; a write waiting
    // meanwhile goes in the same round. Stops at the first that does not reach the service.
    QCoro::Task<> sendWaitingPrefs();
    bool restoreOfflineProfile();
    void primeTabPages(const QString &user) const;
    void installLink();

    Gate m_gate;
    QString m_user;
    QString m_role = QStringLiteral("user");
    QSet<QString> m_pages;
    QString m_plan;
    Usage m_credits;
    Usage m_daily;
    QString m_planLabel;
    QString m_email;
    QMap<QString, QString> m_prefs;
    // Picks the service has not taken yet, kept with the offline profile; the newest of each key.
    QMap<QString, QString> m_waitingPrefs;
    bool m_sendingPrefs = false;
    // Writes the service took, numbered, the newest of each key: a read of the preferences that
    // was out meanwhile may answer from before them.
    quint64 m_prefsTaken = 0;
    QMap<QString, std::pair<quint64, QString>> m_takenPrefs;
    bool m_voiceLive = false;
    QString m_workspace;
    std::optional<QString> m_cookie;
    bool m_trying = false; // a sign-in link's cookie is being checked
    std::function<void()> m_closeCoach;
    std::vector<std::function<void()>> m_forgetSteps;
};
