/*
 * Answers the demo's memory and skill routes from data dealt out of fixed seeds. An account's
 * Memory is built on its first request and kept in KnowledgeState; one SkillShelf, its overview
 * already serialized, serves the accounts that have skills. Handlers check the method, fetch that
 * state through memoryOf or shelfOf and turn it into JSON, mostly sent as conditional pages. The
 * builders draw from Dice in a set order, so one draw added or removed changes what is dealt after
 * it. Some questions, search texts and skill ids get odd or failing replies on demand.
 */
#include "standin/knowledge/knowledge_routes.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "standin/demo_time.h"
#include "standin/knowledge/portal_routes.h"
#include "standin/work/work_state.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace {

using Seen = Standin::Seen;

// The account with memory search only.
constexpr QStringView searchOnlyUser = u"recall";
// Equals the number of names namesByKind makes: 100 people, 46 organizations in two spellings, 40
// events and so on, 320 in all. With fewer names wholeMemory deals what there is; with more, some
// would be left out.
constexpr int wholeEntities = 320;
constexpr int sentEntities = 250; // the whole graph's page is cut here
constexpr int searchOnlyEntities = 48;
// Ages run from 29 down to 0, so the growth list has one entry for each of the 30 days.
constexpr int trackedDays = 30;
constexpr int searchOnlyDays = 12;
constexpr int memberDays = 7;
// Counts the centre too, so a focused graph shows at most 59 other entities.
constexpr int focusLimit = 60;
constexpr int hubCount = 15;
constexpr int longAnswerBytes = 1024 * 1024;
constexpr int searchLimit = 30; // labels in one search reply
constexpr int longLabelBytes = 10 * 1024;
// The owner whose agents have learned nothing yet.
constexpr QStringView skilllessOwner = u"novice";
// A larger limit is refused as a bad request, not lowered to this.
constexpr int maxListLimit = 200;

// A fixed sequence of numbers, so the demo graph is the same at every start.
class Dice
{
public:
    // Equal seeds give equal sequences, and each builder makes its own Dice, so one demo does not
    // disturb another.
    explicit Dice(quint64 seed)
        : m_state(seed)
    { }
    // Gives 0 to n - 1. The state moves on first, in wrapping 64-bit arithmetic; the low bits,
    // which repeat soon in a generator of this kind, are shifted away before the remainder is
    // taken. An n of 0 or less counts as 1 and gives 0, yet still uses up one step of the
    // sequence.
    int below(int n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % quint64(std::max(n, 1)));
    }

private:
    // Each draw changes this, so helpers that share a sequence take the Dice by reference; a copy
    // would repeat the same numbers.
    quint64 m_state;
};

// One node of the memory graph. Its name is its id in the replies, so names have to be unique,
// while relations point at it by its place in Memory::entities.
struct Entity
{
    QString id;
    QString kind;
    QString status;
    QString description;
    int daysAgo = -1; // -1: undated
    bool nullCreated = false; // undated, written as null rather than left out
    bool stamped = false; // created written as a full time rather than a day
    int size = 1;
    // Counted once all relations exist. It is the number of relation ends here, so two relations
    // between the same pair count twice.
    int degree = 0;
};

// The two ends are indices into Memory::entities, so that list must not be reordered or cut while
// relations refer to it; searchOnlyMemory clears the relations when it shortens the list.
struct Relation
{
    int from = 0;
    int to = 0;
    QString label;
    // -1: undated; the edge then goes out without a created day and counts in no day's growth.
    int daysAgo = -1;
    bool fromTo = false; // written with from/to, as older parts of the service do
};

// One account's graph. Days are kept as distances from today and become dates only when a reply is
// written, so ages have to stay below daysTracked to show up in the growth list.
struct Memory
{
    QList<Entity> entities;
    QList<Relation> relations;
    // When false, map answers with empty lists whatever entities there are; search and ask still
    // use them.
    bool graphAvailable = true;
    int daysTracked = trackedDays;
    QDate today;
};

// Declared early so that KnowledgeState can hold a shared_ptr to it, which works with a type
// completed further down.
struct SkillShelf;

// Holds what has been built so far. Nothing here drops or rebuilds an entry, so the days in it
// count back from the day of the first request that needed it.
struct KnowledgeState
{
    QHash<QString, Memory> memories; // by user
    std::shared_ptr<SkillShelf> skills; // made on first use
};

// Joins each stem with each tail, stems outermost: Acme Robotics, Acme Bank, Acme Clinic, Acme
// Labs, then Northwind Robotics. One name is replaced by position afterwards, so this order
// matters.
QStringList namesOf(const QStringList &stems, const QStringList &tails)
{
    QStringList out;
    for (const QString &stem : stems)
        for (const QString &tail : tails)
            out.append(stem + u' ' + tail);
    return out;
}

// Every entity of the demo, by kind, each name once.
QList<std::pair<QString, QStringList>> namesByKind()
{
    QStringList people {u"נועה לוי"_s, u"דוד ביטון"_s, u"Ольга Петрова"_s};
    const QStringList first {u"Ada"_s, u"Ben"_s, u"Chloe"_s, u"Dan"_s, u"Emma"_s, u"Finn"_s, u"Gal"_s,
        u"Hana"_s, u"Ilan"_s, u"Jonah"_s, u"Kira"_s, u"Liam"_s, u"Maya"_s, u"Noam"_s, u"Omar"_s, u"Priya"_s,
        u"Rina"_s, u"Sofia"_s, u"Tom"_s, u"Yael"_s};
    const QStringList last {u"Marsh"_s, u"Holt"_s, u"Azulay"_s, u"Brooks"_s, u"Carter"_s, u"Dror"_s,
        u"Engel"_s, u"Friedman"_s, u"Haddad"_s, u"Meyer"_s};
    // Three names are there already, so i runs from 0 to 96. Each block of 20 first names takes
    // its own two last names in turn: i = 0 is Ada Marsh, 1 Ben Holt, 20 Ada Azulay, 21 Ben
    // Brooks. The highest last name index is 9, at i = 95, so ten last names are enough and no
    // full name repeats.
    for (int i = 0; people.size() < 100; ++i)
        people.append(first[i % 20] + u' ' + last[(i / 20) * 2 + i % 2]);
    QStringList organizations = namesOf({u"Acme"_s, u"Northwind"_s, u"Blue Harbor"_s, u"Cedar"_s, u"Lumen"_s,
                                            u"Orbit"_s, u"Kestrel"_s, u"Maple"_s, u"Quarry"_s, u"Tidal"_s},
        {u"Robotics"_s, u"Bank"_s, u"Clinic"_s, u"Labs"_s});
    // Takes the place of Acme Labs, the first stem with the fourth tail, so the count stays 40.
    organizations[3] = u"R&D / Labs"_s; // a name that needs escaping in a query
    // The other spelling is a kind of its own, counted apart in the overview; relationLabel treats
    // both alike.
    const QStringList organisations {u"Harbour Trust"_s, u"Colour Guild"_s, u"Civic Centre Council"_s,
        u"Labour Exchange"_s, u"Kingsway Rugby Club"_s, u"Thames Rowing Society"_s};
    const QStringList events
        = namesOf({u"Quarterly review"_s, u"Team offsite"_s, u"Product launch"_s, u"Board meeting"_s,
                      u"Hackathon"_s, u"Town hall"_s, u"Design sprint"_s, u"Budget planning"_s},
            {u"Q1"_s, u"Q2"_s, u"Q3"_s, u"Q4"_s, u"2027"_s});
    // Twenty different days, 17 apart, from 9 January to 28 November 2026 before the demo's shift
    // is added. The ISO text of the day is the entity's name.
    QStringList dates;
    for (int i = 0; i < 20; ++i)
        dates.append(QDate(2026, 1, 9).addDays(i * 17 + demoShiftDays()).toString(Qt::ISODate));
    const QStringList locations {u"Tel Aviv"_s, u"Haifa"_s, u"Jerusalem"_s, u"Berlin"_s, u"Lisbon"_s,
        u"Warsaw"_s, u"Toronto"_s, u"Nairobi"_s, u"Osaka"_s, u"Austin"_s, u"Porto"_s, u"Tbilisi"_s, u"Riga"_s,
        u"Oslo"_s, u"Athens"_s, u"Valencia"_s, u"Kraków"_s, u"Seoul"_s, u"Denver"_s, u"Cork"_s, u"Malmö"_s,
        u"Tallinn"_s, u"Montréal"_s, u"Yerevan"_s, u"Perth"_s, u"Quito"_s, u"Hanoi"_s, u"באר שבע"_s,
        u"אילת"_s, u"Новосибирск"_s};
    const QStringList projects = namesOf(
        {u"Apollo"_s, u"Birch"_s, u"Comet"_s, u"Delta"_s, u"Ember"_s, u"Fjord"_s, u"Granite"_s, u"Harbor"_s},
        {u"migration"_s, u"redesign"_s, u"rollout"_s});
    const QStringList products = namesOf(
        {u"Nimbus"_s, u"Pico"_s, u"Quill"_s, u"Rally"_s}, {u"Pro"_s, u"Lite"_s, u"Cloud"_s, u"Mini"_s});
    const QStringList topics {u"machine learning"_s, u"tax filing"_s, u"hiring"_s, u"home renovation"_s,
        u"marathon training"_s, u"vegan recipes"_s, u"photography"_s, u"security"_s, u"mortgage"_s,
        u"vacation planning"_s, u"school run"_s, u"gardening"_s, u"investing"_s, u"public speaking"_s,
        u"chess"_s, u"podcasting"_s, u"sleep"_s, u"language learning"_s, u"cycling"_s, u"wine"_s};
    const QStringList documents {u"Lease agreement"_s, u"Q3 report"_s, u"Passport scan"_s,
        u"Insurance policy"_s, u"Pitch deck"_s, u"Offer letter"_s, u"Tax return 2025"_s, u"Medical results"_s,
        u"Travel itinerary"_s, u"Invoice #4411"_s, u"Meeting notes"_s, u"Style guide"_s};
    const QStringList emails {u"ada.marsh@example.com"_s, u"ben.holt@example.com"_s,
        u"billing@acme.example"_s, u"hr@northwind.example"_s, u"noa@example.org"_s,
        u"support@lumen.example"_s};
    const QStringList untyped {u"Blue folder"_s, u"Thursday thing"_s, u"Idea 7"_s, u"Loose end"_s,
        u"Open question"_s, u"Someday list"_s};
    // The order of kinds and names is part of the demo: the shuffle in wholeMemory starts from it,
    // so moving or adding a name deals another graph. The last group has an empty kind, which the
    // replies leave out.
    return {{u"person"_s, people}, {u"organization"_s, organizations}, {u"organisation"_s, organisations},
        {u"event"_s, events}, {u"date"_s, dates}, {u"location"_s, locations}, {u"project"_s, projects},
        {u"product"_s, products}, {u"topic"_s, topics}, {u"document"_s, documents}, {u"email"_s, emails},
        {QString(), untyped}};
}

// The order of the two kinds makes no difference, but the order of the tests does: an event with a
// location is "attended" because events are tested before locations. Two organizations, or a topic
// with a project, fall through to the last label.
QString relationLabel(const QString &a, const QString &b)
{
    const auto either = [&](QStringView kind) { return a == kind || b == kind; };
    if (a == u"person" && b == u"person")
        return u"knows"_s;
    if (either(u"person") && (either(u"organization") || either(u"organisation")))
        return u"works at"_s;
    if (either(u"event"))
        return u"attended"_s;
    if (either(u"location"))
        return u"located in"_s;
    if (either(u"document"))
        return u"mentions"_s;
    return u"related to"_s;
}

// The demo memory: every name dealt out in a fixed shuffle, older entities first, each linked to
// one or two earlier ones (the early ones become hubs), a few small groups on their own near the
// end of the sent page, and an eighth of the items undated.
Memory wholeMemory(const QDate &today)
{
    // One sequence serves the shuffle, the ages, the flags and the links, in that order. A draw
    // added in an early step therefore changes the links too.
    Dice dice(40);
    QList<Entity> pool;
    for (const auto &[kind, names] : namesByKind())
        for (const QString &name : names)
            pool.append(Entity {name, kind, {}, {}, -1, false, false, 1, 0});
    // A Fisher-Yates shuffle from the end: place i is swapped with one of 0 to i, itself included,
    // which is why the bound is i + 1.
    for (qsizetype i = pool.size() - 1; i > 0; --i)
        pool.swapItemsAt(i, dice.below(int(i) + 1));

    Memory memory;
    memory.today = today;
    const int count = int(std::min<qsizetype>(pool.size(), wholeEntities));
    for (int k = 0; k < count; ++k) {
        Entity entity = pool[k];
        // Spreads the ages evenly over the tracked days. With 320 entities k = 0 gives 29, k = 11
        // gives 28 (11 * 30 / 320 is 1) and k = 319 gives 0, so among dated entities a later one
        // is never older than an earlier one.
        entity.daysAgo = trackedDays - 1 - k * trackedDays / count;
        // One roll settles how the day is written: 0 to 3 undated and sent as null, 4 to 11
        // undated and left out, 12 to 15 a full time, 16 and up a plain day.
        const int roll = dice.below(100);
        if (roll < 12) {
            entity.daysAgo = -1;
            entity.nullCreated = roll < 4;
        } else if (roll < 16) {
            entity.stamped = true;
        }
        if (dice.below(100) < 4)
            entity.status = u"demoted"_s;
        entity.size = 1 + dice.below(20);
        // About a third get a description; answerOf has a fixed phrase for the rest.
        if (dice.below(3) == 0)
            entity.description = u"Mentioned in %1 conversations."_s.arg(entity.size);
        memory.entities.append(entity);
    }

    // Adds one relation. It gets a day only when both ends are dated, and then nine times in ten:
    // zero to two days after the newer end was learned, but not past today. Ends aged 12 and 5
    // with a draw of 2 give an age of 3. Both ends must be in the list already.
    const auto link = [&memory, &dice](int from, int to) {
        const Entity &a = memory.entities[from];
        const Entity &b = memory.entities[to];
        // The size is taken before this relation is added, so the 5th, 10th, 15th and so on are
        // written with from/to.
        Relation relation {from, to, relationLabel(a.kind, b.kind), -1, memory.relations.size() % 5 == 4};
        if (a.daysAgo >= 0 && b.daysAgo >= 0 && dice.below(10) > 0)
            relation.daysAgo = std::max(0, std::min(a.daysAgo, b.daysAgo) - dice.below(3));
        memory.relations.append(relation);
    };
    // With 250 entities sent this is 236, so the small groups sit in places 236 to 249, where the
    // whole graph's page still shows them.
    const int alone = sentEntities - 14; // from here to the cut: small groups of their own
    for (int k = 1; k < count; ++k) {
        // Within the range a link is made only for k % 4 of 2 or 3, to the entity just before:
        // 237, 238 and 239 form a chain, and 240 gets no link of its own before 241, 242 and 243
        // form the next.
        if (k >= alone && k < sentEntities) {
            if (k % 4 >= 2)
                link(k, k - 1);
            continue;
        }
        // The smaller of two draws leans toward low indices, which turns the early entities into
        // hubs; it is the same whichever draw is evaluated first. Both are below k, so an entity
        // never links to itself, and k has to start at 1.
        const int first = std::min(dice.below(k), dice.below(k));
        link(k, first);
        if (k > 2 && dice.below(100) < 45) {
            const int second = std::min(dice.below(k), dice.below(k));
            // A second draw equal to the first is dropped, so this loop never links the same pair
            // twice.
            if (second != first)
                link(k, second);
        }
    }
    // Both draws are below 60, so the memory needs at least that many entities. Equal draws are
    // skipped. A pair linked before may be linked again here, and both relations then count toward
    // the degrees.
    for (int i = 0; i < 40; ++i) { // a few cycles among the early hubs
        const int a = dice.below(60);
        const int b = dice.below(60);
        if (a != b)
            link(std::max(a, b), std::min(a, b));
    }
    // Runs after the last link is made. Entities beyond the sent page count as well, and in a
    // focused graph a node's degree can be larger than the number of its edges shown.
    for (const Relation &relation : std::as_const(memory.relations)) {
        ++memory.entities[relation.from].degree;
        ++memory.entities[relation.to].degree;
    }
    return memory;
}

// Search only: entities without relations, and no graph.
Memory searchOnlyMemory(const QDate &today)
{
    // Takes the first entities of the whole memory, so names, kinds and sizes are the same as
    // there; what follows removes whatever depends on relations.
    Memory memory = wholeMemory(today);
    memory.entities = memory.entities.mid(0, searchOnlyEntities);
    memory.relations.clear();
    for (qsizetype k = 0; k < memory.entities.size(); ++k) {
        Entity &entity = memory.entities[k];
        entity.degree = 0;
        // Undated entities stay undated. The others get ages from 0 at k = 0 to 11 at k = 47 (47 *
        // 12 / 48), which fits the 12 tracked days; here the first entities are the newest, the
        // reverse of wholeMemory.
        if (entity.daysAgo >= 0)
            entity.daysAgo = int(k) * searchOnlyDays / searchOnlyEntities;
    }
    memory.graphAvailable = false;
    memory.daysTracked = searchOnlyDays;
    return memory;
}

// The member's own, smaller memory: the week its chat plans, its family and its trip, learned over
// its first week.
Memory memberMemory(const QDate &today)
{
    // A row of the table below, kept as UTF-16 literals and turned into QString when the memory is
    // built. A null description stands for none.
    struct Named
    {
        const char16_t *id;
        const char16_t *kind;
        int daysAgo;
        int size;
        const char16_t *description;
    };
    static const Named named[] {
        {u"Ilya Sokolov", u"person", 6, 9, u"The account's own name."},
        {u"Maya Sokolova", u"person", 6, 6, u"Mentioned in 6 conversations."},
        {u"The children", u"person", 5, 5, nullptr},
        {u"Weekly plan", u"topic", 4, 7, u"Asked for every Sunday."},
        {u"Sunday shopping", u"event", 4, 3, nullptr},
        {u"Monday gym", u"event", 4, 3, nullptr},
        {u"Wednesday library", u"event", 4, 3, nullptr},
        {u"City Library", u"location", 3, 2, nullptr},
        {u"Herzl Street Gym", u"organization", 3, 2, nullptr},
        {u"Family trip", u"project", 2, 5, u"A week by the sea in August."},
        {u"Hotel shortlist", u"document", 1, 2, nullptr},
        {u"Eilat", u"location", 1, 2, nullptr},
        {u"Book club", u"topic", 0, 1, nullptr},
        {u"Guitar practice", u"topic", 0, 1, nullptr},
    };
    // Places in the table above, the later row first: {8, 5} joins the Herzl Street Gym to Monday
    // gym. A row inserted in the middle shifts the numbers after it, so these pairs have to be
    // changed with it.
    static const std::pair<int, int> links[] {{1, 0}, {2, 0}, {2, 1}, {3, 0}, {4, 3}, {5, 3}, {6, 3}, {6, 2},
        {7, 6}, {8, 5}, {9, 0}, {9, 1}, {9, 2}, {10, 9}, {11, 9}, {12, 0}, {13, 0}};
    Memory memory;
    memory.today = today;
    // Seven days cover the ages 0 to 6 used in the table; an older row would be in the graph but
    // in no day of the growth list.
    memory.daysTracked = memberDays;
    for (const Named &entity : named) {
        memory.entities.append(Entity {QString::fromUtf16(entity.id), QString::fromUtf16(entity.kind), {},
            entity.description ? QString::fromUtf16(entity.description) : QString(), entity.daysAgo, false,
            false, entity.size, 0});
    }
    for (const auto &[from, to] : links) {
        const Entity &a = memory.entities[from];
        const Entity &b = memory.entities[to];
        // A relation is as old as its newer end: {3, 0} joins ages 4 and 6 and gets 4. Every row
        // is dated, so no -1 can come out of this.
        memory.relations.append(
            Relation {from, to, relationLabel(a.kind, b.kind), std::min(a.daysAgo, b.daysAgo), false});
    }
    for (const Relation &relation : std::as_const(memory.relations)) {
        ++memory.entities[relation.from].degree;
        ++memory.entities[relation.to].degree;
    }
    return memory;
}

// Every account's memory is its own: the member's and the search-only account's have theirs, every
// other account the demo's whole memory. Its days end on the day of the stand-in's clock.
const Memory &memoryOf(Standin &standin, const QString &user)
{
    // The reference returned points into this hash, and an insertion can move its values. Handlers
    // use it within one request and do not keep it.
    auto &memories = standin.state<KnowledgeState>().memories;
    auto found = memories.find(user);
    if (found == memories.end()) {
        // The clock's seconds become whole milliseconds, and the day is read in UTC so that it
        // does not depend on the machine's time zone.
        const auto now = qint64(std::floor(standin.state<WorkState>().now() * 1000));
        const QDate today = QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc()).date();
        const auto *account = standin.accounts().user(user);
        // The member's name gets the small memory only while its account does not have the owner
        // role; as an owner it gets the whole one. The account pointer is tested first because the
        // name may not be known to the accounts.
        const bool member = user == Standin::memberName && !(account && account->role == u"owner"_s);
        // The choice is made once per user name; a role changed later does not replace a memory
        // already built.
        found = memories.insert(user,
            user == searchOnlyUser ? searchOnlyMemory(today)
                : member           ? memberMemory(today)
                                   : wholeMemory(today));
    }
    return *found;
}

QString dayText(const QDate &today, int daysAgo)
{
    return today.addDays(-daysAgo).toString(Qt::ISODate);
}

// Optional fields are left out when empty, so a reader has to expect nodes with only id, label,
// degree and size. The index is the entity's place in the memory, not in the reply, so a node
// looks the same in the whole graph and in a focused one.
QJsonObject nodeJson(const Memory &memory, const Entity &entity, int index)
{
    QJsonObject out {{u"id"_s, entity.id}, {u"label"_s, entity.id}, {u"degree"_s, entity.degree},
        {u"size"_s, entity.size}};
    if (!entity.kind.isEmpty())
        out.insert(u"kind"_s, entity.kind);
    if (!entity.status.isEmpty())
        out.insert(u"status"_s, entity.status);
    if (!entity.description.isEmpty())
        out.insert(u"description"_s, entity.description);
    if (entity.daysAgo >= 0) {
        const QDate day = memory.today.addDays(-entity.daysAgo);
        // A stamped entity gets an hour from 9 to 17 by its index, at a quarter past, in UTC:
        // index 4 gives 13:15.
        out.insert(u"created"_s,
            entity.stamped ? QDateTime(day, QTime(9 + index % 9, 15), Qt::UTC).toString(Qt::ISODate)
                           : day.toString(Qt::ISODate));
    } else if (entity.nullCreated) {
        out.insert(u"created"_s, QJsonValue::Null);
    }
    return out;
}

// The indices become names here, matching the ids nodeJson writes. The ends go under source and
// target or under from and to, so a reader has to accept both.
QJsonObject edgeJson(const Memory &memory, const Relation &relation)
{
    const QString &from = memory.entities[relation.from].id;
    const QString &to = memory.entities[relation.to].id;
    QJsonObject out {{u"label"_s, relation.label}};
    out.insert(relation.fromTo ? u"from"_s : u"source"_s, from);
    out.insert(relation.fromTo ? u"to"_s : u"target"_s, to);
    if (relation.daysAgo >= 0)
        out.insert(u"created"_s, dayText(memory.today, relation.daysAgo));
    return out;
}

// The nodes in `chosen` (indices, in order) and every relation with an end among them.
QJsonObject graphJson(const Memory &memory, const QList<int> &chosen, bool truncated)
{
    // Nodes are written from the list to keep its order; the set only makes the test of the edges'
    // ends quick.
    QSet<int> kept(chosen.cbegin(), chosen.cend());
    QJsonArray nodes;
    for (const int index : chosen)
        nodes.append(nodeJson(memory, memory.entities[index], index));
    QJsonArray edges;
    // For a truncated page an edge may name an entity that is not among the nodes.
    for (const Relation &relation : memory.relations) {
        // The whole graph's page keeps the edges that leave it, as the service does; a focused
        // graph has only the edges inside it.
        const bool in = truncated ? kept.contains(relation.from) || kept.contains(relation.to)
                                  : kept.contains(relation.from) && kept.contains(relation.to);
        if (in)
            edges.append(edgeJson(memory, relation));
    }
    // The totals count the whole memory, not what is sent: a cut page of 250 nodes still says 320.
    // The caller must have checked that the memory has a graph, since graph_available is written
    // as true regardless.
    return {{u"nodes"_s, nodes}, {u"edges"_s, edges}, {u"total_nodes"_s, memory.entities.size()},
        {u"total_edges"_s, memory.relations.size()}, {u"graph_available"_s, true},
        {u"truncated"_s, truncated}};
}

// Compares the whole name with case ignored and gives the index of the first match; part of a name
// finds nothing.
std::optional<int> entityNamed(const Memory &memory, const QString &label)
{
    for (qsizetype i = 0; i < memory.entities.size(); ++i)
        if (memory.entities[i].id.compare(label, Qt::CaseInsensitive) == 0)
            return int(i);
    return std::nullopt;
}

// The entity and its neighbourhood, nearest first, two steps out at most.
QList<int> around(const Memory &memory, int centre)
{
    // Each relation is entered in both directions, so the walk ignores which end came first. A
    // pair linked twice is listed twice, and `seen` drops the repeat.
    QHash<int, QList<int>> neighbours;
    for (const Relation &relation : memory.relations) {
        neighbours[relation.from].append(relation.to);
        neighbours[relation.to].append(relation.from);
    }
    QList<int> out {centre};
    QSet<int> seen {centre};
    // The position carries over from ring to ring: the first ring expands only the centre, the
    // second the entities the first one added. The end is read before a ring starts because the
    // list grows while it is walked. Once 60 entities are held nothing more is added, so nearer
    // ones win over farther ones.
    for (qsizetype at = 0, ring = 0; ring < 2 && at < out.size(); ++ring) {
        const qsizetype end = out.size();
        for (; at < end; ++at)
            for (const int next : neighbours.value(out[at]))
                if (out.size() < focusLimit && !seen.contains(next)) {
                    seen.insert(next);
                    out.append(next);
                }
    }
    return out;
}

Reply map(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const Memory &memory = memoryOf(standin, seen.user);
    // An account without a graph gets an ordinary page with zero totals, not a failure, although
    // it has entities that search can find.
    if (!memory.graphAvailable) {
        const QJsonObject none {{u"nodes"_s, QJsonArray()}, {u"edges"_s, QJsonArray()}, {u"total_nodes"_s, 0},
            {u"total_edges"_s, 0}, {u"graph_available"_s, false}};
        return Reply::page(compactJson(none), seen.header("x-qv-have"));
    }
    // Without a label the first 250 entities go out, marked truncated if there are more. With one,
    // the graph is that entity's surroundings; a label that names no entity leaves the choice
    // empty and gives no nodes and no edges beside the full totals.
    const QString label = seen.queryItem(u"label"_s);
    QList<int> chosen;
    bool truncated = false;
    if (label.isEmpty()) {
        const int sent = int(std::min<qsizetype>(memory.entities.size(), sentEntities));
        for (int i = 0; i < sent; ++i)
            chosen.append(i);
        truncated = sent < memory.entities.size();
    } else if (const std::optional<int> centre = entityNamed(memory, label)) {
        chosen = around(memory, *centre);
    }
    return Reply::page(compactJson(graphJson(memory, chosen, truncated)), seen.header("x-qv-have"));
}

// Makes all the name lists to take one of them. The result must not be empty, since themesOf takes
// a remainder by its size.
QStringList topics()
{
    for (const auto &[kind, names] : namesByKind())
        if (kind == u"topic")
            return names;
    return {};
}

// Draws one topic per turn and shifts it by the turn's number, wrapping at the end of the list.
// The result can be shorter than count: draws of 5 and then 4 both land on topic 5, and one of
// them is dropped. A count of 0 draws nothing.
QStringList themesOf(Dice &dice, int count)
{
    const QStringList all = topics();
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(all[(dice.below(int(all.size())) + i) % all.size()]);
    out.removeDuplicates();
    return out;
}

Reply overview(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const Memory &memory = memoryOf(standin, seen.user);

    // QMap holds the kinds in alphabetical order and the stable sort keeps that order among equal
    // counts, so in the whole memory event comes before organization at 40 each. Untyped entities
    // are not counted, so the counts may add up to less than the entities.
    QMap<QString, int> kinds;
    for (const Entity &entity : memory.entities)
        if (!entity.kind.isEmpty())
            ++kinds[entity.kind];
    QList<std::pair<QString, int>> sorted(kinds.keyValueBegin(), kinds.keyValueEnd());
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QJsonArray types;
    for (const auto &[kind, count] : sorted)
        types.append(QJsonObject {{u"type"_s, kind}, {u"count"_s, count}});

    // Only entities with a relation can be hubs, so the search-only memory has an empty list.
    // Equal degrees stay in memory order, which keeps the cut at 15 the same on every request.
    QList<int> ranked;
    for (qsizetype i = 0; i < memory.entities.size(); ++i)
        if (memory.entities[i].degree > 0)
            ranked.append(int(i));
    std::stable_sort(ranked.begin(), ranked.end(),
        [&memory](int a, int b) { return memory.entities[a].degree > memory.entities[b].degree; });
    QJsonArray hubs;
    for (const int index : ranked.mid(0, hubCount)) {
        const Entity &entity = memory.entities[index];
        QJsonObject hub {{u"id"_s, entity.id}, {u"degree"_s, entity.degree}};
        if (!entity.kind.isEmpty())
            hub.insert(u"type"_s, entity.kind);
        hubs.append(hub);
    }

    // A new Dice with the same seed on each request gives the same themes again, so an unchanged
    // memory gives an unchanged body and the conditional page can match the digest. One sequence
    // runs through the days, so a day with other counts shifts the themes of the days after it.
    Dice dice(memory.daysTracked);
    QJsonArray growth;
    QJsonObject today;
    // Goes from the oldest day to today, the order the list is sent in. Undated entities and
    // relations have age -1 and match no day, so the days can add up to less than the totals.
    for (int daysAgo = memory.daysTracked - 1; daysAgo >= 0; --daysAgo) {
        const auto entities = std::count_if(memory.entities.cbegin(), memory.entities.cend(),
            [daysAgo](const Entity &entity) { return entity.daysAgo == daysAgo; });
        const auto relations = std::count_if(memory.relations.cbegin(), memory.relations.cend(),
            [daysAgo](const Relation &relation) { return relation.daysAgo == daysAgo; });
        QJsonObject day {{u"day"_s, dayText(memory.today, daysAgo)}, {u"entities"_s, qint64(entities)},
            {u"relations"_s, qint64(relations)}};
        // Today's themes run past what the page lists, though never past the entities the day
        // brought; most other days have a few.
        const QStringList themes = daysAgo == 0
            ? topics().mid(0, std::min<qsizetype>(10, entities))
            : themesOf(dice, int(std::min<qsizetype>(dice.below(4), entities)));
        // A day without themes has no such key rather than an empty list.
        if (!themes.isEmpty())
            day.insert(u"themes"_s, QJsonArray::fromStringList(themes));
        growth.append(day);
        // This is the last turn, so today's object equals the last entry of growth.
        if (daysAgo == 0)
            today = day;
    }

    const QJsonObject body {{u"entities"_s, memory.entities.size()},
        {u"relations"_s, memory.relations.size()}, {u"days_tracked"_s, memory.daysTracked},
        {u"graph_available"_s, memory.graphAvailable},
        {u"first_day"_s, dayText(memory.today, memory.daysTracked - 1)}, {u"types"_s, types},
        {u"hubs"_s, hubs}, {u"growth"_s, growth}, {u"today"_s, today}};
    return Reply::page(compactJson(body), seen.header("x-qv-have"));
}

// Splits at whatever is neither a letter nor a digit, in any script, and drops words under three
// characters, so that "of" or "is" in a question matches nothing. "R&D / Labs" gives only "labs",
// and "Q3 report" only "report".
QStringList wordsOf(const QString &text)
{
    static const QRegularExpression split(u"[^\\p{L}\\p{N}]+"_s);
    QStringList out;
    for (const QString &word : text.toLower().split(split, Qt::SkipEmptyParts))
        if (word.size() >= 3)
            out.append(word);
    return out;
}

// The memory's answer to a question that names entities: the best connected ones first.
QJsonObject answerOf(const Memory &memory, const QString &question)
{
    const QStringList asked = wordsOf(question);
    QList<int> found;
    for (qsizetype i = 0; i < memory.entities.size(); ++i) {
        const QStringList words = wordsOf(memory.entities[i].id);
        if (std::any_of(
                words.cbegin(), words.cend(), [&asked](const QString &word) { return asked.contains(word); }))
            found.append(int(i));
    }
    // Equal degrees stay in memory order. In a search-only memory each degree is 0, so memory
    // order alone decides which six are kept.
    std::stable_sort(found.begin(), found.end(),
        [&memory](int a, int b) { return memory.entities[a].degree > memory.entities[b].degree; });
    found = found.mid(0, 6);
    // Nothing found, which includes a question with no word of three characters, gives the same
    // three keys with nothing in them. Below this there is at least one entity, so taking the
    // first is valid.
    if (found.isEmpty())
        return {{u"answer"_s, QString()}, {u"chunks"_s, QJsonArray()}, {u"entities"_s, QJsonArray()}};

    QJsonArray chunks;
    QJsonArray entities;
    QStringList names;
    for (const int index : found) {
        const Entity &entity = memory.entities[index];
        names.append(entity.id);
        const QString said = entity.description.isEmpty() ? u"No notes yet."_s : entity.description;
        chunks.append(QJsonObject {{u"content"_s, entity.id + u": "_s + said}, {u"score"_s, 0.8}});
        QJsonObject item {{u"id"_s, entity.id}};
        if (!entity.kind.isEmpty())
            item.insert(u"type"_s, entity.kind);
        entities.append(item);
    }
    // The answer speaks of the best connected entity and lists the others, up to five, by name.
    // The number in it is the degree, so an account without relations reads 0.
    const Entity &first = memory.entities[found.first()];
    QString answer = u"%1 is linked to %2 other entities in your memory."_s.arg(first.id).arg(first.degree);
    if (names.size() > 1)
        answer += u" Also related: "_s + names.mid(1).join(u", "_s) + u'.';
    return {{u"answer"_s, answer}, {u"chunks"_s, chunks}, {u"entities"_s, entities}};
}

Reply ask(Standin &standin, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    // A body that yields no object, and a question that is absent or not text, are both refused.
    // An empty question passes and gets the empty answer.
    const std::optional<QJsonObject> body = objectOf(seen.body);
    if (!body || !body->value(u"question"_s).isString())
        return Reply::failure(400, u"bad request"_s, u"question must be text."_s);
    const QString question = body->value(u"question"_s).toString();
    // Whole questions, outer spaces and case ignored, that call up a particular reply. They are
    // tested before the memory is touched, so they work alike for every account. An ordinary
    // question goes on to answerOf as it was sent.
    const QString magic = question.trimmed().toLower();
    if (magic == u"server error")
        return Reply {500, {}, {}, {}, false};
    // There is no answer key at all, and the first chunk has no content, so a reader has to skip
    // it and use the other two.
    if (magic == u"chunks only") {
        const QJsonArray chunks {QJsonObject {{u"title"_s, u"no content here"_s}},
            QJsonObject {{u"content"_s, u"Noa mentioned the lease renewal twice this week."_s}},
            QJsonObject {{u"content"_s, u"The lease ends in March."_s}}};
        return Reply::json(200, {{u"chunks"_s, chunks}});
    }
    // Only entities, the middle one without an id, for a reader that has neither answer nor chunks
    // to show.
    if (magic == u"entities only") {
        const QJsonArray entities {QJsonObject {{u"id"_s, u"Tel Aviv"_s}},
            QJsonObject {{u"name"_s, u"no id"_s}}, QJsonObject {{u"id"_s, u"Acme Robotics"_s}}};
        return Reply::json(200, {{u"entities"_s, entities}});
    }
    // Valid JSON whose top level is an array, so it is serialized here instead of going through
    // Reply::json, which the other branches hand an object.
    if (magic == u"a list") {
        const QJsonArray list {QJsonObject {{u"answer"_s, u"A list is not an answer."_s}}};
        return {200, "application/json", QJsonDocument(list).toJson(QJsonDocument::Compact), {}, false};
    }
    // The answer is there but empty, which differs from "chunks only", where the key is absent.
    if (magic == u"nothing") {
        const QJsonArray chunks {QJsonObject {{u"content"_s, u"Not shown: the empty answer wins."_s}}};
        return Reply::json(200, {{u"answer"_s, QString()}, {u"chunks"_s, chunks}});
    }
    if (magic == u"long answer") {
        const QString line = u"The memory goes on and on. "_s;
        // The line has 27 characters, so it is repeated 38836 times and the answer has 1048572
        // characters, just under the 1 MB aimed at. The text is ASCII, so characters and bytes are
        // the same number.
        return Reply::json(200, {{u"answer"_s, line.repeated(longAnswerBytes / line.size())}});
    }
    return Reply::json(200, answerOf(memoryOf(standin, seen.user), question));
}

// ---- the memory search

// The labels of the account's whole memory, the cut-off part included, that hold the asked text
// (case ignored): names that begin with it first, then the rest, each group in memory order.
QStringList labelsMatching(const Memory &memory, const QString &text)
{
    QStringList leading;
    QStringList inside;
    for (const Entity &entity : memory.entities) {
        // The first place where the text occurs decides the group, so a name lands in one list at
        // most, even when it holds the text twice. The whole memory is walked before the cut to
        // 30, since a name that begins with the text may come late and still goes first.
        const qsizetype at = entity.id.indexOf(text, 0, Qt::CaseInsensitive);
        if (at == 0)
            leading.append(entity.id);
        else if (at > 0)
            inside.append(entity.id);
    }
    return (leading + inside).mid(0, searchLimit);
}

// GET webapi/memory/search?q=<text>: {labels:[…]}, at most 30, for the text trimmed; the empty
// text matches nothing. On demand by the whole text (case and outer spaces ignored): "empty
// reply" ({}), "null labels", "a number" (a number among the labels), "a list" (a JSON array),
// "long label" (one label of 10 KB) and "server error" (500 without a body).
Reply search(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const QString text = seen.queryItem(u"q"_s).trimmed();
    // Only the comparison with the on-demand texts uses the lower-case form; the search itself
    // gets the trimmed text and ignores case on its own.
    const QString magic = text.toLower();
    if (magic == u"server error")
        return Reply {500, {}, {}, {}, false};
    if (magic == u"empty reply")
        return Reply::json(200, {});
    if (magic == u"null labels")
        return Reply::json(200, {{u"labels"_s, QJsonValue::Null}});
    if (magic == u"a number")
        return Reply::json(200, {{u"labels"_s, QJsonArray {u"Tel Aviv"_s, 7}}});
    if (magic == u"a list") {
        const QJsonArray list {QJsonObject {{u"labels"_s, QJsonArray {u"Tel Aviv"_s}}}};
        return {200, "application/json", QJsonDocument(list).toJson(QJsonDocument::Compact), {}, false};
    }
    if (magic == u"long label") {
        const QString word = u"Very long name "_s;
        // 15 characters, repeated 682 times, give a label of 10230, just under the 10 KB aimed at.
        return Reply::json(200, {{u"labels"_s, QJsonArray {word.repeated(longLabelBytes / word.size())}}});
    }
    // Has to come before the search, which would find the empty text at the start of every name
    // and return the first 30 labels.
    if (text.isEmpty())
        return Reply::json(200, {{u"labels"_s, QJsonArray()}});
    const QStringList labels = labelsMatching(memoryOf(standin, seen.user), text);
    return Reply::json(200, {{u"labels"_s, QJsonArray::fromStringList(labels)}});
}

// ---- the skills shelf

// One learned skill of the demo shelf: the list row and what the graph and overview add.
struct Skill
{
    QString id;
    QString title;
    QString summary;
    int reuse = 0;
    int reflections = 0;
    int wins = 0;
    int strikes = 0;
    bool demoted = false;
    bool injectable = true;
    int daysAgo = -1; // -1: predates the dates
    // Known for every skill, even an undated one, so the updated field is always a date.
    int updatedDaysAgo = 0;
    int pattern = -1; // index into the shelf's patterns; -1: on its own
    int steps = 0;
    // Not part of the list row; it only shows in texts such as "Learned from 5 runs."
    int runs = 0;
};

// A pattern, known elsewhere by its index in SkillShelf::patterns. Its members are not kept here;
// they are found through Skill::pattern.
struct SkillGroup
{
    QString title;
    QString status; // maturity
    QStringList keywords;
};

// What the skill overview, list and item routes answer from. The overview is serialized from the
// other three fields, so a change made to them afterwards would not show in it.
struct SkillShelf
{
    QDate today;
    QList<Skill> skills;
    QList<SkillGroup> patterns;
    QByteArray overview;
};

// An unknown day is sent as null, so a row has the same keys for every skill, unlike a memory
// node, which may leave the day out.
QJsonValue dayOrNull(const QDate &today, int daysAgo)
{
    return daysAgo < 0 ? QJsonValue(QJsonValue::Null)
                       : QJsonValue(today.addDays(-daysAgo).toString(Qt::ISODate));
}

// Ids count from 1 and indices from 0: index 0 is pat_1.
QString patternId(int index)
{
    return u"pat_%1"_s.arg(index + 1);
}

// Shared by the list, the overview's most used and recent rows, and the skill's own page, so a
// field added here appears in all of them. A skill on its own has an empty pattern text, not null.
QJsonObject rowJson(const SkillShelf &shelf, const Skill &skill)
{
    return {{u"id"_s, skill.id}, {u"title"_s, skill.title}, {u"summary"_s, skill.summary},
        {u"reuse"_s, skill.reuse}, {u"reflections"_s, skill.reflections}, {u"wins"_s, skill.wins},
        {u"strikes"_s, skill.strikes}, {u"demoted"_s, skill.demoted},
        {u"created"_s, dayOrNull(shelf.today, skill.daysAgo)},
        {u"updated"_s, shelf.today.addDays(-skill.updatedDaysAgo).toString(Qt::ISODate)},
        {u"pattern"_s, skill.pattern < 0 ? QString() : patternId(skill.pattern)},
        {u"injectable"_s, skill.injectable}, {u"steps"_s, skill.steps}};
}

// The pattern of each demo skill in turn, -1 for one on its own: the patterns take members in
// turn until full, the largest holding 15 and 14, the smallest a single skill.
QList<int> demoMembership(int skills)
{
    // One number for each entry of demoPatterns, in its order, so the two lists must stay equally
    // long. They add up to 53, which leaves seven of the 60 skills on their own.
    QList<int> room {15, 14, 5, 4, 4, 3, 3, 2, 2, 1};
    QList<int> out;
    qsizetype next = 0;
    for (int i = 0; i < skills; ++i) {
        qsizetype tries = 0;
        // Skips full patterns, going round once at most; a whole round without room means all are
        // full.
        while (tries < room.size() && room[next] == 0) {
            next = (next + 1) % room.size();
            ++tries;
        }
        if (tries == room.size()) {
            out.append(-1);
            continue;
        }
        out.append(int(next));
        --room[next];
        // Moves on after each member, so the first ten skills go to patterns 0 to 9. The last
        // pattern is full by then, so skills 10 to 18 go to patterns 0 to 8 and skill 19 to
        // pattern 0 again.
        next = (next + 1) % room.size();
    }
    return out;
}

QList<Skill> demoSkills()
{
    // The fields below are drawn skill by skill in the order of the lines, and some draws depend
    // on earlier ones, so swapping two lines changes the whole shelf.
    Dice dice(21);
    const QStringList verbs {u"Summarise"_s, u"Draft"_s, u"Review"_s, u"Schedule"_s, u"Translate"_s,
        u"Compare"_s, u"Check"_s, u"Plan"_s, u"File"_s, u"Reconcile"_s};
    const QStringList objects {u"an email thread"_s, u"a contract"_s, u"a meeting"_s, u"an invoice"_s,
        u"a pull request"_s, u"a travel booking"_s};
    // Some skills were learned from Hebrew conversations and keep their Hebrew names.
    const QStringList hebrew {u"סיכום שרשור מיילים"_s, u"ניסוח הצעת מחיר"_s, u"תיאום פגישת צוות"_s,
        u"בדיקת חשבונית ספק"_s, u"תרגום מסמך משפטי"_s, u"תכנון נסיעת עבודה"_s};
    // Ten verbs and six objects make 60 skills. The Hebrew names and the positions used by
    // skillsOverview count on that number.
    const int count = int(verbs.size() * objects.size());
    const QList<int> membership = demoMembership(count);
    QList<Skill> skills;
    for (int i = 0; i < count; ++i) {
        Skill skill;
        // Two digits with a leading zero: sk_01 to sk_60.
        skill.id = u"sk_%1"_s.arg(i + 1, 2, 10, QChar(u'0'));
        // i / 6 picks the verb and i % 6 the object, so i = 8 is "Draft a meeting". Places 3, 13,
        // 23, 33, 43 and 53 take the six Hebrew names instead, one for each ten skills.
        skill.title
            = i % 10 == 3 ? hebrew[i / 10] : verbs[i / objects.size()] + u' ' + objects[i % objects.size()];
        // About a quarter are set to 0 by the first draw, which then skips the second; the second
        // can give 0 as well.
        skill.reuse = dice.below(4) == 0 ? 0 : dice.below(40);
        skill.runs = 2 + dice.below(12);
        // Places 6, 14, 22 and so on have no summary, which also leaves their full summary empty
        // on the skill's page.
        skill.summary = i % 8 == 6 ? QString() : u"Learned from %1 runs."_s.arg(skill.runs);
        skill.reflections = dice.below(6);
        // At most half of the uses: a reuse of 9 gives 0 to 4 wins. An unused skill has none and
        // draws nothing.
        skill.wins = skill.reuse == 0 ? 0 : dice.below(skill.reuse / 2 + 1);
        skill.strikes = dice.below(3);
        skill.demoted = i % 13 == 7;
        // The demoted skills, at places 7, 20, 33, 46 and 59, are not injectable, and neither are
        // 5, 16, 27, 38 and 49, so 50 of the 60 are.
        skill.injectable = !skill.demoted && i % 11 != 5;
        skill.daysAgo = i % 9 == 4 ? -1 : dice.below(150);
        // The bound includes the day of creation, so a skill is never updated before it was
        // created. An undated skill gets an update within the last 30 days.
        skill.updatedDaysAgo = skill.daysAgo < 0 ? dice.below(30) : dice.below(skill.daysAgo + 1);
        skill.pattern = membership[i];
        skill.steps = 1 + dice.below(7);
        skills.append(skill);
    }
    return skills;
}

// The place in this list gives a pattern its id, its share of the members and the numbers
// skillsOverview works out from its index. Four are established, three candidates, two unproven
// and one emerging.
QList<SkillGroup> demoPatterns()
{
    return {{u"Inbox triage"_s, u"established"_s, {u"email"_s, u"triage"_s}},
        {u"Contract review"_s, u"candidate"_s, {u"contract"_s, u"legal"_s}},
        {u"Meeting prep"_s, u"established"_s, {u"meeting"_s, u"agenda"_s}},
        {u"Billing follow-up"_s, u"candidate"_s, {u"invoice"_s, u"billing"_s}},
        {u"Code review"_s, u"established"_s, {u"code"_s, u"review"_s}},
        {u"Travel planning"_s, u"unproven"_s, {u"travel"_s}},
        {u"Research digest"_s, u"candidate"_s, {u"research"_s, u"digest"_s}},
        {u"Hiring loop"_s, u"established"_s, {u"hiring"_s}},
        {u"Weekly report"_s, u"unproven"_s, {u"report"_s}},
        {u"Vendor onboarding"_s, u"emerging"_s, {u"vendor"_s, u"onboarding"_s}}};
}

// The overview of a shelf: totals, maturity, the graph (in the explorer's form too), the
// patterns, most used and recent rows, the monthly pace, themes, a four-arm benchmark, the wiki
// log, scored proposals and waiting candidates.
QByteArray skillsOverview(const SkillShelf &shelf)
{
    const QDate &today = shelf.today;
    const int patternCount = int(shelf.patterns.size());

    // Patterns: their members, reuse and graph degree.
    QList<QJsonArray> members(patternCount);
    // These counts, by pattern or by place on the shelf, are complete only after the next two
    // loops, so the nodes, which carry degrees, are written after both.
    QList<int> memberReuse(patternCount, 0);
    QList<int> degree(patternCount, 0);
    QList<int> skillDegree(shelf.skills.size(), 0);
    QJsonArray edges;
    for (int i = 0; i < shelf.skills.size(); ++i) {
        const Skill &skill = shelf.skills[i];
        if (skill.pattern < 0)
            continue;
        members[skill.pattern].append(skill.id);
        memberReuse[skill.pattern] += skill.reuse;
        // A membership edge uses source and target and has the skill's day when it is known; the
        // pattern's end is an id made by patternId, matching its node.
        QJsonObject edge {
            {u"source"_s, skill.id}, {u"target"_s, patternId(skill.pattern)}, {u"label"_s, u"member of"_s}};
        if (skill.daysAgo >= 0)
            edge.insert(u"created"_s, today.addDays(-skill.daysAgo).toString(Qt::ISODate));
        edges.append(edge);
        ++skillDegree[i];
        ++degree[skill.pattern];
    }
    // Joins 0 to 5, 7 to 12 and so on up to 49 to 54, eight edges for 60 skills. The bound is on i
    // + 5, so the second end exists. These edges use from and to and carry no day, the other form
    // a reader has to accept.
    for (int i = 0; i + 5 < shelf.skills.size(); i += 7) { // skills that are used one after another
        edges.append(QJsonObject {{u"from"_s, shelf.skills[i].id}, {u"to"_s, shelf.skills[i + 5].id},
            {u"label"_s, u"used with"_s}});
        ++skillDegree[i];
        ++skillDegree[i + 5];
    }

    QJsonArray nodes;
    QJsonArray patterns;
    QHash<QString, int> maturity;
    QStringList maturityOrder;
    for (int p = 0; p < patternCount; ++p) {
        const SkillGroup &group = shelf.patterns[p];
        // The day moves nine days closer with each pattern: 120 days ago for the first, 39 for the
        // tenth. The same sum gives first_seen below, so node and pattern agree.
        nodes.append(QJsonObject {{u"id"_s, patternId(p)}, {u"kind"_s, u"pattern"_s},
            {u"label"_s, group.title}, {u"status"_s, group.status},
            {u"created"_s, today.addDays(-120 + p * 9).toString(Qt::ISODate)},
            {u"description"_s, u"Skills that come up together in %1."_s.arg(group.title.toLower())},
            {u"degree"_s, degree[p]}, {u"size"_s, degree[p]}, {u"reuse"_s, memberReuse[p]}});
        // 6 for the first pattern, 9 for the second, up to 33 for the tenth.
        const int signalCount = 6 + p * 3;
        // The members' summed reuse appears as both retrievals and member_reuse, and a third of
        // it, rounded down, as wins. Other fields go by position: patterns 1, 5 and 9 have a
        // workaround and the even ones a maintainer, the same test skillItem uses for its
        // maintainer block.
        patterns.append(QJsonObject {{u"id"_s, patternId(p)}, {u"title"_s, group.title},
            {u"summary"_s,
                u"When work turns to %1, these skills come out together."_s.arg(group.title.toLower())},
            {u"status"_s, group.status}, {u"signals"_s, signalCount}, {u"evidence"_s, 2 + p % 5},
            {u"first_seen"_s, today.addDays(-120 + p * 9).toString(Qt::ISODate)},
            {u"last_seen"_s, today.addDays(-p).toString(Qt::ISODate)}, {u"retrievals"_s, memberReuse[p]},
            {u"wins"_s, memberReuse[p] / 3}, {u"strikes"_s, p % 3},
            {u"may_mint"_s, group.status == u"established"_s}, {u"workaround"_s, p % 4 == 1},
            {u"members"_s, members[p]}, {u"keywords"_s, QJsonArray::fromStringList(group.keywords)},
            {u"member_count"_s, members[p].size()}, {u"member_reuse"_s, memberReuse[p]},
            {u"maintainer"_s, p % 2 == 0}});
        // QHash keeps no order, so the list remembers when each maturity first appeared:
        // established, candidate, unproven, emerging. The test has to come before the count, which
        // would create the entry.
        if (!maturity.contains(group.status))
            maturityOrder.append(group.status);
        ++maturity[group.status];
    }

    int used = 0, demoted = 0, injectable = 0, clustered = 0, wins = 0, strikes = 0, reflections = 0;
    qint64 retrievals = 0;
    // Keys are year and month with fixed digits, so the map's text order is the order of time.
    // Months in which nothing was minted have no entry, and undated skills count in none.
    QMap<QString, int> minted; // by month
    for (int i = 0; i < shelf.skills.size(); ++i) {
        const Skill &skill = shelf.skills[i];
        // The size grows by one for each five uses: a reuse of 12 gives 3. The description is
        // written from the runs, even for a skill whose row has an empty summary.
        nodes.append(QJsonObject {{u"id"_s, skill.id}, {u"kind"_s, u"skill"_s}, {u"label"_s, skill.title},
            {u"status"_s, skill.demoted ? u"demoted"_s : u"active"_s}, {u"size"_s, 1 + skill.reuse / 5},
            {u"reuse"_s, skill.reuse}, {u"description"_s, u"Learned from %1 runs."_s.arg(skill.runs)},
            {u"degree"_s, skillDegree[i]}});
        if (skill.daysAgo >= 0) {
            // QJsonArray hands out copies, so the node just added is taken out, given its day and
            // put back in the same place.
            QJsonObject node = nodes.last().toObject();
            node.insert(u"created"_s, today.addDays(-skill.daysAgo).toString(Qt::ISODate));
            nodes.replace(nodes.size() - 1, node);
            ++minted[today.addDays(-skill.daysAgo).toString(u"yyyy-MM"_s)];
        }
        retrievals += skill.reuse;
        used += skill.reuse > 0 ? 1 : 0;
        demoted += skill.demoted ? 1 : 0;
        injectable += skill.injectable ? 1 : 0;
        clustered += skill.pattern >= 0 ? 1 : 0;
        wins += skill.wins;
        strikes += skill.strikes;
        reflections += skill.reflections;
    }
    const int skillCount = int(shelf.skills.size());

    QJsonArray status;
    for (const QString &key : std::as_const(maturityOrder))
        status.append(QJsonObject {{u"key"_s, key}, {u"count"_s, maturity.value(key)}});

    // A copy is sorted, since shelf.skills has to keep its order: ids and relatives go by
    // position. Equal reuse keeps shelf order, so these rows begin like the list route's default
    // sort.
    QList<Skill> byReuse = shelf.skills;
    std::stable_sort(
        byReuse.begin(), byReuse.end(), [](const Skill &a, const Skill &b) { return a.reuse > b.reuse; });
    QJsonArray topUsed;
    for (int i = 0; i < 12 && i < byReuse.size(); ++i)
        topUsed.append(rowJson(shelf, byReuse[i]));
    QList<Skill> byAge = shelf.skills;
    std::stable_sort(byAge.begin(), byAge.end(), [](const Skill &a, const Skill &b) {
        // An undated skill counts as older than any dated one; its -1 compared as it stands would
        // put it first.
        return (a.daysAgo < 0 ? INT_MAX : a.daysAgo) < (b.daysAgo < 0 ? INT_MAX : b.daysAgo);
    });
    QJsonArray recent;
    for (int i = 0; i < 8 && i < byAge.size(); ++i)
        recent.append(rowJson(shelf, byAge[i]));

    QJsonArray growth;
    for (auto it = minted.cbegin(); it != minted.cend(); ++it)
        growth.append(QJsonObject {{u"month"_s, it.key()}, {u"minted"_s, it.value()}});

    QJsonArray keywords;
    // Fixed numbers, not counted from the shelf, so they do not follow a change in the skills.
    const QList<std::pair<QString, int>> themes {{u"email"_s, 14}, {u"invoice"_s, 11}, {u"contract"_s, 9},
        {u"meeting"_s, 8}, {u"travel"_s, 6}, {u"code review"_s, 6}, {u"hiring"_s, 4}, {u"חשבונית"_s, 3},
        {u"vendor"_s, 2}, {u"report"_s, 1}};
    for (const auto &[word, count] : themes)
        keywords.append(QJsonObject {{u"word"_s, word}, {u"count"_s, count}});

    // Gives the four arms the same seven keys; the arguments come in the order of the keys.
    auto arm
        = [](int entries, int queries, double recall, double mrr, double dead, int filled, double chars) {
              return QJsonObject {{u"shelf_entries"_s, entries}, {u"queries"_s, queries},
                  {u"recall_at_3"_s, recall}, {u"mrr_at_3"_s, mrr}, {u"dead_slot_rate"_s, dead},
                  {u"slots_filled"_s, filled}, {u"mean_context_chars"_s, chars}};
          };
    // The shelf sizes follow the demo: 60, 50, 18 and 10 entries. The results are fixed, and the
    // differences have to be changed with them by hand: recall 0.66 less 0.58 is 8 points, dead
    // slots 0.12 less 0.31 is -19, and 1830.9 characters against 2410.4 is 24 percent saved.
    const QJsonObject benchmark {{u"ts"_s, today.addDays(-2).toString(Qt::ISODate) + u" 04:10"_s},
        {u"baseline"_s, arm(skillCount, 120, 0.58, 0.47, 0.31, 248, 2410.4)},
        {u"gated"_s, arm(injectable, 120, 0.61, 0.5, 0.22, 281, 2050.2)},
        {u"mint_gated"_s, arm(patternCount + 8, 120, 0.55, 0.46, 0.19, 292, 1640.0)},
        {u"wiki"_s, arm(patternCount, 120, 0.66, 0.54, 0.12, 317, 1830.9)},
        {u"delta_wiki_vs_baseline"_s,
            QJsonObject {{u"recall_at_3_points"_s, 8.0}, {u"mrr_at_3_points"_s, 7.0},
                {u"dead_slot_points"_s, -19.0}, {u"shelf_entries_removed"_s, skillCount - patternCount},
                {u"context_chars_saved_pct"_s, 24.0}}},
        {u"patterns"_s, patternCount}, {u"embedded_queries"_s, 120}};

    QJsonArray wikiLog;
    // Five weekly entries, newest first, with numbers that shrink going back: b = 0 has 10
    // patterns and 4 established, b = 4, 28 days ago, has 6 patterns, 2 established and 2 pages
    // written.
    for (int b = 0; b < 5; ++b)
        wikiLog.append(QJsonObject {{u"at"_s, today.addDays(-7 * b).toString(Qt::ISODate) + u" 03:00"_s},
            {u"patterns"_s, patternCount - b}, {u"established"_s, 4 - b / 2}, {u"candidate"_s, 3},
            {u"unproven"_s, 3 - b / 2}, {u"mintable"_s, 4 - b / 2}, {u"pages_written"_s, 6 - b}});

    QJsonArray impact;
    const QStringList outcomes {
        u"accepted"_s, u"rejected"_s, u"pending"_s, u"accepted"_s, u"failed"_s, u"done"_s};
    // Uses the skills at places 0, 7 and so on up to 35, so the shelf must hold at least 36. The
    // scores fall from 0.90 to 0.25 in steps of 0.13 and are sent as text with two decimals.
    for (int i = 0; i < outcomes.size(); ++i)
        impact.append(QJsonObject {{u"at"_s, today.addDays(-i).toString(Qt::ISODate)},
            {u"skill"_s, shelf.skills[i * 7].title}, {u"outcome"_s, outcomes[i]},
            {u"score"_s, QString::number(0.9 - i * 0.13, 'f', 2)},
            {u"note"_s,
                i % 2 == 0 ? u"Cut the steps of the reply by half."_s : u"No change in the outcome."_s}});

    QJsonArray pendingRows;
    const QStringList candidates {u"Chase an unsigned quote"_s, u"Book a room for an offsite"_s,
        u"סיכום שיחת מכירה"_s, u"Collect receipts for a trip"_s};
    // The days and the first day seen come from the same product, so they agree: the first
    // candidate has 3 days, the fourth 12.
    for (int i = 0; i < candidates.size(); ++i)
        pendingRows.append(QJsonObject {{u"id"_s, u"cand_%1"_s.arg(i + 1)}, {u"title"_s, candidates[i]},
            {u"summary"_s, u"Seen %1 times so far."_s.arg(i + 2)}, {u"days"_s, (i + 1) * 3},
            {u"first_seen"_s, today.addDays(-(i + 1) * 3).toString(Qt::ISODate)}});

    // Three pairs each add up to the number of skills: clustered and unclustered, retrieved and
    // never retrieved, injectable and gated out. Maintainer entries round up, 5 for 10 patterns,
    // because the even places starting at 0 have one.
    const QJsonObject totals {{u"skills"_s, skillCount}, {u"patterns"_s, patternCount},
        {u"clusters"_s, patternCount}, {u"clustered"_s, clustered},
        {u"unclustered"_s, skillCount - clustered}, {u"retrievals"_s, retrievals},
        {u"retrieved_skills"_s, used}, {u"never_retrieved"_s, skillCount - used},
        {u"injectable"_s, injectable}, {u"gated_out"_s, skillCount - injectable},
        {u"reflections"_s, reflections}, {u"wins"_s, wins}, {u"strikes"_s, strikes}, {u"demoted"_s, demoted},
        {u"mintable"_s, maturity.value(u"established"_s)}, {u"maintainer_entries"_s, (patternCount + 1) / 2},
        {u"pending"_s, pendingRows.size()}};
    // The patterns' nodes come first, then the skills': 10 and 60 make 70. The 53 memberships and
    // 8 "used with" links make 61 edges.
    const QJsonObject graph {{u"nodes"_s, nodes}, {u"edges"_s, edges}, {u"total_nodes"_s, nodes.size()},
        {u"total_edges"_s, edges.size()}, {u"truncated"_s, false}};
    return compactJson({{u"totals"_s, totals}, {u"status"_s, status}, {u"graph"_s, graph},
        {u"patterns"_s, patterns}, {u"top_used"_s, topUsed}, {u"recent"_s, recent}, {u"growth"_s, growth},
        {u"keywords"_s, keywords}, {u"benchmark"_s, benchmark}, {u"wiki_log"_s, wikiLog},
        {u"impact"_s, impact}, {u"pending_rows"_s, pendingRows}});
}

// The owner without skills gets the overview with every list empty.
QByteArray emptyOverview()
{
    // Only three totals are sent, there is no benchmark, and the graph has no counts of its own,
    // so a reader needs a default for each of these.
    const QJsonObject totals {{u"skills"_s, 0}, {u"patterns"_s, 0}, {u"clusters"_s, 0}};
    const QJsonObject graph {{u"nodes"_s, QJsonArray()}, {u"edges"_s, QJsonArray()}};
    return compactJson({{u"totals"_s, totals}, {u"status"_s, QJsonArray()}, {u"graph"_s, graph},
        {u"patterns"_s, QJsonArray()}, {u"top_used"_s, QJsonArray()}, {u"recent"_s, QJsonArray()},
        {u"growth"_s, QJsonArray()}, {u"keywords"_s, QJsonArray()}, {u"wiki_log"_s, QJsonArray()},
        {u"impact"_s, QJsonArray()}, {u"pending_rows"_s, QJsonArray()}});
}

// One shelf serves all accounts and is built by whichever request needs it first.
SkillShelf &shelfOf(Standin &standin)
{
    std::shared_ptr<SkillShelf> &shelf = standin.state<KnowledgeState>().skills;
    if (!shelf) {
        shelf = std::make_shared<SkillShelf>();
        const auto now = qint64(std::floor(standin.state<WorkState>().now() * 1000));
        shelf->today = QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc()).date();
        shelf->skills = demoSkills();
        shelf->patterns = demoPatterns();
        // Has to come last: it reads the day, the skills and the patterns set above, and it uses
        // each skill's pattern as an index into the patterns.
        shelf->overview = skillsOverview(*shelf);
    }
    return *shelf;
}

Reply skills(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    if (seen.user == skilllessOwner)
        return Reply::page(emptyOverview(), seen.header("x-qv-have"));
    // These bytes were made once with the shelf, so repeated requests get the very same body.
    return Reply::page(shelfOf(standin).overview, seen.header("x-qv-have"));
}

// A whole number within [lowest, highest], or nothing; an absent item is `fallback`.
std::optional<int> numberItem(const Seen &seen, const QString &name, int fallback, int lowest, int highest)
{
    // An item that is present but empty counts as absent. Text that is no whole number, or one too
    // large for int, fails the conversion and gives nothing, so a limit of "0", "201" or "ten" is
    // refused by the caller.
    const QString text = seen.queryItem(name);
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// The filters overlap: one skill can be used, clustered and demoted at once. No filter lets all of
// them through.
bool statusHolds(const Skill &skill, const QString &status)
{
    if (status.isEmpty())
        return true;
    if (status == u"used"_s)
        return skill.reuse > 0;
    if (status == u"unused"_s)
        return skill.reuse == 0;
    if (status == u"clustered"_s)
        return skill.pattern >= 0;
    if (status == u"orphan"_s)
        return skill.pattern < 0;
    if (status == u"demoted"_s)
        return skill.demoted;
    return false; // a filter the service does not know matches nothing
}

Reply skillList(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    // Both are checked before the shelf is touched. The offset has no upper bound of its own: one
    // past the end gives an empty list with the full total.
    const std::optional<int> limit = numberItem(seen, u"limit"_s, 40, 1, maxListLimit);
    const std::optional<int> offset = numberItem(seen, u"offset"_s, 0, 0, std::numeric_limits<int>::max());
    if (!limit || !offset)
        return Reply::badRequest();
    const SkillShelf &shelf = shelfOf(standin);
    const QString status = seen.queryItem(u"status"_s);
    const QString text = seen.queryItem(u"q"_s).trimmed();
    QList<Skill> found;
    // The owner without skills goes through the same steps with nothing found, and so gets a
    // normal page with a total of 0.
    if (seen.user != skilllessOwner) {
        for (const Skill &skill : shelf.skills) {
            if (!statusHolds(skill, status))
                continue;
            // A skill stays when either its title or its summary holds the text; ids and keywords
            // are not searched.
            if (!text.isEmpty() && !skill.title.contains(text, Qt::CaseInsensitive)
                && !skill.summary.contains(text, Qt::CaseInsensitive))
                continue;
            found.append(skill);
        }
    }
    const QString sort = seen.queryItem(u"sort"_s);
    // Compares by character code rather than by a language's rules, so titles in Latin letters
    // come before the Hebrew ones.
    auto byTitle = [](const Skill &a, const Skill &b) {
        return QString::compare(a.title, b.title, Qt::CaseInsensitive) < 0;
    };
    // The sorts are stable and start from shelf order, so equal skills keep their places from one
    // request to the next, and pages read with the same filters neither repeat nor skip a skill.
    if (sort == u"title"_s) {
        std::stable_sort(found.begin(), found.end(), byTitle);
    } else if (sort == u"new"_s) {
        std::stable_sort(found.begin(), found.end(), [](const Skill &a, const Skill &b) {
            return (a.daysAgo < 0 ? INT_MAX : a.daysAgo) < (b.daysAgo < 0 ? INT_MAX : b.daysAgo);
        });
    } else if (sort == u"wins"_s) {
        std::stable_sort(
            found.begin(), found.end(), [](const Skill &a, const Skill &b) { return a.wins > b.wins; });
    } else { // "reuse", and what the service does not know
        std::stable_sort(
            found.begin(), found.end(), [](const Skill &a, const Skill &b) { return a.reuse > b.reuse; });
    }
    QJsonArray items;
    // The sum is made in qsizetype because the offset may be the largest int; on a 64-bit platform
    // that leaves room to add the limit, where int would overflow.
    for (qsizetype i = *offset; i < found.size() && i < qsizetype(*offset) + *limit; ++i)
        items.append(rowJson(shelf, found[i]));
    // The total counts what matched the filters, not the rows on this page, so a reader can tell
    // whether more remain.
    const QJsonObject page {{u"total"_s, found.size()}, {u"offset"_s, *offset}, {u"items"_s, items}};
    return Reply::page(compactJson(page), seen.header("x-qv-have"));
}

// ---- one skill's page

const QString itemPrefix = u"webapi/skills/item/"_s;
// Ids answered on demand: an empty object, a refusal with the service's own words, a failure.
constexpr QStringView sparseSkill = u"sk_sparse";
// Like the other two on-demand ids it cannot clash with the shelf, whose ids run from sk_01 to
// sk_60.
constexpr QStringView retiredSkill = u"sk_retired";
constexpr QStringView failingSkill = u"sk_error";

// The skill id of the path: exactly one segment after the prefix, its escapes undone (an escaped
// "/" belongs to the id; a plain one makes a deeper path, which names no skill).
std::optional<QString> skillOf(const QString &path)
{
    if (!path.startsWith(itemPrefix))
        return std::nullopt;
    const QString rest = path.mid(itemPrefix.size());
    // Tested on the raw text, because once the escapes are undone "a%2Fb" and "a/b" look the same.
    if (rest.isEmpty() || rest.contains(u'/'))
        return std::nullopt;
    return QUrl::fromPercentEncoding(rest.toUtf8());
}

// Reads the pattern back out of the serialized overview, so the skill's page shows exactly the
// object the overview holds. An unknown id gives an empty object.
QJsonObject patternOf(const SkillShelf &shelf, const QString &id)
{
    const QJsonArray patterns
        = QJsonDocument::fromJson(shelf.overview).object().value(u"patterns"_s).toArray();
    for (const QJsonValue &pattern : patterns)
        if (pattern.toObject().value(u"id"_s).toString() == id)
            return pattern.toObject();
    return {};
}

// The closest relatives: the other members of its pattern, then the skill after it on the shelf,
// the nearest first.
QJsonArray relativesOf(const SkillShelf &shelf, int at)
{
    const Skill &skill = shelf.skills[at];
    QList<int> near;
    // Takes at most four members of the same pattern in shelf order. A skill on its own takes
    // none, since -1 would otherwise join all the lone skills.
    for (int i = 0; i < shelf.skills.size() && near.size() < 4; ++i)
        if (i != at && skill.pattern >= 0 && shelf.skills[i].pattern == skill.pattern)
            near.append(i);
    // Wraps round, so the last skill is followed by the first. On a shelf of one this is the skill
    // itself and is left out, as is a skill already taken from the pattern.
    const int next = (at + 1) % int(shelf.skills.size());
    if (next != at && !near.contains(next))
        near.append(next);
    QJsonArray out;
    // Scores go by position, not by likeness, and fall with each entry to fit the order: place 7
    // starts at 0.914, and the next relative has 0.8409.
    double score = 0.94 - (at % 5) * 0.013;
    for (const int i : std::as_const(near)) {
        out.append(QJsonObject {
            {u"id"_s, shelf.skills[i].id}, {u"score"_s, score}, {u"title"_s, shelf.skills[i].title}});
        score -= 0.0731;
    }
    return out;
}

QByteArray skillItem(const SkillShelf &shelf, int at)
{
    const Skill &skill = shelf.skills[at];
    static const QStringList allSteps {u"Read the request and note what it asks for."_s,
        u"Gather the documents and threads it names."_s, u"Check the figures against the last version."_s,
        u"Draft the answer in the asker's language."_s, u"Ask for approval before anything leaves."_s,
        u"Send it and file the thread."_s, u"Note what changed for next time."_s};
    const QString lower = skill.title.toLower();
    // Starts from the list row, so the page and the list agree on the fields they share, and the
    // longer texts are added to it.
    QJsonObject item = rowJson(shelf, skill);
    item.insert(u"when_to_use"_s,
        at % 5 == 2 ? QString() : u"When someone asks to %1, or the work plainly needs it."_s.arg(lower));
    // Built for each skill but used only where there is a summary, so a skill without one has both
    // summaries empty.
    const QString steps = u" It runs in %1 steps and was last changed after a review."_s.arg(skill.steps);
    item.insert(u"full_summary"_s, skill.summary.isEmpty() ? QString() : skill.summary + steps);
    // Steps run from 1 to 7 and there are seven lines to take from, so the workflow is as long as
    // the steps field says. A wider draw in demoSkills would need more lines here.
    item.insert(u"workflow"_s, QJsonArray::fromStringList(allSteps.mid(0, skill.steps)));
    // The pattern's keywords come first, then the title's first word: "Draft a meeting" adds
    // "draft". A skill on its own has just that word.
    QStringList keywords = skill.pattern < 0 ? QStringList() : shelf.patterns[skill.pattern].keywords;
    keywords.append(skill.title.section(u' ', 0, 0).toLower());
    item.insert(u"keywords"_s, QJsonArray::fromStringList(keywords));
    QStringList examples {u"Can you %1 for me before noon?"_s.arg(lower)};
    if (at % 3 != 1)
        examples.append(u"Same as last week, please: %1, and keep it short."_s.arg(lower));
    item.insert(u"examples"_s, QJsonArray::fromStringList(examples));

    QJsonObject reply {{u"skill"_s, item}, {u"neighbours"_s, relativesOf(shelf, at)}};
    // The pattern key is in every reply, null for a skill on its own. The maintainer block is
    // there only for a pattern at an even place, which matches the flag in the overview.
    if (skill.pattern >= 0) {
        reply.insert(u"pattern"_s, patternOf(shelf, patternId(skill.pattern)));
        if (skill.pattern % 2 == 0)
            reply.insert(u"maintainer"_s,
                QJsonObject {{u"trap"_s, u"The newest thread is not always the one that was asked about."_s},
                    {u"workaround"_s,
                        QJsonArray {u"Search by the sender and the subject together."_s,
                            u"Open the three latest matches."_s,
                            u"Ask which one is meant when they differ."_s}},
                    {u"check"_s, u"The answer quotes the thread it used."_s},
                    {u"written_at"_s, shelf.today.addDays(-3).toString(Qt::ISODate) + u" 03:00"_s}});
    } else {
        reply.insert(u"pattern"_s, QJsonValue::Null);
    }
    return compactJson(reply);
}

Reply skillDetail(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const std::optional<QString> id = skillOf(seen.path);
    // The on-demand ids are answered before the user is looked at, so the owner without skills
    // gets these replies too.
    if (id && *id == failingSkill)
        return Reply {500, {}, {}, {}, false};
    if (id && *id == sparseSkill)
        return Reply::page("{}", seen.header("x-qv-have"));
    if (id && *id == retiredSkill)
        return Reply::failure(404, u"not_found"_s, u"This skill was folded into its pattern."_s);
    // An unknown id, a path that names no skill and the owner without skills all end in the same
    // 404 below.
    if (id && seen.user != skilllessOwner) {
        const SkillShelf &shelf = shelfOf(standin);
        for (int i = 0; i < shelf.skills.size(); ++i)
            if (shelf.skills[i].id == *id)
                return Reply::page(skillItem(shelf, i), seen.header("x-qv-have"));
    }
    return Reply::failure(404, u"not_found"_s);
}

// ---- the account skills shelf of users who are not the owner

const QString ownPrefix = u"webapi/skills/shelf/own/"_s;
// The user with no skills of their own.
constexpr QStringView ownlessUser = u"recall";

// A row of the account shelf, unrelated to Skill: it has no counts, days or pattern.
struct ShelfSkill
{
    QString id;
    QString name;
    QString description;
    QString group;
    bool locked = false;
    QString content;

    // Writes all six fields each time; a blank name or group goes out as empty text, so a reader
    // has to find something else to show.
    QJsonObject json() const
    {
        QJsonObject object {{u"id"_s, id}, {u"name"_s, name}, {u"description"_s, description},
            {u"group"_s, group}, {u"locked"_s, locked}, {u"content"_s, content}};
        return object;
    }
};

// The account's own skills, in the order the service keeps them (not sorted): one with an empty
// name, one with "/" in its id, one in Hebrew.
const QList<ShelfSkill> &ownSkills()
{
    // Built on the first call and shared from then on, so accounts see the same rows and the
    // reference stays valid after the call.
    static const QList<ShelfSkill> skills {
        {u"weekly_report"_s, QString(), u"Friday's summary: what shipped, open risks and next week's plan."_s,
            QString(), false,
            u"Every Friday at four, write the weekly report.\n\n"
            u"1. List what shipped this week, one line each, newest first.\n"
            u"2. Name the open risks and who owns each.\n"
            u"3. Close with next week's plan in three bullets.\n"
            u"Keep it under 200 words and never guess a date."_s},
        {u"client-intake/v2"_s, u"client intake"_s,
            u"The questions to ask a new client before any work starts."_s, QString(), true,
            u"Before starting work for a new client, ask in this order:\n- What does done look like?\n- Who "
            "signs off?\n- What is the budget and the deadline?\nWrite the answers into the client's card."_s},
        {u"סקירת-חוזה"_s, u"סקירת חוזה"_s, u"קריאת חוזה לפני חתימה: מועדים, קנסות וסעיפי יציאה."_s, QString(),
            false, u"קרא את החוזה כולו.\nסמן כל מועד, כל קנס וכל סעיף יציאה.\nסכם בחמש שורות לכל היותר."_s},
    };
    return skills;
}

// The service's system skills: every known group but one, extra groups ("finance", "Legal"),
// one without a group, Hebrew and English names; each carries text the app must never show.
const QList<ShelfSkill> &systemSkills()
{
    const QString hidden = u"(private instructions)"_s;
    // Some rows have a blank on purpose of the data's shape: two have no name, "nda-review" has no
    // description and "daily_stand-up" has no group.
    static const QList<ShelfSkill> skills {
        {u"writing-plain"_s, u"plain language"_s, u"Short sentences, common words, one idea each."_s,
            u"writing"_s, true, hidden},
        {u"palette-check"_s, u"Palette check"_s, u"Checks contrast and the number of colours on a page."_s,
            u"design"_s, true, hidden},
        {u"release-notes"_s, u"Release notes"_s, u"What changed, for the people who use it."_s, u"writing"_s,
            true, hidden},
        {u"code-review_flow"_s, QString(), u"Reads a change for bugs first, style last."_s, u"engineering"_s,
            true, hidden},
        {u"budget-check"_s, u"Budget check"_s, u"Adds up a quote and compares it with the budget."_s,
            u"finance"_s, true, hidden},
        {u"source-triage"_s, u"Source triage"_s,
            u"Ranks sources by how close they are to the facts, and says why each one is trusted or not."_s,
            u"research"_s, true, hidden},
        {u"סקירת-שוק"_s, u"סקירת שוק"_s, u"מתחרים, מחירים ומה לקוחות אומרים."_s, u"research"_s, true, hidden},
        {u"level-pacing"_s, u"Level pacing"_s, u"Spaces out the hard parts of a level."_s, u"games"_s, true,
            hidden},
        {u"skill-writer"_s, u"Skill writer"_s, u"Turns a job done well into a skill of your own."_s,
            u"skills"_s, true, hidden},
        {u"nda-review"_s, u"NDA review"_s, QString(), u"Legal"_s, true, hidden},
        {u"daily_stand-up"_s, QString(), u"Yesterday, today and what is in the way."_s, QString(), true,
            hidden},
        {u"test-first"_s, u"Test first"_s, u"Writes the failing test before the fix."_s, u"engineering"_s,
            true, hidden},
    };
    return skills;
}

Reply accountShelf(const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    // Stays empty for the account that also has search only in its memory. The system skills are
    // the same for everyone.
    QJsonArray own;
    if (seen.user != ownlessUser)
        for (const ShelfSkill &skill : ownSkills())
            own.append(skill.json());
    QJsonArray system;
    for (const ShelfSkill &skill : systemSkills())
        system.append(skill.json());
    return Reply::page(
        compactJson(QJsonObject {{u"own"_s, own}, {u"system"_s, system}}), seen.header("x-qv-have"));
}

// One own skill by the one segment after the prefix, its escapes undone ("a%2Fb" is the id "a/b");
// an id the account does not have, or a deeper path, is {"skill": null}.
Reply ownSkill(const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    // Cut off before the prefix is checked, so this may be a meaningless piece of the path; it is
    // used only after the test below has confirmed the prefix.
    const QString rest = seen.path.mid(ownPrefix.size());
    QJsonValue found = QJsonValue::Null;
    if (seen.path.startsWith(ownPrefix) && !rest.isEmpty() && !rest.contains(u'/')
        && seen.user != ownlessUser) {
        // "client-intake%2Fv2" becomes the id "client-intake/v2", while the same id with a plain
        // slash was already turned away above.
        const QString id = QUrl::fromPercentEncoding(rest.toUtf8());
        for (const ShelfSkill &skill : ownSkills())
            if (skill.id == id)
                found = skill.json();
    }
    // An unknown id is an ordinary page here, not the 404 that skillDetail gives.
    return Reply::page(compactJson(QJsonObject {{u"skill"_s, found}}), seen.header("x-qv-have"));
}
} // namespace

void knowledgeRoutes(Standin &standin, const Standin::Demo &demo)
{
    portalRoutes(standin, demo);
    if (!standin.hasUser(searchOnlyUser.toString()))
        standin.addUser(searchOnlyUser.toString(), u"recall-pass"_s, u"user"_s);
    // This one has the owner role, so it shows what an owner sees before anything was learned.
    if (!standin.hasUser(skilllessOwner.toString()))
        standin.addUser(skilllessOwner.toString(), u"novice-pass"_s, u"owner"_s);
    standin.route(
        u"webapi/memory/overview"_s, [&standin](const Seen &seen) { return overview(standin, seen); });
    standin.route(u"webapi/memory/map"_s, [&standin](const Seen &seen) { return map(standin, seen); });
    standin.route(u"webapi/memory/ask"_s, [&standin](const Seen &seen) { return ask(standin, seen); });
    standin.route(u"webapi/memory/search"_s, [&standin](const Seen &seen) { return search(standin, seen); });
    standin.route(
        u"webapi/skills/overview"_s, [&standin](const Seen &seen) { return skills(standin, seen); });
    standin.route(u"webapi/skills/list"_s, [&standin](const Seen &seen) { return skillList(standin, seen); });
    // skillOf decides which paths under this prefix name a skill, so itemPrefix has to change
    // together with the route.
    standin.route(
        u"webapi/skills/item/*"_s, [&standin](const Seen &seen) { return skillDetail(standin, seen); });
    standin.route(u"webapi/skills/shelf"_s, accountShelf);
    standin.route(u"webapi/skills/shelf/own/*"_s, ownSkill);
}

} // namespace standin
