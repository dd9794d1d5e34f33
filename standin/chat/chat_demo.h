#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

#include "standin/standin.h"

struct ChatState;

namespace standin {

// The demo chats. Each mix is a fixed cycle of messages (questions and answers in English, Hebrew
// and Russian, mixed-direction lines, tables, attachments of the files the stand-in serves, route
// cards, task answers, replies, a Telegram mirror, votes, linked videos, a failed answer) repeated
// with changing numbers, so any length reads alike and the same seq always gives the same message.
// The main chat's cycle is shorter than the screenful the chat opens on, so every kind shows there.
enum class ChatMix {
    Main, // the owner's main chat
    Roof, // project 12, "Roof repair"
    Garden, // project 9, "Garden"
    Member, // the member's main chat
};

// Message `seq` (1 or more) of the mix, under the client's keys; `created_at` grows with seq.
QJsonObject demoMessage(ChatMix mix, qint64 seq);

// The main chat's running report, moved on by the stand-in's clock from the first time its chat is
// read: its wait for the bank's export counts down, then it writes the report for a while and ends
// with the answer. A report stopped meanwhile says no more. Kept in Standin::state<DemoReport>().
struct DemoReport
{
    QString owner;
    QString run;
    qint64 task = 0;
    // The stand-in's clock, in seconds since 1970; the wall clock while none is installed.
    std::function<double()> clock;

    // Brings the report's records (and its answer, once it ends) up to the clock.
    void settle(ChatState &chats);

private:
    enum class Stage { Waiting, Writing, Ended };
    Stage m_stage = Stage::Waiting;
    double m_started = 0; // on the clock; 0 until first read
    int m_left = -1; // the countdown last recorded; -1: the seeded one
};

// The owner's main chat (about 300 messages, or exactly demo.chatMessages when that is not 0), the
// owner's chats of projects 12 and 9, and a short main chat of "member". The owner's main chat
// also holds a finished task (a long record of summary lines and tool steps) under a question of
// its last round and a task still running under its last question, the report it returns;
// project 12 a small finished task.
DemoReport seedChats(ChatState &chats, const Standin::Demo &demo);

} // namespace standin
