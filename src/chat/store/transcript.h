#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <atomic>

#include "core/chat_records.h"
#include "chat/store/chat_lane.h"

// The chat's copy of its server messages on this device: one JSON file per account and chat in
// the folder "transcript" of the app data folder, rewritten whole whenever it falls behind. The
// activity history (a later part of the chat) keeps its file beside it under the same naming.
namespace Transcript {

// The format version of the message transcript's file name.
inline constexpr int messagesVersion = 5;

// "transcript/chat-<key><marker>-feed-v<version>.json" for a key of letters and numbers of any
// script, "-" and "_" (120 bytes at most); any other key is written "+<sha256 hex of the key>".
// The marker is "-voice-separated-v1" for the key "owner" alone. Empty when there is no data
// folder. Creates the folder (0700) when missing.
QString file(const QString &key, int version);
// Moves the files of `from`, named as earlier versions named them (the cleaned key alone), to
// the names of `to`; a file of `to` already there is kept. Only for a key that changed.
void adopt(const QString &from, const QString &to);
// The server messages (seq ≥ 1) in their order as a compact JSON array; empty on failure.
QByteArray encode(const QList<ChatMessage> &messages);
// The messages of a transcript file; empty for a missing, torn or foreign file. Decodes a run of
// about a thousand messages at a time from the mapped file, so no tree of the whole file is ever
// held. Runs on any thread. Gives nothing once `stop` is set (checked between runs): a chat that
// no longer wants the file, or an app that quits, does not wait for its decoding.
QList<ChatMessage> read(const QString &file, const std::atomic_bool *stop = nullptr);

// The newest messages of a transcript file, read from its last `window` bytes alone: what a
// long chat shows first, before read() has decoded the rest.
struct Tail
{
    // Oldest first; at most the `count` newest messages that lie wholly in the window.
    QList<ChatMessage> messages;
    // The file holds older messages than these (or messages too large for the window), which
    // only read() gives; false when `messages` is the whole file.
    bool partial = false;
};
// Empty and not partial for a missing, torn or foreign file, and for a file whose end is damaged;
// damage further up shows only when read() gives nothing. Runs on any thread.
Tail readTail(const QString &file, qsizetype window, int count);

// Writes the file whole (0600) off the main thread. Writes run one at a time in the order they
// were started, so the newest content is the one left on disk; a write still waiting when a newer
// one of the same file starts is dropped for it. The task ends when this write or one that
// replaced it is done. A failed write is ignored.
QCoro::Task<> write(QString file, QByteArray bytes);
// The server messages with seq up to `upTo`, picked and encoded on the writer's thread too: a
// long chat takes tens of milliseconds to encode, too long for the main thread, and the list is
// handed over shared, not copied.
QCoro::Task<> write(QString file, QList<ChatMessage> messages, qint64 upTo);
// The activity history beside a transcript: a JSON array of lanes. Reading gives nothing for a
// missing, torn or foreign file; writing encodes and writes on the same worker as the transcripts.
QList<ChatLane> readActivity(const QString &file);
QCoro::Task<> writeActivity(QString file, QList<ChatLane> lanes);
// Tests: returns once every write started so far is done.
void settleForTesting();
// Deletes the folder "transcript" with everything in it (every user's caches); failures ignored.
void clear();

} // namespace Transcript
