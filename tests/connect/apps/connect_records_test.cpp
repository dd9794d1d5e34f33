#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "connect/apps/connect_records.h"
#include "core/lang.h"
#include "net/api.h"
#include "support/decode_rows.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace connect_records_test {

namespace {

using Language = L::Language;

// A text that is not a JSON object gives an empty object without complaint, so a typo in a row
// would read like `{}`.
QJsonObject objectOf(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// ---- the catalogue

using PageCase = DecodeCase<CatalogPage>;
// The third column of a row is the expected error and is left empty when decoding must work; the
// fourth then checks the record. Array positions in an error count from 0, so `items.1` is the
// second app.
class CatalogPageRows : public testing::TestWithParam<PageCase>
{
};

TEST_P(CatalogPageRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Missing fields and nulls are accepted and mean the same, and a key the record does not know,
// like `extra`, is skipped. A value of the wrong type is refused, not converted: the text "true"
// is no Bool.
INSTANTIATE_TEST_SUITE_P(Rows, CatalogPageRows,
    testing::Values(PageCase {"empty", "{}", {},
                        [](const CatalogPage &p) {
                            EXPECT_TRUE(p.items.isEmpty());
                            // An unset cursor means there is no further page; the paging loop in
                            // the last test stops on it.
                            EXPECT_FALSE(p.nextCursor);
                        }},
        PageCase {"itemsNull", R"({"items":null,"next_cursor":null})", {},
            [](const CatalogPage &p) {
                EXPECT_TRUE(p.items.isEmpty());
                EXPECT_FALSE(p.nextCursor);
            }},
        PageCase {"emptyApp", R"({"items":[{}],"next_cursor":"c2"})", {},
            [](const CatalogPage &p) {
                ASSERT_EQ(p.items.size(), 1);
                // An app needs no field at all, not even a slug.
                EXPECT_EQ(p.items.at(0), CatalogApp {});
                EXPECT_EQ(p.nextCursor, u"c2"_s);
            }},
        PageCase {"nullsAreAbsent",
            R"({"items":[{"slug":null,"name":null,"logo":null,"description":null,"connected":null,
                "connection_id":null,"connection_status":null}]})",
            {}, [](const CatalogPage &p) { EXPECT_EQ(p.items.at(0), CatalogApp {}); }},
        PageCase {"everyField",
            R"({"items":[{"slug":"gmail","name":"Gmail","logo":"https://x/logo/gmail.png","description":"Mail",
                "connected":false,"connection_id":"ca_1","connection_status":"INITIATED","extra":5}]})",
            {},
            [](const CatalogPage &p) {
                // The order here is that of the struct's members: slug, name, logo, description,
                // connected, connection id, connection status.
                const CatalogApp expected {u"gmail"_s, u"Gmail"_s, u"https://x/logo/gmail.png"_s, u"Mail"_s,
                    false, u"ca_1"_s, u"INITIATED"_s};
                EXPECT_EQ(p.items.at(0), expected);
            }},
        PageCase {"itemsAsText", R"({"items":"gmail"})", u"items is not Array<CatalogApp>"_s, {}},
        PageCase {"connectedAsText", R"({"items":[{"slug":"a"},{"slug":"b","connected":"true"}]})",
            u"items.1.connected is not Bool"_s, {}},
        PageCase {"slugAsNumber", R"({"items":[{"slug":7}]})", u"items.0.slug is not String"_s, {}},
        PageCase {"cursorAsNumber", R"({"next_cursor":60})", u"next_cursor is not String"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the connection sheet's records

using RequirementsCase = DecodeCase<ConnectRequirements>;
// Also covers the nested records: an error inside a form field or a translation carries the whole
// path, as in `fields.0.display_name_i18n.he`.
class RequirementsRows : public testing::TestWithParam<RequirementsCase>
{
};

TEST_P(RequirementsRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, RequirementsRows,
    testing::Values(RequirementsCase {"empty", "{}", {},
                        [](const ConnectRequirements &r) {
                            // The name is a plain string and becomes empty, while the optional
                            // texts checked below stay unset.
                            EXPECT_EQ(r.name, QString());
                            EXPECT_FALSE(r.managed || r.noAuth);
                            EXPECT_FALSE(r.logo || r.authScheme || r.authGuideUrl || r.description);
                            EXPECT_FALSE(r.descriptionI18n);
                            EXPECT_TRUE(r.fields.isEmpty());
                        }},
        RequirementsCase {"keyApp",
            R"({"name":"Stripe","managed":false,"no_auth":null,"auth_scheme":"API_KEY",
                "auth_guide_url":"https://example.com/guide","description":"Keys","description_i18n":{"he":"מפתחות"},
                "fields":[{"name":"api_key","display_name":"API key","required":true,"is_secret":true},
                          {"name":"account","display_name_i18n":{"ru":"Аккаунт"},"description_i18n":{"en":""}}]})",
            {},
            [](const ConnectRequirements &r) {
                EXPECT_EQ(r.name, u"Stripe"_s);
                EXPECT_EQ(r.authScheme, u"API_KEY"_s);
                EXPECT_EQ(r.authGuideUrl, u"https://example.com/guide"_s);
                EXPECT_EQ(r.descriptionI18n, (QMap<QString, QString> {{u"he"_s, u"מפתחות"_s}}));
                ASSERT_EQ(r.fields.size(), 2);
                EXPECT_TRUE(r.fields.at(0).required && r.fields.at(0).isSecret);
                // The second field in the reply leaves out both flags, and absent reads as false.
                EXPECT_FALSE(r.fields.at(1).required || r.fields.at(1).isSecret);
                // An empty translation is kept as an entry and not dropped. label() and help()
                // depend on the difference: an empty entry wins over the other texts, a missing
                // one does not.
                EXPECT_EQ(r.fields.at(1).descriptionI18n, (QMap<QString, QString> {{u"en"_s, QString()}}));
            }},
        RequirementsCase {"managedAsText", R"({"managed":"yes"})", u"managed is not Bool"_s, {}},
        RequirementsCase {"i18nAsText", R"({"description_i18n":"he"})",
            u"description_i18n is not Dictionary<String, String>"_s, {}},
        RequirementsCase {"i18nEntryAsNumber", R"({"fields":[{"display_name_i18n":{"he":1}}]})",
            u"fields.0.display_name_i18n.he is not String"_s, {}},
        RequirementsCase {
            "fieldAsText", R"({"fields":["api_key"]})", u"fields.0 is not ConnectSheet.Field"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

using ReplyCase = DecodeCase<ConnectReply>;
// One record serves several kinds of reply, so even `{}` must decode: a request for more keys
// brings `fields` and `missing`, while an OAuth start brings the address to open and the ids.
class ReplyRows : public testing::TestWithParam<ReplyCase>
{
};

TEST_P(ReplyRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// `fields` and `missing` may be null as well as absent, as the oauth row shows; a single entry of
// the wrong type in `missing` fails the whole reply.
INSTANTIATE_TEST_SUITE_P(Rows, ReplyRows,
    testing::Values(ReplyCase {"empty", "{}", {},
                        [](const ConnectReply &r) {
                            EXPECT_FALSE(r.ok);
                            EXPECT_FALSE(r.status || r.kind || r.error || r.redirectUrl);
                            EXPECT_FALSE(r.connectionId || r.requestId);
                            EXPECT_TRUE(r.fields.isEmpty());
                            EXPECT_TRUE(r.missing.isEmpty());
                        }},
        ReplyCase {"needsCredentials",
            R"({"ok":false,"status":"needs_credentials","fields":[{"name":"api_key"}],"missing":["api_key"]})",
            {},
            [](const ConnectReply &r) {
                EXPECT_EQ(r.status, u"needs_credentials"_s);
                ASSERT_EQ(r.fields.size(), 1);
                EXPECT_EQ(r.fields.at(0).name, u"api_key"_s);
                EXPECT_EQ(r.missing, QStringList {u"api_key"_s});
            }},
        ReplyCase {"oauth",
            R"({"ok":true,"kind":"oauth","redirect_url":"https://p/auth","connection_id":"ca_9","request_id":"r1",
                "fields":null,"missing":null})",
            {},
            [](const ConnectReply &r) {
                EXPECT_TRUE(r.ok);
                EXPECT_EQ(r.kind, u"oauth"_s);
                EXPECT_EQ(r.redirectUrl, u"https://p/auth"_s);
                EXPECT_EQ(r.connectionId, u"ca_9"_s);
                EXPECT_EQ(r.requestId, u"r1"_s);
            }},
        ReplyCase {"okAsText", R"({"ok":"true"})", u"ok is not Bool"_s, {}},
        ReplyCase {"missingAsText", R"({"missing":"api_key"})", u"missing is not Array<String>"_s, {}},
        ReplyCase {"missingEntryAsNumber", R"({"missing":["a",2]})", u"missing.1 is not String"_s, {}},
        ReplyCase {"connectionIdAsNumber", R"({"ok":true,"connection_id":9})",
            u"connection_id is not String"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- texts chosen by the interface language

struct LabelCase
{
    const char *name;
    Language language;
    const char *field;
    QString label;
    std::optional<QString> help;
};

class FieldTexts : public testing::TestWithParam<LabelCase>
{
protected:
    // The language is global and would carry over into the tests that follow.
    void TearDown() override { L::setCurrent(Language::En); }
};

TEST_P(FieldTexts, FollowTheInterfaceLanguage)
{
    // Set before decoding, so the result does not depend on whether the texts are chosen while
    // decoding or when asked for.
    L::setCurrent(GetParam().language);
    const ConnectField field = decodeReply<ConnectField>(QByteArray(GetParam().field));
    EXPECT_EQ(field.label(), GetParam().label);
    EXPECT_EQ(field.help(), GetParam().help);
}

// The label is the translation for the current language if there is one, then `display_name`
// unless empty, then `name`; a translation into another language is not used. The help goes from
// translation to `description`, and an empty result means none. In emptyEntryStaysEmpty the
// English entry is "", so the label is "" although `display_name` holds "API key", and the help is
// nullopt although `description` holds "Find it".
INSTANTIATE_TEST_SUITE_P(Rows, FieldTexts,
    testing::Values(LabelCase {"hebrewOnlyInEnglishTakesDisplayName", Language::En,
                        R"({"name":"api_key","display_name":"API key","display_name_i18n":{"he":"מפתח"}})",
                        u"API key"_s, std::nullopt},
        LabelCase {"hebrewOnlyWithEmptyDisplayNameTakesName", Language::En,
            R"({"name":"api_key","display_name":"","display_name_i18n":{"he":"מפתח"}})", u"api_key"_s,
            std::nullopt},
        LabelCase {"nothingButName", Language::Ru, R"({"name":"api_key"})", u"api_key"_s, std::nullopt},
        LabelCase {"hebrewEntryInHebrew", Language::He,
            R"({"name":"api_key","display_name":"API key","display_name_i18n":{"he":"מפתח"},
                "description":"Find it in settings","description_i18n":{"he":"בהגדרות"}})",
            u"מפתח"_s, u"בהגדרות"_s},
        LabelCase {"russianEntryInRussian", Language::Ru,
            R"({"name":"api_key","display_name_i18n":{"he":"מפתח","ru":"Ключ"},"description":"Find it"})",
            u"Ключ"_s, u"Find it"_s},
        // An entry the service left empty is shown as empty, not replaced by another text.
        LabelCase {"emptyEntryStaysEmpty", Language::En,
            R"({"name":"api_key","display_name":"API key","display_name_i18n":{"en":""},
                "description":"Find it","description_i18n":{"en":""}})",
            QString(), std::nullopt},
        LabelCase {"emptyDescriptionIsNoHelp", Language::En, R"({"name":"api_key","description":""})",
            u"api_key"_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

struct WhatsappCase
{
    const char *name;
    const char *reply;
    int state; // index into the rows of texts below
};

// The four states in English, Hebrew and Russian.
const QString whatsappTexts[4][3] = {
    {u"Connected and ready"_s, u"מחובר ומוכן"_s, u"Подключено и готово"_s},
    {u"Reconnecting…"_s, u"מתחבר מחדש…"_s, u"Переподключение…"_s},
    {u"Scan the QR code"_s, u"סרוק את קוד ה-QR"_s, u"Отсканируйте QR-код"_s},
    {u"Not connected"_s, u"לא מחובר"_s, u"Не подключено"_s},
};
// These four index the rows of whatsappTexts and must keep its order.
constexpr int connected = 0;
constexpr int reconnecting = 1;
constexpr int scan = 2;
constexpr int notConnected = 3;

class WhatsappState : public testing::TestWithParam<WhatsappCase>
{
protected:
    void TearDown() override { L::setCurrent(Language::En); }
};

TEST_P(WhatsappState, InEveryLanguage)
{
    const QJsonObject reply = objectOf(GetParam().reply);
    // In the order of the columns of whatsappTexts, since `i` picks both.
    const Language languages[3] = {Language::En, Language::He, Language::Ru};
    for (int i = 0; i < 3; ++i) {
        L::setCurrent(languages[i]);
        EXPECT_EQ(whatsappState(reply), whatsappTexts[GetParam().state][i]) << "language " << i;
    }
}

// `connected` true wins over the rest; `has_session` true without it means reconnecting; `ok` true
// together with one of the five pairing statuses, in upper or lower case, asks for the scan. The
// other rows end as not connected. Flags count only as JSON booleans, so
// {"ok":"true","status":"qr"} is not connected, and neither is `ok` true with a status like
// `ready` or one that is a number.
INSTANTIATE_TEST_SUITE_P(Rows, WhatsappState,
    testing::Values(
        WhatsappCase {"connectedWinsOverSession", R"({"connected":true,"has_session":true})", connected},
        WhatsappCase {"connectedWinsOverQr", R"({"connected":true,"ok":true,"status":"qr"})", connected},
        WhatsappCase {"sessionWithoutConnection", R"({"connected":false,"has_session":true})", reconnecting},
        WhatsappCase {"qrInCapitals", R"({"ok":true,"status":"QR"})", scan},
        WhatsappCase {"starting", R"({"ok":true,"status":"starting"})", scan},
        WhatsappCase {"connecting", R"({"ok":true,"status":"Connecting"})", scan},
        WhatsappCase {"unpaired", R"({"ok":true,"status":"unpaired"})", scan},
        WhatsappCase {"reauthRequired", R"({"ok":true,"status":"reauth_required"})", scan},
        WhatsappCase {"qrWithOkFalse", R"({"ok":false,"status":"qr"})", notConnected},
        WhatsappCase {"qrWithoutOk", R"({"status":"qr"})", notConnected},
        WhatsappCase {"okWithOtherStatus", R"({"ok":true,"status":"ready"})", notConnected},
        WhatsappCase {"okWithoutStatus", R"({"ok":true})", notConnected},
        WhatsappCase {"statusAsNumber", R"({"ok":true,"status":1})", notConnected},
        WhatsappCase {"connectedAsText", R"({"connected":"true"})", notConnected},
        WhatsappCase {"sessionAsNumber", R"({"has_session":1})", notConnected},
        WhatsappCase {"okAsText", R"({"ok":"true","status":"qr"})", notConnected},
        WhatsappCase {"empty", "{}", notConnected}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the connections page

struct WireCase
{
    const char *name;
    const char *json;
    QStringList ids; // of list(), in order
};

// The ids differ between the two lists, so the result shows which of them was taken and in what
// order.
class WireList : public testing::TestWithParam<WireCase>
{
};

TEST_P(WireList, ConnectionsWinWheneverPresent)
{
    const ConnectionsWire wire = decodeReply<ConnectionsWire>(QByteArray(GetParam().json));
    QStringList ids;
    for (const Connection &connection : wire.list())
        ids.append(connection.id);
    EXPECT_EQ(ids, GetParam().ids);
}

// What decides is whether `connections` is there, not whether it holds anything: an empty array
// gives an empty list even beside a filled `items`, while null counts as absent and lets `items`
// through.
INSTANTIATE_TEST_SUITE_P(Rows, WireList,
    testing::Values(WireCase {"both", R"({"connections":[{"id":"a"}],"items":[{"id":"b"}]})", {u"a"_s}},
        WireCase {"emptyConnectionsBeatItems", R"({"connections":[],"items":[{"id":"b"}]})", {}},
        WireCase {"nullConnectionsGiveWayToItems", R"({"connections":null,"items":[{"id":"b"},{"id":"c"}]})",
            {u"b"_s, u"c"_s}},
        WireCase {"itemsOnly", R"({"items":[{"id":"b"}]})", {u"b"_s}}, WireCase {"neither", "{}", {}}),
    [](const auto &row) { return std::string(row.param.name); });

using WireDecodeCase = DecodeCase<ConnectionsWire>;
// Unlike a catalogue app, a connection must have its id. One element without it fails the reply as
// a whole, instead of leaving a shorter list.
class WireRows : public testing::TestWithParam<WireDecodeCase>
{
};

TEST_P(WireRows, OneBadElementFailsTheReply)
{
    checkDecodeRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, WireRows,
    testing::Values(
        WireDecodeCase {"nullsOfAConnection",
            R"({"connections":[{"id":"a","name":null,"app":null,"toolkit":null,"logo":null,"status":null}]})",
            {},
            [](const ConnectionsWire &w) {
                // Nulls in the five fields besides the id are the same as leaving them out.
                EXPECT_EQ(w.list().at(0), (Connection {u"a"_s, {}, {}, {}, {}, {}}));
                EXPECT_FALSE(w.items);
            }},
        WireDecodeCase {"elementWithoutId", R"({"connections":[{"id":"a"},{"status":"ACTIVE"}]})",
            u"missing connections.1.id"_s, {}},
        // The older list is read only as a fallback, yet a bad element there still fails the reply.
        WireDecodeCase {"badItemBesideConnections", R"({"connections":[],"items":[{"id":3}]})",
            u"items.0.id is not String"_s, {}},
        WireDecodeCase {
            "connectionsAsObject", R"({"connections":{}})", u"connections is not Array<Connection>"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

struct CountCase
{
    const char *name;
    const char *json;
    // The key is the toolkit in small letters. A toolkit without a live connection has no entry,
    // not a zero.
    QMap<QString, int> counts;
};

class LiveCounts : public testing::TestWithParam<CountCase>
{
};

TEST_P(LiveCounts, CountActiveConnectionsPerToolkit)
{
    EXPECT_EQ(decodeReply<ConnectionsWire>(QByteArray(GetParam().json)).liveCounts(), GetParam().counts);
}

// The status is compared without regard to case but not trimmed, so "active" counts and "ACTIVE "
// does not. The key is `toolkit`, else `app`, else an empty string, folded to small letters. In
// twoOfOneToolkit connections 1 and 2 both land under `gmail`, 3 is EXPIRED, and the count is 2.
// An empty `connections` hides `items` here just as it does in list().
INSTANTIATE_TEST_SUITE_P(Rows, LiveCounts,
    testing::Values(
        CountCase {"lowerCaseActiveCounts",
            R"({"connections":[{"id":"1","toolkit":"gmail","status":"active"}]})", {{u"gmail"_s, 1}}},
        CountCase {"trailingSpaceDoesNot",
            R"({"connections":[{"id":"1","toolkit":"gmail","status":"ACTIVE "}]})", {}},
        CountCase {"otherStatusesDoNot",
            R"({"connections":[{"id":"1","toolkit":"a","status":"INITIATED"},{"id":"2","toolkit":"b","status":"FAILED"},
                {"id":"3","toolkit":"c"}]})",
            {}},
        CountCase {"toolkitInCapitalsFolds",
            R"({"connections":[{"id":"1","toolkit":"GitHub","status":"ACTIVE"}]})", {{u"github"_s, 1}}},
        CountCase {"appWhenNoToolkit", R"({"connections":[{"id":"1","app":"Notion","status":"ACTIVE"}]})",
            {{u"notion"_s, 1}}},
        CountCase {"toolkitBeforeApp",
            R"({"connections":[{"id":"1","toolkit":"slack","app":"Slack Bot","status":"ACTIVE"}]})",
            {{u"slack"_s, 1}}},
        CountCase {
            "neitherCountsUnderEmpty", R"({"connections":[{"id":"1","status":"ACTIVE"}]})", {{QString(), 1}}},
        CountCase {"twoOfOneToolkit",
            R"({"connections":[{"id":"1","toolkit":"gmail","status":"ACTIVE"},{"id":"2","toolkit":"Gmail","status":"Active"},
                {"id":"3","toolkit":"gmail","status":"EXPIRED"}]})",
            {{u"gmail"_s, 2}}},
        CountCase {"fromItemsWhenNoConnections",
            R"({"items":[{"id":"1","toolkit":"gmail","status":"ACTIVE"}]})", {{u"gmail"_s, 1}}},
        CountCase {"emptyConnectionsHideItems",
            R"({"connections":[],"items":[{"id":"1","toolkit":"gmail","status":"ACTIVE"}]})", {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the stand-in's replies read as the page reads them

class ConnectReplies : public StandinTest
{
};

TEST_F(ConnectReplies, EveryCataloguePageAndBothListShapesDecode)
{
    signIn();
    qsizetype apps = 0;
    // Unset for the first request, which is then sent without a cursor; each reply brings the one
    // for the next.
    std::optional<QString> cursor;
    // With 60 apps a page the 150 apps take three rounds: 60, 60 and 30. The limit of 1000 ends
    // the loop if the server kept handing out full pages with a cursor.
    do {
        // The cursor is sent back as it came, and is read only when set.
        const QString path
            = u"webapi/composio/apps?limit=60"_s + (cursor ? u"&cursor="_s + *cursor : QString());
        const CatalogPage page = *run(API::page<CatalogPage>(path)).value;
        apps += page.items.size();
        cursor = page.nextCursor;
    } while (cursor && apps < 1000);
    EXPECT_EQ(apps, 150);

    // The apps page tests rely on these same two counts, 2 for Gmail and 1 for GitHub.
    const auto owner = run(API::page<ConnectionsWire>(u"webapi/composio/connections"_s)).value;
    EXPECT_EQ(owner->liveCounts().value(u"gmail"_s), 2);
    EXPECT_EQ(owner->liveCounts().value(u"github"_s), 1);

    // Another account changes the shape of the answer at the same path: this one gets its list
    // under `items`, so `connections` is unset and list() falls back.
    signIn(u"member"_s);
    const auto member = run(API::page<ConnectionsWire>(u"webapi/composio/connections"_s)).value;
    EXPECT_FALSE(member->connections);
    EXPECT_EQ(member->list().size(), 2);

    const auto stripe
        = run(API::page<ConnectRequirements>(u"webapi/composio/requirements?toolkit=stripe"_s)).value;
    ASSERT_EQ(stripe->fields.size(), 2);
    EXPECT_TRUE(stripe->fields.at(0).isSecret);
}

} // namespace

} // namespace connect_records_test
