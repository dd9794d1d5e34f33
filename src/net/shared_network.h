#pragma once

#include <QPointer>

class QNetworkAccessManager;

// A network manager shared by one kind of request for the whole run: made on first use, with
// `setup` applied, and ended with the application (UntilQuit), so that its HTTP thread never
// outlives the application object. At the end the replies still in flight are aborted, which
// resumes whoever awaits them with a cancelled request, and are then left to their holders
// rather than deleted with the manager under them. Asked again after that, it makes a new one.
class SharedNetwork
{
public:
    using Setup = void (*)(QNetworkAccessManager &);
    explicit SharedNetwork(Setup setup = nullptr);

    QNetworkAccessManager &get();

    // Aborts every request still open on any shared manager, as the end does, but keeps the
    // managers. A test ends with it: Qt's network sends a request again by itself when its
    // connection closes before the answer, and a later test's stand-in, given the same port,
    // would take that request for one of its own.
    static void abortOpenForTesting();

private:
    Setup m_setup;
    QPointer<QNetworkAccessManager> m_manager;
};
