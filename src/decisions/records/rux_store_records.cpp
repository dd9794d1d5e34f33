/*
 * Decodes the store's reply and settles which of several language variants of a text is shown. The
 * reply gives a text up to three times: in the language asked for, in a Hebrew field and in a base
 * form; the getters try them in that order and read the interface language at the call, so nothing
 * has to be decoded again after a language switch. A pick can be turned into a catalogue item,
 * which gives it the same name and line rules. The decoders fill aggregates by position, so their
 * reads must keep the order of the members in the header.
 */
#include "decisions/records/rux_store_records.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace rux_store_records {

bool filled(const std::optional<QString> &text)
{
    // Absent and empty count alike here, which lets a getter fall through to the next variant
    // instead of showing a blank.
    return text && !text->isEmpty();
}

} // namespace rux_store_records

QString RuxStorePayload::Item::name() const
{
    using rux_store_records::filled;
    if (filled(localTitle))
        return *localTitle;
    // In a Hebrew interface, `heTitle` "" and `title` "Planner" give "Planner"; in any other
    // interface `heTitle` is passed over even when it has text.
    if (L::code() == u"he" && filled(heTitle))
        return *heTitle;
    if (title)
        return *title;
    return slug;
}

QString RuxStorePayload::Item::line() const
{
    using rux_store_records::filled;
    if (filled(localLine))
        return *localLine;
    if (L::code() == u"he" && filled(heLine))
        return *heLine;
    return text.value_or(QString());
}

RuxStorePayload::Item RuxStorePayload::Item::decode(const Json &json)
{
    Fields<Item> f(json);
    return {f.req<QString>(u"slug"_s), f.opt<QString>(u"title"_s), f.opt<QString>(u"he_title"_s),
        f.opt<QString>(u"he_line"_s), f.opt<QString>(u"text"_s), f.opt<QString>(u"topic"_s),
        f.opt<QString>(u"date"_s), f.opt<QString>(u"author"_s), f.opt<QString>(u"source"_s),
        f.opt<bool>(u"open_source"_s), f.opt<QString>(u"repo"_s), f.opt<QString>(u"local_title"_s),
        f.opt<QString>(u"local_line"_s), f.opt<RuxCostEstimate>(u"cost"_s)};
}

QString RuxStorePayload::Topic::label() const
{
    if (rux_store_records::filled(localLabel))
        return *localLabel;
    // Read once, so both comparisons see the same language. Unlike the Hebrew title of an item,
    // `he` and `ru` need only be present: an empty one is returned and hides `name`.
    const QString language = L::code();
    if (language == u"he" && he)
        return *he;
    if (language == u"ru" && ru)
        return *ru;
    return name.value_or(id);
}

RuxStorePayload::Topic RuxStorePayload::Topic::decode(const Json &json)
{
    Fields<Topic> f(json);
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"name"_s), f.opt<QString>(u"he"_s),
        f.opt<QString>(u"ru"_s), f.opt<QString>(u"local_label"_s), f.opt<qint64>(u"count"_s)};
}

RuxStorePayload::Item RuxStorePayload::Pick::item() const
{
    Item out;
    out.slug = slug;
    out.title = title;
    out.heTitle = heTitle;
    out.heLine = heLine;
    out.text = text;
    out.topic = topic;
    out.repo = repo;
    out.localTitle = localTitle;
    out.localLine = localLine;
    out.cost = cost;
    // An item has no `url`, so the link travels in `source`. `rank`, `why` and `how` have no place
    // in an item either and must be read from the pick itself.
    out.source = url;
    // Set to true or false, never left without a value: a pick whose repo is absent or empty
    // becomes an explicit false.
    out.openSource = rux_store_records::filled(repo);
    return out;
}

std::optional<QString> RuxStorePayload::Pick::reason() const
{
    // Presence alone decides, so an empty `localWhy` is returned as it is and `why` is not tried.
    if (localWhy)
        return localWhy;
    if (L::code() == u"he")
        return why;
    return std::nullopt;
}

std::optional<QString> RuxStorePayload::Pick::fit() const
{
    if (localHow)
        return localHow;
    // `how` is handed out in a Hebrew interface only; other languages get no value rather than a
    // text they may not read.
    if (L::code() == u"he")
        return how;
    return std::nullopt;
}

RuxStorePayload::Pick RuxStorePayload::Pick::decode(const Json &json)
{
    Fields<Pick> f(json);
    return {f.req<QString>(u"slug"_s), f.opt<qint64>(u"rank"_s), f.opt<QString>(u"title"_s),
        f.opt<QString>(u"he_title"_s), f.opt<QString>(u"he_line"_s), f.opt<QString>(u"why"_s),
        f.opt<QString>(u"text"_s), f.opt<QString>(u"topic"_s), f.opt<QString>(u"repo"_s),
        f.opt<QString>(u"url"_s), f.opt<QString>(u"local_title"_s), f.opt<QString>(u"local_line"_s),
        f.opt<QString>(u"local_why"_s), f.opt<QString>(u"how"_s), f.opt<QString>(u"local_how"_s),
        f.opt<RuxCostEstimate>(u"cost"_s)};
}

RuxStorePayload::Picks RuxStorePayload::Picks::decode(const Json &json)
{
    Fields<Picks> f(json);
    return {f.opt<QString>(u"date"_s), f.opt<qint64>(u"pool"_s), f.opt<qint64>(u"finalists"_s),
        f.opt<QList<Pick>>(u"items"_s)};
}

RuxStorePayload RuxStorePayload::decode(const Json &json)
{
    Fields<RuxStorePayload> f(json);
    return {f.opt<QList<Item>>(u"items"_s), f.opt<QList<Topic>>(u"topics"_s),
        f.opt<QList<LearningLoopsPayload::Suggestion>>(u"installs"_s), f.opt<Picks>(u"picks"_s)};
}
