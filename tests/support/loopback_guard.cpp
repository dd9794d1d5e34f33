/*
 * Qt asks the installed factory for a proxy per connection; the factory sorts the host by its text
 * alone and answers with a direct route or a failing one.
 */
#include "support/loopback_guard.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

bool isLoopback(const QString &host)
{
    if (host.isEmpty() || host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

class LoopbackOnly final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName().isEmpty() ? query.url().host() : query.peerHostName();
        if (isLoopback(host))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        const QString asked = query.url().isEmpty() ? host + u':' + QString::number(query.peerPort())
                                                    : query.url().toString();
        // This failure is non-fatal, so control goes on to the return below and the caller still
        // gets a proxy.
        ADD_FAILURE() << "a test asked for an address outside the machine: " << asked.toStdString();
        // Port 1 of the loopback listens to nobody: the request fails without leaving the machine.
        return {QNetworkProxy(QNetworkProxy::Socks5Proxy, u"127.0.0.1"_s, 1)};
    }
};

} // namespace

void guardLoopbackOnly()
{
    // Qt takes ownership of the factory, and a later call replaces it.
    QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnly);
}
