#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <QSet>

#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "call/call_barge_gate.h"
#include "core/chat_scope.h"
#include "core/newest_stamp.h"

class CallAudio;
class ChatSocket;

namespace call {

// Registers what this library brings with the shell.
void install();

} // namespace call

// The observable model of one live voice conversation with the agent, for one chat scope: what
// the call screen shows and acts on. Every change of what it publishes is told by changed().
// Main thread.
class Call final : public QObject
{
    Q_OBJECT
public:
    struct Phase
    {
        enum class Kind { Failed, Idle, Connecting, Listening, Hearing, Thinking, Speaking, Reconnecting };
        Kind kind = Kind::Idle;
        QString failure; // the text shown, for Failed
        bool operator==(const Phase &) const = default;
        // Connecting through reconnecting: a call is running.
        bool live() const { return kind != Kind::Failed && kind != Kind::Idle; }
    };

    enum class Route { Speaker, Receiver, Bluetooth };
    static QString routeName(Route route);
    static std::optional<Route> routeNamed(const QString &name);

    struct Line
    {
        QString id;
        QString role; // "user", "assistant" or "tool"
        QString text;
        bool operator==(const Line &) const = default;
    };

    struct Event
    {
        QString id;
        QString phase; // an upper-case tag in the trace, the server's event type in a step
        QString text;
        QDateTime time;
        bool operator==(const Event &) const = default;
    };

    struct Step
    {
        QString id;
        QString title;
        QString phase; // the stage label shown
        QString state; // "calling", "queued", "running", "failed" or "done"
        QString detail;
        QString jobID;
        QString taskID;
        QList<Event> events; // at most 60
        bool operator==(const Step &) const = default;
    };

    struct FastAnswer
    {
        struct Source
        {
            QString title;
            QString url;
            bool operator==(const Source &) const = default;
        };
        QString id;
        QString query;
        QString answer;
        QList<Source> sources;
        QString model;
        QString effort;
        int latencyMS = 0;
        QString state; // "running", "done", "agent" or "failed"
        QString error;
        QString stage;
        QStringList queries;
        bool backup = false;
        QDateTime startedAt;
        std::optional<QDateTime> finishedAt;
        bool operator==(const FastAnswer &) const = default;
    };

    struct Language
    {
        QString code;
        QString label;
    };
    // The conversation languages, in the order they are offered.
    static const QList<Language> languages;

    // What the call publishes, with the values of a new call.
    struct State
    {
        Phase phase;
        bool searchingWeb = false;
        QString heard;
        QString said;
        QList<Step> steps;
        QList<FastAnswer> fastAnswers;
        bool available = false;
        bool availabilityChecked = false;
        QString unavailableReason;
        bool muted = false;
        int speaker = 100; // percent
        double microphoneDB = -80;
        bool microphoneSuppressed = false;
        double effectiveThresholdDB = -33;
        QList<Line> lines;
        QList<Event> trace;
        QString voice = QStringLiteral("Orus");
        QString language = QStringLiteral("auto");
        QString provider = QStringLiteral("openai");
        double remainingSeconds = 0;
        double includedSeconds = 3600;
        QStringList voiceNames {QStringLiteral("Orus")};
        int shortMemory = 0;
        int longMemory = 0;
        QString memoryStatus;
        bool memoryBusy = false;
        Route route = Route::Speaker;
        QString routeDetail; // the built-in output's name at first
        QString inputName = QStringLiteral("Mac");
        QString notice;
        QString activeVoice;
    };

    // The route cannot be applied; `text` is for the user.
    class RouteTrouble : public std::exception
    {
    public:
        explicit RouteTrouble(QString text);
        QString text;
        const char *what() const noexcept override { return m_what.c_str(); }

    private:
        std::string m_what;
    };

    // Loads the signed-in user's interruption threshold into the gate and follows the audio
    // session's route changes and the app's activation.
    explicit Call(ChatScope scope, QObject *parent = nullptr);
    ~Call() override;

    const State &state() const { return m_state; }
    const ChatScope &scope() const { return m_scope; }
    CallAudio &audio() { return *m_audio; }
    const CallBargeGate &bargeGate() const { return m_bargeGate; }
    bool routePicked() const { return m_routePicked; }
    bool interrupted() const { return m_interrupted; }

    // The call language as shown: "auto" reads as what it follows.
    QString languageLabel() const { return languageLabel(m_state.language, m_state.provider); }
    static QString languageLabel(const QString &language, const QString &provider);
    // The provider with its voice.
    QString providerLabel() const { return providerLabel(m_state.provider, m_state.voice); }
    static QString providerLabel(const QString &provider, const QString &voice);
    // Applies the quota fields of the status answer, the journal or a quota event.
    void updateQuota(const QJsonObject &quota);

    // Written by the call screen.
    void setMuted(bool muted);
    // Also sets the playback gain, clamped to 0…300 %.
    void setSpeaker(int percent);

    // The user's choice of route: applied now during a call (the previous one comes back, with
    // the reason as the notice, when it cannot be), else only shown.
    void selectRoute(Route route);
    // Configures and activates the audio session for the route and opens the call's audio on
    // it; `automatic` lets a headset take over or fall back. Throws AudioSession::Failed or
    // RouteTrouble.
    void applyRoute(bool automatic);
    // What the session uses now, into inputName, routeDetail and route.
    void readRoute();
    // A device picked from the app's own device menu, as the system's chooser would pick it: the
    // route is read again and a running call's audio moves to it. A device that has gone leaves
    // the route as it was.
    void chooseInput(const QByteArray &id);
    void chooseOutput(const QByteArray &id);
    void routeChanged(std::optional<unsigned> reason);
    // An interruption of the audio may have ended.
    void interruptionEnded();

    // The activity trace: an entry whose id is already there is not added again; at most 200.
    void traceNote(const QString &phase, const QString &text, const QString &id);
    // Extends the current transcript line of the role ("user", else the assistant's), or begins
    // one when there is none; at most 200 lines.
    void streamLine(const QString &role, const QString &text, bool replace);
    // The next line of the role begins afresh.
    void closeUserLine() { m_userLineID.clear(); }
    void closeBotLine() { m_botLineID.clear(); }
    const QString &userLineID() const { return m_userLineID; }
    const QString &botLineID() const { return m_botLineID; }
    // A fast_response_* event onto its card.
    void noteFast(const QJsonObject &event);
    // An agent or task event onto its step.
    void note(const QJsonObject &event);

    // The wire: one socket per connection, read event by event.
    // Opens a socket for the current provider and scope and says hello.
    void connectWire();
    // Applies one server event.
    void absorb(const QJsonObject &event);
    // Sends one frame on the current socket; false when there is none or it has ended.
    bool send(const QJsonObject &frame);
    // Waits and connects again, or fails the call after five reconnections in a row.
    void reconnect();
    // Tears the wire down without touching the audio.
    void stopWire();
    // Trims the microphone backlog and sends it, while the server is ready.
    void drainMicrophone();
    // The oldest chunks go while two or more wait and they hold over one second of wire audio.
    static void trimBacklog(QList<QByteArray> &pending);
    // The wait before reconnection number `attempt` (0 first): 0.45 s doubling, at most 5 s.
    static double reconnectDelay(int attempt);
    QJsonObject gateStats() const;
    const QString &resumeHandle() const { return m_resume; }
    bool ready() const { return m_ready; }
    bool ending() const { return m_ending; }
    int attempt() const { return m_attempt; }
    const QList<QByteArray> &pending() const { return m_pending; }
    bool wired() const { return m_socket != nullptr; }

    // Status and quota from the service, then the journal; starts afresh when the signed-in user
    // changed. Only the newest of overlapping checks publishes.
    QCoro::Task<> checkAvailability();
    // Reads the scope's journal into the call; false (with the failure as the notice) when it
    // could not be read. With `check`, an availability check's ticket, a reply that comes after a
    // newer check began applies nothing.
    QCoro::Task<bool> loadJournal(std::optional<NewestStamp::Ticket> check = std::nullopt);
    // Applies a journal answer.
    void applyJournal(const QJsonObject &journal);
    // Starts a call when none runs, the call is available and voice time is left.
    void start();
    // The microphone's peak, 0…1, as the level loop last read it.
    double level() const { return m_level; }

    // Between calls: saves the voice, language and provider (a missing one stays as it is),
    // then checks availability again. Only the newest choice's reply applies.
    QCoro::Task<> choose(
        std::optional<QString> voice, std::optional<QString> language, std::optional<QString> provider);
    // Starts the memory job and follows the journal every 2 s until it stops running.
    QCoro::Task<> consolidateMemory();

    // The lifecycle's ends.
    void hangUp();
    void fail(const QString &message, const QString &code);
    void refreshPhase();
    void teardownAudio();
    // A microphone chunk on its way to the wire.
    void push(const QByteArray &chunk);
    QByteArray processMicrophone(const QByteArray &chunk, bool playing, double now);

    // Tests: the phase the lifecycle would set.
    void setPhaseForTesting(Phase phase);

    static const QString missingHeadset;

Q_SIGNALS:
    void changed();

private:
    State m_state;
    ChatScope m_scope;
    CallAudio *m_audio; // a child, fixed for life
    CallBargeGate m_bargeGate;
    bool m_routePicked = false;
    bool m_interrupted = false;
    QString m_userLineID;
    QString m_botLineID;

    void setPhase(Phase phase);
    void followDevices();
    QCoro::Task<> readLoop(std::shared_ptr<ChatSocket> socket);
    QCoro::Task<> waitAndConnect(double delay, std::stop_token stop);
    void sendTurnStats();
    void watchLevel();
    QCoro::Task<> levelLoop(std::stop_token stop);
    void resetForAccount(const QString &account);

    std::shared_ptr<ChatSocket> m_socket;
    bool m_ready = false;
    QString m_resume;
    bool m_ending = false;
    int m_attempt = 0;
    QList<QByteArray> m_pending;
    int m_wireGeneration = 0;
    bool m_inputActive = false;
    bool m_awaitingReply = false;
    QSet<QString> m_webSearchCallIDs;
    std::stop_source m_stop; // tripped when the call goes
    std::stop_source m_meter; // the level loop's
    std::optional<QString> m_account; // whose call this is; none before the first check
    NewestStamp m_availability;
    NewestStamp m_choice;
    double m_level = 0;
};
