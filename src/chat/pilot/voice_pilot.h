#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <stop_token>

#include "core/newest_stamp.h"
#include "chat/pilot/screen_reader.h"
#include "chat/pilot/voice_overlay_window.h"

class AudioDevices;
class Capture;
class QTimer;
class QWebSocket;
class Speaker;

// The hands-free pilot: while its line to the service is open it streams the microphone to the
// service, describes the current screen to it, tells it when the user records a voice note, and
// speaks what the service says. While its phase is not off it holds the shared audio session and
// says so there (AudioSession::voiceHeld), which the voice player reads before it touches the
// session; the recorder looks at the phase. Main thread.
class VoicePilot final : public QObject
{
    Q_OBJECT
public:
    struct Phase
    {
        enum class Kind { Off, Connecting, Listening, Thinking, Acting, Reading, Failed };
        Kind kind = Kind::Off;
        QString message; // what failed, in the user's words; only with Failed

        static Phase failed(QString message) { return {Kind::Failed, std::move(message)}; }
        // Listening, thinking, acting or reading: the line is open and the user can be heard.
        bool engaged() const;
        bool operator==(const Phase &) const = default;
    };

    static VoicePilot &shared();
    // The pilot when something has made it, else null: asking whether it runs makes nothing.
    static VoicePilot *ifMade();
    ~VoicePilot() override;

    Phase phase() const { return m_phase; }
    QString heard() const { return m_heard; }
    QString flash() const { return m_flash; }
    bool muted() const { return m_muted; }
    bool recording() const { return m_recording; }
    bool speaking() const { return m_speaking; }
    int queuedUtterances() const { return m_queuedUtterances; }
    // Sequence number of the last screen sent; it only grows.
    int seq() const { return m_seq; }
    // The screens sent lately, by sequence number: the last six.
    const QHash<int, ScreenShot> &shots() const { return m_shots; }
    bool lineOpen() const { return m_socket != nullptr; }
    VoiceOverlayWindow *bar() const { return m_bar; }

    // Opens the line: shows the bar, takes the audio session and the microphone, connects, sends
    // the screen and listens. Does nothing unless the phase is off.
    void start();
    // Ends everything the pilot holds; the phase becomes off.
    void stop();
    // The menu's switch: starts when off, stops otherwise.
    void toggle();
    // While muted, silence goes out in place of the microphone.
    void setMuted(bool muted);

    // The voice-note recorder tells the pilot every change of its recording state.
    void standBy(bool forRecording);

    // Sends a description of the screen when it changed since the last one sent, or always when
    // forced.
    void pushScreen(bool force);
    // Falls silent: ends the pilot's speech and any glide, tells the service, and listens.
    void halt();
    // An input or output device came or went, or the microphone stopped by itself: the
    // microphone is opened again a moment later.
    void audioChanged();

    // The screen as sent: controls and texts in reading order, each with the row it stands in.
    static QJsonObject wire(const ScreenShot &shot);
    // The text that says where the pilot stands, for the bar.
    static QString phaseText(const Phase &phase);

Q_SIGNALS:
    void changed();

private:
    VoicePilot();

    void setPhase(Phase phase);
    int remember(const ScreenShot &shot);
    void send(const QJsonObject &object);
    // The audio session and the microphone; on a failure the bar says why and false comes back.
    bool openEars();
    static void openSession(const QString &by); // throws AudioSession::Failed
    void startEars(); // throws Capture::Trouble
    void closeEars();
    void startHush();
    void stream(const QByteArray &chunk);
    void closeLine();
    void speechEnded(bool cancelled);
    void applyInsets();
    void showBar();
    void placeBar();
    void fail(QString message);
    bool eventFilter(QObject *watched, QEvent *event) override;

    void openLine();
    void lineOpened(QWebSocket *socket);
    void lineLost(QWebSocket *socket);
    void take(const QString &frame);
    QCoro::Task<> hush(std::stop_token stop);
    QCoro::Task<> reconnect(NewestStamp::Ticket session, double wait);
    QCoro::Task<> recoverEars();

    Phase m_phase;
    QString m_heard;
    QString m_flash;
    bool m_muted = false;
    bool m_recording = false;
    QWebSocket *m_socket = nullptr; // present exactly while the line is open
    QWebSocket *m_opening = nullptr; // the connection being made
    std::unique_ptr<Capture> m_capture;
    AudioDevices *m_devices = nullptr; // made the first time the pilot listens
    QPointer<VoiceOverlayWindow> m_bar;
    QPointer<QWidget> m_barHost; // the window the bar stands over
    QPointer<QWidget> m_insetHost; // the window whose top is kept free for the bar
    // Every stop drops the tickets of the line's reconnects, so none outlives the session it served.
    NewestStamp m_sessions;
    int m_retries = 0;
    QHash<int, ScreenShot> m_shots;
    int m_seq = 0;
    QString m_sentKey;
    int m_pending = 0;
    QTimer *m_keeper;
    QTimer *m_openTimeout;
    QTimer *m_look; // looks for a changed screen while the line is open
    std::optional<std::stop_source> m_work;
    std::optional<std::stop_source> m_flashTask;
    std::unique_ptr<Speaker> m_speaker;
    bool m_speaking = false;
    int m_queuedUtterances = 0;
    bool m_lastWasFinal = true;
    std::optional<std::stop_source> m_hush;
};
