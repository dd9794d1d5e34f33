/*
 * Checks the records decoded from a store reply: how their texts fall back between languages,
 * which JSON bodies are refused, and how search and counts treat the entries. The accessors read a
 * current language that the whole process shares, so tests that change it use a fixture whose
 * teardown puts English back. Decoding goes through one helper that throws on a bad body, while
 * the accessor and search tests fill records by hand.
 */
#include "decisions/records/rux_store_records.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "core/lang.h"
#include "decisions/store/store_search.h"

using namespace Qt::StringLiterals;

namespace store_records_test {

namespace {

RuxStorePayload storeReply(const QByteArray &body)
{
    return decodeReply<RuxStorePayload>(body);
}

class StoreLanguage : public testing::Test
{
protected:
    // Runs after a failed assertion too, so a Hebrew or Russian row cannot change the outcome of a
    // later test that expects English at its start, such as the one on a pick's reason.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// ---- the display accessors

enum class Field { Present, Empty, Absent };

// The text is used only for Present. Empty and Absent are kept apart because the accessors tell
// them apart: an empty base title is returned as it is, an absent one gives way to the slug.
std::optional<QString> field(Field f, const QString &text)
{
    return f == Field::Present ? std::optional<QString>(text)
        : f == Field::Empty    ? std::optional<QString>(u""_s)
                               : std::nullopt;
}

struct NameCase
{
    const char *name;
    L::Language language;
    // Each state is applied to both the title and the line field of its rank, so a single row
    // checks name() and line() together.
    Field local;
    Field hebrew;
    Field base;
    QString expected;
};

class ItemName : public StoreLanguage, public testing::WithParamInterface<NameCase>
{
};

TEST_P(ItemName, LocalThenHebrewInHebrewThenBaseThenSlug)
{
    L::setCurrent(GetParam().language);
    RuxStorePayload::Item item;
    item.slug = u"slug"_s;
    item.localTitle = field(GetParam().local, u"local"_s);
    item.heTitle = field(GetParam().hebrew, u"עברית"_s);
    item.title = field(GetParam().base, u"base"_s);
    item.localLine = field(GetParam().local, u"local"_s);
    item.heLine = field(GetParam().hebrew, u"עברית"_s);
    item.text = field(GetParam().base, u"base"_s);
    EXPECT_EQ(item.name(), GetParam().expected);
    // The line follows the same order and ends in the empty text instead of the slug.
    EXPECT_EQ(item.line(), GetParam().expected == u"slug" ? QString() : GetParam().expected);
}

// An empty local or Hebrew text is skipped, but an empty base text is kept. With Hebrew on and the
// Hebrew title empty, name() moves on to "base"; with only an empty base it returns "" and does
// not reach "slug".
INSTANTIATE_TEST_SUITE_P(Fields, ItemName,
    testing::Values(
        NameCase {"local_en", L::Language::En, Field::Present, Field::Present, Field::Present, u"local"_s},
        NameCase {
            "local_empty_he", L::Language::He, Field::Empty, Field::Present, Field::Present, u"עברית"_s},
        NameCase {"hebrew_empty_he", L::Language::He, Field::Absent, Field::Empty, Field::Present, u"base"_s},
        NameCase {
            "hebrew_ignored_en", L::Language::En, Field::Absent, Field::Present, Field::Present, u"base"_s},
        NameCase {
            "hebrew_ignored_ru", L::Language::Ru, Field::Absent, Field::Present, Field::Present, u"base"_s},
        NameCase {"base_empty", L::Language::En, Field::Absent, Field::Absent, Field::Empty, u""_s},
        NameCase {"only_slug_he", L::Language::He, Field::Absent, Field::Absent, Field::Absent, u"slug"_s},
        NameCase {"only_slug_ru", L::Language::Ru, Field::Absent, Field::Absent, Field::Absent, u"slug"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct LabelCase
{
    const char *name;
    L::Language language;
    std::function<void(RuxStorePayload::Topic &)> change;
    QString expected;
};

class TopicLabel : public StoreLanguage, public testing::WithParamInterface<LabelCase>
{
};

// Unlike an item's Hebrew title, an empty he text is a final answer: he_empty gives "" although
// name holds "Sales". The localLabel is the exception, as it has to be non-empty to win over the
// label of the current language.
TEST_P(TopicLabel, PresenceDecidesAndAnEmptyOwnLabelStaysEmpty)
{
    L::setCurrent(GetParam().language);
    RuxStorePayload::Topic topic;
    topic.id = u"sales"_s;
    GetParam().change(topic);
    EXPECT_EQ(topic.label(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, TopicLabel,
    testing::Values(LabelCase {"only_id_he", L::Language::He, [](auto &) {}, u"sales"_s},
        LabelCase {"only_id_ru", L::Language::Ru, [](auto &) {}, u"sales"_s},
        LabelCase {"he_empty", L::Language::He,
            [](auto &t) {
                t.he = u""_s;
                t.name = u"Sales"_s;
            },
            u""_s},
        LabelCase {"he_absent", L::Language::He, [](auto &t) { t.name = u"Sales"_s; }, u"Sales"_s},
        LabelCase {"ru", L::Language::Ru,
            [](auto &t) {
                t.ru = u"Продажи"_s;
                t.name = u"Sales"_s;
            },
            u"Продажи"_s},
        LabelCase {"en_ignores_he", L::Language::En,
            [](auto &t) {
                t.he = u"מכירות"_s;
                t.name = u"Sales"_s;
            },
            u"Sales"_s},
        LabelCase {"local_empty_ignored", L::Language::He,
            [](auto &t) {
                t.localLabel = u""_s;
                t.he = u"מכירות"_s;
            },
            u"מכירות"_s},
        LabelCase {"local", L::Language::En,
            [](auto &t) {
                t.localLabel = u"Local"_s;
                t.name = u"Sales"_s;
            },
            u"Local"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// item() returns a separate record, so each change to repo is followed by a new call. An absent or
// empty repo gives openSource false, a non-empty one gives true.
TEST(StorePick, BecomesAnEntryOpenExactlyWithARepo)
{
    RuxStorePayload::Pick pick;
    pick.slug = u"lead"_s;
    pick.url = u"https://projects.example/lead"_s;
    pick.why = u"why"_s;
    RuxStorePayload::Item item = pick.item();
    EXPECT_EQ(item.slug, u"lead"_s);
    EXPECT_EQ(item.source, pick.url);
    EXPECT_EQ(item.openSource, false);
    EXPECT_FALSE(item.date);
    pick.repo = u""_s;
    EXPECT_EQ(pick.item().openSource, false);
    pick.repo = u"https://code.example/lead"_s;
    EXPECT_EQ(pick.item().openSource, true);
    EXPECT_EQ(pick.item().repo, pick.repo);
}

// The why text counts as Hebrew, so English gets no reason from it. A present localWhy wins over
// it even when empty: the last call yields a present empty string, which is not the same as
// std::nullopt.
TEST_F(StoreLanguage, APicksReasonIsItsAskedTextElseHebrewsOwnInHebrewOnly)
{
    RuxStorePayload::Pick pick;
    pick.slug = u"lead"_s;
    pick.why = u"סיבה"_s;
    EXPECT_EQ(pick.reason(), std::nullopt);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(pick.reason(), u"סיבה"_s);
    pick.localWhy = u""_s;
    EXPECT_EQ(pick.reason(), u""_s);
}

// ---- decoding

struct DecodeCase
{
    const char *name;
    QByteArray body;
    bool decodes;
};

class StoreDecoding : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(StoreDecoding, OneBadValueFailsTheWholeReply)
{
    bool decoded = true;
    try {
        storeReply(GetParam().body);
    } catch (const std::exception &) {
        decoded = false;
    }
    EXPECT_EQ(decoded, GetParam().decodes);
}

// The first item of missing_slug is complete, yet the second one's missing slug fails the reply
// instead of dropping that entry. Numbers are strict, so "1" and 1.5 are both refused as a rank,
// while an explicit null for open_source and keys the record does not know are accepted.
INSTANTIATE_TEST_SUITE_P(Replies, StoreDecoding,
    testing::Values(DecodeCase {"empty", "{}", true},
        DecodeCase {"missing_slug", R"({"items":[{"slug":"a"},{"title":"b"}]})", false},
        DecodeCase {"quoted_rank", R"({"picks":{"items":[{"slug":"a","rank":"1"}]}})", false},
        DecodeCase {"fraction_rank", R"({"picks":{"items":[{"slug":"a","rank":1.5}]}})", false},
        DecodeCase {"string_open_source", R"({"items":[{"slug":"a","open_source":"yes"}]})", false},
        DecodeCase {"null_open_source", R"({"items":[{"slug":"a","open_source":null}]})", true},
        DecodeCase {"quoted_count", R"({"topics":[{"id":"t","count":"3"}]})", false},
        DecodeCase {"topic_without_id", R"({"topics":[{"name":"t"}]})", false},
        DecodeCase {"install_without_id", R"({"installs":[{"slug":"a"}]})", false},
        DecodeCase {"number_title", R"({"items":[{"slug":"a","title":3}]})", false},
        DecodeCase {"unknown_keys", R"({"items":[{"slug":"a","shiny":true}],"more":1})", true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(StoreDecoding, NullOpenSourceIsAbsent)
{
    const RuxStorePayload page = storeReply(R"({"items":[{"slug":"a","open_source":null}]})");
    // Stops the test if the list is absent, since the next line reads through the optional.
    ASSERT_TRUE(page.items);
    EXPECT_FALSE(page.items->first().openSource);
    EXPECT_FALSE(page.topics);
}

// ---- search

RuxStorePayload::Item entry(const QString &slug, const QString &title, const QString &text = {})
{
    RuxStorePayload::Item item;
    item.slug = slug;
    item.title = title;
    if (!text.isEmpty())
        item.text = text;
    return item;
}

struct SearchCase
{
    const char *name;
    QString query;
    QStringList found;
};

class StoreQuery : public testing::TestWithParam<SearchCase>
{
};

TEST_P(StoreQuery, FindsByWordStartsAndOnePrefixLetter)
{
    // The slugs label the results and are not searched: the query "cafe" finds nothing although an
    // item has that slug, because its title is spelled "Café".
    const QList<RuxStorePayload::Item> items {entry(u"lead"_s, u"Lead sorter"_s),
        entry(u"cafe"_s, u"Café finder"_s), entry(u"mail"_s, u"Inbox"_s, u"Files each e-mail by customer"_s),
        entry(u"router"_s, u"Router"_s), entry(u"both"_s, u"Leads"_s, u"sorting them"_s),
        entry(u"hebrew"_s, u"כלי במערכת"_s), entry(u"two"_s, u"ובמערכת"_s), entry(u"home"_s, u"בית"_s)};
    QStringList found;
    for (const RuxStorePayload::Item &item : StoreSearch::matches(items, QString(), GetParam().query))
        found << item.slug;
    EXPECT_EQ(found, GetParam().found);
}

// Every query word must start some word of the same entry, in either field: "lead sort" finds
// "both" through "Leads" in the title and "sorting" in the text. One leading Hebrew letter may be
// skipped, so "מערכת" finds "במערכת" but not "ובמערכת", which has two. A query of spaces has no
// words and keeps all eight entries in their given order.
INSTANTIATE_TEST_SUITE_P(Queries, StoreQuery,
    testing::Values(SearchCase {"upper", u"LEAD"_s, {u"lead"_s, u"both"_s}},
        SearchCase {"accent_missing", u"cafe"_s, {}}, SearchCase {"accent_kept", u"café"_s, {u"cafe"_s}},
        // Split like the texts, the hyphenated word finds the text that holds it.
        SearchCase {"hyphen", u"e-mail"_s, {u"mail"_s}}, SearchCase {"inside", u"oute"_s, {}},
        SearchCase {"two_words", u"lead sort"_s, {u"lead"_s, u"both"_s}},
        SearchCase {"two_words_one_missing", u"lead router"_s, {}},
        SearchCase {"one_prefix", u"מערכת"_s, {u"hebrew"_s}}, SearchCase {"short_word", u"ית"_s, {u"home"_s}},
        SearchCase {"spaces", u"   "_s,
            {u"lead"_s, u"cafe"_s, u"mail"_s, u"router"_s, u"both"_s, u"hebrew"_s, u"two"_s, u"home"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(StoreCounts, SegmentsCountEverythingAndChipsTheirCodeOnlyWithAFilter)
{
    RuxStorePayload::Item open = entry(u"a"_s, u"A"_s);
    open.openSource = true;
    open.topic = u"t"_s;
    RuxStorePayload::Item closed = entry(u"b"_s, u"B"_s);
    closed.openSource = false;
    closed.topic = u"t"_s;
    // Has no openSource and no topic: it is counted as closed, and a topic filter leaves it out.
    RuxStorePayload::Item silent = entry(u"c"_s, u"C"_s);
    const QList<RuxStorePayload::Item> items {open, closed, silent};
    // One open entry, a, and two closed, b and c, out of three. The extra parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(StoreSearch::segments(items), (StoreSearch::Segments {3, 1, 2}));
    EXPECT_EQ(StoreSearch::coded(items, u"open"_s).size(), 1);
    EXPECT_EQ(StoreSearch::coded(items, u"closed"_s).size(), 2);
    RuxStorePayload::Topic topic;
    topic.id = u"t"_s;
    topic.count = 9;
    // With no code filter the count held by the topic is used, 9, although just two of these items
    // carry it. With a filter the items passed in are counted instead, which is why they are
    // narrowed with coded() first.
    EXPECT_EQ(StoreSearch::topicCount(topic, items, QString()), 9);
    EXPECT_EQ(StoreSearch::topicCount(topic, StoreSearch::coded(items, u"open"_s), u"open"_s), 1);
    // A topic set hides the items without one.
    EXPECT_EQ(StoreSearch::matches(items, u"t"_s, QString()).size(), 2);
}

} // namespace

} // namespace store_records_test
