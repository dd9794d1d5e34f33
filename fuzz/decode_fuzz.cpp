/*
 * Feeds one input to decodeReply four times, each time as another target type, from a bare JSON
 * value to records nested in optionals, lists and maps. Sample and Step are the record shapes, and
 * their decode functions pull every field through Fields. A Decode::Error ends just that one
 * decoding: it is put into words and the next type gets the same bytes.
 */
#include <QByteArray>

#include "core/decode.h"

using namespace Qt::StringLiterals;

namespace {

struct Step
{
    QString name;
    std::optional<int> attempt;
    static constexpr const char *decodeName = "Step";
    static Step decode(const Json &json)
    {
        Fields<Step> f(json);
        return {f.lax<QString>(u"name"_s), f.opt<int>(u"attempt"_s)};
    }
};

// A small record with every kind of field the kit reads.
struct Sample
{
    QString id;
    qint64 seq = 0;
    std::optional<double> at;
    bool done = false;
    QList<QString> tags;
    QMap<QString, qint64> counts;
    std::optional<Step> step;
    QList<Step> steps;
    QJsonValue extra;
    static constexpr const char *decodeName = "Sample";
    static Sample decode(const Json &json)
    {
        Fields<Sample> f(json);
        // The braces fill the members by position, so these reads must stay in the order of the
        // declarations above; a new field needs its place in both.
        return {f.lax<QString>(u"id"_s), f.req<qint64>(u"seq"_s), f.opt<double>(u"at"_s),
            f.lax<bool>(u"done"_s), f.lax<QList<QString>>(u"tags"_s),
            f.lax<QMap<QString, qint64>>(u"counts"_s), f.opt<Step>(u"step"_s), f.lax<QList<Step>>(u"steps"_s),
            f.lax<QJsonValue>(u"extra"_s)};
    }
};

template <typename T> void decodeOrDescribe(const QByteArray &bytes)
{
    try {
        (void)decodeReply<T>(bytes);
    } catch (const Decode::Error &error) {
        // Every failure must be one the kit can put into words; anything else escapes and
        // the fuzzer reports it.
        (void)Decode::describe(error);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    decodeOrDescribe<QJsonValue>(bytes);
    decodeOrDescribe<Sample>(bytes);
    decodeOrDescribe<QList<Sample>>(bytes);
    // Reaches Step through an optional in a list in a map in an optional, so the wrappers are
    // decoded inside one another too.
    decodeOrDescribe<std::optional<QMap<QString, QList<std::optional<Step>>>>>(bytes);
    return 0;
}
