/*
 * Measures frame lateness and main-thread CPU time during scroll gestures and sums them up for a
 * client report. Scroll bar movement reaches began(), which creates a frame link; the link's ticks
 * feed account() until ended() destroys it, adds the CPU time and tries to report. One State
 * object, used without a lock, holds the running figures, and the existence of its link is what
 * marks a gesture as under way. Figures outlive a gesture and add up until a report takes them.
 */
#include "scroll_hitch.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <limits>
#include <sys/resource.h>

#include "core/clock.h"
#include "net/api.h"
#include "app/client_report.h"
#include "app/run_note.h"

using namespace Qt::StringLiterals;

namespace ScrollHitch {

namespace {

constexpr double reportEvery = 600.0; // seconds between reports at least
constexpr double defaultFrame = 1.0 / 60.0;
constexpr int idleAfter = 200; // ms without movement that end a gesture
const QStringList heats {u"nominal"_s, u"fair"_s, u"serious"_s, u"critical"_s};

double screenRate()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60.0;
}

// A precise timer at the screen's refresh rate on the main thread. Its ticks come late
// exactly when the main thread is too busy (painting, layout, blocking work) to keep up,
// which is what a frame that misses its display time means.
class TimerLink final : public FrameLink
{
public:
    TimerLink()
        : m_frame(1.0 / screenRate())
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        // Whole milliseconds: 60 Hz gives 16.67, rounded to 17. Above 2000 Hz the rounding gives
        // 0, which would fire on every pass of the event loop, hence the lower bound of 1.
        m_timer.setInterval(std::max(1, int(std::lround(m_frame * 1000))));
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const auto since = std::chrono::steady_clock::now().time_since_epoch();
            const double now = std::chrono::duration<double>(since).count();
            tick(now, now + m_frame);
        });
        m_timer.start();
    }

private:
    double m_frame;
    QTimer m_timer;
};

// Linux reports neither a low-power mode nor a thermal state to applications.
bool lowPowerMode()
{
    return false;
}
int thermalState()
{
    return 0;
}

// User plus system CPU time of the calling thread, so both readings of a gesture have to be taken
// on the main thread. Only the difference between two readings means anything.
double mainThreadCpu()
{
    rusage usage {};
    if (::getrusage(RUSAGE_THREAD, &usage) != 0)
        return 0;
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct State
{
    Tally tally;
    Scene scene;
    double busyFrom = 0;
    double last = 0; // the previous frame of this gesture; 0 before the first
    std::unique_ptr<FrameLink> link;
    // Minus infinity makes the time since the last report infinite, so the interval never holds
    // back the first one.
    double lastReport = -std::numeric_limits<double>::infinity();
    bool observing = false;
    LinkMaker maker;
};

State &state()
{
    static State shared;
    return shared;
}

void report(bool leaving)
{
    State &s = state();
    if (!s.tally.enough(leaving))
        return;
    const double now = Clock::shared().now();
    if (now - s.lastReport < reportEvery)
        return; // the figures keep adding up into the next report
    s.lastReport = now;
    const QString heat = heats.at(std::clamp(thermalState(), 0, int(heats.size()) - 1));
    QJsonObject report {
        {u"kind"_s, u"scroll"_s},
        {u"reason"_s, s.tally.text(heat, qRound(screenRate()))},
        {u"surface"_s, s.tally.worstScene.surface},
        {u"build"_s, API::userAgent()},
        {u"os"_s, RunNote::systemVersion()},
        {u"foreground"_s, true},
    };
    s.tally.restart();
    ClientReport::post(std::move(report)); // a report that is not accepted is not kept
}

void observeBackground()
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!gui)
        return;
    QObject::connect(gui, &QGuiApplication::applicationStateChanged, gui, [](Qt::ApplicationState now) {
        if (now != Qt::ApplicationHidden && now != Qt::ApplicationSuspended)
            return;
        // Must come first: it adds the CPU time of a gesture still under way. It also tries the 30
        // s limit itself; if that sends a report, the tally is empty again and the call below
        // returns at once. With 12 s gathered, only the call below can send.
        ended();
        report(true);
    });
}

// Turns scroll bar movement into gestures. Each value change restarts the idle timer, so changes
// at 0, 150 and 300 ms make one gesture that ends at about 500 ms. A value set by code counts like
// one set by the user.
class PhaseWatch : public QObject
{
public:
    PhaseWatch(QAbstractScrollArea *area, std::function<Scene()> scene)
        : QObject(area)
        , m_scene(std::move(scene))
    {
        m_idle.setSingleShot(true);
        m_idle.setInterval(idleAfter);
        connect(&m_idle, &QTimer::timeout, this, [this] {
            m_moving = false;
            ended();
        });
        for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
            connect(bar, &QScrollBar::valueChanged, this, [this] { moved(); });
    }
    ~PhaseWatch() override
    {
        // An area destroyed in mid-gesture takes the idle timer with it; without this call the
        // link would go on ticking.
        if (m_moving)
            ended();
    }

private:
    void moved()
    {
        m_moving = true;
        began(m_scene ? m_scene() : Scene());
        m_idle.start();
    }

    std::function<Scene()> m_scene;
    QTimer m_idle;
    bool m_moving = false;
};

} // namespace

// A frame is late when its gap exceeds 1.5 times the expected one. With 20 ms expected, a gap of
// 28 ms only adds to frames and seconds, while one of 120 ms also adds 100 ms to hitch and counts
// in both over50 and over100.
void Tally::account(double gap, double expected, const Scene &scene)
{
    frames += 1;
    seconds += gap;
    if (gap - expected <= 0.5 * expected)
        return;
    late += 1;
    hitch += gap - expected;
    if (gap >= 0.05)
        over50 += 1;
    if (gap >= 0.1)
        over100 += 1;
    if (gap > worst) {
        worst = gap;
        worstScene = scene;
    }
}

bool Tally::enough(bool leaving) const
{
    return seconds >= (leaving ? 3.0 : 30.0);
}

QString Tally::text(const QString &heat, int hz) const
{
    // Every figure is cut to a whole number; `seconds` is at least 3 whenever this is asked.
    const auto whole = [](double value) { return QString::number(qint64(std::trunc(value))); };
    // For example, 0.45 s of lateness in 30 s of scrolling gives 15 ms/s, and 6 s of CPU time
    // gives a share of 20%.
    const double perSecond = seconds > 0 ? hitch * 1000 / seconds : 0;
    const double share = seconds > 0 ? busy * 100 / seconds : 0;
    return u"scrolled "_s + whole(seconds) + u"s in "_s + QString::number(gestures) + u" gestures: "_s
        + whole(hitch * 1000) + u"ms late ("_s + whole(perSecond) + u"ms/s), worst frame "_s
        + whole(worst * 1000) + u"ms with "_s + QString::number(worstScene.lanes) + u" tasks running and "_s
        + QString::number(worstScene.rows) + u" rows drawn; "_s + QString::number(late) + u" of "_s
        + QString::number(frames) + u" frames late, "_s + QString::number(over50) + u" over 50ms, "_s
        + QString::number(over100) + u" over 100ms; main thread busy "_s + whole(share) + u"%; low_power="_s
        + (lowPower ? u"1"_s : u"0"_s) + u" heat="_s + heat + u" hz="_s + QString::number(hz);
}

void Tally::restart()
{
    const Scene keep = worstScene;
    *this = Tally();
    worstScene = keep;
}

void began(const Scene &scene)
{
    State &s = state();
    // Taken in mid-gesture too, so a late frame is booked to the latest scene.
    s.scene = scene;
    if (s.link)
        return; // already measuring this gesture
    s.tally.gestures += 1;
    s.tally.lowPower = s.tally.lowPower || lowPowerMode();
    // Zero makes the first tick only set the starting point; otherwise the pause since the
    // previous gesture would count as one huge frame.
    s.last = 0;
    s.busyFrom = mainThreadCpu();
    s.link = s.maker ? s.maker() : std::make_unique<TimerLink>();
    if (!s.observing) {
        s.observing = true;
        observeBackground();
    }
}

void ended()
{
    State &s = state();
    if (!s.link)
        return;
    s.link.reset();
    // A failed second CPU reading is 0 and would make the difference negative; the bound keeps it
    // from eating into earlier gestures.
    s.tally.busy += std::max(0.0, mainThreadCpu() - s.busyFrom);
    report(false);
}

void tick(double timestamp, double target)
{
    State &s = state();
    if (!s.link)
        return; // a tick that was already queued when the gesture ended
    if (s.last > 0) {
        const double expected = target - timestamp > 0 ? target - timestamp : defaultFrame;
        s.tally.account(timestamp - s.last, expected, s.scene);
    }
    s.last = timestamp;
}

void follow(QAbstractScrollArea *area, std::function<Scene()> scene)
{
    new PhaseWatch(area, std::move(scene)); // owned by the area
}

const Tally &tally()
{
    return state().tally;
}

void setLinkMakerForTesting(LinkMaker maker)
{
    state().maker = std::move(maker);
}

void resetForTesting()
{
    State &s = state();
    // The connection to the application outlives the reset, so its flag must too, or the next
    // began() would connect a second time.
    const bool observing = s.observing;
    LinkMaker maker = std::move(s.maker);
    s = State();
    s.observing = observing;
    s.maker = std::move(maker);
}

} // namespace ScrollHitch
