#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "decisions/records/rux_store_records.h"

// How the store narrows its catalogue: the code filter, the topic, the search words, and the
// counts its controls show. Nothing is cached: a keystroke filters the held page anew.
namespace StoreSearch {

// The search words of a query: lower-cased, split at spaces and, like the texts, at every
// character that is neither a letter nor a number ("e-mail" gives "e" and "mail").
QStringList words(const QString &query);
// A text's tokens: lower-cased, split at every character that is neither a letter nor a number.
QStringList tokens(const QString &text);
// Whether a word begins some token of the text, also after one Hebrew prefix letter.
bool hits(const QString &word, const QString &text);

// "open": the open-source items; any other non-empty value: all the others; empty: all.
QList<RuxStorePayload::Item> coded(const QList<RuxStorePayload::Item> &items, const QString &code);
// The coded items of the topic (none: all) whose texts every search word hits, in their order.
QList<RuxStorePayload::Item> matches(
    const QList<RuxStorePayload::Item> &coded, const QString &topic, const QString &query);

struct Segments
{
    qsizetype all = 0;
    qsizetype open = 0;
    qsizetype closed = 0;
    bool operator==(const Segments &) const = default;
};
// Over all the items, whatever the topic and the search.
Segments segments(const QList<RuxStorePayload::Item> &items);
// A topic chip's count: the service's count without a code filter, else the coded items of it.
qint64 topicCount(
    const RuxStorePayload::Topic &topic, const QList<RuxStorePayload::Item> &coded, const QString &code);

} // namespace StoreSearch
