#include "chat/timeline/task_thread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <exception>

#include "core/common_words.h"
#include "core/decode.h"
#include "core/decode/lenient.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "net/api.h"
#include "chat/store/attachment_marker.h"

using namespace Qt::StringLiterals;

namespace {

// Coroutines log through qWarning(lcTaskThread) and the like: the loop of qCWarning holds a type of
// Qt's anonymous namespace, which a coroutine frame may not hold in a unity build.
Q_LOGGING_CATEGORY(lcTaskThread, "qv.chat.task")

constexpr double timeoutSeconds = 25;
constexpr qsizetype comparedCharacters = 60;

bool isUser(const ChatMessage &message)
{
    return message.role == u"user"_s;
}

// Only an array whose every element is an object counts as a thread.
bool isArrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &item) { return item.isObject(); });
}

} // namespace

TaskThread::TaskThread(qint64 number, ChatScope scope, QObject *parent)
    : QObject(parent)
    , m_number(number)
    , m_scope(std::move(scope))
{ }

QString TaskThread::path() const
{
    return m_scope.path(u"webapi/tasks/p-"_s + QString::number(m_number) + u"?thread=1"_s);
}

QCoro::Task<> TaskThread::load()
{
    QPointer<TaskThread> self(this);
    const NewestStamp::Ticket ticket = m_loads.next();
    std::optional<QJsonObject> answer;
    std::exception_ptr error;
    try {
        answer = co_await API::raw(path(), "GET", timeoutSeconds);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || !m_loads.isNewest(ticket))
        co_return;
    if (answer) {
        apply(*answer);
        co_return;
    }
    // The sheet says the message is not available, and under it why, in the words every page uses.
    m_failed = true;
    m_failure = Say::failure(error).value_or(QString());
    qInfo(lcTaskThread) << "task thread failed:" << m_failure;
    Q_EMIT changed();
}

void TaskThread::apply(const QJsonObject &answer)
{
    const QJsonValue taskValue = answer.value(u"task"_s);
    const QJsonObject task = taskValue.isObject() ? taskValue.toObject() : QJsonObject();

    // The thread goes in before the request text, so the starting message is never drawn without
    // the history that belongs under it.
    const QJsonValue thread = answer.value(u"thread"_s);
    if (isArrayOfObjects(thread)) {
        try {
            m_thread = decodeReply<QList<ChatMessage>>(QJsonDocument(thread.toArray()).toJson());
        } catch (const Decode::Error &error) {
            // One bad message empties the whole thread: a history with holes would misread.
            qCInfo(lcTaskThread) << "task thread undecodable:" << Decode::describe(error);
            m_thread.clear();
        }
    }

    QString request = Lenient::text(task, u"request"_s);
    if (request.isEmpty())
        request = Lenient::text(task, u"title"_s);
    m_request = request;
    Q_EMIT changed();
}

TaskThread::State TaskThread::state() const
{
    if (m_request && !m_request->isEmpty())
        return State::Shown;
    if (!m_failed && !m_request)
        return State::Loading;
    return State::Unavailable;
}

QList<ChatMessage> TaskThread::history() const
{
    // The service's thread usually opens with the starting message, which the sheet already
    // shows above the history.
    if (!m_thread.isEmpty() && isUser(m_thread.first()) && m_request
        && reduced(m_thread.first().text) == reduced(*m_request))
        return m_thread.mid(1);
    return m_thread;
}

std::optional<double> TaskThread::requestWhen() const
{
    for (const ChatMessage &message : m_thread) {
        if (isUser(message))
            return message.createdAt;
    }
    return std::nullopt;
}

QString TaskThread::reduced(const QString &text)
{
    // Markers go first (they hold no white space the rest would need), then every blank and
    // direction mark anywhere: the copy the service keeps may be wrapped or marked differently.
    const QString bare = AttachmentMarker::without(text);
    QString kept;
    kept.reserve(bare.size());
    for (const QChar c : bare) {
        if (c.isSpace() || c == QChar(0x200E) || c == QChar(0x200F))
            continue;
        kept.append(c);
    }
    return Graphemes::left(kept, comparedCharacters);
}

QString TaskThread::title() const
{
    return L::t(u"מה הפעיל את"_s, u"What started"_s, u"Что запустило"_s) + u" #"_s
        + QString::number(m_number);
}

QString TaskThread::historyHeading() const
{
    return L::t(u"היסטוריית המשימה"_s, u"Task history"_s, u"История задачи"_s) + u" · "_s
        + QString::number(history().size());
}

QString TaskThread::startedHeading()
{
    return L::t(u"ההודעה שהפעילה"_s, u"The message that started it"_s, u"Сообщение, запустившее задачу"_s);
}

QString TaskThread::missingText()
{
    return L::t(u"ההודעה של המשימה הזאת כבר לא זמינה."_s, u"This task's message is no longer available."_s,
        u"Сообщение этой задачи больше недоступно."_s);
}

QString TaskThread::closeText()
{
    return CommonWords::close();
}

QString TaskThread::author(bool mine)
{
    return mine ? L::t(u"אתה"_s, u"You"_s, u"Вы"_s) : L::t(u"המשימה"_s, u"The task"_s, u"Задача"_s);
}

QString TaskThread::buttonTitle()
{
    return L::t(u"ההודעה שהפעילה"_s, u"What started it"_s, u"Что запустило"_s);
}

QString TaskThread::buttonLabel()
{
    return L::t(u"ההודעה שהפעילה את המשימה"_s, u"The message that started this task"_s,
        u"Сообщение, запустившее задачу"_s);
}
