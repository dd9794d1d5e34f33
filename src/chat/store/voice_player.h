#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/chat_records.h"
#include "core/chat_scope.h"
#include "core/newest_stamp.h"
#include "net/api.h"

class ClipPlayer;

// Where the voice player stands in the audio of its message, published apart from the player so
// that a view redraws on every tick without the player's other watchers waking up.
class VoiceProgress final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Seconds into the message's audio; for a spoken reply counted from its first part.
    double time() const { return m_time; }
    // Seconds of audio known so far.
    double duration() const { return m_duration; }
    // How far the service has got producing a spoken reply: (done, total).
    std::optional<std::pair<int, int>> stage() const { return m_stage; }
    // A fetch or poll for the message failed twice or more in a row and is being retried.
    bool waiting() const { return m_waiting; }

    // The voice bar writes the time while its slider is dragged; the player writes the rest.
    void setTime(double time);
    void setDuration(double duration);
    void setStage(std::optional<std::pair<int, int>> stage);
    void setWaiting(bool waiting);

Q_SIGNALS:
    void changed();

private:
    double m_time = 0;
    double m_duration = 0;
    std::optional<std::pair<int, int>> m_stage;
    bool m_waiting = false;
};

// The one player of chat audio: a message's voice note, or the agent's spoken reply, which the
// service produces on request and which plays part by part while it is still being produced.
// It fetches patiently, keeps the last file in memory and every fetched one in the attachment
// cache, gives way to a voice-note recording and leaves the audio session alone while a voice
// conversation holds it. Main thread.
class VoicePlayer final : public QObject
{
    Q_OBJECT
public:
    enum class Phase { Idle, Loading, Playing, Paused, Failed };

    static VoicePlayer &shared();
    ~VoicePlayer() override;

    // The identity (ChatMessage::id()) of the message served; empty for none.
    QString active() const { return m_active; }
    ChatScope activeScope() const { return m_activeScope; }
    Phase phase() const { return m_phase; }
    // 1, 1.5 or 2; kept from message to message.
    float rate() const { return m_rate; }
    VoiceProgress &progress() { return *m_progress; }

    // The voice bar's slider is being dragged: the ticks leave progress().time() alone.
    bool scrubbing() const { return m_scrubbing; }
    void setScrubbing(bool scrubbing) { m_scrubbing = scrubbing; }

    // Makes the message the active one and loads and plays its audio. `onVoiceFile` receives the
    // name of the file a spoken reply turned out to have.
    void start(const ChatMessage &message, const ChatScope &scope, std::function<void(QString)> onVoiceFile);
    bool isActive(const ChatMessage &message, const ChatScope &scope) const;
    // The same by identity, for those that hold only the id (the resting rows).
    static bool isActive(const QString &id, const ChatScope &scope);
    void pause();
    void resume();
    // Drops the active message: idle.
    void stop();
    void seek(double seconds);
    // 1 → 1.5 → 2 → 1.
    void cycleRate();
    // A voice note starts recording: a playing message pauses and resumes when it ends.
    void holdForRecording();
    void releaseHold();

    // The file name a recording is kept under: the last path piece of its address, without query
    // or fragment; empty when the address has none ("", "/") or names a folder ("a/b/").
    static QString recordingName(const QString &address);
    // Whether a failed fetch of voice audio is final. Only a gateway or edge status (502, 503,
    // 504, 520–530) without an application code is worth another try.
    static bool verdict(const API::Failed &failure);

    // Tests of the views: the player shows this message in this phase without loading anything.
    void showForTesting(const QString &active, const ChatScope &scope, Phase phase);
    // Tests: stopped, with no file in memory, no hold and the speed at 1.
    void resetForTesting();

Q_SIGNALS:
    // active, phase or rate changed.
    void changed();

private:
    VoicePlayer();

    void setPhase(Phase phase);
    // The load of `id` that took `ticket` still serves the active message.
    bool current(NewestStamp::Ticket ticket, const QString &id) const;
    QCoro::Task<> load(ChatMessage message, ChatScope scope, std::function<void(QString)> onVoiceFile,
        NewestStamp::Ticket ticket);
    QCoro::Task<> loadSteps(ChatMessage message, ChatScope scope, std::function<void(QString)> onVoiceFile,
        NewestStamp::Ticket ticket);
    QCoro::Task<std::optional<QByteArray>> fetchPatiently(
        QString path, QString id, NewestStamp::Ticket ticket);
    // The name of a spoken reply's complete file; empty when none will come.
    QCoro::Task<QString> prepare(qint64 seq, ChatScope scope, QString id, NewestStamp::Ticket ticket);
    QCoro::Task<> playWhole(QByteArray bytes, double at, bool sound);
    QCoro::Task<> playPart(int index, double at, bool sound);
    void partLanded();
    void play();
    void tick();
    void stopTicker();
    void fail(const QString &id, const ChatScope &scope);
    void adopt(std::unique_ptr<ClipPlayer> clip);
    void dropClip();
    void clipFinished(ClipPlayer *clip);
    void beginSession();
    void endSession();
    // Seconds of the reply before part `index`, and up to the end of part `index`.
    double partStart(int index) const;
    double partEnd(int index) const;

    struct Inner;
    std::unique_ptr<Inner> m_inner;
    QString m_active;
    ChatScope m_activeScope;
    Phase m_phase = Phase::Idle;
    float m_rate = 1.0F;
    VoiceProgress *m_progress;
    bool m_scrubbing = false;
};
