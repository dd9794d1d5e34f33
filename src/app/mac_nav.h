#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "app/mac_page.h"

// The page the user or the code last asked for, process-wide. Pages are switched only by
// writing pick; the shell alone turns it into the shown page. It outlives every shell, so a
// rebuilt window (new language, skin, or the same account signed in again) opens on the page last
// picked; another account starts with nothing picked, as a first sign-in does. Main thread only.
class MacNav : public QObject
{
    Q_OBJECT
public:
    static MacNav &shared();

    const std::optional<MacPage> &pick() const { return m_pick; }
    // Announces only a different page: writing the page already picked changes nothing.
    void setPick(std::optional<MacPage> page);
    // The shell of `account` is built: a pick made for another account is dropped unannounced.
    void enter(const QString &account);

    // Tests: back to a fresh process (nothing picked).
    static void resetForTesting();

Q_SIGNALS:
    void changed();

private:
    MacNav() = default;

    std::optional<MacPage> m_pick;
    QString m_account; // whose shell the pick was made in
};
