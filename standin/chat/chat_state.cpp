#include "standin/chat/chat_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <utility>

#include "standin/demo_time.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto keptChatsFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr auto keptChatsFile = QFile::ReadOwner | QFile::WriteOwner;

qint64 seqOf(const QJsonObject &message)
{
    return message.value(u"seq"_s).toInteger();
}

// Index of the first message whose seq is above `seq`.
qsizetype firstAbove(const QList<QJsonObject> &chat, qint64 seq)
{
    return std::upper_bound(chat.cbegin(), chat.cend(), seq, [](qint64 wanted, const QJsonObject &message) {
        return wanted < seqOf(message);
    }) - chat.cbegin();
}

// Index of the first message whose seq is `seq` or above.
qsizetype firstFrom(const QList<QJsonObject> &chat, qint64 seq)
{
    return std::lower_bound(chat.cbegin(), chat.cend(), seq, [](const QJsonObject &message, qint64 wanted) {
        return seqOf(message) < wanted;
    }) - chat.cbegin();
}

// The start of an activity record of `run`; the caller adds what the record reports.
QJsonObject recordOf(const ChatState::Run &run)
{
    QJsonObject record {{u"id"_s, run.id}, {u"label"_s, run.label}, {u"text"_s, QString()},
        {u"after"_s, run.after}, {u"finished"_s, false}};
    if (run.attempt)
        record.insert(u"attempt"_s, *run.attempt);
    return record;
}

qint64 appendRecord(ChatState::Activity &activity, QJsonObject record)
{
    const qint64 seq = activity.records.isEmpty() ? 1 : seqOf(activity.records.last()) + 1;
    record.insert(u"seq"_s, seq);
    activity.records.append(std::move(record));
    return seq;
}

qsizetype runIndex(const ChatState::Activity &activity, const QString &runId)
{
    const auto found = std::find_if(activity.runs.cbegin(), activity.runs.cend(),
        [&runId](const ChatState::Run &run) { return run.id == runId; });
    return found == activity.runs.cend() ? -1 : found - activity.runs.cbegin();
}

// The conversation's activity when it has one, without making an empty one.
ChatState::Activity *activityIn(ChatState &state, const QString &user, const QString &conversation)
{
    const auto found = state.activities.find(user);
    if (found == state.activities.end())
        return nullptr;
    const auto activity = found->find(conversation);
    return activity == found->end() ? nullptr : &*activity;
}

} // namespace

QString ChatState::projectChat(qint64 projectId)
{
    return u"project:"_s + QString::number(projectId);
}

qint64 ChatState::append(const QString &user, const QString &conversation, QJsonObject message)
{
    QList<QJsonObject> &chat = chats[user][conversation];
    qint64 seq = seqOf(message);
    if (seq <= 0) {
        seq = chat.isEmpty() ? 1 : seqOf(chat.last()) + 1;
        message.insert(u"seq"_s, seq);
    }
    const qsizetype at = firstFrom(chat, seq);
    if (!message.contains(u"created_at"_s)) {
        const double before = at == 0 ? std::floor(standin::demoNow()) - 1
                                      : chat.at(at - 1).value(u"created_at"_s).toDouble();
        message.insert(u"created_at"_s, before + 1);
    }
    if (at < chat.size() && seqOf(chat.at(at)) == seq)
        chat[at] = std::move(message);
    else
        chat.insert(at, std::move(message));
    keep(user, conversation, seq);
    return seq;
}

QList<QJsonObject> ChatState::messages(const QString &user, const QString &conversation) const
{
    return chats.value(user).value(conversation);
}

QList<QJsonObject> ChatState::after(
    const QString &user, const QString &conversation, qint64 since, int limit) const
{
    const auto found = chats.constFind(user);
    if (found == chats.cend())
        return {};
    const auto chat = found->constFind(conversation);
    if (chat == found->cend())
        return {};
    return chat->mid(firstAbove(*chat, since), std::max(limit, 0));
}

qint64 ChatState::lastSeq(const QString &user, const QString &conversation) const
{
    const QList<QJsonObject> chat = chats.value(user).value(conversation);
    return chat.isEmpty() ? 0 : seqOf(chat.last());
}

bool ChatState::set(
    const QString &user, const QString &conversation, qint64 seq, const QString &key, const QJsonValue &value)
{
    const auto found = chats.find(user);
    if (found == chats.end())
        return false;
    const auto chat = found->find(conversation);
    if (chat == found->end())
        return false;
    const qsizetype index = firstFrom(*chat, seq);
    if (index == chat->size() || seqOf(chat->at(index)) != seq)
        return false;
    QJsonObject &message = (*chat)[index];
    if (value.isUndefined())
        message.remove(key);
    else
        message.insert(key, value);
    keep(user, conversation, seq);
    return true;
}

void ChatState::clear(const QString &user, const QString &conversation)
{
    const auto found = chats.find(user);
    if (found != chats.end())
        found->remove(conversation);
    const auto work = activities.find(user);
    if (work != activities.end())
        work->remove(conversation);
    if (!m_keptIn.isEmpty() && m_written[user].remove(conversation))
        store();
}

bool ChatState::keepIn(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, keptChatsFolder))
        return false;
    QFile kept(file);
    if (kept.open(QIODevice::ReadOnly)) {
        const QJsonObject users = QJsonDocument::fromJson(kept.readAll()).object();
        for (auto user = users.begin(); user != users.end(); ++user) {
            const QJsonObject conversations = user.value().toObject();
            for (auto conversation = conversations.begin(); conversation != conversations.end();
                 ++conversation) {
                for (const QJsonValue &message : conversation.value().toArray()) {
                    const qint64 seq = message[u"seq"_s].toInteger();
                    if (!message.isObject() || seq <= 0)
                        continue;
                    append(user.key(), conversation.key(), message.toObject());
                    m_written[user.key()][conversation.key()].insert(seq, message.toObject());
                }
            }
        }
    }
    m_keptIn = file;
    store();
    return QFileInfo::exists(file);
}

void ChatState::keep(const QString &user, const QString &conversation, qint64 seq)
{
    if (m_keptIn.isEmpty())
        return;
    const QList<QJsonObject> &chat = chats[user][conversation];
    const qsizetype at = firstFrom(chat, seq);
    if (at < chat.size() && seqOf(chat.at(at)) == seq)
        m_written[user][conversation].insert(seq, chat.at(at));
    store();
}

void ChatState::store() const
{
    QJsonObject users;
    for (auto user = m_written.cbegin(); user != m_written.cend(); ++user) {
        QJsonObject conversations;
        for (auto conversation = user->cbegin(); conversation != user->cend(); ++conversation) {
            QJsonArray messages;
            for (const QJsonObject &message : *conversation)
                messages.append(message);
            conversations.insert(conversation.key(), messages);
        }
        users.insert(user.key(), conversations);
    }
    QSaveFile file(m_keptIn);
    // Private before the first byte is written: the file holds what users wrote.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(keptChatsFile))
        return;
    file.write(QJsonDocument(users).toJson(QJsonDocument::Compact));
    file.commit();
}

void ChatState::startRun(const QString &user, const QString &conversation, const QString &runId,
    const QString &label, qint64 after, std::optional<qint64> attempt)
{
    Activity &activity = activities[user][conversation];
    Run run {runId, label, QString(), after, attempt};
    const qsizetype at = runIndex(activity, runId);
    if (at < 0)
        activity.runs.append(std::move(run));
    else
        activity.runs[at] = std::move(run);
    // The service reports a task by its current run: a task that ran before is running again.
    if (const auto task = taskNumberOf(label))
        activity.tasks.insert(*task, {runId, u"running"_s, attempt});
}

qint64 ChatState::progress(
    const QString &user, const QString &conversation, const QString &runId, const QString &text)
{
    Activity *activity = activityIn(*this, user, conversation);
    const qsizetype at = activity ? runIndex(*activity, runId) : -1;
    if (at < 0)
        return 0;
    Run &run = activity->runs[at];
    run.text = text;
    QJsonObject record = recordOf(run);
    record.insert(u"text"_s, text);
    return appendRecord(*activity, std::move(record));
}

qint64 ChatState::tool(const QString &user, const QString &conversation, const QString &runId,
    const QString &name, const QString &summary, const QString &status)
{
    Activity *activity = activityIn(*this, user, conversation);
    const qsizetype at = activity ? runIndex(*activity, runId) : -1;
    if (at < 0)
        return 0;
    QJsonObject record = recordOf(activity->runs.at(at));
    record.insert(u"tool"_s, QJsonObject {{u"name"_s, name}, {u"summary"_s, summary}, {u"status"_s, status}});
    return appendRecord(*activity, std::move(record));
}

qint64 ChatState::endRun(
    const QString &user, const QString &conversation, const QString &runId, const QString &outcome)
{
    Activity *activity = activityIn(*this, user, conversation);
    const qsizetype at = activity ? runIndex(*activity, runId) : -1;
    if (at < 0)
        return 0;
    const Run run = activity->runs.takeAt(at);
    QJsonObject record = recordOf(run);
    record.insert(u"finished"_s, true);
    record.insert(u"outcome"_s, outcome);
    if (const auto task = taskNumberOf(run.label))
        activity->tasks.insert(*task, {run.id, outcome, run.attempt});
    return appendRecord(*activity, std::move(record));
}

void ChatState::setTaskState(const QString &user, const QString &conversation, qint64 taskNumber,
    const QString &runId, const QString &status, std::optional<qint64> attempt)
{
    activities[user][conversation].tasks.insert(taskNumber, {runId, status, attempt});
}

void ChatState::setListIdle(const QString &user, const QString &conversation, bool list)
{
    activities[user][conversation].listIdle = list;
}

ChatState::Activity ChatState::activity(const QString &user, const QString &conversation) const
{
    return activities.value(user).value(conversation);
}

QList<QJsonObject> ChatState::activityAfter(
    const QString &user, const QString &conversation, qint64 since, int limit) const
{
    const auto found = activities.constFind(user);
    if (found == activities.cend())
        return {};
    const auto activity = found->constFind(conversation);
    if (activity == found->cend())
        return {};
    return activity->records.mid(firstAbove(activity->records, since), std::max(limit, 0));
}

std::optional<qint64> ChatState::taskNumberOf(const QString &label)
{
    QStringView digits(label);
    const auto trimmed = [](QChar c) { return c == u'#' || c == u' '; };
    while (!digits.isEmpty() && trimmed(digits.front()))
        digits = digits.mid(1);
    while (!digits.isEmpty() && trimmed(digits.back()))
        digits.chop(1);
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    qint64 number = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number > 0 ? std::optional<qint64>(number) : std::nullopt;
}
