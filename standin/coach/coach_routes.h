#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWebSocket>

#include <memory>

#include "standin/standin.h"

namespace standin {

// The live coach's service, for the owner only (anyone else gets 403 without a body):
// - POST webapi/coach/sessions {goal, language}: a new live session, its preparation "preparing";
// - GET webapi/coach/sessions: {sessions} of summaries, newest first, some "live", some "ended";
// - GET webapi/coach/sessions/<id>: the session; a new one's `prep.progress` rises over a few
//   reads and then it is "ready" (or it stays preparing, or fails, as `prep` says);
// - POST …/<id>/end {}: the session ended; 409 when it already was;
// - POST …/<id>/segments {request_id, text, speaker_active}: a reply with the next `seq`, `at`
//   now with milliseconds and a cue in the session's language; a request_id seen before gets its
//   first reply again, marked `duplicate`;
// - GET …/<id>/responses?after=<n>: {responses, cursor}, the replies after n.
// - POST …/<id>/speech {text}: application/x-ndjson lines {"type":"audio","data":<base64 of
//   s16le 24 kHz mono>} of a tone, paced over time, then {"type":"done"}; `speech` scripts it.
// - WebSocket …/<id>/audio?managed=1 (cookie checked): "ready" at once; each second of "audio"
//   received brings a "transcript" partial and then a final, every three seconds a "response"
//   with a cue; after `rotateAfter` audio frames a "rotate", and "end_audio" is answered by a
//   close with 1000. Frames received are counted by type; tests reach the lines to inject more.
// The id is one segment, its escapes undone; an unknown id is a 404 with a JSON error.
struct CoachService
{
    enum class Prep { Rises, Stays, Fails };
    struct Session
    {
        QJsonObject record; // the session as GET sends it, without `prep`
        int reads = 0; // GETs of it so far: a rising preparation follows them
        bool preparing = false; // started here: prepares before it is ready
        Prep prep = Prep::Rises; // how that preparation goes, as the service said at its start
        QList<QJsonObject> replies; // in seq order
        QHash<QString, QJsonObject> byRequest; // request_id → the first reply it got
    };

    bool absent = false; // the service has no coach: every coach path is a 404 without a body
    Prep prep = Prep::Rises; // how the preparation of a session started from now goes
    QList<int> segmentFailures; // statuses the next segment uploads get, one each, in order
    bool shuffled = false; // responses pages come newest first
    // How the next speech replies go.
    enum class Speech {
        Plays, // the tone, then "done"
        DoneFirst,
        NoDone, // the tone, then the stream just closes
        OddTail, // the tone and one byte more, then the stream just closes
        BadBase64,
        LineBreakInBase64,
        LongLine, // one line over the limit
        TooMuch, // over 60 s of audio
        WrongType, // text/plain
        Conflict, // 409
        Unauthorized, // 401
    };
    Speech speech = Speech::Plays;
    double speechSeconds = 1.5; // of tone, in quarter seconds
    int speechEvery = 20; // ms between lines
    QList<QString> spokenTexts; // what speech was asked for, in order
    // The audio lines, newest last.
    struct AudioLine
    {
        QPointer<QWebSocket> socket;
        QString session;
        qint64 bytes = 0;
        int audioFrames = 0;
        bool rotated = false;
    };
    QList<std::shared_ptr<AudioLine>> lines;
    QHash<QString, int> audioFrames; // received on every line, by type
    bool neverReady = false;
    int rotateAfter = 0; // 0: never
    QHash<QString, Session> sessions; // by id
    QList<QString> order; // ids, oldest first
    qint64 nextSeq = 1;
    int made = 0;
};

void coachRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
