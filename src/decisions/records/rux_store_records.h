#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"
#include "decisions/records/loop_records.h"
#include "decisions/records/rux_records.h"

// The store of ready-made decision systems (webapi/learning-loops/store?lang=…), decoded
// strictly: a required key present and not null, an optional one absent or null meaning no
// value, a value of the wrong kind anywhere failing the whole reply.
struct RuxStorePayload
{
    // One catalogue entry; its identity is `slug`.
    struct Item
    {
        QString slug; // required; one segment of its install request
        std::optional<QString> title;
        std::optional<QString> heTitle; // he_title
        std::optional<QString> heLine; // he_line
        std::optional<QString> text;
        std::optional<QString> topic;
        std::optional<QString> date;
        std::optional<QString> author;
        std::optional<QString> source;
        std::optional<bool> openSource; // open_source
        std::optional<QString> repo;
        std::optional<QString> localTitle; // local_title
        std::optional<QString> localLine; // local_line
        std::optional<RuxCostEstimate> cost;

        // The text in the asked language when not empty, then Hebrew's own in Hebrew, then the
        // base form (an empty one too), then the slug.
        QString name() const;
        // The same order for the one-line description, ending in the empty text.
        QString line() const;

        static constexpr const char *decodeName = "RuxStorePayload.Item";
        static Item decode(const Json &json);
        bool operator==(const Item &) const = default;
    };

    struct Topic
    {
        QString id; // required
        std::optional<QString> name;
        std::optional<QString> he;
        std::optional<QString> ru;
        std::optional<QString> localLabel; // local_label
        std::optional<qint64> count;

        // The asked language's label when not empty, else the interface language's own field when
        // present (an empty one too), else the base name, else the id.
        QString label() const;

        static constexpr const char *decodeName = "RuxStorePayload.Topic";
        static Topic decode(const Json &json);
        bool operator==(const Topic &) const = default;
    };

    struct Pick
    {
        QString slug; // required
        std::optional<qint64> rank;
        std::optional<QString> title;
        std::optional<QString> heTitle; // he_title
        std::optional<QString> heLine; // he_line
        std::optional<QString> why;
        std::optional<QString> text;
        std::optional<QString> topic;
        std::optional<QString> repo;
        std::optional<QString> url;
        std::optional<QString> localTitle; // local_title
        std::optional<QString> localLine; // local_line
        std::optional<QString> localWhy; // local_why
        std::optional<QString> how;
        std::optional<QString> localHow; // local_how
        std::optional<RuxCostEstimate> cost;

        // The pick as a catalogue entry: its source is the pick's url, open exactly when it has a
        // repo; no date, no author.
        Item item() const;
        // Why it suits the account: the asked language's text when sent, else `why` in Hebrew only.
        std::optional<QString> reason() const;
        std::optional<QString> fit() const;

        static constexpr const char *decodeName = "RuxStorePayload.Pick";
        static Pick decode(const Json &json);
        bool operator==(const Pick &) const = default;
    };

    struct Picks
    {
        std::optional<QString> date;
        std::optional<qint64> pool;
        std::optional<qint64> finalists;
        std::optional<QList<Pick>> items;

        static constexpr const char *decodeName = "RuxStorePayload.Picks";
        static Picks decode(const Json &json);
        bool operator==(const Picks &) const = default;
    };

    std::optional<QList<Item>> items;
    std::optional<QList<Topic>> topics;
    std::optional<QList<LearningLoopsPayload::Suggestion>> installs;
    std::optional<Picks> picks;

    static constexpr const char *decodeName = "RuxStorePayload";
    static RuxStorePayload decode(const Json &json);
    bool operator==(const RuxStorePayload &) const = default;
};
