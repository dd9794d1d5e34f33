#pragma once

#include <QObject>

#include <optional>

// Whether the network path is usable. Follows the system's reachability where Qt has a backend
// for it; without one the path counts as usable (requests then find out for themselves). The
// backend is a plugin that talks to the system's network service, so it is loaded once the first
// page has painted; until then the path counts as usable, and a path found unusable then is
// announced. Main thread only.
class NetworkPath final : public QObject
{
    Q_OBJECT
public:
    static NetworkPath &shared();

    bool usable() const;

    // Tests: the path as given from now on (announced like a change of the system's path);
    // nothing returns to the system's reading.
    void setForTesting(bool usable);

Q_SIGNALS:
    // Every update of the path, also one that repeats the last state.
    void updated(bool usable);

private:
    NetworkPath();
    void follow();
    void systemChanged();

    std::optional<bool> m_forced;
};
