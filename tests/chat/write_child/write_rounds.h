#pragma once

// What write_child writes in each round and the kill test reads back: every round's content is
// made from its number alone, so a store read after a kill tells which round it holds and
// whether that round is whole.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "core/app_paths.h"
#include "core/chat_records.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/transcript.h"

namespace WriteRounds {

using namespace Qt::StringLiterals;

inline const QString roundKey = u"kill.round"_s;
inline const QString bodyKey = u"kill.body"_s;
inline const QString outboxKey = u"kill:main"_s;
inline const QString cachePath = u"webapi/kill/page"_s;
inline const QString cacheUser = u"kill-user"_s;

// Large enough that a write takes a while, so kills land inside writes as well as between them.
inline QString roundText(qint64 round, qsizetype size = 96 * 1024)
{
    const QString unit = u"round %1;"_s.arg(round);
    QString text;
    text.reserve(size + unit.size());
    while (text.size() < size)
        text += unit;
    return text;
}

inline QString settingsFile()
{
    return AppPaths::data() + u"/kill-settings.ini"_s;
}

inline QString transcriptFile()
{
    return Transcript::file(outboxKey, 1);
}

// Round n holds n messages, seq 1…n; message k of every round is the same.
inline QList<ChatMessage> roundMessages(qint64 round)
{
    QList<ChatMessage> messages;
    messages.reserve(round);
    for (qint64 seq = 1; seq <= round; ++seq) {
        ChatMessage message;
        message.seq = seq;
        message.role = seq % 2 ? u"user"_s : u"assistant"_s;
        message.text = roundText(seq, 600);
        messages.append(message);
    }
    return messages;
}

// Round n holds n turns, and the composer's text names the round; round 0 is the empty outbox.
inline ChatOutbox::State roundOutbox(qint64 round)
{
    ChatOutbox::State state;
    if (round < 1)
        return state;
    for (qint64 turn = 1; turn <= round; ++turn) {
        ChatOutbox::Turn queued;
        queued.id = u"T%1"_s.arg(turn);
        queued.text = roundText(turn, 600);
        queued.created = double(turn);
        state.turns.append(queued);
    }
    state.composerText = roundText(round, 64);
    return state;
}

inline QByteArray roundPage(qint64 round)
{
    return QJsonDocument(QJsonObject {{u"round"_s, round}, {u"pad"_s, roundText(round)}})
        .toJson(QJsonDocument::Compact);
}

// The round a stored page is of; none when it is not one round's page whole.
inline std::optional<qint64> roundOfPage(const QByteArray &bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const qint64 round = document.object().value(u"round"_s).toInteger(-1);
    if (round < 1 || bytes != roundPage(round))
        return std::nullopt;
    return round;
}

// The main chat's transcript of the account a long load runs for.
inline const QString loadAccount = u"kill-load"_s;
inline QString loadTranscriptFile()
{
    return Transcript::file(loadAccount, Transcript::messagesVersion);
}

} // namespace WriteRounds
