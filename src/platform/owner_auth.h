#pragma once

#include <QString>

#include <QCoroTask>

// The device owner's authentication: on the desktop, the password of the account the app runs
// under, asked in a window-modal dialog and checked by the system's authentication modules. The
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
    // Asks with `reason` as the prompt's line; a dialog closed by the window manager is a cancel.
    virtual QCoro::Task<Answer> authenticate(QString reason) = 0;

    // The desktop's, unless a test put another in place.
    static OwnerAuth &shared();
    // Tests: `auth` answers instead (not owned); null restores the desktop's.
    static void setForTesting(OwnerAuth *auth);
};
