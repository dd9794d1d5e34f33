/*
 * Measures how long the voice call page keeps a user waiting, up to an actual paint: from asking
 * for the page to its start button, and from pressing start to a given status text. Each round
 * builds a LabelPaint, triggers the action, runs waitFor until the watcher holds a time, and hands
 * that time to the benchmark library as the round's result. The audio fakes are process-wide, so
 * BenchAudio is declared before the widgets and outlives them.
 */
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "app/surface.h"
#include "bench/bench_runs.h"
#include "call/call.h"
#include "call/call_view.h"
#include "call/voice_tuning.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/pcm_player.h"
#include "bench/bench_service.h"

using namespace Qt::StringLiterals;

namespace {

// Tells when a label named `name` inside `root` paints while it reads `text` (any text when
// empty), and the time of that paint.
class LabelPaint : public QObject
{
public:
    LabelPaint(QWidget *root, QString name, QString text)
        : m_root(root)
        , m_name(std::move(name))
        , m_text(std::move(text))
    {
        // Filtering on the application catches paints of widgets that do not exist yet. The clock
        // starts here too, so build the watcher right before the action to be timed.
        qApp->installEventFilter(this);
        m_clock.start();
    }
    ~LabelPaint() override { qApp->removeEventFilter(this); }
    std::optional<double> seconds;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The first match stands: once a time is recorded, later paints are ignored.
        if (seconds || event->type() != QEvent::Paint || watched->objectName() != m_name)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!m_root->isAncestorOf(widget))
            return false;
        auto *label = qobject_cast<QLabel *>(widget);
        // The start button is no QLabel, so `label` is null for it and only an empty `m_text`
        // accepts it. The filter runs before the widget handles the event, so its own drawing is
        // not in the time.
        if (m_text.isEmpty() || (label && label->text() == m_text))
            seconds = double(m_clock.nsecsElapsed()) / 1e9;
        return false;
    }

private:
    QWidget *m_root;
    QString m_name;
    QString m_text;
    QElapsedTimer m_clock;
};

// The machine's sound devices stay out of it: a fake microphone and speaker on one built-in pair.
struct BenchAudio
{
    Capture::Fake microphone;
    PcmPlayer::Fake speaker;
    BenchAudio()
    {
        AudioSession::shared().resetForTesting();
        AudioSession::shared().setDevicesForTesting(
            {{AudioSession::InputPort::BuiltInMic, u"Built-in Audio"_s, "alsa_input.builtin"}},
            {{AudioSession::Port::Speaker, u"Built-in Audio"_s, "alsa_output.builtin"}});
        Capture::setFakeForTesting(&microphone);
        PcmPlayer::setFakeForTesting(&speaker);
    }
    ~BenchAudio()
    {
        // The fakes are members, destroyed after this body, so the global pointers to them are
        // cleared first.
        PcmPlayer::setFakeForTesting(nullptr);
        Capture::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
    }
};

// Sidebar → Voice: from asking the shell for the page to the first paint of its start button.
void BM_CallPageVoiceToPaint(benchmark::State &state)
{
    BenchData data;
    BenchAudio audio;
    VoiceTuning::shared().resetForTesting();
    call::install();
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins({});
    window.resize(420, 1000);
    window.show();
    // Gets the window's own first showing out of the way before anything is timed.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        LabelPaint painted(&window, u"voice.start"_s, {});
        // Built after the watcher, so constructing the page counts. The unique_ptr deletes it at
        // the end of the round, which also takes it out of the window.
        std::unique_ptr<QWidget> page(Surface(Surface::Voice).view(&window));
        column->addWidget(page.get());
        page->show();
        if (!waitFor([&] { return painted.seconds.has_value(); }, 10000)) {
            state.SkipWithError("the voice page never painted");
            break;
        }
        // Manual time is in seconds: 0.042 is reported as 42 ms. The wait below is therefore not
        // counted.
        state.SetIterationTime(*painted.seconds);
        waitFor([] { return false; }, 100); // the availability check on its way
    }
    Surface::uninstall(Surface::Voice);
    VoiceTuning::shared().resetForTesting();
}
BENCHMARK(BM_CallPageVoiceToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// Start pressed: range(0) 0 measures to "Connecting…" painted, 1 to "Listening to you" painted
// once the stand-in on loopback is ready.
void BM_CallPageStartTo(benchmark::State &state)
{
    const bool listening = state.range(0) == 1;
    BenchData data;
    BenchAudio audio;
    VoiceTuning::shared().resetForTesting();
    CallView page(ChatScope {});
    page.resize(420, 1000);
    page.show();
    if (!waitFor([&] { return page.call() && page.call()->state().available; })) {
        state.SkipWithError("the call never became available");
        return;
    }
    for (auto _ : state) {
        auto *start = page.findChild<QAbstractButton *>(u"voice.start"_s);
        LabelPaint painted(&page, u"voice.status"_s, listening ? u"Listening to you"_s : u"Connecting…"_s);
        start->click();
        if (!waitFor([&] { return painted.seconds.has_value(); }, 10000)) {
            state.SkipWithError("the status never showed");
            break;
        }
        state.SetIterationTime(*painted.seconds);
        // Ends the call so that the next round's click starts a new one.
        page.call()->hangUp();
        waitFor([] { return false; }, 50);
    }
    VoiceTuning::shared().resetForTesting();
}
BENCHMARK(BM_CallPageStartTo)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

} // namespace
