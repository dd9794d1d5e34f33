#include "mac_nav.h"

MacNav &MacNav::shared()
{
    static MacNav nav;
    return nav;
}

void MacNav::setPick(std::optional<MacPage> page)
{
    if (page == m_pick)
        return;
    m_pick = page;
    Q_EMIT changed();
}

void MacNav::enter(const QString &account)
{
    // A pick made before the first shell (a tapped notification at start) is the first account's.
    if (!m_account.isEmpty() && account != m_account)
        m_pick.reset();
    m_account = account;
}

void MacNav::resetForTesting()
{
    shared().m_pick.reset();
    shared().m_account.clear();
}
