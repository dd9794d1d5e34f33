#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include "standin/reply.h"
#include "standin/standin.h"

namespace standin {

// A soft two-note tone of `seconds` as a real WAV: 16 kHz, mono, 16-bit PCM.
QByteArray voiceWav(double seconds);
// A real Ogg Opus recording of 1.6 seconds (the same tone, 12 kbit/s), made once with opusenc.
QByteArray voiceOgg();

// Voice audio to listen to. GET webapi/voice-file/<name> answers the voice files the service
// keeps; POST webapi/messages/<seq>/voice produces a message's spoken reply one part per poll,
// answering {status: "pending", done, total, parts: [{index, seconds}]} until every part is out and
// then the complete file's voice_url; GET webapi/messages/<seq>/voice-part/<i> answers a part's
// bytes. Every reply is a real WAV of the announced length. Failures of any path (503 with or
// without a code, 404, a delay) are scripted with Standin::answer and Standin::delay. Kept in
// Standin::state<VoicePlay>(); main thread only.
class VoicePlay
{
public:
    // How one message's spoken reply comes out.
    struct Script
    {
        int parts = 3;
        double seconds = 2.0; // each part's length
        int partsPerPoll = 1;
        bool fileAtOnce = false; // the first poll already names the complete file
        bool stayPending = false; // the file never comes: polls answer "pending" with the parts out
        bool noFile = false; // after the parts the service gives up: status "failed", no file
        int missingIndex = -1; // this part is left out of every list
        int noSeconds = -1; // this part is listed without its length
        int emptyPart = -1; // this part's bytes are empty
        QByteArray whole; // the complete file; empty: a WAV as long as the parts together
    };

    VoicePlay() = default;
    VoicePlay(const VoicePlay &) = delete;
    VoicePlay &operator=(const VoicePlay &) = delete;

    void install(Standin &standin);

    // webapi/voice-file/<name> answers these bytes from now on (any signed-in user).
    void setFile(const QString &name, const QByteArray &bytes) { m_files.insert(name, bytes); }
    // How the spoken reply of message `seq` comes out, in every chat; the default otherwise.
    void script(qint64 seq, const Script &script) { m_scripts.insert(seq, script); }
    // Polls of the user for the reply of message `seq` in that conversation ("" for the main chat).
    int polls(const QString &user, qint64 seq, const QString &conversation = {}) const;

    // The name the complete file of message `seq` is kept under.
    static QString wholeName(qint64 seq);

private:
    Reply voiceFile(const Standin::Seen &seen) const;
    Reply message(const Standin::Seen &seen);
    Reply poll(const Standin::Seen &seen, qint64 seq);
    Reply part(const Standin::Seen &seen, qint64 seq, const QString &index) const;
    Script scriptOf(qint64 seq) const { return m_scripts.value(seq); }

    QHash<QString, QByteArray> m_files;
    QHash<qint64, Script> m_scripts;
    QHash<QString, int> m_polls; // "<user>|<conversation>|<seq>" → polls answered
};

} // namespace standin
