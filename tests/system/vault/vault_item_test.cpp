/*
 * Runs JSON replies through decodeReply and checks which bodies are accepted, which fields survive
 * and what can be read from the resulting VaultItem. Three tables of rows drive parameterized
 * tests: one hands whole list bodies to the decoder, the other two wrap a single item object and
 * ask it for a value by key or for its subtitle. Those two and the record tests get their item
 * through the helper one(). The kind tests need no JSON: they pin raw values, catalogue texts and
 * field lists, and switch the shared language while doing so.
 */
#include <QByteArray>

#include <gtest/gtest.h>

#include "core/decode.h"
#include "core/lang.h"
#include "support/printers.h"
#include "system/vault/vault_item.h"

using namespace Qt::StringLiterals;

namespace vault_item_test {

namespace {

// The name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores, as gtest requires.
struct DecodeRow
{
    const char *name;
    const char *body; // a list reply
    bool decodes;
};

// The rows separate three cases: a required key that is missing or null fails, an optional key may
// be absent or null, and a key of the wrong type fails even when it is optional. Unknown keys and
// unknown kinds pass.
const DecodeRow decodeRows[] = {
    {"empty_list", R"({"items":[]})", true},
    {"no_items", R"({})", false},
    {"null_items", R"({"items":null})", false},
    {"primary_null", R"({"items":[{"id":"a","kind":"login","title":"t","primary":null}]})", true},
    {"primary_text", R"({"items":[{"id":"a","kind":"login","title":"t","primary":"yes"}]})", false},
    {"updated_fraction", R"({"items":[{"id":"a","kind":"login","title":"t","updated_at":1766.25}]})", true},
    {"updated_date_text",
        R"({"items":[{"id":"a","kind":"login","title":"t","updated_at":"2026-12-19T10:00:00Z"}]})", false},
    {"unknown_kind", R"({"items":[{"id":"a","kind":"wifi","title":"t"}]})", true},
    {"no_title", R"({"items":[{"id":"a","kind":"login"}]})", false},
    {"empty_title", R"({"items":[{"id":"a","kind":"login","title":""}]})", true},
    {"no_id", R"({"items":[{"kind":"login","title":"t"}]})", false},
    {"no_kind", R"({"items":[{"id":"a","title":"t"}]})", false},
    {"secret_number", R"({"items":[{"id":"a","kind":"login","title":"t","secrets":{"password":5}}]})", false},
    {"secrets_empty", R"({"items":[{"id":"a","kind":"login","title":"t","secrets":{}}]})", true},
    {"has_number", R"({"items":[{"id":"a","kind":"login","title":"t","has":[1]}]})", false},
    {"unknown_keys", R"({"items":[{"id":"a","kind":"login","title":"t","colour":"red"}],"more":1})", true},
    {"one_bad_of_two",
        R"({"items":[{"id":"a","kind":"login","title":"t"},{"id":"b","kind":"login","title":7}]})", false},
    {"not_json", "<html>", false},
};

class VaultDecoding : public testing::TestWithParam<DecodeRow>
{
};

// There is no partial list: in "one_bad_of_two" the first item is valid, but the number 7 as the
// second one's title makes the whole reply throw. An exception of another type than Decode::Error
// fails the row too.
TEST_P(VaultDecoding, DecodesOrFailsWhole)
{
    const DecodeRow &row = GetParam();
    if (row.decodes)
        EXPECT_NO_THROW(decodeReply<VaultListBody>(QByteArray(row.body)));
    else
        EXPECT_THROW(decodeReply<VaultListBody>(QByteArray(row.body)), Decode::Error);
}

INSTANTIATE_TEST_SUITE_P(Rows, VaultDecoding, testing::ValuesIn(decodeRows),
    [](const testing::TestParamInfo<DecodeRow> &info) { return std::string(info.param.name); });

// Lets Decode::Error through to the caller, which the record tests rely on to check bodies that
// must be refused.
VaultItem one(const char *body)
{
    return decodeReply<VaultOneBody>(QByteArray(body)).item;
}

TEST(VaultRecord, KeepsEveryFieldAndTellsAbsentFromEmpty)
{
    // The kind is one that kindOf does not know, and the title is empty: both must come through as
    // sent, because the item keeps its kind as raw text.
    const VaultItem item = one(R"({"item":{"id":"a","kind":"wifi","title":"","username":"u","url":"w",
        "client":"c","service":"s","site":"x","location":"l","cardholder":"h","last4":"4242",
        "has":["password"],"updated_at":12.5,"primary":true,"secrets":{}}})");
    EXPECT_EQ(item.kind, u"wifi"_s);
    EXPECT_EQ(item.title, QString());
    EXPECT_EQ(item.last4, std::optional<QString>(u"4242"_s));
    EXPECT_EQ(item.has, std::optional<QStringList>(QStringList {u"password"_s}));
    EXPECT_EQ(item.updatedAt, std::optional<double>(12.5));
    EXPECT_EQ(item.primary, std::optional<bool>(true));
    // Sent as {}, so the map must be present and empty, not absent. The assertion stops the test
    // before the next line would dereference an empty optional.
    ASSERT_TRUE(item.secrets.has_value());
    EXPECT_TRUE(item.secrets->isEmpty());
    // An explicit null reads the same as a missing key for an optional field, while a missing
    // title or a missing item still throws.
    EXPECT_EQ(one(R"({"item":{"id":"a","kind":"login","title":"t","primary":null}})").primary, std::nullopt);
    EXPECT_THROW(one(R"({"item":{"id":"a","kind":"login"}})"), Decode::Error);
    EXPECT_THROW(one(R"({})"), Decode::Error);
}

TEST(VaultRecord, EqualOnlyWhenEveryFieldIs)
{
    const VaultItem base = one(R"({"item":{"id":"a","kind":"login","title":"t","has":["a","b"]}})");
    VaultItem same = base;
    EXPECT_EQ(base, same);
    VaultItem noHas = base;
    noHas.has = std::nullopt;
    VaultItem emptyHas = base;
    emptyHas.has = QStringList();
    // An absent list and an empty one are different values, so equality must not fold them
    // together.
    EXPECT_NE(noHas, emptyHas);
    VaultItem swapped = base;
    // The same two entries in another order: the comparison is by sequence, not by set.
    swapped.has = QStringList {u"b"_s, u"a"_s};
    EXPECT_NE(base, swapped);
    VaultItem later = base;
    later.updatedAt = 3.0;
    EXPECT_NE(base, later);
}

TEST(VaultKinds, ReadRawValuesExactly)
{
    // Matching is exact: a change of case or a hyphen for the underscore gives no kind, not a
    // nearest guess.
    EXPECT_EQ(Vault::kindOf(u"api_key"_s), std::optional<VaultKind>(VaultKind::ApiKey));
    EXPECT_EQ(Vault::kindOf(u"API_KEY"_s), std::nullopt);
    EXPECT_EQ(Vault::kindOf(u"api-key"_s), std::nullopt);
    EXPECT_EQ(Vault::kindOf(u"wifi"_s), std::nullopt);
    QStringList raws;
    for (VaultKind kind : Vault::allKinds())
        raws.append(Vault::rawValue(kind));
    // Pins the order of allKinds() as well as the spellings, so a new, renamed or moved kind has
    // to be changed here too.
    EXPECT_EQ(
        raws, (QStringList {u"login"_s, u"api_key"_s, u"passkey"_s, u"note"_s, u"card"_s, u"signature"_s}));
}

TEST(VaultKinds, CatalogueInEveryLanguage)
{
    // The word for a passkey and the label CVV are the same in all three languages, so one set of
    // expectations serves each round.
    for (L::Language language : {L::Language::En, L::Language::He, L::Language::Ru}) {
        L::setCurrent(language);
        EXPECT_EQ(Vault::title(VaultKind::Passkey), u"Passkey"_s);
        EXPECT_EQ(Vault::plural(VaultKind::Passkey), u"Passkeys"_s);
        const QList<VaultField> card = Vault::fields(VaultKind::Card);
        // Checked before card[4] is read, since indexing past the end of a QList is not allowed.
        ASSERT_EQ(card.size(), 7);
        EXPECT_EQ(card[4].key, u"cvv"_s);
        EXPECT_EQ(card[4].label, u"CVV"_s);
        EXPECT_TRUE(card[4].secret);
    }
    L::setCurrent(L::Language::He);
    EXPECT_EQ(Vault::title(VaultKind::Card), u"כרטיס אשראי"_s);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(Vault::plural(VaultKind::Note), u"Заметки"_s);
    // The language is shared state, so it goes back to English for whatever runs next.
    L::setCurrent(L::Language::En);
    EXPECT_EQ(Vault::fields(VaultKind::Signature).size(), 1);
    EXPECT_EQ(Vault::fields(VaultKind::Note).size(), 3);
    const QList<VaultField> passkey = Vault::fields(VaultKind::Passkey);
    ASSERT_EQ(passkey.size(), 8);
    EXPECT_TRUE(passkey[5].isLong);
    EXPECT_FALSE(passkey[3].secret);
}

// An expected nullopt means that the item has no such value; an empty string means that it has one
// and it is empty.
struct ValueRow
{
    const char *name;
    const char *item;
    const char *key;
    std::optional<QString> value;
};

// Each key has one place it is read from, with no fallback to the other. A username found only
// under secrets is not returned, and a card's top-level last4 of "4242" is not returned for
// "last4", which is looked up in the secrets.
const ValueRow valueRows[] = {
    {"title_empty_is_present", R"({"id":"a","kind":"login","title":""})", "title", u""_s},
    {"username_absent_ignores_secrets", R"({"id":"a","kind":"login","title":"t","secrets":{"username":"x"}})",
        "username", std::nullopt},
    {"password_from_secrets", R"({"id":"a","kind":"login","title":"t","secrets":{"password":"p"}})",
        "password", u"p"_s},
    {"password_without_secrets", R"({"id":"a","kind":"login","title":"t"})", "password", std::nullopt},
    {"last4_reads_secrets", R"({"id":"a","kind":"card","title":"t","last4":"4242"})", "last4", std::nullopt},
    {"cardholder_plain", R"({"id":"a","kind":"card","title":"t","cardholder":"D"})", "cardholder", u"D"_s},
};

class VaultValue : public testing::TestWithParam<ValueRow>
{
};

TEST_P(VaultValue, ReadsTheRightPlace)
{
    const ValueRow &row = GetParam();
    // Builds {"item":...} around the row's object. The temporary byte array lives until the end of
    // this statement, so the pointer stays valid while one() reads it.
    const VaultItem item = one((QByteArray(R"({"item":)") + row.item + "}").constData());
    EXPECT_EQ(item.value(QString::fromLatin1(row.key)), row.value);
}

INSTANTIATE_TEST_SUITE_P(Rows, VaultValue, testing::ValuesIn(valueRows),
    [](const testing::TestParamInfo<ValueRow> &info) { return std::string(info.param.name); });

struct SubtitleRow
{
    const char *name;
    const char *item;
    QString subtitle;
};

// Parts are joined with " · ". An empty username is dropped, so "" and "c" give "c", but a service
// that is present and empty still keeps the site from taking its place. A last4 that is present,
// even empty, brings the mask: "Dana" and "4242" give "Dana · •••• 4242".
const SubtitleRow subtitleRows[] = {
    {"nothing", R"({"id":"a","kind":"login","title":"t"})", u""_s},
    {"user_site_client", R"({"id":"a","kind":"passkey","title":"t","username":"u","site":"s","client":"c"})",
        u"u · s · c"_s},
    {"empty_service_hides_site", R"({"id":"a","kind":"api_key","title":"t","service":"","site":"s"})", u""_s},
    {"empty_last4_bare_mask", R"({"id":"a","kind":"card","title":"t","last4":""})", u"•••• "_s},
    {"card", R"({"id":"a","kind":"card","title":"t","cardholder":"Dana","last4":"4242"})",
        u"Dana · •••• 4242"_s},
    {"empty_username_dropped", R"({"id":"a","kind":"login","title":"t","username":"","client":"c"})", u"c"_s},
};

class VaultSubtitle : public testing::TestWithParam<SubtitleRow>
{
};

TEST_P(VaultSubtitle, JoinsThePresentParts)
{
    const SubtitleRow &row = GetParam();
    const VaultItem item = one((QByteArray(R"({"item":)") + row.item + "}").constData());
    EXPECT_EQ(item.subtitle(), row.subtitle);
}

INSTANTIATE_TEST_SUITE_P(Rows, VaultSubtitle, testing::ValuesIn(subtitleRows),
    [](const testing::TestParamInfo<SubtitleRow> &info) { return std::string(info.param.name); });

} // namespace

} // namespace vault_item_test
