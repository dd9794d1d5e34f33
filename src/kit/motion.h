#pragma once

#include <QObject>

// Linux desktops have no common reduce-motion setting to read: the app keeps its own switch,
// which every animation reads at the moment it would start, and which a running animation can
// follow through changes().
namespace Motion {

inline constexpr auto reduceKey = "qv.reduceMotion";

bool reduced();
// Stores the switch; followers hear of it only when it actually turns.
void setReduced(bool reduced);

class Changes : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void changed(bool reduced);
};
// The one sender of the switch's turns, for the whole run.
Changes &changes();

} // namespace Motion
