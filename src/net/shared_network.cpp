#include "shared_network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "core/until_quit.h"

namespace {

void end(QNetworkAccessManager *manager)
{
    if (!manager)
        return;
    for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
        // Held by a coroutine or a transfer that deletes it once it has read the outcome: the
        // manager's destructor would delete it under that holder.
        reply->setParent(nullptr);
        reply->abort();
    }
    delete manager;
}

} // namespace

SharedNetwork::SharedNetwork(Setup setup)
    : m_setup(setup)
{ }

QNetworkAccessManager &SharedNetwork::get()
{
    if (!m_manager) {
        auto *made = new QNetworkAccessManager;
        if (m_setup)
            m_setup(*made);
        m_manager = made;
        UntilQuit::atEnd([manager = QPointer<QNetworkAccessManager>(made)] { end(manager); });
    }
    return *m_manager;
}
