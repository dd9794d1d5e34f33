/*
 * Reads motion QA replies from JSON into value records, hashes defects and picks the plugin's own
 * card out of the list. Each decode opens a Fields reader on its JSON object and returns a braced
 * list of reads, with nested records asked for by their type. The braces fill members by position,
 * so the order of the reads has to match the member order in the header. The two qHash functions
 * work on finished records only and must agree with the defaulted equality there.
 */
#include "plugins/records/motion_qa_records.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace {

// An absent value hashes apart from every present one.
template <typename T> size_t hashOptional(size_t seed, const std::optional<T> &value)
{
    // The flag goes in before the value, so a present empty string feeds true and "" while an
    // absent one feeds only false.
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace

MotionQADefect::Review MotionQADefect::Review::decode(const Json &json)
{
    Fields<Review> f(json);
    return {f.opt<QString>(u"verdict"_s), f.opt<QString>(u"note"_s), f.opt<QString>(u"by"_s)};
}

MotionQADefect MotionQADefect::decode(const Json &json)
{
    Fields<MotionQADefect> f(json);
    // t and t_to are both doubles, so swapping the two reads would still compile and exchange
    // their values.
    return {f.opt<QString>(u"check"_s), f.opt<QString>(u"segment"_s), f.opt<double>(u"t"_s),
        f.opt<double>(u"t_to"_s), f.opt<QString>(u"kind"_s), f.opt<QString>(u"what"_s),
        f.opt<Review>(u"review"_s)};
}

size_t qHash(const MotionQADefect::Review &review, size_t seed) noexcept
{
    // Each result seeds the next step, so the same text in note and in by enters the chain at
    // different points.
    seed = hashOptional(seed, review.verdict);
    seed = hashOptional(seed, review.note);
    return hashOptional(seed, review.by);
}

size_t qHash(const MotionQADefect &defect, size_t seed) noexcept
{
    seed = hashOptional(seed, defect.check);
    seed = hashOptional(seed, defect.segment);
    // 0.0 and -0.0 are equal, so they must hash alike.
    const auto number = [](const std::optional<double> &value) {
        // -0.0 == 0 holds, so -0.0 becomes 0.0 before hashing, while 2.5 passes unchanged and an
        // absent value stays absent.
        return value ? std::optional<double>(*value == 0 ? 0.0 : *value) : std::nullopt;
    };
    seed = hashOptional(seed, number(defect.t));
    seed = hashOptional(seed, number(defect.tTo));
    seed = hashOptional(seed, defect.kind);
    seed = hashOptional(seed, defect.what);
    // Goes through the Review overload above; an absent review differs from a present one with
    // three empty fields.
    return hashOptional(seed, defect.review);
}

MotionQACheck MotionQACheck::decode(const Json &json)
{
    Fields<MotionQACheck> f(json);
    return {f.opt<bool>(u"passed"_s), f.opt<QString>(u"detail"_s), f.opt<QList<MotionQADefect>>(u"defects"_s),
        f.opt<QList<QString>>(u"sheets"_s)};
}

MotionQARunPayload::Run MotionQARunPayload::Run::decode(const Json &json)
{
    Fields<Run> f(json);
    // Only the id is required; a run holding nothing else still decodes.
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"title"_s), f.opt<double>(u"at"_s),
        f.opt<bool>(u"passed"_s), f.opt<double>(u"seconds"_s), f.opt<QString>(u"judge"_s),
        f.opt<QMap<QString, MotionQACheck>>(u"checks"_s)};
}

MotionQARunPayload MotionQARunPayload::decode(const Json &json)
{
    Fields<MotionQARunPayload> f(json);
    return {f.opt<Run>(u"run"_s)};
}

MotionQAFilm MotionQAFilm::decode(const Json &json)
{
    Fields<MotionQAFilm> f(json);
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"title"_s), f.opt<double>(u"at"_s),
        f.opt<bool>(u"passed"_s), f.opt<double>(u"seconds"_s), f.opt<QMap<QString, bool>>(u"checks"_s),
        f.opt<QList<MotionQADefect>>(u"defects"_s)};
}

MotionQACard::Stats MotionQACard::Stats::decode(const Json &json)
{
    Fields<Stats> f(json);
    return {f.opt<qint64>(u"runs"_s), f.opt<qint64>(u"passed"_s), f.opt<qint64>(u"failing"_s),
        f.opt<qint64>(u"fixes"_s)};
}

MotionQACard MotionQACard::decode(const Json &json)
{
    Fields<MotionQACard> f(json);
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"section"_s), f.opt<bool>(u"enabled"_s),
        f.opt<Stats>(u"stats"_s), f.opt<QList<MotionQAFilm>>(u"films"_s)};
}

std::optional<MotionQACard> MotionQAPayload::motion() const
{
    // An absent list and a list without this plugin give the same empty result. A match is
    // returned as a copy, independent of the payload.
    if (!plugins)
        return std::nullopt;
    for (const MotionQACard &card : *plugins)
        if (card.id == u"motion-design-qa"_s)
            return card;
    return std::nullopt;
}

MotionQAPayload MotionQAPayload::decode(const Json &json)
{
    Fields<MotionQAPayload> f(json);
    return {f.opt<QList<MotionQACard>>(u"plugins"_s)};
}
