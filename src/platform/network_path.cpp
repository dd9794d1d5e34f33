#include "platform/network_path.h"

#include <QNetworkInformation>

#include "platform/first_paint.h"

NetworkPath &NetworkPath::shared()
{
    static NetworkPath *path = new NetworkPath; // lives to the end of the process
    return *path;
}

NetworkPath::NetworkPath()
{
    FirstPaint::after(this, [this] { follow(); });
}

void NetworkPath::follow()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    auto *information = QNetworkInformation::instance();
    if (!information)
        return;
    connect(information, &QNetworkInformation::reachabilityChanged, this, &NetworkPath::systemChanged);
    // Until now the path counted as usable.
    if (!usable())
        systemChanged();
}

bool NetworkPath::usable() const
{
    if (m_forced)
        return *m_forced;
    const auto *information = QNetworkInformation::instance();
    if (!information)
        return true;
    const auto reachability = information->reachability();
    // Unknown (no reading yet) counts as usable: the request will tell.
    return reachability == QNetworkInformation::Reachability::Online
        || reachability == QNetworkInformation::Reachability::Unknown;
}

void NetworkPath::setForTesting(bool usable)
{
    m_forced = usable;
    Q_EMIT updated(usable);
}

void NetworkPath::systemChanged()
{
    if (!m_forced)
        Q_EMIT updated(usable());
}
