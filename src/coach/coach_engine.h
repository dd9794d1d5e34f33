#pragma once

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWebSocket>

#include <QCoroTask>

#include <limits>
#include <memory>
#include <exception>
#include <optional>
#include <stop_token>

#include "coach/coach_reply_records.h"
#include "coach/coach_session_records.h"
#include "platform/audio_session.h"

class CoachDictation;
class CoachEar;
class CoachLocalVoice;
class CoachSpeaker;

namespace coach_engine {

// One line said in the conversation, waiting for the service to accept it.
struct Segment
{
    QString requestID; // upper-case UUID, kept across the re-sends of this line
    QString text;

    bool operator==(const Segment &) const = default;
};

// A cue handed to the speech, with the time it was born on the service.
struct SpokenCue
{
    CoachCue cue;
    double bornAt = 0;
};

} // namespace coach_engine

// The live coach: runs at most one coaching session at a time, sends what is said as segments,
// follows the session with a 2 s poll and takes every reply through one gate. Main thread only.
// Every continuation after a network answer or a wait holds the engine through a QPointer and
// compares the lifecycle ticket it took, so a close() makes the answers of the closed session
// harmless even after a new one has started.
class CoachEngine : public QObject
{
    Q_OBJECT
public:
    enum class MicState { Off, Asking, Listening, Interrupted, Denied, Missing, Failed };
    using Segment = coach_engine::Segment;
    using SpokenCue = coach_engine::SpokenCue;

    explicit CoachEngine(QObject *parent = nullptr);
    ~CoachEngine() override;

    // The engine of the process, made by coach::install().
    static CoachEngine &shared();
    static void makeShared();

    // Starts a session from a goal (trimmed, at most 2000 user-perceived characters).
    QCoro::Task<> start(QString goal, QString language, bool microphone);
    // Ends the open session; after a failure other than 409 it stays shown, stopped.
    QCoro::Task<> end();
    // Ends another session on the service without touching the open one.
    QCoro::Task<> endStale(QString id);
    // Queues one line of text for the service.
    void say(const QString &text);
    // Reads the session record and then fetches the replies not taken yet.
    QCoro::Task<> refresh();
    // Stops everything and forgets the open session; `failure` stays.
    void close();

    // The gate every reply passes, whatever road it took.
    void take(const CoachSegmentReply &reply, bool allowSpeech);
    // Follows the preparation of the session's lines.
    void notePrep(const std::optional<CoachPrep> &prep);
    // Fetches the replies after the cursor.
    QCoro::Task<> replay();

    // Published state.
    const std::optional<CoachSession> &session() const { return m_session; }
    const std::optional<CoachCue> &cue() const { return m_cue; }
    qint64 cueStamp() const { return m_cueStamp; }
    bool starting() const { return m_starting; }
    bool ending() const { return m_ending; }
    const QString &failure() const { return m_failure; }
    MicState mic() const { return m_mic; }
    const QString &partial() const { return m_partial; }
    bool reconnecting() const { return m_reconnecting; }
    bool deviceEars() const { return m_deviceEars; }
    bool earbudMic() const { return m_earbudMic; }
    bool earbud() const { return m_earbud; }
    bool speaking() const { return m_speaking; }
    bool preparing() const { return m_preparing; }
    bool prepared() const { return m_prepared; }
    double prepProgress() const { return m_prepProgress; }
    bool generalList() const { return m_generalList; }

    // Turns the microphone on or off for the open session.
    QCoro::Task<> toggleMic();

    // Written by the audio route and the cue speech.
    void setEarbudMic(bool on);
    void setSpeaking(bool on);

    // What the lifecycle and the pump hold, for the screens' tests and diagnostics.
    const QString &language() const { return m_language; }
    qint64 lifecycle() const { return m_lifecycle; }
    const QList<Segment> &queue() const { return m_queue; }
    const QSet<QString> &overCue() const { return m_overCue; }
    double spokeAt() const { return m_spokeAt; }
    qint64 responseCursor() const { return m_responseCursor; }
    bool replaying() const { return m_replaying; }
    bool pumping() const { return m_pump.has_value(); }
    bool polling() const { return m_poller.has_value(); }
    bool wantsMic() const { return m_wantsMic; }
    // How many cues were handed to the speech, and the last of them.
    qint64 spokenCount() const { return m_spokenCount; }
    const std::optional<SpokenCue> &lastSpoken() const { return m_lastSpoken; }

    // The cue speech: one cue said at a time, one waiting, only into headphones.
    // A cue waiting this long (seconds since it was born) is no longer said.
    static constexpr double waitingCueLife = 15.0;
    void hush();
    void speakNext();
    // Whether a cue born at `bornAt` may still be said at `now`: 15 s exactly still may.
    static bool stillFresh(double bornAt, double now) { return now - bornAt <= waitingCueLife; }
    qint64 speechGeneration() const { return m_speechGeneration; }
    const std::optional<CoachCue> &queuedCue() const { return m_queuedCue; }
    bool aloud() const { return m_aloud; }
    CoachLocalVoice &local();

    // The microphone: chunks of 16 kHz mono s16le queued for the audio line, at most this many
    // bytes (45 s) waiting.
    static constexpr qint64 audioQueueCap = 1440000;
    void capture(const QByteArray &chunk);
    const QList<QByteArray> &pendingAudio() const { return m_pendingAudio; }
    qint64 pendingBytes() const { return m_pendingBytes; }
    qint64 captureGeneration() const { return m_captureGeneration; }
    static QString overflowText();

    // The audio line: the socket that carries the chunks to the service and its transcripts and
    // replies back; redialled after 1, 2, 4, then 8 s.
    void connectAudio();
    void audioDropped(const QString &text, bool retry);
    bool audioReady() const { return m_ready; }
    bool rotating() const { return m_rotating; }
    int reconnects() const { return m_reconnects; }
    bool redialing() const { return m_reconnectTask.has_value(); }
    QWebSocket *audioSocket() const { return m_socket.data(); }
    // A line dialled this long ago and still not ready gives the input to the device's ears.
    static constexpr double notReadyLimit = 6.0;

    // The device's own ears, which hear while the audio line is down: made at the first listen
    // of a session when the device can, kept until they give up or the session closes.
    CoachDictation *dictation() const { return m_dictation.get(); }
    bool localEars() const { return m_localEars; }

    // The service's speech, for a cue the device has no voice for: requested, read as it
    // arrives and played in buffers.
    void fetch(QString text, double born, qint64 run, QString id);
    // Throws what the player throws.
    void pour(qint64 run);
    void finishSpeech();
    void spoken(qint64 run, qint64 node, qsizetype bytes);
    void playerChanged();
    const CoachCueAudio &voice() const { return m_voice; }
    bool fetching() const { return !m_speechReply.isNull(); }
    static QString speechFailureText();

    // The audio route. Qt cannot tell which jack of a built-in card is in use: this settings key
    // marks the current output as headphones.
    static constexpr auto headphonesKey = "qv.audio.headphones";
    // Whether a route sends sound to headphones: a wired or Bluetooth headphone kind, an output
    // whose id or name says headphones, a headset or earbuds, or any output while marked.
    static bool headphones(const AudioSession::Route &route, bool marked);
    void watchRoute();
    void readRoute();
    // Sets the audio session up for recording and playback and chooses the input; throws
    // AudioSession::Failed.
    void route();
    void preferInput();
    // An interruption notice as the platform gives it: type 1 began, 0 ended; option bit 1 resume.
    void noticeInterruption(std::optional<qint64> type, std::optional<qint64> options);
    void interrupted();
    void interruptionEnded(bool shouldResume);
    void rewire(bool again);
    void stopListening();
    void audioFailed(const QString &text);
    bool interruptionActive() const { return m_interruptionActive; }
    bool sessionActive() const { return m_sessionActive; }
    int observers() const { return int(m_observers.size()); }

    // Tests: puts the published state the audio pieces and the preparation own where a screen
    // test needs it, and tells the screens.
    struct Shown
    {
        std::optional<CoachSession> session;
        std::optional<CoachCue> cue;
        bool preparing = false;
        bool prepared = false;
        double prepProgress = 0;
        MicState mic = MicState::Off;
        QString partial;
        bool reconnecting = false;
        bool deviceEars = false;
        bool earbud = false;
        bool speaking = false;
        bool generalList = false;
        QString failure;
    };
    void showForTesting(const Shown &shown);

Q_SIGNALS:
    void changed();

private:
    void adopt(CoachSession session);
    QCoro::Task<> resume();
    void quiet();
    void poll();
    void startPump();
    QCoro::Task<> drain(qint64 run, std::stop_token stop);
    QCoro::Task<> pollLoop(std::stop_token stop);
    QCoro::Task<> restartAudio(qint64 ticket);
    // The sound of the open session: the microphone when wanted, else playback alone, then warmed.
    QCoro::Task<> openAudio();
    QCoro::Task<> flashReady(qint64 ticket, std::stop_token stop);
    bool holdsSession(const QString &id) const;

    // The microphone side, filled by the microphone pieces of the engine; here they do nothing.
    QCoro::Task<> listen();
    void openInput();
    void sendAudio();
    void attend();
    void playbackOnly();
    void warm(const QStringList &samples);
    void speak(const CoachCue &cue, double bornAt);
    void routeChanged();
    void audioFrame(QWebSocket *socket, const QByteArray &bytes);
    void audioLost(QWebSocket *socket);
    void lineReady();
    void fallBack();
    void wireDictation();
    void dropDictation();
    void closeAudioSocket(int code);
    QCoro::Task<> redial(double delay, std::stop_token stop);
    enum class SpeechStep { Go, Quiet, Done };
    void speechRead(QNetworkReply *reply, qint64 run);
    void speechFinished(QNetworkReply *reply, qint64 run, QByteArray sentCookie);
    SpeechStep speechLine(const QString &line, qint64 run);
    void dropSpeechRequest();
    void speechFailed(qint64 run, std::exception_ptr error);
    void speechOver(qint64 run);
    QCoro::Task<> becameActive();
    void listenAgain();

    std::optional<CoachSession> m_session;
    std::optional<CoachCue> m_cue;
    qint64 m_cueStamp = 0;
    bool m_starting = false;
    bool m_ending = false;
    QString m_failure;
    MicState m_mic = MicState::Off;
    QString m_partial;
    bool m_reconnecting = false;
    bool m_deviceEars = false;
    bool m_earbudMic = false;
    bool m_earbud = false;
    bool m_speaking = false;
    bool m_preparing = false;
    bool m_prepared = false;
    double m_prepProgress = 0;
    bool m_generalList = false;

    std::optional<double> m_prepSince;
    QString m_language = QStringLiteral("en");
    bool m_wantsMic = false;
    bool m_sessionActive = false;
    bool m_interruptionActive = false;
    qint64 m_lifecycle = 0;
    QList<Segment> m_queue;
    QSet<QString> m_overCue;
    double m_spokeAt = std::numeric_limits<double>::lowest();
    qint64 m_responseCursor = 0;
    bool m_replaying = false;
    std::optional<std::stop_source> m_pump;
    qint64 m_pumpRun = 0;
    std::optional<std::stop_source> m_poller;
    bool m_pollFailed = false;
    // Ends the wait of the ready flash early when the engine closes.
    std::stop_source m_flash;
    std::unique_ptr<CoachLocalVoice> m_local;
    std::unique_ptr<CoachEar> m_ear;
    std::unique_ptr<CoachDictation> m_dictation;
    bool m_localEars = true;
    QPointer<QWebSocket> m_socket;
    bool m_ready = false;
    bool m_rotating = false;
    int m_reconnects = 0;
    std::optional<double> m_readyAt;
    double m_dialedAt = std::numeric_limits<double>::max();
    std::optional<std::stop_source> m_reconnectTask;
    QList<QByteArray> m_pendingAudio;
    qint64 m_pendingBytes = 0;
    std::unique_ptr<CoachSpeaker> m_player;
    CoachCueAudio m_voice;
    QPointer<QNetworkReply> m_speechReply;
    bool m_speechChecked = false;
    CoachSpeechStream m_stream;
    CoachSpeechLines m_lines;
    QString m_speechText;
    double m_speechBorn = 0;
    QString m_speechId;
    std::stop_source m_speechTimer;
    QByteArray m_lastOutput;
    bool m_aloud = false;
    qint64 m_speechGeneration = 0;
    std::optional<CoachCue> m_queuedCue;
    double m_queuedCueAt = std::numeric_limits<double>::lowest();
    qint64 m_captureGeneration = 0;
    QList<QMetaObject::Connection> m_observers;
    qint64 m_spokenCount = 0;
    std::optional<SpokenCue> m_lastSpoken;
};
