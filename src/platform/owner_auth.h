#pragma once

#include <QString>

#include <QCoroTask>

class QWidget;

// The device owner's authentication: on the desktop, the password of the account the app runs
// under, asked in a prompt and checked by the system's authentication modules. The
// password lives only in the dialog's field and the check's buffer, and neither outlives the
// check; it is never logged or shown. Main thread.
class OwnerAuth
{
public:
    enum class Outcome { Success, Cancelled, Failed };
    struct Answer
    {
        Outcome outcome = Outcome::Failed;
        QString text; // why it failed; empty otherwise
    };
    struct Availability
    {
        bool available = false;
        QString reason; // why not, when not
    };

    virtual ~OwnerAuth() = default;
    virtual Availability available() = 0;
    // Asks with `reason` as the prompt's line. With a `host` the prompt is drawn inside that page,
    // over its content, and the rest of the window keeps working; Escape anywhere in the window
    // cancels it, and so does the page going away. Without one it is a window-modal dialog, and
    // one closed by the window manager is a cancel.
    virtual QCoro::Task<Answer> authenticate(QString reason, QWidget *host = nullptr) = 0;

    // The desktop's, unless a test put another in place.
    static OwnerAuth &shared();
    // Tests: `auth` answers instead (not owned); null restores the desktop's.
    static void setForTesting(OwnerAuth *auth);
};
