#include "shared_network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "core/until_quit.h"

namespace {

QList<QPointer<QNetworkAccessManager>> &made()
{
    static QList<QPointer<QNetworkAccessManager>> managers;
    return managers;
}

void abortOpen(QNetworkAccessManager *manager)
{
    QList<QPointer<QNetworkReply>> open;
    for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
        if (!reply->isFinished())
            open.append(reply);
    }
    // An abort resumes the reply's waiter at once, which may delete other replies.
    for (const QPointer<QNetworkReply> &reply : open) {
        if (reply)
            reply->abort();
    }
}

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
        ::made().removeAll(nullptr);
        ::made().append(made);
        UntilQuit::atEnd([manager = QPointer<QNetworkAccessManager>(made)] { end(manager); });
    }
    return *m_manager;
}

void SharedNetwork::abortOpenForTesting()
{
    for (const QPointer<QNetworkAccessManager> &manager : QList(made())) {
        if (manager)
            abortOpen(manager);
    }
}
