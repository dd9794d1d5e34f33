#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include "core/app_paths.h"
#include "chat/store/chat_outbox.h"
#include "fuzz_check.h"

// The bytes as a chat's "state.json": a state that decodes whole is written back and reads the
// same; reading it from disk as the chat does at start never fails, gives that state, and for a
// file that does not decode whole keeps its bytes aside and puts back what it kept, which a
// second reading finds unchanged.

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const char *what)
{
    fuzzFail("outbox", what);
}

QTemporaryDir *folder = nullptr;
const QString key = u"fuzz:main"_s;

// The reply target is decoded afresh each time, with a new local id.
ChatOutbox::State comparable(ChatOutbox::State state)
{
    if (state.replyTo)
        state.replyTo->localID.clear();
    return state;
}

bool keptAside(const QString &chat, const QByteArray &bytes)
{
    const QStringList aside = QDir(chat).entryList({u"state.json.unreadable-*"_s}, QDir::Files);
    for (const QString &name : aside) {
        QFile in(chat + u'/' + name);
        if (in.open(QIODevice::ReadOnly) && in.readAll() == bytes)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    folder = new QTemporaryDir;
    if (!folder->isValid())
        return 1;
    AppPaths::setDataForTesting(folder->path());
    // A damaged file is news in the log every time; here it is every input.
    QLoggingCategory::setFilterRules(u"qv.chat.outbox=false"_s);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    std::optional<ChatOutbox::State> whole;
    try {
        whole = ChatOutbox::State::decode(Json::parse(bytes));
    } catch (const Decode::Error &error) {
        (void)Decode::describe(error);
    }
    if (whole) {
        const ChatOutbox::State again = ChatOutbox::State::decode(Json::parse(whole->toJson()));
        if (comparable(again) != comparable(*whole))
            fail("a state written back reads otherwise");
    }

    const QString chat = ChatOutbox::directory(key);
    QFile out(chat + u"/state.json"_s);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        fail("cannot write the scratch file");
    out.close();

    const ChatOutbox::State first = ChatOutbox::read(key);
    if (whole && comparable(first) != comparable(*whole))
        fail("reading from disk gives another state than decoding");
    if (!whole && !keptAside(chat, bytes))
        fail("a file that does not read whole was not kept aside");
    if (comparable(ChatOutbox::read(key)) != comparable(first))
        fail("a second reading gives another state");

    AppPaths::removeFolder(chat);
    return 0;
}
