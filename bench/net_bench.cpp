#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include "core/app_paths.h"
#include "core/decode.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "net/session_link.h"
#include "standin/standin.h"

using namespace Qt::StringLiterals;

namespace {

// A message-like record: the shape and field mix of a chat message.
struct Message
{
    qint64 seq = 0;
    QString role;
    QString text;
    double at = 0;
    std::optional<QString> runId;
    QList<QString> files;
    static constexpr const char *decodeName = "Message";
    static Message decode(const Json &json)
    {
        Fields<Message> f(json);
        // The values fill Message by position, so their order must match the order in which the
        // members are declared.
        return {f.req<qint64>(u"seq"_s), f.lax<QString>(u"role"_s), f.lax<QString>(u"text"_s),
            f.lax<double>(u"at"_s), f.opt<QString>(u"run_id"_s), f.lax<QList<QString>>(u"files"_s)};
    }
};

// A record takes roughly 510 bytes, mostly its 420-character text, so 2000 records come to about a
// mebibyte and 20 to about 10 KB. Every third record has a null run_id, which exercises the empty
// case of the optional field.
QByteArray mebibytePage(int records)
{
    QJsonArray messages;
    const QString filler(420, u'x');
    for (int i = 0; i < records; ++i) {
        messages.append(
            QJsonObject {{u"seq"_s, i}, {u"role"_s, i % 2 ? u"agent"_s : u"user"_s}, {u"text"_s, filler},
                {u"at"_s, 1.7e9 + i}, {u"run_id"_s, i % 3 ? QJsonValue(u"run-%1"_s.arg(i)) : QJsonValue()},
                {u"files"_s, QJsonArray {u"a.png"_s}}});
    }
    return QJsonDocument(messages).toJson(QJsonDocument::Compact);
}

void memoHit(benchmark::State &state)
{
    const Decoder decoder = Decoder::of<QJsonValue>();
    // Stored before the loop under the same path, user and decoder that the lookup uses, so the
    // iterations measure only finding it.
    ProjectCache::remember(
        std::make_shared<const QJsonValue>(1), u"d"_s, u"webapi/tasks"_s, u"demo"_s, decoder);
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectCache::remembered(u"webapi/tasks"_s, u"demo"_s, decoder));
}
BENCHMARK(memoHit);

void digestOfAMebibyte(benchmark::State &state)
{
    const QByteArray page(1024 * 1024, 'q');
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectCache::digest(page));
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(digestOfAMebibyte);

void decodeTwoThousandMessages(benchmark::State &state)
{
    const QByteArray page = mebibytePage(2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeReply<QList<Message>>(page));
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(decodeTwoThousandMessages)->Unit(benchmark::kMillisecond);

void notModifiedRoundTrip(benchmark::State &state)
{
    QTemporaryDir data;
    // Set before any request, so that files written under the data path land in a temporary
    // directory, which is deleted when the function returns.
    AppPaths::setDataForTesting(data.path());
    Standin standin;
    standin.start(0);
    API::setBaseForTesting(standin.base());
    static QString cookie;
    cookie = standin.sessionFor(u"demo"_s);
    SessionLink::shared().user = [] { return u"demo"_s; };
    SessionLink::shared().cookie = [] { return cookie; };
    const QByteArray page = mebibytePage(20);
    standin.setPage(u"webapi/tasks"_s, page);
    QCoro::waitFor(API::page<QJsonValue>(u"webapi/tasks"_s)); // stores the copy the 304s refer to
    // waitFor runs an event loop until the task finishes, so an iteration covers the request, the
    // reply and the handling of its result.
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(API::page<QJsonValue>(u"webapi/tasks"_s)));
    SessionLink::shared() = SessionLink();
    ProjectCache::clear();
}
BENCHMARK(notModifiedRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
