#pragma once

#include <QList>
#include <QObject>

// Where the device's position comes from. Callers read the authorization, ask for it, ask for
// one position and hear the outcome through the signals, which may be emitted on any thread.
// The shared source is the system's; tests install one they drive.
class LocationSource : public QObject
{
    Q_OBJECT
public:
    enum class Authorization { NotDetermined, Restricted, Denied, Authorized };
    Q_ENUM(Authorization)

    struct Fix
    {
        double latitude = 0;
        double longitude = 0;
        double horizontalAccuracy = -1; // metres; negative when unknown
        double timestamp = 0; // seconds since 1970 on the app clock
    };

    using QObject::QObject;

    static LocationSource &shared();
    // Tests: `source` answers from now on (the caller keeps it); nullptr, or the source's end,
    // brings back the system's.
    static void setSharedForTesting(LocationSource *source);

    virtual Authorization authorization() const = 0;
    // Asks the user for access while the app is in use; the answer comes as authorizationChanged.
    virtual void requestWhenInUse() = 0;
    // Asks for one position at about a hundred metres; answered by located or failed.
    virtual void requestLocation() = 0;

Q_SIGNALS:
    // Oldest first.
    void located(QList<LocationSource::Fix> fixes);
    // `refused`: the user or the system has refused access.
    void failed(bool refused);
    void authorizationChanged();
};
