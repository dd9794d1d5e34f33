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

void MacNav::resetForTesting()
{
    shared().m_pick.reset();
}
