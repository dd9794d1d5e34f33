/*
 * Runs one hands-free session over a web socket, driven by a phase that starts and ends at off.
 * Starting shows the bar, opens the audio session and the microphone, and only then connects; once
 * connected, the screen goes out and listening begins. Audio and screen descriptions go up as JSON
 * text, while incoming frames ask for speech or move the phase. A lost line closes everything and
 * waits for a reconnect, which a ticket ties to the session that asked for it. Phase changes go
 * through one setter, which also keeps the shared audio session's held flag in step.
 */
#include "chat/pilot/voice_pilot.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <exception>

#include "core/clock.h"
#include "core/lang.h"
#include "net/api.h"
#include "platform/audio_devices.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/speech.h"
#include "chat/store/chat_socket.h"
#include "chat/pilot/music_in_ears.h"
#include "chat/pilot/pilot_bar.h"
#include "chat/pilot/screen_glide.h"
#include "chat/pilot/voice_overlay_window.h"

#ifndef HOLLOWQUAY_PILOT_PATH
#define HOLLOWQUAY_PILOT_PATH "webapi/pilot"
#endif

using namespace Qt::StringLiterals;

// Coroutines log through qWarning(lcPilot) and the like: the loop of qCWarning holds a type of
// Qt's anonymous namespace, which a coroutine frame may not hold in a unity build.
Q_LOGGING_CATEGORY(lcPilot, "qv.chat.pilot")

namespace {

constexpr double sampleRate = 24000;
constexpr int silenceBytes = 4800; // 100 ms of 16-bit mono at 24 kHz
constexpr double silenceEvery = 0.1;
constexpr int mostControls = 90;
constexpr int mostTexts = 50;
constexpr int shotsKept = 6;
constexpr int keepAliveMs = 20000;
constexpr int openTimeoutMs = 15000;
constexpr int lookEveryMs = 1000; // how often an open line checks whether the screen changed
constexpr double recoverAfter = 0.4;
constexpr int barHeight = 48;

QString pilotPath()
{
    return QString::fromUtf8(HOLLOWQUAY_PILOT_PATH);
}

// One line of the screen's key: what a listener would notice changing.
QString keyLine(const QJsonObject &item)
{
    // The state has three forms: true, false, or empty for an item that has none. An item of kind
    // toggle, label Sound, on, near Settings gives "toggle|Sound|true|Settings"; without a state
    // it gives "toggle|Sound||Settings".
    const QJsonValue on = item.value(u"on"_s);
    return item.value(u"kind"_s).toString() + u'|' + item.value(u"label"_s).toString() + u'|'
        + (on.isBool() ? (on.toBool() ? u"true"_s : u"false"_s) : QString()) + u'|'
        + item.value(u"near"_s).toString();
}

QString troubleText(const Capture::Trouble &trouble)
{
    if (trouble.kind == Capture::Trouble::Kind::NoInput)
        return Capture::noneFound();
    return L::t(u"לא ניתן להפעיל את המיקרופון."_s, u"The microphone could not be started."_s,
        u"Не удалось включить микрофон."_s);
}

// The widget the bar stands over: the app's main window, also while a dialog over it is read.
QWidget *hostWindow()
{
    // Climbs from the window being read through its owners until one has no parent. With nothing
    // to read the result is null, and the bar then stands without a host.
    QWidget *read = ScreenReader::window();
    while (read && read->parentWidget())
        read = read->parentWidget()->window();
    return read;
}

} // namespace

bool VoicePilot::Phase::engaged() const
{
    return kind == Kind::Listening || kind == Kind::Thinking || kind == Kind::Acting || kind == Kind::Reading;
}

namespace {

VoicePilot *madePilot = nullptr;

} // namespace

VoicePilot &VoicePilot::shared()
{
    static VoicePilot *pilot = madePilot = new VoicePilot(); // lives as long as the process
    return *pilot;
}

VoicePilot *VoicePilot::ifMade()
{
    return madePilot;
}

VoicePilot::VoicePilot()
    : m_keeper(new QTimer(this))
    , m_openTimeout(new QTimer(this))
    , m_look(new QTimer(this))
{
    m_keeper->setInterval(keepAliveMs);
    connect(m_keeper, &QTimer::timeout, this, [this] {
        if (m_socket)
            m_socket->ping();
    });
    m_openTimeout->setSingleShot(true);
    m_openTimeout->setInterval(openTimeoutMs);
    // Only aborts. lineLost clears m_opening when the socket reports its end, and starts the next
    // try from there.
    connect(m_openTimeout, &QTimer::timeout, this, [this] {
        if (m_opening)
            m_opening->abort();
    });
    m_look->setInterval(lookEveryMs);
    connect(m_look, &QTimer::timeout, this, [this] { pushScreen(false); });

    ScreenGlide::shared().onEnd = [] { VoicePilot::shared().pushScreen(true); };
}

VoicePilot::~VoicePilot()
{
    AudioSession::shared().setVoiceHeld(false);
}

void VoicePilot::setPhase(Phase phase)
{
    // Written on every call, not only on a change, so the session never lags the phase.
    AudioSession::shared().setVoiceHeld(phase.kind != Phase::Kind::Off);
    // The message is part of the comparison, so a second failure with other words still reaches
    // the listeners.
    if (m_phase == phase)
        return;
    m_phase = std::move(phase);
    Q_EMIT changed();
}

void VoicePilot::setMuted(bool muted)
{
    if (m_muted == muted)
        return;
    m_muted = muted;
    Q_EMIT changed();
    if (m_phase.kind == Phase::Kind::Off || m_phase.kind == Phase::Kind::Failed)
        return;
    // The microphone and the silence loop swap places.
    closeEars();
    try {
        startEars();
    } catch (const std::exception &trouble) {
        qCWarning(lcPilot) << "microphone:" << trouble.what();
        const auto *capture = dynamic_cast<const Capture::Trouble *>(&trouble);
        fail(capture ? troubleText(*capture)
                     : troubleText(Capture::Trouble(Capture::Trouble::Kind::Failed, {})));
    }
}

// ---- starting and stopping

void VoicePilot::toggle()
{
    // A failed pilot counts as running: the first toggle closes the bar and goes to off, the
    // second starts afresh.
    if (m_phase.kind == Phase::Kind::Off)
        start();
    else
        stop();
}

void VoicePilot::start()
{
    if (m_phase.kind != Phase::Kind::Off)
        return;
    // Set first, so that a second start() during the steps below returns at once and the audio
    // session is marked as held before it is opened.
    setPhase(Phase {Phase::Kind::Connecting, {}});
    // A voice of its own for each line: the synthesizer is made when the pilot is first needed,
    // not when something merely asks about its phase.
    m_speaker = std::make_unique<Speaker>();
    connect(m_speaker.get(), &Speaker::finished, this, [this] { speechEnded(false); });
    connect(m_speaker.get(), &Speaker::cancelled, this, [this] { speechEnded(true); });
    showBar();
    if (openEars())
        openLine();
}

bool VoicePilot::openEars()
{
    try {
        openSession(u"pilot"_s);
        startEars();
        return true;
    } catch (const Capture::Trouble &trouble) {
        qCWarning(lcPilot) << "microphone:" << trouble.what();
        fail(troubleText(trouble));
    } catch (const AudioSession::Failed &refused) {
        qCWarning(lcPilot) << "audio session:" << refused.what();
        fail(troubleText(Capture::Trouble(Capture::Trouble::Kind::Failed, refused.reason)));
    }
    return false;
}

void VoicePilot::openSession(const QString &by)
{
    MusicInEars::open(AudioSession::Mode::Default,
        AudioSession::Option::AllowBluetooth | AudioSession::Option::DefaultToSpeaker, by);
}

void VoicePilot::fail(QString message)
{
    // closeLine comes first, so that the failed phase is the last one set. The bar stays up with
    // the message, and the audio session stays marked as held until stop().
    closeLine();
    setPhase(Phase::failed(std::move(message)));
}

void VoicePilot::stop()
{
    // After a stop and a quick new start the phase is connecting again, so a reconnect still
    // asleep from the old session can tell only by its dropped ticket that it must not open a
    // second line.
    m_sessions.drop();
    m_retries = 0;
    closeLine();
    setPhase(Phase {});
    // setPhase signals while the mute flag still stands, so clearing the flag afterwards needs a
    // signal of its own at the end.
    const bool wasMuted = m_muted;
    m_muted = false;
    m_heard.clear();
    m_flash.clear();
    // Hidden at once but deleted from the event loop, so a stop asked for inside the bar does not
    // destroy a widget whose handler is still running.
    if (m_bar) {
        m_bar->hide();
        m_bar->deleteLater();
        m_bar = nullptr;
    }
    // Runs with m_bar already null, which is what makes it give the top margin back and let go of
    // the host.
    applyInsets();
    try {
        AudioSession::shared().setActive(false, true);
    } catch (const AudioSession::Failed &) {
        // others may resume late; nothing of ours depends on it
    }
    if (wasMuted)
        Q_EMIT changed();
}

// ---- the line

void VoicePilot::openLine()
{
    API::Socket line;
    try {
        line = API::socket(pilotPath());
    } catch (const std::exception &) {
        fail(L::t(u"יש להתחבר כדי להשתמש בטייס הקולי."_s, u"Sign in to use the voice pilot."_s,
            u"Войдите, чтобы пользоваться голосовым пилотом."_s));
        return;
    }
    // Ownership passes from the smart pointer to the Qt parent; the close paths later free the
    // socket with deleteLater.
    QWebSocket *socket = line.socket.release();
    socket->setParent(this);
    m_opening = socket;
    // Each handler carries its own socket, so a signal from a connection already given up can be
    // told from one of the current connection.
    connect(socket, &QWebSocket::connected, this, [this, socket] { lineOpened(socket); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { lineLost(socket); });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &frame) {
        if (socket == m_socket)
            take(frame);
    });
    m_openTimeout->start();
    socket->open(line.request);
}

void VoicePilot::lineOpened(QWebSocket *socket)
{
    if (socket != m_opening)
        return;
    m_opening = nullptr;
    m_openTimeout->stop();
    m_socket = socket;
    m_keeper->start();
    m_look->start();
    // Forced, because the phase is still connecting here and an unforced push would return without
    // sending. m_socket must be set by now, or nothing goes out.
    pushScreen(true);
    if (m_phase.kind == Phase::Kind::Connecting)
        setPhase(Phase {Phase::Kind::Listening, {}});
    else
        Q_EMIT changed();
}

void VoicePilot::lineLost(QWebSocket *socket)
{
    if (socket == m_opening) {
        m_opening = nullptr;
        m_openTimeout->stop();
    } else if (socket == m_socket) {
        m_socket = nullptr;
    } else {
        return; // a line given up before it ended
    }
    socket->disconnect(this);
    socket->deleteLater();
    if (m_phase.kind == Phase::Kind::Off || m_phase.kind == Phase::Kind::Failed)
        return;
    qCInfo(lcPilot) << "line lost; reconnecting";
    closeLine();
    setPhase(Phase {Phase::Kind::Connecting, {}});
    // Counted before the wait is worked out, so the first loss passes 1 to reconnectWait and a
    // second in a row passes 2; a JSON object from the service sets the count back to 0.
    ++m_retries;
    QCoro::connect(reconnect(m_sessions.current(), ChatSocket::reconnectWait(m_retries)), this, [] {});
}

QCoro::Task<> VoicePilot::reconnect(NewestStamp::Ticket session, double wait)
{
    co_await Clock::shared().sleep(wait);
    // Things may have moved on during the sleep: the pilot stopped, failed, or got another
    // connection. One of these is enough to give up.
    if (!m_sessions.isNewest(session) || m_phase.kind != Phase::Kind::Connecting || m_socket || m_opening)
        co_return;
    if (openEars())
        openLine();
}

void VoicePilot::closeLine()
{
    m_keeper->stop();
    m_look->stop();
    if (m_work) {
        m_work->request_stop();
        m_work.reset();
    }
    closeEars();
    if (m_opening) {
        // The member is emptied and the handlers cut off before the abort, so the end of this
        // socket does not reach lineLost and start a reconnect.
        QWebSocket *opening = std::exchange(m_opening, nullptr);
        m_openTimeout->stop();
        opening->disconnect(this);
        opening->abort();
        opening->deleteLater();
    }
    if (m_socket) {
        QWebSocket *socket = std::exchange(m_socket, nullptr);
        socket->disconnect(this);
        socket->close(QWebSocketProtocol::CloseCodeNormal);
        socket->deleteLater();
    }
    ScreenGlide::shared().stop();
    // Ending speech can bring speechEnded, which may move the phase from reading to listening. The
    // callers set their own phase after closeLine, so theirs stands.
    if (m_speaker)
        m_speaker->stopNow();
    m_speaking = false;
    m_shots.clear();
    m_sentKey.clear();
    m_pending = 0;
}

void VoicePilot::send(const QJsonObject &object)
{
    if (!m_socket)
        return;
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// What the service says. Frames that are not JSON objects, or of a type we do not know, are
// passed over: a newer service may say more than this client understands.
void VoicePilot::take(const QString &frame)
{
    const QJsonDocument document = QJsonDocument::fromJson(frame.toUtf8());
    if (!document.isObject())
        return;
    m_retries = 0; // the service answered: the line works again
    const QJsonObject object = document.object();
    const QString type = object.value(u"type"_s).toString();
    if (type == u"speak"_s) {
        const QString text = object.value(u"text"_s).toString().trimmed();
        // While a note records the pilot keeps quiet.
        if (text.isEmpty() || m_recording || !m_phase.engaged() || !m_speaker)
            return;
        ++m_queuedUtterances;
        m_speaking = true;
        setPhase(Phase {Phase::Kind::Reading, {}});
        m_speaker->speak(text, L::code());
        Q_EMIT changed();
    } else if (type == u"phase"_s) {
        if (!m_phase.engaged())
            return;
        static const QHash<QString, Phase::Kind> named {{u"listening"_s, Phase::Kind::Listening},
            {u"thinking"_s, Phase::Kind::Thinking}, {u"acting"_s, Phase::Kind::Acting},
            {u"reading"_s, Phase::Kind::Reading}};
        const auto found = named.constFind(object.value(u"phase"_s).toString());
        if (found != named.constEnd())
            setPhase(Phase {*found, {}});
    }
}

// ---- the screen

void VoicePilot::pushScreen(bool force)
{
    if (!m_socket)
        return;
    if (m_phase.kind == Phase::Kind::Connecting && !force)
        return;
    const ScreenShot shot = ScreenReader::read();
    const bool moving = ScreenGlide::shared().running();
    const QJsonObject screen = wire(shot);

    // The key is built from the screen as sent, so items cut off by the limits do not count as a
    // change, while a new order does. One item on a page titled Chats gives
    // "toggle|Sound|true|Settings#false#Chats". The scroll, back and keyboard flags are not part
    // of it.
    QStringList lines;
    for (const QJsonValue &item : screen.value(u"items"_s).toArray())
        lines.append(keyLine(item.toObject()));
    const QString key = lines.join(u'\n') + u'#' + (moving ? u"true"_s : u"false"_s) + u'#' + shot.title;
    if (!force && key == m_sentKey)
        return;
    m_sentKey = key;
    const int seq = remember(shot);
    send({{u"type"_s, u"screen"_s}, {u"seq"_s, seq}, {u"screen"_s, screen}, {u"moving"_s, moving}});
}

int VoicePilot::remember(const ScreenShot &shot)
{
    ++m_seq;
    m_shots.insert(m_seq, shot);
    // Drops the entry that has just fallen out of range: storing 7 removes 1 and leaves 2 to 7. Up
    // to 6 there is nothing to remove.
    m_shots.remove(m_seq - shotsKept);
    return m_seq;
}

QJsonObject VoicePilot::wire(const ScreenShot &shot)
{
    QList<const ScreenItem *> chosen;
    int controls = 0;
    int texts = 0;
    for (const ScreenItem &item : shot.items) {
        if (item.kind == ScreenItem::Kind::Text) {
            // The old count is compared and then raised: the 50th text sees 49 and is taken, the
            // 51st sees 50 and is left out.
            if (texts++ < mostTexts)
                chosen.append(&item);
        } else if (controls++ < mostControls) {
            chosen.append(&item);
        }
    }
    std::stable_sort(
        chosen.begin(), chosen.end(), [](const ScreenItem *a, const ScreenItem *b) { return a->id < b->id; });
    QJsonArray items;
    for (const ScreenItem *item : std::as_const(chosen)) {
        QJsonObject object = item->wire();
        const QString near = shot.context(*item);
        if (!near.isEmpty())
            object.insert(u"near"_s, near);
        items.append(object);
    }
    return {{u"title"_s, shot.title}, {u"items"_s, items}, {u"canScroll"_s, shot.canScroll},
        {u"canGoBack"_s, shot.canGoBack}, {u"keyboard"_s, shot.keyboardUp}};
}

// ---- recording and speech

void VoicePilot::standBy(bool forRecording)
{
    if (m_recording == forRecording)
        return;
    m_recording = forRecording;
    Q_EMIT changed();
    if (!m_phase.engaged())
        return;
    if (forRecording) {
        if (m_work) {
            m_work->request_stop();
            m_work.reset();
        }
        m_heard.clear();
        m_flash.clear();
        if (m_flashTask) {
            m_flashTask->request_stop();
            m_flashTask.reset();
        }
    }
    send({{u"type"_s, u"recording"_s}, {u"on"_s, forRecording}});
    if (forRecording)
        halt();
    else
        pushScreen(true);
}

void VoicePilot::halt()
{
    ScreenGlide::shared().stop();
    if (m_speaker && m_speaker->speaking())
        m_speaker->stopNow();
    m_speaking = false;
    m_queuedUtterances = 0;
    send({{u"type"_s, u"speaking"_s}, {u"on"_s, false}});
    if (m_phase.kind == Phase::Kind::Off || m_phase.kind == Phase::Kind::Connecting) {
        pushScreen(true);
        return;
    }
    setPhase(Phase {Phase::Kind::Listening, {}});
    pushScreen(true);
}

void VoicePilot::speechEnded(bool cancelled)
{
    // Two queued utterances count 2, 1, 0, and only at 0 is the service told that speech is over.
    // A cancel drops the whole queue, and the floor at 0 absorbs an end that arrives after halt()
    // has cleared the count.
    m_queuedUtterances = cancelled ? 0 : std::max(0, m_queuedUtterances - 1);
    if (m_queuedUtterances != 0 || !m_speaking)
        return;
    m_speaking = false;
    send({{u"type"_s, u"speaking"_s}, {u"on"_s, false}});
    // If the service moved the phase on during the speech, say to acting, that phase stays.
    if (m_phase.kind == Phase::Kind::Reading)
        setPhase(Phase {Phase::Kind::Listening, {}});
    Q_EMIT changed();
}

// ---- the microphone

void VoicePilot::startEars()
{
    if (m_muted) {
        startHush();
        return;
    }
    if (!m_devices) {
        // Devices coming or going stand for the audio interruptions of other platforms. Watched
        // from the first time the pilot listens: the watch connects to the sound server.
        m_devices = new AudioDevices(this);
        connect(m_devices, &AudioDevices::inputsChanged, this, &VoicePilot::audioChanged);
        connect(m_devices, &AudioDevices::outputsChanged, this, &VoicePilot::audioChanged);
    }
    // Held locally until start() has returned, so a throw leaves m_capture null and frees the
    // half-started capture.
    auto capture = std::make_unique<Capture>(sampleRate);
    // Chunks come on the capture's thread; the pilot lives for the whole process, so handing
    // them to it on the main thread is always safe.
    capture->start([](QByteArray chunk) {
        QMetaObject::invokeMethod(
            &VoicePilot::shared(), [chunk] { VoicePilot::shared().stream(chunk); }, Qt::QueuedConnection);
    });
    connect(capture.get(), &Capture::interrupted, this, &VoicePilot::audioChanged);
    m_capture = std::move(capture);
}

void VoicePilot::closeEars()
{
    // Either source may be absent, so this can be called in any state. The running silence loop
    // holds a token of the same stop state and sees the request even after the source is gone.
    if (m_capture) {
        m_capture->stop();
        m_capture.reset();
    }
    if (m_hush) {
        m_hush->request_stop();
        m_hush.reset();
    }
}

void VoicePilot::startHush()
{
    m_hush.emplace();
    QCoro::connect(hush(m_hush->get_token()), this, [] {});
}

QCoro::Task<> VoicePilot::hush(std::stop_token stop)
{
    // Encoded once: 4800 zero bytes become 6400 base64 characters, the same frame every time.
    // Base64 needs no JSON escaping, so the frame can be put together as plain text.
    static const QString frame = u"{\"type\":\"audio\",\"data\":\""_s
        + QString::fromLatin1(QByteArray(silenceBytes, '\0').toBase64()) + u"\"}"_s;
    // A stop is noticed after the current sleep, so the loop can linger for about a tenth of a
    // second. It also runs while there is no line, sending nothing.
    while (!stop.stop_requested()) {
        if (m_socket)
            m_socket->sendTextMessage(frame);
        co_await Clock::shared().sleep(silenceEvery);
    }
}

void VoicePilot::stream(const QByteArray &chunk)
{
    if (!m_socket)
        return;
    // Chunks queued before muting can still arrive after it. They are replaced by zeros of the
    // same length, so no speech goes out once muted and the timing holds.
    const QByteArray heard = m_muted ? QByteArray(chunk.size(), '\0') : chunk;
    // Written by hand: the frames go out ten times a second, and the order of the keys is fixed.
    m_socket->sendTextMessage(
        u"{\"type\":\"audio\",\"data\":\""_s + QString::fromLatin1(heard.toBase64()) + u"\"}"_s);
}

void VoicePilot::audioChanged()
{
    // m_capture is emptied before the wait below, so the further signals of one burst return here
    // instead of each starting a recovery.
    if (m_phase.kind == Phase::Kind::Off || m_phase.kind == Phase::Kind::Connecting || !m_capture)
        return;
    m_capture->stop();
    m_capture.reset();
    QCoro::connect(recoverEars(), this, [] {});
}

QCoro::Task<> VoicePilot::recoverEars()
{
    co_await Clock::shared().sleep(recoverAfter);
    if (m_phase.kind == Phase::Kind::Off || m_capture)
        co_return;
    // Muting during the wait may have started a silence loop; it is ended here so that startEars
    // does not run a second one beside it.
    closeEars();
    try {
        openSession(u"control"_s);
        startEars();
    } catch (const std::exception &trouble) {
        // Without a microphone until the next change of devices.
        qWarning(lcPilot) << "microphone after a change of devices:" << trouble.what();
    }
}

// ---- the bar

void VoicePilot::showBar()
{
    if (!m_bar) {
        QWidget *host = hostWindow();
        m_bar = new VoiceOverlayWindow(host);
        m_bar->setObjectName(u"pilot.bar"_s);
        auto *content = new PilotBar(*this, m_bar);
        content->setGeometry(0, 0, 0, 0);
        m_bar->setMinimumHeight(barHeight);
        m_barHost = host;
        placeBar();
        if (host)
            host->installEventFilter(this);
    }
    m_bar->show();
    m_bar->raise();
    applyInsets();
}

void VoicePilot::placeBar()
{
    if (!m_bar)
        return;
    auto *content = m_bar->findChild<PilotBar *>();
    if (!m_barHost) {
        m_bar->resize(480, barHeight);
    } else {
        // Across the top of the window's page, where the inset below keeps the room free.
        const QRect frame = m_barHost->geometry();
        m_bar->setGeometry(frame.x(), frame.y(), frame.width(), barHeight);
    }
    if (content)
        content->setGeometry(m_bar->rect());
}

bool VoicePilot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_barHost) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            placeBar();
            break;
        case QEvent::WindowActivate:
        case QEvent::ZOrderChange:
            // Without a window manager that keeps a tool window over its owner, the bar would
            // slip under the window it stands for whenever that window comes forward.
            if (m_bar && m_bar->isVisible())
                m_bar->raise();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void VoicePilot::applyInsets()
{
    // The room is made on the window the bar stands over; dialogs are windows of their own,
    // which the bar does not cover.
    QWidget *host = m_bar ? m_barHost.data() : m_insetHost.data();
    // m_insetHost remembers where room was made, since after the bar has gone only it leads back
    // to the window. The host may also have been destroyed; its guarded pointer is then null.
    if (!host)
        return;
    const int top = m_bar ? barHeight : 0;
    const QMargins margins = host->contentsMargins();
    if (margins.top() != top)
        host->setContentsMargins(margins.left(), top, margins.right(), margins.bottom());
    m_insetHost = m_bar ? host : nullptr;
    if (!m_bar && m_barHost) {
        m_barHost->removeEventFilter(this);
        m_barHost = nullptr;
    }
}

QString VoicePilot::phaseText(const Phase &phase)
{
    // No default branch, so a compiler that checks enum switches points out a phase added later
    // without words. Only failed goes on to the message it carries.
    switch (phase.kind) {
    case Phase::Kind::Off:
        return L::t(u"הטייס הקולי כבוי"_s, u"Voice pilot is off"_s, u"Голосовой пилот выключен"_s);
    case Phase::Kind::Connecting:
        return L::t(u"מתחבר…"_s, u"Connecting…"_s, u"Подключение…"_s);
    case Phase::Kind::Listening:
        return L::t(u"מקשיב"_s, u"Listening"_s, u"Слушаю"_s);
    case Phase::Kind::Thinking:
        return L::t(u"חושב…"_s, u"Thinking…"_s, u"Думаю…"_s);
    case Phase::Kind::Acting:
        return L::t(u"פועל…"_s, u"Working on it…"_s, u"Выполняю…"_s);
    case Phase::Kind::Reading:
        return L::t(u"מדבר…"_s, u"Speaking…"_s, u"Говорю…"_s);
    case Phase::Kind::Failed:
        break;
    }
    return phase.message;
}
