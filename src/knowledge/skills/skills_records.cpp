/*
 * Turns the JSON of the skills overview into plain value records, and gives them hashes, labels
 * and colours. SkillsOverview::decode() is the root: it names a record type for each section, and
 * that type's own decode() reads the fields, with req for a key the record requires and lax for
 * the others. The decoders fill their structs by position, so the reads must stand in the order in
 * which the header declares the members. Each hash covers the same fields as the struct's ==, so
 * equal records hash alike; a new member has to be added to the struct, its decoder and its hash
 * together.
 */
#include "knowledge/skills/skills_records.h"

#include <QHashFunctions>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

// The braces catch a text put where a number belongs, but not two neighbours of one type: with
// `wins` and `strikes` exchanged this would still compile and show each count under the other's
// name. Unlike a graph node, a pattern does not require its id.
SkillPattern SkillPattern::decode(const Json &json)
{
    Fields<SkillPattern> f(json);
    return {f.lax<QString>(u"id"_s), f.lax<QString>(u"title"_s), f.lax<QString>(u"summary"_s),
        f.lax<QString>(u"status"_s), f.lax<qint64>(u"signals"_s), f.lax<qint64>(u"evidence"_s),
        f.lax<QString>(u"first_seen"_s), f.lax<QString>(u"last_seen"_s), f.lax<qint64>(u"retrievals"_s),
        f.lax<qint64>(u"wins"_s), f.lax<qint64>(u"strikes"_s), f.lax<bool>(u"may_mint"_s),
        f.lax<bool>(u"workaround"_s), f.lax<QStringList>(u"members"_s), f.lax<QStringList>(u"keywords"_s),
        f.lax<qint64>(u"member_count"_s), f.lax<qint64>(u"member_reuse"_s), f.lax<bool>(u"maintainer"_s)};
}

size_t qHash(const SkillPattern &p, size_t seed)
{
    // The result of the first half seeds the second, so all the fields take part in the final
    // value.
    seed = qHashMulti(seed, p.id, p.title, p.summary, p.status, p.signalCount, p.evidence, p.firstSeen,
        p.lastSeen, p.retrievals);
    return qHashMulti(seed, p.wins, p.strikes, p.mayMint, p.workaround, p.members, p.keywords, p.memberCount,
        p.memberReuse, p.maintainer);
}

// All seventeen members are qint64, so the compiler notices no exchanged pair here, such as
// `clustered` and `unclustered`. Only the order of the keys ties each count to its member.
SkillsOverview::Totals SkillsOverview::Totals::decode(const Json &json)
{
    Fields<Totals> f(json);
    return {f.lax<qint64>(u"skills"_s), f.lax<qint64>(u"patterns"_s), f.lax<qint64>(u"clusters"_s),
        f.lax<qint64>(u"clustered"_s), f.lax<qint64>(u"unclustered"_s), f.lax<qint64>(u"retrievals"_s),
        f.lax<qint64>(u"retrieved_skills"_s), f.lax<qint64>(u"never_retrieved"_s),
        f.lax<qint64>(u"injectable"_s), f.lax<qint64>(u"gated_out"_s), f.lax<qint64>(u"reflections"_s),
        f.lax<qint64>(u"wins"_s), f.lax<qint64>(u"strikes"_s), f.lax<qint64>(u"demoted"_s),
        f.lax<qint64>(u"mintable"_s), f.lax<qint64>(u"maintainer_entries"_s), f.lax<qint64>(u"pending"_s)};
}

SkillsOverview::Maturity SkillsOverview::Maturity::decode(const Json &json)
{
    Fields<Maturity> f(json);
    // The key is required because it is also the row's id(); a count alone would not say which
    // level it belongs to.
    return {f.req<QString>(u"key"_s), f.lax<qint64>(u"count"_s)};
}

SkillsOverview::Node SkillsOverview::Node::decode(const Json &json)
{
    Fields<Node> f(json);
    // The id is required since lookup() files the nodes under it, and a pattern's `members` name
    // their skills by it.
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"kind"_s), f.lax<QString>(u"label"_s),
        f.lax<QString>(u"status"_s), f.lax<qint64>(u"size"_s), f.lax<qint64>(u"reuse"_s)};
}

SkillsOverview::Graph SkillsOverview::Graph::decode(const Json &json)
{
    Fields<Graph> f(json);
    // Only `nodes` is read; anything else in the graph object is passed over.
    return {f.lax<QList<Node>>(u"nodes"_s)};
}

// The hash holds copies, so it may outlive the graph, but it does not follow later changes to
// `nodes` and does not keep their order.
QHash<QString, SkillsOverview::Node> SkillsOverview::Graph::lookup() const
{
    QHash<QString, Node> byId;
    byId.reserve(nodes.size());
    // QHash::insert() replaces the value of a key it already has, so without the check the last
    // duplicate would win. For nodes a "X", b, a "Y" the result has two entries, and a keeps the
    // label "X".
    for (const Node &node : nodes)
        if (!byId.contains(node.id))
            byId.insert(node.id, node);
    return byId;
}

SkillsOverview::Month SkillsOverview::Month::decode(const Json &json)
{
    Fields<Month> f(json);
    return {f.req<QString>(u"month"_s), f.lax<qint64>(u"minted"_s)};
}

SkillsOverview::Theme SkillsOverview::Theme::decode(const Json &json)
{
    Fields<Theme> f(json);
    return {f.req<QString>(u"word"_s), f.lax<qint64>(u"count"_s)};
}

SkillsOverview::Arm SkillsOverview::Arm::decode(const Json &json)
{
    Fields<Arm> f(json);
    // The braces refuse a double on one of the qint64 members, but the doubles among themselves,
    // recall and mrr for instance, could be exchanged unnoticed.
    return {f.lax<qint64>(u"shelf_entries"_s), f.lax<qint64>(u"queries"_s), f.lax<double>(u"recall_at_3"_s),
        f.lax<double>(u"mrr_at_3"_s), f.lax<double>(u"dead_slot_rate"_s), f.lax<qint64>(u"slots_filled"_s),
        f.lax<double>(u"mean_context_chars"_s)};
}

// The differences are taken from the reply as they are, not worked out from the two arms, so
// nothing here makes them agree with the arms' own numbers.
SkillsOverview::Delta SkillsOverview::Delta::decode(const Json &json)
{
    Fields<Delta> f(json);
    return {f.lax<double>(u"recall_at_3_points"_s), f.lax<double>(u"mrr_at_3_points"_s),
        f.lax<double>(u"dead_slot_points"_s), f.lax<qint64>(u"shelf_entries_removed"_s),
        f.lax<double>(u"context_chars_saved_pct"_s)};
}

SkillsOverview::Benchmark SkillsOverview::Benchmark::decode(const Json &json)
{
    Fields<Benchmark> f(json);
    // The four arms share one type; only the key and its position decide which is which.
    return {f.lax<QString>(u"ts"_s), f.lax<Arm>(u"baseline"_s), f.lax<Arm>(u"gated"_s),
        f.lax<Arm>(u"mint_gated"_s), f.lax<Arm>(u"wiki"_s), f.lax<Delta>(u"delta_wiki_vs_baseline"_s),
        f.lax<qint64>(u"patterns"_s), f.lax<qint64>(u"embedded_queries"_s)};
}

SkillsOverview::Build SkillsOverview::Build::decode(const Json &json)
{
    Fields<Build> f(json);
    return {f.req<QString>(u"at"_s), f.lax<qint64>(u"patterns"_s), f.lax<qint64>(u"established"_s),
        f.lax<qint64>(u"candidate"_s), f.lax<qint64>(u"unproven"_s), f.lax<qint64>(u"mintable"_s),
        f.lax<qint64>(u"pages_written"_s)};
}

SkillsOverview::Proposal SkillsOverview::Proposal::decode(const Json &json)
{
    Fields<Proposal> f(json);
    // Nothing is required here, so id() can be as little as "/" when both `at` and `skill` are
    // empty.
    return {f.lax<QString>(u"at"_s), f.lax<QString>(u"skill"_s), f.lax<QString>(u"outcome"_s),
        f.lax<QString>(u"score"_s), f.lax<QString>(u"note"_s)};
}

SkillsOverview::Pending SkillsOverview::Pending::decode(const Json &json)
{
    Fields<Pending> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"title"_s), f.lax<QString>(u"summary"_s),
        f.lax<qint64>(u"days"_s), f.lax<QString>(u"first_seen"_s)};
}

SkillsOverview SkillsOverview::decode(const Json &json)
{
    Fields<SkillsOverview> f(json);
    // Some keys hold something other than their name suggests: `status` is a list of maturity
    // counts, `growth` one of months and `impact` one of proposals. `keywords` gives words with
    // counts here, but bare words inside a pattern.
    return {f.lax<Totals>(u"totals"_s), f.lax<QList<Maturity>>(u"status"_s), f.lax<Graph>(u"graph"_s),
        f.lax<QList<SkillPattern>>(u"patterns"_s), f.lax<QList<SkillRow>>(u"top_used"_s),
        f.lax<QList<SkillRow>>(u"recent"_s), f.lax<QList<Month>>(u"growth"_s),
        f.lax<QList<Theme>>(u"keywords"_s), f.lax<Benchmark>(u"benchmark"_s),
        f.lax<QList<Build>>(u"wiki_log"_s), f.lax<QList<Proposal>>(u"impact"_s),
        f.lax<QList<Pending>>(u"pending_rows"_s)};
}

// The count is hashed along with the key, so "candidate" with 3 and "candidate" with 4 are
// different values even though their id() is the same. The row hashes below likewise stand for the
// whole content.
size_t qHash(const SkillsOverview::Maturity &row, size_t seed)
{
    return qHashMulti(seed, row.key, row.count);
}

size_t qHash(const SkillsOverview::Node &row, size_t seed)
{
    return qHashMulti(seed, row.id, row.kind, row.label, row.status, row.size, row.reuse);
}

size_t qHash(const SkillsOverview::Month &row, size_t seed)
{
    return qHashMulti(seed, row.month, row.minted);
}

size_t qHash(const SkillsOverview::Theme &row, size_t seed)
{
    return qHashMulti(seed, row.word, row.count);
}

size_t qHash(const SkillsOverview::Build &row, size_t seed)
{
    return qHashMulti(seed, row.at, row.patterns, row.established, row.candidate, row.unproven, row.mintable,
        row.pagesWritten);
}

size_t qHash(const SkillsOverview::Proposal &row, size_t seed)
{
    // Two proposals for one skill at one time share their id(), but a different score or note
    // still sets them apart here.
    return qHashMulti(seed, row.at, row.skill, row.outcome, row.score, row.note);
}

size_t qHash(const SkillsOverview::Pending &row, size_t seed)
{
    return qHashMulti(seed, row.id, row.title, row.summary, row.days, row.firstSeen);
}

QString maturityLabel(const QString &key)
{
    if (key == u"established"_s)
        return L::t(u"מבוסס"_s, u"Established"_s, u"Устоявшийся"_s);
    if (key == u"candidate"_s)
        return L::t(u"מועמד"_s, u"Candidate"_s, u"Кандидат"_s);
    // An empty key ends up here too, so a pattern without a status is labelled unproven.
    return L::t(u"לא מוכח"_s, u"Unproven"_s, u"Не доказан"_s);
}

// Tests the same keys in the same order as maturityLabel(). A level added to one has to be added
// to the other, or its label and colour would disagree.
Tone maturityTone(const QString &key)
{
    if (key == u"established"_s)
        return Ink::green();
    if (key == u"candidate"_s)
        return Ink::amber();
    // Taken from the skin in force at the call; a caller that keeps the tone across a change of
    // skin still has the old one.
    return Skins::current().accent2;
}
