#pragma once

#include <QString>

#include <functional>
#include <memory>

class QAbstractScrollArea;

// How smoothly lists scroll on this machine. While the user scrolls, a frame link ticks once
// per frame; frames that come too late are counted and their lateness summed, and the main
// thread's CPU time during the gestures is measured. After 30 s of measured scrolling (3 s
// when the app goes to the background), at most once every 10 minutes, the figures go to the
// service as a "scroll" client report. Main thread only.
namespace ScrollHitch {

// What was on screen.
struct Scene
{
    QString surface = QStringLiteral("chat"); // "chat", "project chat"
    int lanes = 0; // live task lanes shown
    int rows = 0; // rows the list draws
    bool operator==(const Scene &) const = default;
};

// The figures gathered since the last report.
struct Tally
{
    qint64 frames = 0;
    double seconds = 0; // sum of the measured frame gaps
    qint64 late = 0;
    double hitch = 0; // sum over late frames of their lateness
    double worst = 0; // the longest late frame gap
    Scene worstScene;
    qint64 over50 = 0;
    qint64 over100 = 0;
    qint64 gestures = 0;
    bool lowPower = false;
    double busy = 0; // main-thread CPU seconds during the gestures

    // One measured frame, `gap` seconds after the previous one, `expected` seconds being due.
    void account(double gap, double expected, const Scene &scene);
    // Enough scrolling for a report: 3 s when the app is leaving, else 30 s.
    bool enough(bool leaving) const;
    QString text(const QString &heat, int hz) const;
    // Starts counting for the next report; the worst frame's scene stays.
    void restart();
};

// The list calls began each time its scroll phase becomes anything but idle (several times in
// one gesture, each time with the current scene) and ended when the phase becomes idle.
void began(const Scene &scene);
void ended();
// The frame link's callback: this frame's time and the next frame's due time, in seconds.
void tick(double timestamp, double target);

// Drives began/ended from a scroll area: movement of either scroll bar begins (or continues)
// a gesture with the scene `scene` gives, and a short pause in movement ends it.
void follow(QAbstractScrollArea *area, std::function<Scene()> scene);

// Ticks once per frame while a gesture is measured; destroying it stops the ticks.
class FrameLink
{
public:
    virtual ~FrameLink() = default;
};
using LinkMaker = std::function<std::unique_ptr<FrameLink>()>;

// Tests: the figures so far, a link of their own (empty: the screen's), and a fresh start.
const Tally &tally();
void setLinkMakerForTesting(LinkMaker maker);
void resetForTesting();

} // namespace ScrollHitch
