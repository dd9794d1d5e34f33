/*
 * Reads what chat requests carry: whole numbers, the conversation they address, the next task
 * number and the parts of a form. Query strings and JSON bodies are reduced to the same three
 * facts and judged by one rule, conversationNamed. A request that can't be read comes back as an
 * empty optional, and the caller picks the answer to send.
 */
#include "standin/chat/chat_query.h"

#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <utility>

#include "standin/chat/chat_state.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

constexpr double largestExactInteger = 9007199254740992.0; // 2^53

// What a request says of its conversation, wherever it says it: `name` is the conversation id when
// given; `numbered` tells that a project id was given, `project` what it reads as (nothing when
// unreadable).
std::optional<Conversation> conversationNamed(
    const std::optional<QString> &name, bool numbered, std::optional<qint64> project)
{
    if (!numbered) {
        // Without a project id only the main chat can be meant, by name or by default; "project:7"
        // alone is refused.
        if (!name || *name == ChatState::mainChat)
            return Conversation {ChatState::mainChat.toString(), std::nullopt};
        return std::nullopt;
    }
    constexpr QStringView prefix = u"project:";
    if (!name || !name->startsWith(prefix))
        return std::nullopt;
    const auto id = wholeNumber(QStringView(*name).mid(prefix.size()));
    // "project:7" passes with 7 and is refused with 8 or an unreadable project id. Project 0 is
    // refused even when both agree.
    if (!id || !project || *id != *project || *id == 0)
        return std::nullopt;
    return Conversation {ChatState::projectChat(*id), *id};
}

// The task number of a message's "task_no", which the service writes as text.
std::optional<qint64> taskOfMessage(const QJsonObject &message)
{
    const QJsonValue value = message.value(u"task_no"_s);
    if (value.isString())
        return wholeNumber(value.toString());
    // toInteger gives 0 for a fraction such as 2.5, which can't raise the maximum in
    // nextTaskNumber.
    if (value.isDouble() && value.toDouble() >= 1)
        return value.toInteger();
    return std::nullopt;
}

} // namespace

std::optional<qint64> wholeNumber(QStringView text)
{
    // 18 digits stay below 10^18, well within a qint64, so the sum can't overflow.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<qint64> integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 3.0 is taken as 3, 3.5 is refused. The range check comes before the cast, which is undefined
    // for a double outside qint64.
    if (std::floor(number) != number || std::abs(number) > largestExactInteger)
        return std::nullopt;
    return qint64(number);
}

std::optional<Conversation> conversationOf(const Standin::Seen &seen)
{
    const QUrlQuery query(seen.query);
    std::optional<QString> name;
    if (query.hasQueryItem(u"conversation_id"_s))
        name = seen.queryItem(u"conversation_id"_s);
    // An empty or unreadable project_id still counts as given, so it is refused rather than read
    // as the main chat.
    const bool numbered = query.hasQueryItem(u"project_id"_s);
    return conversationNamed(name, numbered, wholeNumber(seen.queryItem(u"project_id"_s)));
}

std::optional<Conversation> conversationOf(const QJsonObject &body)
{
    const QJsonValue named = body.value(u"conversation_id"_s);
    const QJsonValue numbered = body.value(u"project_id"_s);
    // null counts as left out; a name of another type refuses the request.
    const bool hasName = !named.isUndefined() && !named.isNull();
    if (hasName && !named.isString())
        return std::nullopt;
    const bool hasNumber = !numbered.isUndefined() && !numbered.isNull();
    return conversationNamed(
        hasName ? std::optional<QString>(named.toString()) : std::nullopt, hasNumber, integerOf(numbered));
}

qint64 nextTaskNumber(const ChatState &chats, const QString &user, const QString &conversation)
{
    // The highest number found in tasks, runs and messages, plus 1: task 2, a run of task 5 and a
    // message of task 3 give 6, an empty chat gives 1. Nothing is reserved, so a second call
    // before the number is recorded returns it again.
    qint64 highest = 0;
    const ChatState::Activity activity = chats.activity(user, conversation);
    for (auto task = activity.tasks.cbegin(); task != activity.tasks.cend(); ++task)
        highest = std::max(highest, task.key());
    for (const ChatState::Run &run : activity.runs)
        highest = std::max(highest, ChatState::taskNumberOf(run.label).value_or(0));
    for (const QJsonObject &message : chats.messages(user, conversation))
        highest = std::max(highest, taskOfMessage(message).value_or(0));
    return highest + 1;
}

// ---- multipart forms

QHash<QByteArray, QByteArray> parametersOf(const QByteArray &value)
{
    QHash<QByteArray, QByteArray> parameters;
    qsizetype at = value.indexOf(';');
    while (at >= 0 && at < value.size()) {
        ++at; // past ";"
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t'))
            ++at;
        qsizetype end = at;
        while (end < value.size() && value[end] != '=' && value[end] != ';')
            ++end;
        const QByteArray name = value.mid(at, end - at).trimmed().toLower();
        QByteArray text;
        at = end;
        if (at < value.size() && value[at] == '=') {
            ++at;
            if (at < value.size() && value[at] == '"') {
                for (++at; at < value.size() && value[at] != '"'; ++at) {
                    if (value[at] == '\\' && at + 1 < value.size())
                        ++at;
                    text += value[at];
                }
                // The search resumes at the closing quote, so a ";" inside the quotes splits
                // nothing. When the quote is never closed, this ends the loop and keeps the text
                // read so far.
                at = value.indexOf(';', at);
            } else {
                end = value.indexOf(';', at);
                text = value.mid(at, (end < 0 ? value.size() : end) - at).trimmed();
                at = end;
            }
        }
        // A repeated name keeps its last value; one without "=" gets an empty text.
        if (!name.isEmpty())
            parameters.insert(name, text);
    }
    return parameters;
}

std::optional<QList<FormPart>> formParts(const QByteArray &contentType, const QByteArray &body)
{
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArray type = (semicolon < 0 ? contentType : contentType.first(semicolon)).trimmed();
    if (type.compare("multipart/form-data", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QByteArray boundary = parametersOf(contentType).value("boundary");
    if (boundary.isEmpty() || boundary.size() > 70)
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;

    QList<FormPart> parts;
    qsizetype at = body.startsWith(delimiter) ? 0 : body.indexOf("\r\n" + delimiter);
    if (at < 0)
        return std::nullopt;
    at = body.indexOf(delimiter, at) + delimiter.size();
    while (true) {
        // A body of just the closing delimiter gives an empty list, unlike the empty optional of a
        // malformed form.
        if (body.mid(at, 2) == "--")
            return parts; // the closing delimiter
        while (at < body.size() && (body[at] == ' ' || body[at] == '\t'))
            ++at;
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            return std::nullopt;
        // The line break before a delimiter belongs to the delimiter, not to the data. Without a
        // further delimiter the form was cut short and is refused whole, earlier parts included.
        const qsizetype dataEnd = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (dataEnd < 0)
            return std::nullopt;
        FormPart part;
        const QList<QByteArray> lines = body.mid(at, headEnd - at).split('\n');
        for (const QByteArray &line : lines) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray header = line.left(colon).trimmed().toLower();
            if (header == "content-disposition")
                part.disposition = parametersOf(line.mid(colon + 1).trimmed());
            else if (header == "content-type")
                part.contentType = line.mid(colon + 1).trimmed();
        }
        part.data = body.mid(headEnd + 4, dataEnd - headEnd - 4);
        parts.append(std::move(part));
        // Lands just past the next delimiter, where the loop looks for "--" or a line break.
        at = dataEnd + 2 + delimiter.size();
    }
}

} // namespace standin
