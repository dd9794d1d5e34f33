/*
 * Holds conversations and agent activity in memory and, once keepIn has named a file, mirrors
 * later changes to it as JSON. Messages and activity records are found by binary search on their
 * seq, so both lists must stay ascending without duplicates. Methods that change something alter
 * chats or activities first, then call keep or worked, which mark what is to be saved and have
 * store write the whole file. setEdition must run before keepIn, which compares the edition, and
 * what is laid out before keepIn is the base that take merges the kept data into without itself
 * being written to the file.
 */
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
#include "standin/kept_file.h"

using namespace Qt::StringLiterals;

namespace {

// The execute bit is what lets the owner reach files inside a folder; the kept file itself has no
// need of it.
constexpr auto keptChatsFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr auto keptChatsFile = QFile::ReadOwner | QFile::WriteOwner;

// A missing or non-integer seq reads as 0, which append treats as "no seq yet" and take as a
// message to skip.
qint64 seqOf(const QJsonObject &message)
{
    return message.value(u"seq"_s).toInteger();
}

// Index of the first message whose seq is above `seq`.
qsizetype firstAbove(const QList<QJsonObject> &chat, qint64 seq)
{
    // With seqs 1, 2, 5 and a wanted 2 this gives index 2, the message with seq 5; past the last
    // seq it gives the list's size, so callers must check before indexing.
    return std::upper_bound(chat.cbegin(), chat.cend(), seq, [](qint64 wanted, const QJsonObject &message) {
        return wanted < seqOf(message);
    }) - chat.cbegin();
}

// Index of the first message whose seq is `seq` or above.
qsizetype firstFrom(const QList<QJsonObject> &chat, qint64 seq)
{
    // Serves both as the place of an existing seq and as the place to insert a new one: in 1, 2, 5
    // a wanted 5 and a wanted 3 both give index 2, and the caller compares the seq found there.
    // The comparator takes its arguments the other way round from the one above, as lower_bound
    // requires.
    return std::lower_bound(chat.cbegin(), chat.cend(), seq, [](const QJsonObject &message, qint64 wanted) {
        return seqOf(message) < wanted;
    }) - chat.cbegin();
}

// The start of an activity record of `run`; the caller adds what the record reports.
QJsonObject recordOf(const ChatState::Run &run)
{
    // The text starts empty and stays so in tool and finishing records; progress fills it in.
    // "attempt" is left out when the run has none, so a reader can tell that from attempt 0.
    QJsonObject record {{u"id"_s, run.id}, {u"label"_s, run.label}, {u"text"_s, QString()},
        {u"after"_s, run.after}, {u"finished"_s, false}};
    if (run.attempt)
        record.insert(u"attempt"_s, *run.attempt);
    return record;
}

// Numbers records from 1 in each conversation, apart from the message seqs. Taking the last seq
// plus one keeps the list ascending, which the search in activityAfter depends on.
qint64 appendRecord(ChatState::Activity &activity, QJsonObject record)
{
    const qint64 seq = activity.records.isEmpty() ? 1 : seqOf(activity.records.last()) + 1;
    record.insert(u"seq"_s, seq);
    activity.records.append(std::move(record));
    return seq;
}

// Gives -1 for a run that is not live, which startRun reads as "add it" and progress, tool and
// endRun as "do nothing".
qsizetype runIndex(const ChatState::Activity &activity, const QString &runId)
{
    const auto found = std::find_if(activity.runs.cbegin(), activity.runs.cend(),
        [&runId](const ChatState::Run &run) { return run.id == runId; });
    return found == activity.runs.cend() ? -1 : found - activity.runs.cbegin();
}

// The conversation's activity when it has one, without making an empty one.
ChatState::Activity *activityIn(ChatState &state, const QString &user, const QString &conversation)
{
    // Uses find rather than operator[], so asking about an unknown conversation leaves no empty
    // entry behind. The pointer leads into the hash and must not be kept across an insertion into
    // it.
    const auto found = state.activities.find(user);
    if (found == state.activities.end())
        return nullptr;
    const auto activity = found->find(conversation);
    return activity == found->end() ? nullptr : &*activity;
}

// The format of the kept chats file. 1 (no "version") held only the users' messages.
constexpr int keptChatsVersion = 2;

std::optional<qint64> attemptOf(const QJsonObject &object)
{
    const QJsonValue value = object.value(u"attempt"_s);
    if (value.isDouble())
        return value.toInteger();
    return std::nullopt;
}

// Must stay in step with activityFrom, which reads the same keys back. A change to this layout
// that older data does not meet also calls for a new keptChatsVersion.
QJsonObject activityJson(const ChatState::Activity &activity)
{
    QJsonArray runs;
    for (const ChatState::Run &run : activity.runs) {
        QJsonObject held {
            {u"id"_s, run.id}, {u"label"_s, run.label}, {u"text"_s, run.text}, {u"after"_s, run.after}};
        if (run.attempt)
            held.insert(u"attempt"_s, *run.attempt);
        runs.append(held);
    }
    QJsonArray records;
    for (const QJsonObject &record : activity.records)
        records.append(record);
    QJsonObject tasks;
    for (auto task = activity.tasks.cbegin(); task != activity.tasks.cend(); ++task) {
        QJsonObject held {{u"run_id"_s, task->runId}, {u"status"_s, task->status}};
        if (task->attempt)
            held.insert(u"attempt"_s, *task->attempt);
        // JSON object keys are strings, so task 311 is stored under "311" and activityFrom turns
        // it back into a number.
        tasks.insert(QString::number(task.key()), held);
    }
    return {
        {u"runs"_s, runs}, {u"records"_s, records}, {u"tasks"_s, tasks}, {u"list_idle"_s, activity.listIdle}};
}

// None when the value is not an activity as activityJson writes it.
std::optional<ChatState::Activity> activityFrom(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue runs = object.value(u"runs"_s);
    const QJsonValue records = object.value(u"records"_s);
    const QJsonValue tasks = object.value(u"tasks"_s);
    // toObject gives an empty object for any other kind of value, so the kind is checked here
    // explicitly. The three containers are required, while a missing "list_idle" reads as false.
    if (!value.isObject() || !runs.isArray() || !records.isArray() || !tasks.isObject())
        return std::nullopt;
    ChatState::Activity activity;
    for (const QJsonValue &entry : runs.toArray()) {
        const QJsonObject run = entry.toObject();
        if (!entry.isObject() || !run.value(u"id"_s).isString() || run.value(u"id"_s).toString().isEmpty())
            return std::nullopt;
        // The values follow the order in which Run declares its fields; reordering the struct
        // would silently swap id, label and text here, as all three are strings.
        activity.runs.append({run.value(u"id"_s).toString(), run.value(u"label"_s).toString(),
            run.value(u"text"_s).toString(), run.value(u"after"_s).toInteger(), attemptOf(run)});
    }
    qint64 last = 0;
    for (const QJsonValue &entry : records.toArray()) {
        // An entry that is no object reads as seq 0 and is refused with the rest. Gaps are fine:
        // 1, 2, 5 passes, while 1, 2, 2 makes the whole activity invalid.
        const qint64 seq = entry[u"seq"_s].toInteger();
        if (!entry.isObject() || seq <= last)
            return std::nullopt; // ascending seqs are what activityAfter searches by
        last = seq;
        activity.records.append(entry.toObject());
    }
    const QJsonObject states = tasks.toObject();
    for (auto task = states.begin(); task != states.end(); ++task) {
        bool number = false;
        const qint64 key = task.key().toLongLong(&number);
        const QJsonObject state = task.value().toObject();
        if (!number || key <= 0 || !task.value().isObject())
            return std::nullopt;
        activity.tasks.insert(key,
            {state.value(u"run_id"_s).toString(), state.value(u"status"_s).toString(), attemptOf(state)});
    }
    activity.listIdle = object.value(u"list_idle"_s).toBool();
    return activity;
}

} // namespace

QString ChatState::projectChat(qint64 projectId)
{
    return u"project:"_s + QString::number(projectId);
}

qint64 ChatState::append(const QString &user, const QString &conversation, QJsonObject message)
{
    // operator[] creates the user and the conversation on their first message. With seqs 1, 2, 5
    // held, a message without a seq becomes 6, and one bringing seq 3 goes between 2 and 5.
    QList<QJsonObject> &chat = chats[user][conversation];
    qint64 seq = seqOf(message);
    if (seq <= 0) {
        seq = chat.isEmpty() ? 1 : seqOf(chat.last()) + 1;
        message.insert(u"seq"_s, seq);
    }
    const qsizetype at = firstFrom(chat, seq);
    // Worked out before the message goes in, while index at - 1 is still its predecessor. A
    // predecessor stamped 100 gives 101; with none, the floor minus 1 plus 1 comes to the current
    // demo time in whole seconds. A replacement that brings no stamp gets a new one this way too,
    // not that of the message it replaces.
    if (!message.contains(u"created_at"_s)) {
        const double before = at == 0 ? std::floor(standin::demoNow()) - 1
                                      : chat.at(at - 1).value(u"created_at"_s).toDouble();
        message.insert(u"created_at"_s, before + 1);
    }
    if (at < chat.size() && seqOf(chat.at(at)) == seq)
        chat[at] = std::move(message);
    else
        chat.insert(at, std::move(message));
    // Comes after the list has changed, because keep copies the message back out of chats.
    keep(user, conversation, seq);
    return seq;
}

QList<QJsonObject> ChatState::messages(const QString &user, const QString &conversation) const
{
    // value gives an empty list for an unknown user or conversation and, unlike operator[], adds
    // nothing to the hash.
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
    // The limit is raised to 0 because mid takes a length of -1 as "all the rest". With seqs 1, 2,
    // 5, since 2 and limit 10 this gives just the message 5.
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
    // firstFrom may land on a later message or on the end, so the seq must match exactly before
    // anything is changed.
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
    // Both removals run before the test below, so that a hit in the first cannot skip the second.
    // The file is rewritten only if it held something of this conversation; the mark that the demo
    // was played there stays.
    const bool written = m_written[user].remove(conversation);
    const bool worked = m_workedIn[user].remove(conversation);
    if (!m_keptIn.isEmpty() && (written || worked))
        store();
}

bool ChatState::keepIn(const QString &file, QString *note)
{
    // Left empty until the file has been taken in. The append and endRun calls inside take reach
    // keep and worked, which return at once without a file name, so the file being read is not
    // overwritten half way through.
    m_keptIn.clear();
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, keptChatsFolder))
        return false;
    QFile kept(file);
    // A file that does not exist yet is no error: the store call further down creates it.
    if (kept.exists()) {
        if (!kept.open(QIODevice::ReadOnly))
            return false; // unreadable is not empty: writing over it would lose it
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(kept.readAll(), &error);
        kept.close();
        const QJsonObject object = document.object();
        const QJsonValue version = object.value(u"version"_s);
        QString why;
        // The order of these tests matters. Version 1.5 or none counts as older, 2.5 as damaged
        // and 3 as newer; the edition is compared only once the format is known to be this one.
        // take stands last because it is the one test that changes the chats.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            why = u"damaged"_s;
        else if (version.isUndefined() || (version.isDouble() && version.toDouble() < keptChatsVersion))
            why = u"older"_s; // the first format kept users at the top, with no version
        else if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()))
            why = u"damaged"_s;
        else if (version.toDouble() > keptChatsVersion)
            why = u"newer"_s;
        else if (object.value(u"edition"_s).toString() != m_edition)
            why = u"older"_s; // written over another demo: its seqs and tasks are not this one's
        else if (!take(object))
            why = u"damaged"_s;
        if (!why.isEmpty()) {
            const QString aside = standin::setAside(file, why);
            // Without a new name for the old file, this leaves before m_keptIn is set, so no later
            // store can write over it.
            if (aside.isEmpty())
                return false;
            if (note) {
                const QString what = why == u"damaged"_s ? u"is damaged"_s
                    : why == u"newer"_s                  ? u"was written by a newer stand-in"_s
                                                         : u"is from an older demo"_s;
                *note = standin::setAsideNote(file, what, aside, u"the chats start afresh"_s);
            }
        }
    }
    // From here on each change is written. The store that follows at once saves what take changed,
    // such as the runs it ended as interrupted.
    m_keptIn = file;
    store();
    return QFileInfo::exists(file);
}

// Works in two passes: the first checks the sections and parses the activities into a local hash,
// the second applies them. A missing section counts as empty, but one of the wrong kind refuses
// the file.
bool ChatState::take(const QJsonObject &kept)
{
    const QJsonValue chatsValue = kept.value(u"chats"_s);
    const QJsonValue activitiesValue = kept.value(u"activities"_s);
    const QJsonValue playedValue = kept.value(u"demo_played"_s);
    const auto objectOrNothing
        = [](const QJsonValue &value) { return value.isObject() || value.isUndefined(); };
    if (!objectOrNothing(chatsValue) || !objectOrNothing(activitiesValue) || !objectOrNothing(playedValue))
        return false;
    // Checked whole before anything is taken, so a file refused leaves no half of it behind.
    const QJsonObject users = chatsValue.toObject();
    for (const QJsonValue &conversations : users) {
        if (!conversations.isObject())
            return false;
        for (const QJsonValue &messages : conversations.toObject()) {
            if (!messages.isArray())
                return false;
        }
    }
    QHash<QString, QHash<QString, Activity>> work;
    const QJsonObject worked = activitiesValue.toObject();
    for (auto user = worked.begin(); user != worked.end(); ++user) {
        if (!user.value().isObject())
            return false;
        const QJsonObject conversations = user.value().toObject();
        for (auto conversation = conversations.begin(); conversation != conversations.end(); ++conversation) {
            const std::optional<Activity> activity = activityFrom(conversation.value());
            if (!activity)
                return false;
            work[user.key()].insert(conversation.key(), *activity);
        }
    }
    const QJsonObject played = playedValue.toObject();
    for (const QJsonValue &conversations : played) {
        if (!conversations.isArray())
            return false;
        for (const QJsonValue &conversation : conversations.toArray()) {
            if (!conversation.isString())
                return false;
        }
    }

    for (auto user = users.begin(); user != users.end(); ++user) {
        const QJsonObject conversations = user.value().toObject();
        for (auto conversation = conversations.begin(); conversation != conversations.end(); ++conversation) {
            for (const QJsonValue &message : conversation.value().toArray()) {
                const qint64 seq = message[u"seq"_s].toInteger();
                // A single message that is no object or has no positive seq is passed over instead
                // of refusing the file.
                if (!message.isObject() || seq <= 0)
                    continue;
                // A kept message replaces a laid-out one with the same seq, so edits made before
                // the restart win. append saves nothing while m_keptIn is empty, hence the direct
                // entry in m_written, without which the next store would drop the message from the
                // file.
                append(user.key(), conversation.key(), message.toObject());
                m_written[user.key()][conversation.key()].insert(seq, message.toObject());
            }
        }
    }
    for (auto user = work.cbegin(); user != work.cend(); ++user) {
        for (auto conversation = user->cbegin(); conversation != user->cend(); ++conversation) {
            // Copied before the next line replaces the activity, since the loop below needs the
            // runs the demo laid out to tell which kept runs can go on.
            const Activity laidOut = activity(user.key(), conversation.key());
            activities[user.key()][conversation.key()] = *conversation;
            m_workedIn[user.key()].insert(conversation.key());
            // A run the demo lays out live goes on; one a stopped stand-in was playing cannot, and
            // its task must not read as running for ever.
            for (const Run &run : conversation->runs) {
                // endRun removes the run from activities while this loop walks the separate copy
                // in work, so the iteration is not disturbed. If the kept file lists runs a and b
                // and the demo lays out only a, then b gets a finishing record and its task, if
                // its label names one, reads "interrupted".
                if (runIndex(laidOut, run.id) < 0)
                    endRun(user.key(), conversation.key(), run.id, u"interrupted"_s);
            }
        }
    }
    for (auto user = played.begin(); user != played.end(); ++user) {
        for (const QJsonValue &conversation : user.value().toArray())
            m_demoPlayed[user.key()].insert(conversation.toString());
    }
    return true;
}

bool ChatState::demoPlayed(const QString &user, const QString &conversation) const
{
    return m_demoPlayed.value(user).contains(conversation);
}

void ChatState::setDemoPlayed(const QString &user, const QString &conversation)
{
    QSet<QString> &played = m_demoPlayed[user];
    // A repeated call changes nothing and so spares a write of the whole file.
    if (played.contains(conversation))
        return;
    played.insert(conversation);
    if (!m_keptIn.isEmpty())
        store();
}

void ChatState::keep(const QString &user, const QString &conversation, qint64 seq)
{
    // Changes made before keepIn has set a file are not marked, which is why the demo's own
    // messages stay out of the file until one of them is changed.
    if (m_keptIn.isEmpty())
        return;
    const QList<QJsonObject> &chat = chats[user][conversation];
    const qsizetype at = firstFrom(chat, seq);
    // m_written holds a copy of the message, so each later change has to pass through here again
    // to reach the file.
    if (at < chat.size() && seqOf(chat.at(at)) == seq)
        m_written[user][conversation].insert(seq, chat.at(at));
    store();
}

void ChatState::worked(const QString &user, const QString &conversation)
{
    if (m_keptIn.isEmpty())
        return;
    // Only the conversation's name is noted; store reads the activity itself from activities.
    // Callers must therefore finish their change before calling this.
    m_workedIn[user].insert(conversation);
    store();
}

void ChatState::store() const
{
    QJsonObject users;
    for (auto user = m_written.cbegin(); user != m_written.cend(); ++user) {
        QJsonObject conversations;
        for (auto conversation = user->cbegin(); conversation != user->cend(); ++conversation) {
            QJsonArray messages;
            // m_written keeps messages in a QMap by seq, so they come out in ascending order
            // without sorting.
            for (const QJsonObject &message : *conversation)
                messages.append(message);
            conversations.insert(conversation.key(), messages);
        }
        users.insert(user.key(), conversations);
    }
    QJsonObject work;
    for (auto user = m_workedIn.cbegin(); user != m_workedIn.cend(); ++user) {
        QJsonObject conversations;
        // value is used because this method is const and must not create entries; a marked
        // conversation that has no activity is left out.
        const QHash<QString, Activity> held = activities.value(user.key());
        for (const QString &conversation : *user) {
            const auto found = held.constFind(conversation);
            if (found != held.cend())
                conversations.insert(conversation, activityJson(*found));
        }
        work.insert(user.key(), conversations);
    }
    QJsonObject played;
    for (auto user = m_demoPlayed.cbegin(); user != m_demoPlayed.cend(); ++user) {
        QStringList conversations(user->cbegin(), user->cend());
        // A QSet has no fixed order, so sorting gives the same list for the same set of
        // conversations.
        conversations.sort();
        played.insert(user.key(), QJsonArray::fromStringList(conversations));
    }
    const QJsonObject kept {{u"version"_s, keptChatsVersion}, {u"edition"_s, m_edition}, {u"chats"_s, users},
        {u"activities"_s, work}, {u"demo_played"_s, played}};
    // QSaveFile writes to a temporary file and commit puts it in place of the old one, so an
    // interrupted write leaves the previous content whole. Returning before commit discards the
    // temporary file.
    QSaveFile file(m_keptIn);
    // Private before the first byte is written: the file holds what users wrote.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(keptChatsFile))
        return;
    file.write(QJsonDocument(kept).toJson(QJsonDocument::Compact));
    file.commit();
}

void ChatState::startRun(const QString &user, const QString &conversation, const QString &runId,
    const QString &label, qint64 after, std::optional<qint64> attempt)
{
    // Creates the conversation's activity if it has none, unlike progress, tool and endRun, which
    // need a run that is already live.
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
    worked(user, conversation);
}

qint64 ChatState::progress(
    const QString &user, const QString &conversation, const QString &runId, const QString &text)
{
    Activity *activity = activityIn(*this, user, conversation);
    const qsizetype at = activity ? runIndex(*activity, runId) : -1;
    if (at < 0)
        return 0;
    Run &run = activity->runs[at];
    // The text goes both into the live run, where the next call overwrites it, and into a record
    // of its own, so the records keep the history.
    run.text = text;
    QJsonObject record = recordOf(run);
    record.insert(u"text"_s, text);
    const qint64 seq = appendRecord(*activity, std::move(record));
    worked(user, conversation);
    return seq;
}

qint64 ChatState::tool(const QString &user, const QString &conversation, const QString &runId,
    const QString &name, const QString &summary, const QString &status)
{
    Activity *activity = activityIn(*this, user, conversation);
    const qsizetype at = activity ? runIndex(*activity, runId) : -1;
    if (at < 0)
        return 0;
    // The record leaves the run's progress text alone: its own text is empty and the step is
    // described under "tool".
    QJsonObject record = recordOf(activity->runs.at(at));
    record.insert(u"tool"_s, QJsonObject {{u"name"_s, name}, {u"summary"_s, summary}, {u"status"_s, status}});
    const qint64 seq = appendRecord(*activity, std::move(record));
    worked(user, conversation);
    return seq;
}

qint64 ChatState::endRun(
    const QString &user, const QString &conversation, const QString &runId, const QString &outcome)
{
    Activity *activity = activityIn(*this, user, conversation);
    const qsizetype at = activity ? runIndex(*activity, runId) : -1;
    if (at < 0)
        return 0;
    // Taken out by value, because the record and the task state still need the run's fields after
    // it has left the list. A second call for the same run finds nothing and returns 0, so a run
    // is not finished twice.
    const Run run = activity->runs.takeAt(at);
    QJsonObject record = recordOf(run);
    record.insert(u"finished"_s, true);
    record.insert(u"outcome"_s, outcome);
    if (const auto task = taskNumberOf(run.label))
        activity->tasks.insert(*task, {run.id, outcome, run.attempt});
    const qint64 seq = appendRecord(*activity, std::move(record));
    worked(user, conversation);
    return seq;
}

void ChatState::setTaskState(const QString &user, const QString &conversation, qint64 taskNumber,
    const QString &runId, const QString &status, std::optional<qint64> attempt)
{
    // Replaces the whole state, so leaving out the attempt clears one set before. No run has to be
    // live for this.
    activities[user][conversation].tasks.insert(taskNumber, {runId, status, attempt});
    worked(user, conversation);
}

void ChatState::setListIdle(const QString &user, const QString &conversation, bool list)
{
    activities[user][conversation].listIdle = list;
    worked(user, conversation);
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
    // `since` counts in record seqs, which run separately from message seqs; a value from one must
    // not be used for the other.
    return activity->records.mid(firstAbove(activity->records, since), std::max(limit, 0));
}

std::optional<qint64> ChatState::taskNumberOf(const QString &label)
{
    // A view is narrowed from both ends without copying the label. " #42 " comes down to "42",
    // while "#4 2" keeps its inner space and is refused in the loop below.
    QStringView digits(label);
    const auto trimmed = [](QChar c) { return c == u'#' || c == u' '; };
    while (!digits.isEmpty() && trimmed(digits.front()))
        digits = digits.mid(1);
    while (!digits.isEmpty() && trimmed(digits.back()))
        digits.chop(1);
    // Any number of 18 digits fits a qint64, so the sum below cannot overflow. Longer labels name
    // no task, even if the extra digits are leading zeros.
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    qint64 number = 0;
    for (const QChar c : digits) {
        // Compares with the plain digits 0 to 9, so a sign or a digit of another script makes the
        // label name no task.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    // Zero is refused here: "#0" names no task, while "#007" names task 7.
    return number > 0 ? std::optional<qint64>(number) : std::nullopt;
}
