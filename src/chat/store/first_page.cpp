#include "chat/store/first_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/decode.h"
#include "chat/store/common_texts.h"

using namespace Qt::StringLiterals;

namespace FirstPage {

namespace {

using Span = std::pair<qsizetype, qsizetype>;

bool space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One past the string whose opening quote is at `at`; -1 when it does not close. Strings hold
// most of the bytes, so the scan jumps from quote to quote; a quote after an odd run of
// backslashes is one escaped inside the string.
qsizetype stringEnd(const char *data, qsizetype size, qsizetype at)
{
    for (qsizetype from = at + 1; from < size;) {
        const void *found = std::memchr(data + from, '"', size_t(size - from));
        if (!found)
            return -1;
        const qsizetype quote = static_cast<const char *>(found) - data;
        qsizetype run = 0;
        while (data[quote - run - 1] == '\\') // the opening quote ends the run at the latest
            ++run;
        if (run % 2 == 0)
            return quote + 1;
        from = quote + 1;
    }
    return -1;
}

// One past the value that starts at `at`: a string, an object or array with all it holds, or a
// number, true, false or null; -1 when it does not end, or its brackets do not pair.
qsizetype valueEnd(const char *data, qsizetype size, qsizetype at)
{
    if (at >= size)
        return -1;
    const char first = data[at];
    if (first == '"')
        return stringEnd(data, size, at);
    if (first == '{' || first == '[') {
        std::string open; // the closers awaited, innermost last
        for (; at < size; ++at) {
            switch (data[at]) {
            case '"':
                at = stringEnd(data, size, at);
                if (at < 0)
                    return -1;
                --at;
                break;
            case '{':
                open.push_back('}');
                break;
            case '[':
                open.push_back(']');
                break;
            case '}':
            case ']':
                if (open.empty() || open.back() != data[at])
                    return -1;
                open.pop_back();
                if (open.empty())
                    return at + 1;
                break;
            default:
                break;
            }
        }
        return -1;
    }
    qsizetype end = at;
    while (end < size && !space(data[end]) && data[end] != ',' && data[end] != '}' && data[end] != ']'
        && data[end] != '"' && data[end] != '{' && data[end] != '[')
        ++end;
    return end == at ? -1 : end;
}

// Where the page's members are: the elements of "messages" and the value of "conversation_id".
struct Layout
{
    std::vector<Span> messages;
    bool hasMessages = false;
    std::optional<Span> conversation;
};

std::optional<Layout> layoutOf(const char *data, qsizetype size)
{
    qsizetype at = 0;
    const auto skip = [&] {
        while (at < size && space(data[at]))
            ++at;
    };
    const auto is = [&](char c) { return at < size && data[at] == c; };
    enum class After { More, Closed, Broken };
    // After an element of an array or a member of an object: a comma and more, or its closer.
    const auto after = [&](char closer) {
        skip();
        if (is(',')) {
            ++at;
            skip();
            return After::More;
        }
        if (!is(closer))
            return After::Broken;
        ++at;
        return After::Closed;
    };
    skip();
    if (!is('{'))
        return std::nullopt;
    ++at;
    skip();
    Layout layout;
    if (is('}')) {
        ++at;
    } else {
        for (;;) {
            if (!is('"'))
                return std::nullopt;
            const qsizetype keyEnd = stringEnd(data, size, at);
            if (keyEnd < 0)
                return std::nullopt;
            const QByteArrayView key(data + at + 1, keyEnd - at - 2);
            // An escaped name could spell one of ours in a way the scan would miss.
            if (key.contains('\\'))
                return std::nullopt;
            at = keyEnd;
            skip();
            if (!is(':'))
                return std::nullopt;
            ++at;
            skip();
            if (key == "messages") {
                if (layout.hasMessages)
                    return std::nullopt; // which one the parser keeps is not ours to guess
                layout.hasMessages = true;
                if (!is('['))
                    return std::nullopt;
                ++at;
                skip();
                if (is(']')) {
                    ++at;
                } else {
                    for (;;) {
                        const qsizetype end = valueEnd(data, size, at);
                        if (end < 0)
                            return std::nullopt;
                        layout.messages.emplace_back(at, end);
                        at = end;
                        const After next = after(']');
                        if (next == After::Broken)
                            return std::nullopt;
                        if (next == After::Closed)
                            break;
                    }
                }
            } else {
                const qsizetype end = valueEnd(data, size, at);
                if (end < 0)
                    return std::nullopt;
                if (key == "conversation_id") {
                    if (layout.conversation)
                        return std::nullopt;
                    layout.conversation = Span {at, end};
                }
                at = end;
            }
            const After next = after('}');
            if (next == After::Broken)
                return std::nullopt;
            if (next == After::Closed)
                break;
        }
    }
    skip();
    if (at != size)
        return std::nullopt;
    return layout;
}

// The values of bytes[from, to) read as the elements of one array (the bytes between two
// elements of an array are a comma and blanks).
std::optional<QJsonArray> parsedRun(const char *data, qsizetype from, qsizetype to)
{
    QByteArray run;
    run.reserve(to - from + 2);
    run.append('[');
    run.append(data + from, to - from);
    run.append(']');
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(run, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

} // namespace

std::optional<Newest> newest(const QByteArray &body, qsizetype count)
{
    if (count <= 0)
        return std::nullopt;
    const char *data = body.constData();
    const std::optional<Layout> layout = layoutOf(data, body.size());
    if (!layout)
        return std::nullopt;
    const auto total = qsizetype(layout->messages.size());
    if (total <= count)
        return std::nullopt;
    Newest out;
    out.total = total;
    out.conversation = u"main"_s;
    if (layout->conversation) {
        const std::optional<QJsonArray> value
            = parsedRun(data, layout->conversation->first, layout->conversation->second);
        if (!value || value->size() != 1)
            return std::nullopt;
        const QJsonValue id = value->at(0);
        if (id.isString())
            out.conversation = id.toString();
        else if (!id.isNull())
            return std::nullopt;
    }
    const std::optional<QJsonArray> array
        = parsedRun(data, layout->messages[size_t(total - count)].first, layout->messages.back().second);
    if (!array || array->size() != count)
        return std::nullopt;
    out.messages.reserve(count);
    for (const QJsonValue &value : *array) {
        if (!value.isObject())
            return std::nullopt;
        try {
            ChatMessage message = Json(value).as<ChatMessage>();
            CommonTexts::share(message);
            out.messages.append(std::move(message));
        } catch (const Decode::Error &) {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace FirstPage
