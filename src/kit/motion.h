#pragma once

#include <QObject>

#include <optional>

class QTimer;
class QWidget;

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

// Seconds without a key, a click, a wheel turn or a move of the pointer in the app after which
// moving drawings hold still: a page left open on an idle desktop spends nothing on a scene nobody
// sees.
inline constexpr double stillAfter = 20;
// Whether the app has had no input from the window system for stillAfter seconds of the app's
// clock (also before any input at all).
bool settled();

// The time of one drawing that moves with a clock of its own: `frames` runs only while `widget`
// shows, motion is not reduced and someone is at the app (settled() is false). Once the app is
// left alone the time holds the moment it had reached, and at the next input it goes on from
// there without a jump. The drawing calls follow() when it shows, when the switch turns and when
// a frame comes due while settled(); it stops `frames` itself when it hides.
class Hold
{
public:
    // `now` is the drawing's own clock, in seconds.
    Hold(QWidget &widget, QTimer &frames, double (*now)());
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

    // The time the drawing shows now, whatever the switch: what reduced motion shows is the
    // drawing's own choice.
    double time() const;
    // Starts or stops the frames and holds or lets go of the time as things stand now.
    void follow();

private:
    QWidget &m_widget;
    QTimer &m_frames;
    double (*m_now)();
    // While settled: the moment the drawing holds. m_lag is how far behind its clock the drawing
    // runs after its holds, so that it goes on where it stopped.
    std::optional<double> m_held;
    double m_lag = 0;
};

} // namespace Motion
