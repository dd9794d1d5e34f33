#include "chat/store/transcript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>
#include <QtConcurrent>

#include <QCoroFuture>

#include "core/app_paths.h"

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

bool encodeAndWrite(const QString &file, const QList<ChatMessage> &messages, qint64 upTo)
{
    QList<ChatMessage> kept;
    kept.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        if (message.seq >= 1 && message.seq <= upTo)
            kept.append(message);
    }
    const QByteArray bytes = encode(kept);
    return !bytes.isEmpty() && writeNow(file, bytes);
}

bool encodeAndWriteLanes(const QString &file, const QList<ChatLane> &lanes)
{
    QJsonArray array;
    for (const ChatLane &lane : lanes)
        array.append(lane.encode());
    return writeNow(file, QJsonDocument(array).toJson(QJsonDocument::Compact));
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

} // namespace

QString file(const QString &key, int version)
{
    const QString name = cleaned(key);
    if (name.isEmpty())
        return {};
    const QString dir = folder();
    if (dir.isEmpty())
        return {};
    AppPaths::makePrivateFolder(dir);
    const QString marker = key == u"owner"_s ? u"-voice-separated-v1"_s : QString();
    return dir + u"/chat-"_s + name + marker + u"-feed-v"_s + QString::number(version) + u".json"_s;
}

QByteArray encode(const QList<ChatMessage> &messages)
{
    QJsonArray array;
    for (const ChatMessage &message : messages) {
        if (message.seq >= 1)
            array.append(message.encode());
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<ChatMessage> read(const QString &file)
{
    // All or nothing: the store's cursor becomes the highest seq read, so a message skipped here
    // would never be fetched again, while an empty cache only makes the next load a full one.
    return readArray<ChatMessage>(file);
}

QCoro::Task<> write(QString file, QByteArray bytes)
{
    if (file.isEmpty())
        co_return;
    QFuture<bool> writing = QtConcurrent::run(&disk(), &writeNow, file, bytes);
    const bool written = co_await writing;
    Q_UNUSED(written) // a cache that stays behind only makes the next load fetch more
}

QCoro::Task<> write(QString file, QList<ChatMessage> messages, qint64 upTo)
{
    if (file.isEmpty())
        co_return;
    QFuture<bool> writing = QtConcurrent::run(&disk(), &encodeAndWrite, file, messages, upTo);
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
    QFuture<bool> writing = QtConcurrent::run(&disk(), &encodeAndWriteLanes, file, lanes);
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
    AppPaths::removeFolder(dir);
    // Writes started before the sign-out may still be waiting for the worker; they must not bring
    // the old account's transcript back, while writes started from now on come after this.
    disk().start([dir] { AppPaths::removeFolder(dir); });
}

} // namespace Transcript
