#include "chat/store/transcript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>
#include <QtConcurrent>

#include <QCoroFuture>

#include <cstring>
#include <mutex>
#include <optional>
#include <variant>

#include "core/app_paths.h"
#include "core/work_under_way.h"
#include "core/digest.h"
#include "app/heap_trim.h"
#include "chat/store/common_texts.h"

using namespace Qt::StringLiterals;

namespace Transcript {

namespace {

QString folder()
{
    const QString data = AppPaths::data();
    return data.isEmpty() ? QString() : data + u"/transcript"_s;
}

// Letters and numbers of any script, including those beyond the first plane (which UTF-16 holds as
// two units and a check per unit would drop), plus "-" and "_".
constexpr qsizetype longestCleanedKey = 120; // bytes of a key kept as it is in a file name

QString cleaned(const QString &key)
{
    QList<char32_t> kept;
    for (const uint unit : key.toUcs4()) {
        const auto c = char32_t(unit);
        if (QChar::isLetterOrNumber(c) || c == U'-' || c == U'_')
            kept.append(c);
    }
    return QString::fromUcs4(kept.constData(), kept.size());
}

// One worker for every write: two writes of one file that overlap would otherwise finish in any
// order, and an older transcript could be the one left on disk. At exit it lets the writes it
// holds finish.
struct Disk : QThreadPool
{
    Disk()
    {
        setObjectName(u"transcript-disk"_s);
        setMaxThreadCount(1);
        setThreadPriority(QThread::LowPriority);
    }
};

QThreadPool &disk()
{
    static Disk pool;
    return pool;
}

bool writeNow(const QString &file, const QByteArray &bytes)
{
    // A clear() queued before this write may have removed the folder since the name was made.
    AppPaths::makePrivateFolder(QFileInfo(file).path());
    return AppPaths::writeWhole(file, bytes);
}

// A transcript write that waits for the worker: its bytes, or the messages to pick and encode.
struct Picked
{
    QList<ChatMessage> messages;
    qint64 upTo = 0;
};
struct Waiting
{
    std::variant<QByteArray, Picked, QList<ChatLane>> content;
    quint64 epoch = 0;
};

// The newest waiting write per file. A long load asks for a write after every page: each would
// hold its own copy of the whole list until the worker got to it, so only the newest is kept.
// clear() drops what waits and starts a new epoch; a worker task takes only a write of its own
// epoch, so a task started before the clear never writes what was started after it.
struct WaitingWrites
{
    std::mutex lock;
    QHash<QString, Waiting> files;
    quint64 epoch = 0;
};

WaitingWrites &waiting()
{
    static WaitingWrites writes;
    return writes;
}

// A transcript this large leaves the encoder's buffers behind in the worker's heap.
constexpr qsizetype largeWrite = 1 << 20;

quint64 enqueue(const QString &file, std::variant<QByteArray, Picked, QList<ChatLane>> content)
{
    WaitingWrites &writes = waiting();
    std::lock_guard guard(writes.lock);
    writes.files.insert(file, Waiting {std::move(content), writes.epoch});
    return writes.epoch;
}

// The worker's side of a write: the file's newest waiting content, when a task of the same
// epoch has not written it already.
bool writeWaiting(const QString &file, quint64 epoch)
{
    std::optional<Waiting> taken;
    bool more = false;
    {
        WaitingWrites &writes = waiting();
        std::lock_guard guard(writes.lock);
        const auto found = writes.files.find(file);
        if (found == writes.files.end() || found->epoch != epoch)
            return true;
        taken = std::move(*found);
        writes.files.erase(found);
        more = !writes.files.isEmpty();
    }
    QByteArray bytes;
    if (auto *given = std::get_if<QByteArray>(&taken->content)) {
        bytes = std::move(*given);
    } else if (auto *lanes = std::get_if<QList<ChatLane>>(&taken->content)) {
        QJsonArray array;
        for (const ChatLane &lane : std::as_const(*lanes))
            array.append(lane.encode());
        bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
    } else {
        Picked &picked = std::get<Picked>(taken->content);
        QList<ChatMessage> kept;
        kept.reserve(picked.messages.size());
        for (const ChatMessage &message : std::as_const(picked.messages)) {
            if (message.seq >= 1 && message.seq <= picked.upTo)
                kept.append(message);
        }
        picked.messages = {};
        bytes = encode(kept);
    }
    taken.reset();
    const bool written = !bytes.isEmpty() && writeNow(file, bytes);
    const bool large = bytes.size() >= largeWrite;
    bytes = {};
    if (large && !more)
        HeapTrim::now(); // the worker is idle and the buffers are gone: give their pages back
    return written;
}

// A file holding one JSON array of records; nothing for a missing, torn or foreign file.
template <typename T> QList<T> readArray(const QString &file)
{
    if (file.isEmpty())
        return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll());
    if (!document.isArray())
        return {};
    try {
        return Json(document.array()).as<QList<T>>();
    } catch (const Decode::Error &) {
        return {};
    }
}

// ---- the transcript's JSON, a run of messages at a time
//
// A transcript is "[" objects separated by "," "]" as encode() writes it (any JSON whitespace
// allowed between). The scanners below find where each object starts and ends; the objects are
// then parsed and decoded a run at a time, so a long file never becomes one JSON tree (which
// takes several times the file's size while it lives).

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A quote at `at` that closes or opens a string, as opposed to one escaped inside a string: it
// follows an even run of backslashes. Unknown (nullopt) when the run reaches the start of the
// bytes while they do not start the file.
std::optional<bool> unescapedQuote(const char *data, qsizetype at, bool fileStart)
{
    qsizetype run = 0;
    while (at - run - 1 >= 0 && data[at - run - 1] == '\\')
        ++run;
    if (at - run == 0 && !fileStart)
        return std::nullopt;
    return run % 2 == 0;
}

// One past the "}" that closes the object opening at `from`; -1 when it does not close.
qsizetype objectEnd(const char *data, qsizetype size, qsizetype from)
{
    int depth = 0;
    for (qsizetype at = from; at < size; ++at) {
        switch (data[at]) {
        case '"': {
            // Strings hold most of the bytes: jump from quote to quote.
            for (;;) {
                const void *quote = std::memchr(data + at + 1, '"', size_t(size - at - 1));
                if (!quote)
                    return -1;
                at = static_cast<const char *>(quote) - data;
                if (*unescapedQuote(data, at, true))
                    break;
            }
            break;
        }
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            if (--depth == 0)
                return at + 1;
            if (depth < 0)
                return -1;
            break;
        default:
            break;
        }
    }
    return -1;
}

// Where the object closing with the "}" at `last` opens; -1 when it does not open within the
// bytes or cannot be told.
qsizetype objectStart(const char *data, qsizetype last, bool fileStart)
{
    int depth = 0;
    for (qsizetype at = last; at >= 0; --at) {
        switch (data[at]) {
        case '"': {
            const std::optional<bool> closing = unescapedQuote(data, at, fileStart);
            if (!closing)
                return -1;
            if (!*closing)
                return -1; // an escaped quote outside a string: not our JSON
            // Back to the quote that opens the string.
            for (--at;; --at) {
                if (at < 0)
                    return -1;
                if (data[at] != '"')
                    continue;
                const std::optional<bool> opening = unescapedQuote(data, at, fileStart);
                if (!opening)
                    return -1;
                if (*opening)
                    break;
            }
            break;
        }
        case '}':
        case ']':
            ++depth;
            break;
        case '{':
        case '[':
            if (--depth == 0)
                return at;
            if (depth < 0)
                return -1;
            break;
        default:
            break;
        }
    }
    return -1;
}

std::optional<ChatMessage> decodeOne(const char *data, qsizetype from, qsizetype to)
{
    QJsonParseError error;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray::fromRawData(data + from, to - from), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        ChatMessage message = Json(QJsonValue(document.object())).as<ChatMessage>();
        CommonTexts::share(message);
        return message;
    } catch (const Decode::Error &) {
        return std::nullopt;
    }
}

using Span = std::pair<qsizetype, qsizetype>;

// Messages parsed as one array: one parse of a few hundred kilobytes costs much less than as many
// parses of one message each.
constexpr qsizetype parsedTogether = 1024;

// The messages of `spans`, in order; none when one does not decode or `stop` is set. The bytes
// between two objects of a transcript are a comma and blanks, so a run of its objects with
// brackets around is an array of them.
std::optional<QList<ChatMessage>> decodeSpans(
    const char *data, const QList<Span> &spans, const std::atomic_bool *stop)
{
    QList<ChatMessage> messages;
    messages.reserve(spans.size());
    QByteArray run;
    for (qsizetype first = 0; first < spans.size(); first += parsedTogether) {
        if (stop && stop->load(std::memory_order_relaxed))
            return std::nullopt;
        const qsizetype last = std::min(first + parsedTogether, spans.size()) - 1;
        const qsizetype from = spans[first].first;
        const qsizetype to = spans[last].second;
        run.resize(0);
        run.reserve(to - from + 2);
        run.append('[');
        run.append(data + from, to - from);
        run.append(']');
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run, &error);
        if (error.error != QJsonParseError::NoError || !document.isArray())
            return std::nullopt;
        const QJsonArray array = document.array();
        if (array.size() != last - first + 1)
            return std::nullopt;
        for (const QJsonValue &value : array) {
            if (!value.isObject())
                return std::nullopt;
            try {
                ChatMessage message = Json(value).as<ChatMessage>();
                CommonTexts::share(message);
                messages.append(std::move(message));
            } catch (const Decode::Error &) {
                return std::nullopt;
            }
        }
    }
    return messages;
}

// Every message of a whole transcript's bytes; none when any part is not as encode() writes it.
// The objects are found first (a scan from quote to quote), then decoded.
std::optional<QList<ChatMessage>> decodeAll(const char *data, qsizetype size, const std::atomic_bool *stop)
{
    qsizetype at = 0;
    const auto skip = [&] {
        while (at < size && blank(data[at]))
            ++at;
    };
    skip();
    if (at == size || data[at] != '[')
        return std::nullopt;
    ++at;
    skip();
    QList<Span> spans;
    if (at < size && data[at] == ']') {
        ++at;
    } else {
        for (;;) {
            if (at == size || data[at] != '{')
                return std::nullopt;
            const qsizetype end = objectEnd(data, size, at);
            if (end < 0)
                return std::nullopt;
            spans.append({at, end});
            if (stop && spans.size() % 4096 == 0 && stop->load(std::memory_order_relaxed))
                return std::nullopt;
            at = end;
            skip();
            if (at < size && data[at] == ',') {
                ++at;
                skip();
                continue;
            }
            if (at < size && data[at] == ']') {
                ++at;
                break;
            }
            return std::nullopt;
        }
    }
    skip();
    if (at != size)
        return std::nullopt;
    return decodeSpans(data, spans, stop);
}

} // namespace

QString file(const QString &key, int version)
{
    if (key.isEmpty())
        return {};
    QString name = cleaned(key);
    // A key that cleaning would change could meet another key cleaned to the same name ("a/b"
    // and "ab"), and a long one would not fit in a file name: both are named by their digest,
    // after a "+" that no cleaned key holds.
    if (name != key || name.toUtf8().size() > longestCleanedKey)
        name = u'+' + sha256Hex(key.toUtf8());
    const QString dir = folder();
    if (dir.isEmpty())
        return {};
    AppPaths::makePrivateFolder(dir);
    const QString marker = key == u"owner"_s ? u"-voice-separated-v1"_s : QString();
    return dir + u"/chat-"_s + name + marker + u"-feed-v"_s + QString::number(version) + u".json"_s;
}

void adopt(const QString &from, const QString &to)
{
    // The earlier name of `from`: its cleaned key, whatever it was.
    const QString old = cleaned(from);
    const QString dir = folder();
    if (old.isEmpty() || dir.isEmpty())
        return;
    const QString oldStart
        = u"chat-"_s + old + (from == u"owner"_s ? u"-voice-separated-v1"_s : QString()) + u"-feed-v"_s;
    // The new name of version 0 gives the part before the version.
    const QString probe = QFileInfo(file(to, 0)).fileName();
    const QString newStart = probe.left(probe.size() - qsizetype(std::strlen("0.json")));
    if (newStart.isEmpty() || newStart == oldStart)
        return;
    QDir folder(dir);
    const QStringList names = folder.entryList({oldStart + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString rest = name.mid(oldStart.size());
        // Only "<version>.json" and what the activity history adds to it: not a longer key's file.
        if (rest.isEmpty() || !rest.front().isDigit())
            continue;
        const QString target = folder.filePath(newStart + rest);
        if (QFileInfo(folder.filePath(name)).isSymLink() || QFileInfo::exists(target))
            continue;
        folder.rename(name, newStart + rest);
    }
}

QByteArray encode(const QList<ChatMessage> &messages)
{
    // Message by message, in the form QJsonDocument gives a whole array, without holding that
    // array's tree of the whole chat.
    QByteArray out("[");
    for (const ChatMessage &message : messages) {
        if (message.seq < 1)
            continue;
        if (out.size() > 1)
            out.append(',');
        out.append(QJsonDocument(message.encode()).toJson(QJsonDocument::Compact));
    }
    out.append(']');
    return out;
}

QList<ChatMessage> read(const QString &file, const std::atomic_bool *stop)
{
    // All or nothing: the store's cursor becomes the highest seq read, so a message skipped here
    // would never be fetched again, while an empty cache only makes the next load a full one.
    if (file.isEmpty())
        return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() == 0)
        return {};
    // Mapped rather than read: the pages are the file's, and go when it is unmapped.
    if (const uchar *mapped = in.map(0, in.size())) {
        const std::optional<QList<ChatMessage>> messages
            = decodeAll(reinterpret_cast<const char *>(mapped), in.size(), stop);
        in.unmap(const_cast<uchar *>(mapped));
        return messages.value_or(QList<ChatMessage> {});
    }
    const QByteArray bytes = in.readAll();
    return decodeAll(bytes.constData(), bytes.size(), stop).value_or(QList<ChatMessage> {});
}

Tail readTail(const QString &file, qsizetype window, int count)
{
    if (file.isEmpty() || count <= 0)
        return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = in.size();
    const bool fileStart = size <= window;
    if (!fileStart && !in.seek(size - window))
        return {};
    const QByteArray bytes = in.read(fileStart ? size : window);
    if (bytes.size() != (fileStart ? size : window))
        return {};
    const char *data = bytes.constData();

    // From the end: "]", then objects separated by ",", back to the "[" or the window's edge.
    qsizetype at = bytes.size() - 1;
    const auto skip = [&] {
        while (at >= 0 && blank(data[at]))
            --at;
    };
    skip();
    if (at < 0 || data[at] != ']')
        return {}; // torn at the end, or not a transcript
    --at;
    skip();
    QList<std::pair<qsizetype, qsizetype>> spans; // newest first
    bool partial = false;
    for (;;) {
        if (at >= 0 && data[at] == '[') {
            --at;
            skip();
            if (at >= 0 || !fileStart)
                return {};
            break;
        }
        if (!spans.isEmpty()) {
            if (at < 0 || data[at] != ',') {
                if (at < 0 && !fileStart) {
                    partial = true;
                    break;
                }
                return {};
            }
            --at;
            skip();
        }
        if (qsizetype(spans.size()) == count) {
            partial = true;
            break;
        }
        if (at < 0) {
            if (fileStart)
                return {};
            partial = true;
            break;
        }
        if (data[at] != '}')
            return {};
        const qsizetype start = objectStart(data, at, fileStart);
        if (start < 0) {
            if (fileStart)
                return {};
            partial = true; // the next object reaches beyond the window
            break;
        }
        spans.append({start, at + 1});
        at = start - 1;
        skip();
    }
    Tail tail;
    tail.partial = partial;
    tail.messages.reserve(spans.size());
    for (auto span = spans.crbegin(); span != spans.crend(); ++span) {
        std::optional<ChatMessage> message = decodeOne(data, span->first, span->second);
        if (!message)
            return {};
        tail.messages.append(std::move(*message));
    }
    return tail;
}

QCoro::Task<> write(QString file, QByteArray bytes)
{
    if (file.isEmpty())
        co_return;
    const WorkUnderWay::Mark busy; // a measure of the app's memory waits for the write's end
    const quint64 epoch = enqueue(file, std::move(bytes));
    QFuture<bool> writing = QtConcurrent::run(&disk(), &writeWaiting, file, epoch);
    const bool written = co_await writing;
    Q_UNUSED(written) // a cache that stays behind only makes the next load fetch more
}

QCoro::Task<> write(QString file, QList<ChatMessage> messages, qint64 upTo)
{
    if (file.isEmpty())
        co_return;
    const WorkUnderWay::Mark busy;
    const quint64 epoch = enqueue(file, Picked {std::move(messages), upTo});
    QFuture<bool> writing = QtConcurrent::run(&disk(), &writeWaiting, file, epoch);
    const bool written = co_await writing;
    Q_UNUSED(written)
}

QList<ChatLane> readActivity(const QString &file)
{
    return readArray<ChatLane>(file);
}

QCoro::Task<> writeActivity(QString file, QList<ChatLane> lanes)
{
    if (file.isEmpty())
        co_return;
    const WorkUnderWay::Mark busy;
    // As the transcripts: the newest history waiting for the worker is the one it writes.
    const quint64 epoch = enqueue(file, std::move(lanes));
    QFuture<bool> writing = QtConcurrent::run(&disk(), &writeWaiting, file, epoch);
    const bool written = co_await writing;
    Q_UNUSED(written)
}

void settleForTesting()
{
    disk().waitForDone();
}

void clear()
{
    const QString dir = folder();
    if (dir.isEmpty())
        return;
    {
        WaitingWrites &writes = waiting();
        std::lock_guard guard(writes.lock);
        writes.files.clear();
        ++writes.epoch;
    }
    AppPaths::removeFolder(dir);
    // Writes started before the sign-out may still be waiting for the worker; they must not bring
    // the old account's transcript back, while writes started from now on come after this.
    disk().start([dir] { AppPaths::removeFolder(dir); });
}

} // namespace Transcript
