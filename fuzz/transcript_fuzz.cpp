#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <climits>

#include "chat/store/transcript.h"
#include "fuzz_check.h"

// The bytes as a transcript file, read as the chat reads it at start: the whole file gives all of
// its messages or none; the quick read of its end gives only the newest of those same messages;
// and what was read, written back, reads the same. The same bytes as an activity history file
// give lanes that read back the same too.

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const char *what)
{
    fuzzFail("transcript", what);
}

QTemporaryDir *folder = nullptr;

QString place(const QString &name, const QByteArray &bytes)
{
    const QString file = folder->filePath(name);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        fail("cannot write the scratch file");
    return file;
}

// A decoded message is a new value each time (its local id is made afresh).
bool same(const QList<ChatMessage> &a, const QList<ChatMessage> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        ChatMessage other = b[i];
        other.localID = a[i].localID;
        if (a[i] != other)
            return false;
    }
    return true;
}

void checkTail(
    const QString &file, qsizetype size, const QList<ChatMessage> &whole, qsizetype window, int count)
{
    const Transcript::Tail tail = Transcript::readTail(file, window, count);
    if (tail.messages.size() > count)
        fail("the tail holds more messages than asked for");
    if (whole.isEmpty())
        return; // damage further up shows only in read()
    if (!same(tail.messages, whole.mid(whole.size() - qMin(tail.messages.size(), whole.size()))))
        fail("the tail is not the newest messages of the file");
    if (window >= size && count >= whole.size() && (tail.partial || tail.messages.size() != whole.size()))
        fail("a tail over the whole file misses messages");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    folder = new QTemporaryDir;
    return folder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString file = place(u"transcript.json"_s, bytes);

    const QList<ChatMessage> whole = Transcript::read(file);
    checkTail(file, bytes.size(), whole, bytes.size(), INT_MAX);
    checkTail(file, bytes.size(), whole, bytes.size(), 1);
    checkTail(file, bytes.size(), whole, bytes.size() / 2 + 1, 3);
    checkTail(file, bytes.size(), whole, 64, 1000);

    if (!whole.isEmpty()) {
        // Only server messages are written back.
        QList<ChatMessage> stored;
        for (const ChatMessage &message : whole) {
            if (message.seq >= 1)
                stored.append(message);
        }
        const QString again = place(u"again.json"_s, Transcript::encode(stored));
        if (!same(Transcript::read(again), stored))
            fail("the messages written back read otherwise");
    }

    const QList<ChatLane> lanes = Transcript::readActivity(file);
    if (!lanes.isEmpty()) {
        QJsonArray array;
        for (const ChatLane &lane : lanes)
            array.append(lane.encode());
        const QString again = place(u"activity.json"_s, QJsonDocument(array).toJson(QJsonDocument::Compact));
        if (Transcript::readActivity(again) != lanes)
            fail("the activity written back reads otherwise");
    }
    return 0;
}
