#pragma once

#include <QObject>
#include <QString>

// The interruption threshold in dB, kept per signed-in account in the defaults: how loud the user
// must speak to talk over the agent. Read by the call for every chunk and tuned on the call
// screen. One for the process, main thread.
class VoiceTuning final : public QObject
{
    Q_OBJECT
public:
    static VoiceTuning &shared();

    double threshold() const { return m_threshold; }
    const QString &account() const { return m_account; }

    // Loads that account's threshold (an empty name, or the account already loaded, changes
    // nothing) and writes it back as set() leaves it.
    void activate(const QString &account);
    // Rounds (halves away from zero) and clamps to −50…−20, a value that is no finite number to
    // −33; stores it for the account, if one is loaded.
    void set(double threshold);

    static QString accountKey(const QString &account);
    // Tests: as created, no account loaded.
    void resetForTesting();
    static const QString olderKey;

Q_SIGNALS:
    void changed(double threshold);

private:
    VoiceTuning() = default;

    double m_threshold = -33;
    QString m_account;
};
