#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/decode.h"
#include "kit/tone.h"
#include "knowledge/skills/skill_shelf.h"

// One cluster of skills as the server groups them: an element of the overview's `patterns` and
// the cluster of a skill's detail reply. Every field is lenient.
struct SkillPattern
{
    QString id;
    QString title;
    QString summary;
    QString status; // maturity: "established", "candidate", anything else is unproven
    qint64 signalCount = 0; // signals (a Qt macro name): how often the pattern was seen
    qint64 evidence = 0; // days it was seen on
    QString firstSeen; // first_seen
    QString lastSeen; // last_seen
    qint64 retrievals = 0;
    qint64 wins = 0;
    qint64 strikes = 0;
    bool mayMint = false; // may_mint: passes the evidence gate
    bool workaround = false;
    QStringList members; // ids of the member skills, as in the graph's nodes
    QStringList keywords;
    qint64 memberCount = 0; // member_count
    qint64 memberReuse = 0; // member_reuse
    bool maintainer = false; // a maintainer page was written

    static constexpr const char *decodeName = "SkillPattern";
    static SkillPattern decode(const Json &json);

    bool operator==(const SkillPattern &) const = default;
};

size_t qHash(const SkillPattern &pattern, size_t seed = 0);

// The reply of webapi/skills/overview: what the agents have learned in the account. Decoded
// whole or not at all; `{}` gives the empty overview the dashboard reads before any page.
struct SkillsOverview
{
    // The shelf's counters.
    struct Totals
    {
        qint64 skills = 0;
        qint64 patterns = 0;
        qint64 clusters = 0;
        qint64 clustered = 0;
        qint64 unclustered = 0;
        qint64 retrievals = 0;
        qint64 retrievedSkills = 0; // retrieved_skills
        qint64 neverRetrieved = 0; // never_retrieved
        qint64 injectable = 0;
        qint64 gatedOut = 0; // gated_out
        qint64 reflections = 0;
        qint64 wins = 0;
        qint64 strikes = 0;
        qint64 demoted = 0;
        qint64 mintable = 0;
        qint64 maintainerEntries = 0; // maintainer_entries
        qint64 pending = 0;

        static constexpr const char *decodeName = "SkillsOverview.Totals";
        static Totals decode(const Json &json);

        bool operator==(const Totals &) const = default;
    };

    // How many patterns stand at one maturity level.
    struct Maturity
    {
        QString key;
        qint64 count = 0;

        const QString &id() const { return key; }
        static constexpr const char *decodeName = "SkillsOverview.Maturity";
        static Maturity decode(const Json &json);

        bool operator==(const Maturity &) const = default;
    };

    struct Node
    {
        QString id;
        QString kind;
        QString label;
        QString status; // "demoted" marks a demoted skill
        qint64 size = 0;
        qint64 reuse = 0;

        static constexpr const char *decodeName = "SkillsOverview.Node";
        static Node decode(const Json &json);

        bool operator==(const Node &) const = default;
    };

    // The skill graph's nodes (its edges are the explorer's business).
    struct Graph
    {
        QList<Node> nodes;

        // Every node by its id; of two nodes with one id the first is kept.
        QHash<QString, Node> lookup() const;

        static constexpr const char *decodeName = "SkillsOverview.Graph";
        static Graph decode(const Json &json);

        bool operator==(const Graph &) const = default;
    };

    // Skills minted in one month; the month is shown as sent.
    struct Month
    {
        QString month;
        qint64 minted = 0;

        const QString &id() const { return month; }
        static constexpr const char *decodeName = "SkillsOverview.Month";
        static Month decode(const Json &json);

        bool operator==(const Month &) const = default;
    };

    struct Theme
    {
        QString word;
        qint64 count = 0;

        const QString &id() const { return word; }
        static constexpr const char *decodeName = "SkillsOverview.Theme";
        static Theme decode(const Json &json);

        bool operator==(const Theme &) const = default;
    };

    // One arm of the held-out benchmark; fractions run from 0 to 1.
    struct Arm
    {
        qint64 shelfEntries = 0; // shelf_entries
        qint64 queries = 0; // 0 on the baseline: no benchmark has run
        double recallAt3 = 0; // recall_at_3
        double mrrAt3 = 0; // mrr_at_3
        double deadSlotRate = 0; // dead_slot_rate: fewer is better
        qint64 slotsFilled = 0; // slots_filled
        double meanContextChars = 0; // mean_context_chars

        static constexpr const char *decodeName = "SkillsOverview.Arm";
        static Arm decode(const Json &json);

        bool operator==(const Arm &) const = default;
    };

    // The wiki arm against the baseline, in percentage points.
    struct Delta
    {
        double recallAt3Points = 0; // recall_at_3_points
        double mrrAt3Points = 0; // mrr_at_3_points
        double deadSlotPoints = 0; // dead_slot_points: below 0 is better
        qint64 shelfEntriesRemoved = 0; // shelf_entries_removed
        double contextCharsSavedPct = 0; // context_chars_saved_pct

        static constexpr const char *decodeName = "SkillsOverview.Delta";
        static Delta decode(const Json &json);

        bool operator==(const Delta &) const = default;
    };

    struct Benchmark
    {
        QString ts; // shown as sent
        Arm baseline;
        Arm gated;
        Arm mintGated; // mint_gated
        Arm wiki;
        Delta deltaWikiVsBaseline; // delta_wiki_vs_baseline
        qint64 patterns = 0;
        qint64 embeddedQueries = 0; // embedded_queries

        static constexpr const char *decodeName = "SkillsOverview.Benchmark";
        static Benchmark decode(const Json &json);

        bool operator==(const Benchmark &) const = default;
    };

    // One wiki build.
    struct Build
    {
        QString at;
        qint64 patterns = 0;
        qint64 established = 0;
        qint64 candidate = 0;
        qint64 unproven = 0;
        qint64 mintable = 0;
        qint64 pagesWritten = 0; // pages_written

        const QString &id() const { return at; }
        static constexpr const char *decodeName = "SkillsOverview.Build";
        static Build decode(const Json &json);

        bool operator==(const Build &) const = default;
    };

    // One scored proposal; the score stays the text the server wrote.
    struct Proposal
    {
        QString at;
        QString skill;
        QString outcome; // a server status word
        QString score;
        QString note;

        // `at`, "/", `skill`: not unique, only what lists tell rows apart by.
        QString id() const { return at + u'/' + skill; }
        static constexpr const char *decodeName = "SkillsOverview.Proposal";
        static Proposal decode(const Json &json);

        bool operator==(const Proposal &) const = default;
    };

    // A candidate seen, but not yet often enough to become a skill.
    struct Pending
    {
        QString id;
        QString title;
        QString summary;
        qint64 days = 0;
        QString firstSeen; // first_seen

        static constexpr const char *decodeName = "SkillsOverview.Pending";
        static Pending decode(const Json &json);

        bool operator==(const Pending &) const = default;
    };

    Totals totals;
    QList<Maturity> status;
    Graph graph;
    QList<SkillPattern> patterns;
    QList<SkillRow> topUsed; // top_used
    QList<SkillRow> recent;
    QList<Month> growth;
    QList<Theme> keywords;
    Benchmark benchmark;
    QList<Build> wikiLog; // wiki_log
    QList<Proposal> impact;
    QList<Pending> pendingRows; // pending_rows

    static constexpr const char *decodeName = "SkillsOverview";
    static SkillsOverview decode(const Json &json);

    bool operator==(const SkillsOverview &) const = default;
};

size_t qHash(const SkillsOverview::Maturity &row, size_t seed = 0);
size_t qHash(const SkillsOverview::Node &row, size_t seed = 0);
size_t qHash(const SkillsOverview::Month &row, size_t seed = 0);
size_t qHash(const SkillsOverview::Theme &row, size_t seed = 0);
size_t qHash(const SkillsOverview::Build &row, size_t seed = 0);
size_t qHash(const SkillsOverview::Proposal &row, size_t seed = 0);
size_t qHash(const SkillsOverview::Pending &row, size_t seed = 0);

// A pattern's maturity key as a label ("Established", "Candidate", else "Unproven") and as a
// colour. The key is compared exactly: "Established" is unproven.
QString maturityLabel(const QString &key);
Tone maturityTone(const QString &key);
