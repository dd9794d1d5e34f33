#pragma once

#include <QObject>

#include <optional>

#include "app/mac_page.h"

// The page the user or the code last asked for, process-wide. Pages are switched only by
// writing pick; the shell alone turns it into the shown page. It outlives every shell, so a
// rebuilt window (new language, skin or sign-in) opens on the page last picked. Main thread only.
class MacNav : public QObject
{
    Q_OBJECT
public:
    static MacNav &shared();

    const std::optional<MacPage> &pick() const { return m_pick; }
    // Announces only a different page: writing the page already picked changes nothing.
    void setPick(std::optional<MacPage> page);

    // Tests: back to a fresh process (nothing picked).
    static void resetForTesting();

Q_SIGNALS:
    void changed();

private:
    MacNav() = default;

    std::optional<MacPage> m_pick;
};
