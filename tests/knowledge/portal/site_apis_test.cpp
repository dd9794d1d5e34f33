#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/lang.h"
#include "knowledge/portal/site_apis.h"
#include "knowledge/portal/site_connect.h"
#include "standin/knowledge/portal_routes.h"
#include "support/decode_rows.h"
#include "support/json_text.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace site_apis_test {

namespace {

using Site = SiteApis::SiteRow;
using Mode = SiteConnect::Mode;

const QString portalPath = u"webapi/site-apis"_s;

QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

Site siteWith(const QString &rail, const QStringList &auth)
{
    Site site;
    site.id = u"s1"_s;
    site.name = u"S1"_s;
    site.rail = rail;
    site.auth = auth;
    return site;
}

// ---- decoding: whole or not at all

using PayloadRow = DecodeCase<SiteApis>;
class SiteApisDecode : public testing::TestWithParam<PayloadRow>
{
};

TEST_P(SiteApisDecode, WholeOrNotAtAll)
{
    checkDecodeRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, SiteApisDecode,
    testing::Values(
        PayloadRow {"no_sites", "{}", {}, [](const SiteApis &p) { EXPECT_TRUE(p.sites.isEmpty()); }},
        PayloadRow {
            "null_sites", R"({"sites":null})", {}, [](const SiteApis &p) { EXPECT_TRUE(p.sites.isEmpty()); }},
        PayloadRow {"site_without_id", R"({"sites":[{"name":"A"}]})", u"missing sites.0.id"_s, {}},
        PayloadRow {"site_without_name", R"({"sites":[{"id":"a"}]})", u"missing sites.0.name"_s, {}},
        PayloadRow {"action_without_name", R"({"sites":[{"id":"a","name":"A","actions":[{"title":"t"}]}]})",
            u"missing sites.0.actions.0.name"_s, {}},
        PayloadRow {"null_running", R"({"sites":[{"id":"a","name":"A","running":null}]})", {},
            [](const SiteApis &p) { EXPECT_FALSE(p.sites.at(0).running); }},
        PayloadRow {"running_as_text", R"({"sites":[{"id":"a","name":"A","running":"yes"}]})",
            u"sites.0.running is not Bool"_s, {}},
        PayloadRow {"full_site",
            R"({"sites":[{"id":"a","name":"A","auth":["password","bogus"],"connection":{"user":"u","token":true},
                "actions":[{"name":"x","params":["p"],"last":{"ok":false,"error":"E"},"result_lines":["l"]}]}]})",
            {},
            [](const SiteApis &p) {
                const Site &site = p.sites.at(0);
                ASSERT_TRUE(site.connection);
                EXPECT_TRUE(site.connection->token);
                EXPECT_EQ(site.connection->user, u"u"_s);
                ASSERT_EQ(site.actions.size(), 1);
                ASSERT_TRUE(site.actions.at(0).last);
                EXPECT_EQ(site.actions.at(0).last->error, u"E"_s);
                EXPECT_EQ(site.actions.at(0).resultLines, QStringList {u"l"_s});
            }}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the rail rule

struct RailCase
{
    const char *name;
    QString rail;
    QStringList auth;
    QString expected;
};
class SiteApisRail : public testing::TestWithParam<RailCase>
{
};

TEST_P(SiteApisRail, PicksTheRail)
{
    EXPECT_EQ(siteWith(GetParam().rail, GetParam().auth).railKey(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, SiteApisRail,
    testing::Values(RailCase {"browser", u"browser"_s, {u"token"_s}, u"browser"_s},
        RailCase {"direct", u"direct"_s, {u"password"_s}, u"direct"_s},
        RailCase {"capital_browser_goes_direct", u"Browser"_s, {u"password"_s}, u"direct"_s},
        RailCase {"other_word_goes_direct", u"api"_s, {u"cookies"_s}, u"direct"_s},
        RailCase {"empty_with_token", {}, {u"token"_s}, u"direct"_s},
        RailCase {"empty_with_agent", {}, {u"agent"_s}, u"browser"_s},
        RailCase {"empty_with_cookies_after_token", {}, {u"token"_s, u"cookies"_s}, u"browser"_s},
        RailCase {"empty_with_unknown_words", {}, {u"Password"_s, u"oauth"_s}, u"direct"_s},
        RailCase {"empty_without_auth", {}, {}, u"direct"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- texts by language

TEST(SiteApisLanguage, FallsBackAsThePagesRead)
{
    const SiteApis payload = decodeReply<SiteApis>(R"({"sites":[{"id":"a","name":"A","note":"plain",
        "notes":{"he":"עברית"},"category_title":{"he":"קניות"},
        "workflow":[{"en":"Open"},{"fr":"Ouvrir"},{"he":"פתח","en":"Open it"}],
        "actions":[{"name":"x","title":"plain title","titles":{"ru":"по-русски"}}]}]})");
    const Site &site = payload.sites.at(0);
    struct Row
    {
        QString code, note, category;
        QStringList steps;
        QString action;
    };
    const Row rows[] = {
        {u"he"_s, u"עברית"_s, u"קניות"_s, {u"Open"_s, {}, u"פתח"_s}, u"plain title"_s},
        {u"en"_s, u"plain"_s, {}, {u"Open"_s, {}, u"Open it"_s}, u"plain title"_s},
        {u"ru"_s, u"plain"_s, {}, {u"Open"_s, {}, u"Open it"_s}, u"по-русски"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code.toStdString());
        EXPECT_EQ(site.shownNote(row.code), row.note);
        EXPECT_EQ(site.shownCategory(row.code), row.category);
        EXPECT_EQ(site.steps(row.code), row.steps);
        EXPECT_EQ(site.actions.at(0).description(row.code), row.action);
    }
}

// ---- arguments of a run

struct ArgsCase
{
    const char *name;
    QStringList params;
    QStringList typed;
    std::optional<QJsonObject> args; // none: the body has no `args` key
};
class SiteApisArgs : public testing::TestWithParam<ArgsCase>
{
};

TEST_P(SiteApisArgs, SendsWhatCountsAsTyped)
{
    const ArgsCase &row = GetParam();
    SiteApis::Action action;
    action.name = u"track"_s;
    action.params = row.params;
    const QJsonObject body = SiteApis::runBody(u"shop"_s, action, row.typed);
    EXPECT_EQ(body.value(u"op"_s).toString(), u"run"_s);
    EXPECT_EQ(body.value(u"site"_s).toString(), u"shop"_s);
    EXPECT_EQ(body.value(u"action"_s).toString(), u"track"_s);
    EXPECT_EQ(body.contains(u"args"_s), row.args.has_value()) << text(body).toStdString();
    if (row.args) {
        EXPECT_EQ(text(body.value(u"args"_s).toObject()), text(*row.args));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SiteApisArgs,
    testing::Values(ArgsCase {"first_counts_untrimmed", {u"a"_s, u"b"_s}, {u" word "_s, u"   "_s},
                        QJsonObject {{u"a"_s, u" word "_s}}},
        ArgsCase {"both_blank", {u"a"_s, u"b"_s}, {u""_s, u" \t "_s}, std::nullopt},
        ArgsCase {"line_break_counts", {u"a"_s}, {u"\n"_s}, QJsonObject {{u"a"_s, u"\n"_s}}},
        ArgsCase {
            "more_texts_than_params", {u"a"_s}, {u"1"_s, u"2"_s, u"3"_s}, QJsonObject {{u"a"_s, u"1"_s}}},
        ArgsCase {
            "fewer_texts_than_params", {u"a"_s, u"b"_s, u"c"_s}, {u"1"_s}, QJsonObject {{u"a"_s, u"1"_s}}},
        ArgsCase {"no_params", {}, {u"stray"_s}, std::nullopt},
        ArgsCase {
            "repeated_name_later_wins", {u"a"_s, u"a"_s}, {u"1"_s, u"2"_s}, QJsonObject {{u"a"_s, u"2"_s}}},
        ArgsCase {
            "repeated_name_blank_later", {u"a"_s, u"a"_s}, {u"1"_s, u" "_s}, QJsonObject {{u"a"_s, u"1"_s}}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SiteApisCheck, RunsTheFirstVerifyOrNothing)
{
    Site site = siteWith(u"browser"_s, {});
    SiteApis::Action other;
    other.name = u"orders"_s;
    SiteApis::Action verify;
    verify.name = u"verify"_s;
    verify.params = {u"ignored"_s};
    site.actions = {other};
    EXPECT_FALSE(SiteApis::checkBody(site)); // nothing to send without a verify action

    site.actions = {other, verify, verify};
    const std::optional<QJsonObject> body = SiteApis::checkBody(site);
    ASSERT_TRUE(body);
    const QJsonObject expected {{u"op"_s, u"run"_s}, {u"site"_s, u"s1"_s}, {u"action"_s, u"verify"_s}};
    EXPECT_EQ(text(*body), text(expected));
}

TEST(SiteApisConnectBody, CarriesOneCredentialSet)
{
    EXPECT_EQ(text(SiteApis::tokenBody(u"s"_s, u"  tok \n"_s)),
        text({{u"op"_s, u"connect"_s}, {u"site"_s, u"s"_s}, {u"token"_s, u"tok"_s}}));
    // The cookies go as one string, never as nested JSON.
    const QJsonObject cookies = SiteApis::cookiesBody(u"s"_s, u"[{\"name\":\"sid\"}]"_s);
    EXPECT_TRUE(cookies.value(u"cookies"_s).isString());
    EXPECT_EQ(text(SiteApis::passwordBody(u"s"_s, u" u "_s, u" p "_s)),
        text({{u"op"_s, u"connect"_s}, {u"site"_s, u"s"_s}, {u"username"_s, u" u "_s},
            {u"password"_s, u" p "_s}}));
}

// ---- against the stand-in

class SiteApisPost : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin::portalRoutes(standin(), Standin::Demo());
        standin::setPortalRunMs(standin(), 0);
    }

    QList<QJsonObject> posted() { return postedBodies(standin(), portalPath); }
};

TEST_F(SiteApisPost, ARunGoesOutAsTyped)
{
    SiteApis::Action action;
    action.name = u"track_parcel"_s;
    action.params = {u"order_id"_s, u"carrier"_s};
    run(SiteApis::post(SiteApis::runBody(u"shopright"_s, action, {u" 1044 "_s, u"\t"_s})));
    ASSERT_EQ(posted().size(), 1);
    EXPECT_EQ(text(posted().at(0).value(u"args"_s).toObject()), text({{u"order_id"_s, u" 1044 "_s}}));
}

struct FailureCase
{
    const char *name;
    std::function<void(Standin &)> script;
    QString failure; // empty: success
};
class SiteApisFailure : public SiteApisPost, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(SiteApisFailure, SaysWhatWentWrong)
{
    GetParam().script(standin());
    const QString failure = run(SiteApis::attempt(SiteApis::verifyBody(u"shopright"_s)));
    standin().clearScripts();
    EXPECT_EQ(failure, GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(Rows, SiteApisFailure,
    testing::Values(FailureCase {"ok", [](Standin &) {}, {}},
        FailureCase {"reason", [](Standin &s) { s.answer(portalPath, 400, R"({"detail":"Not now."})"); },
            u"Not now."_s},
        FailureCase {"bare_500", [](Standin &s) { s.answer(portalPath, 500, ""); }, u"HTTP 500"_s},
        FailureCase {
            "not_json_is_success", [](Standin &s) { s.answer(portalPath, 200, "ok", "text/plain"); }, {}},
        FailureCase {"empty_is_success", [](Standin &s) { s.answer(portalPath, 200, ""); }, {}},
        FailureCase {"network", [](Standin &s) { s.drop(portalPath); }, u"Cannot reach the server."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the connect sheet's rules

struct OfferCase
{
    const char *name;
    QStringList auth;
    bool owner;
    QList<Mode> offered;
};
class SiteConnectOffer : public testing::TestWithParam<OfferCase>
{
};

TEST_P(SiteConnectOffer, OffersInFixedOrder)
{
    const OfferCase &row = GetParam();
    const Site site = siteWith({}, row.auth);
    EXPECT_EQ(SiteConnect::offered(site, row.owner), row.offered);
    SiteConnect sheet(site, row.owner);
    EXPECT_EQ(sheet.mode(), row.offered.isEmpty() ? Mode::Password : row.offered.first());
}

INSTANTIATE_TEST_SUITE_P(Rows, SiteConnectOffer,
    testing::Values(OfferCase {"order_of_auth_ignored", {u"cookies"_s, u"password"_s}, false,
                        {Mode::Password, Mode::Cookies}},
        OfferCase {"all_three", {u"token"_s, u"cookies"_s, u"password"_s}, false,
            {Mode::Password, Mode::Cookies, Mode::Token}},
        OfferCase {"owner_loses_token", {u"token"_s, u"cookies"_s}, true, {Mode::Cookies}},
        OfferCase {"owner_token_only_gets_nothing", {u"token"_s}, true, {}},
        OfferCase {"member_token_only", {u"token"_s}, false, {Mode::Token}},
        OfferCase {"exact_case", {u"Password"_s, u"COOKIES"_s}, false, {}},
        OfferCase {"agent_is_no_mode", {u"agent"_s}, false, {}}),
    [](const auto &row) { return std::string(row.param.name); });

struct ReadyCase
{
    const char *name;
    Mode mode;
    QString user, password, cookies, token;
    bool ready;
};
class SiteConnectReady : public testing::TestWithParam<ReadyCase>
{
};

TEST_P(SiteConnectReady, NeedsTheCurrentModesFields)
{
    const ReadyCase &row = GetParam();
    SiteConnect sheet(siteWith({}, {u"password"_s, u"cookies"_s, u"token"_s}), false);
    sheet.pick(row.mode);
    sheet.setUser(row.user);
    sheet.setPassword(row.password);
    sheet.setCookies(row.cookies);
    sheet.setToken(row.token);
    EXPECT_EQ(sheet.ready(), row.ready);
}

INSTANTIATE_TEST_SUITE_P(Rows, SiteConnectReady,
    testing::Values(ReadyCase {"password_missing", Mode::Password, u"dana"_s, {}, {}, {}, false},
        ReadyCase {"password_one_space", Mode::Password, u"dana"_s, u" "_s, {}, {}, true},
        ReadyCase {"user_one_space", Mode::Password, u" "_s, u"p"_s, {}, {}, true},
        ReadyCase {"other_modes_fields_do_not_help", Mode::Password, {}, {}, u"c"_s, u"t"_s, false},
        ReadyCase {"cookies_spaces", Mode::Cookies, {}, {}, u"   "_s, {}, true},
        ReadyCase {"cookies_empty", Mode::Cookies, u"u"_s, u"p"_s, {}, {}, false},
        ReadyCase {"token_blank", Mode::Token, {}, {}, {}, u" \n\t "_s, false},
        ReadyCase {"token_padded", Mode::Token, {}, {}, {}, u" t \n"_s, true}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- saving against the stand-in

class SiteConnectSave : public SiteApisPost
{
protected:
    static Site shopright()
    {
        Site site = siteWith(u"browser"_s, {u"cookies"_s, u"password"_s, u"token"_s});
        site.id = u"shopright"_s;
        return site;
    }
};

struct SentCase
{
    const char *name;
    Mode mode;
    QJsonObject connect; // the connect body expected
};
class SiteConnectSent : public SiteConnectSave, public testing::WithParamInterface<SentCase>
{
};

TEST_P(SiteConnectSent, PostsTheCurrentModeThenVerify)
{
    const SentCase &row = GetParam();
    // Standing in for a site taking every mode: the stand-in's shopright takes no token.
    standin().answer(portalPath, 200, "{}", "application/json", 2);
    SiteConnect sheet(shopright(), false);
    sheet.setUser(u" dana "_s);
    sheet.setPassword(u"pass word"_s);
    sheet.setCookies(u"  [{\"name\":\"sid\"}] "_s);
    sheet.setToken(u"  tok\n"_s);
    sheet.pick(row.mode);
    QSignalSpy done(&sheet, &SiteConnect::done);
    EXPECT_TRUE(run(sheet.save()));
    const QList<QJsonObject> sent = posted();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(text(sent.at(0)), text(row.connect));
    EXPECT_EQ(text(sent.at(1)), text(SiteApis::verifyBody(u"shopright"_s)));
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).toString(), u"Saved. The connection check is running."_s);
    EXPECT_FALSE(sheet.saving());
    EXPECT_TRUE(sheet.failure().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, SiteConnectSent,
    testing::Values(SentCase {"password", Mode::Password,
                        {{u"op"_s, u"connect"_s}, {u"site"_s, u"shopright"_s}, {u"username"_s, u" dana "_s},
                            {u"password"_s, u"pass word"_s}}},
        SentCase {"cookies_as_typed", Mode::Cookies,
            {{u"op"_s, u"connect"_s}, {u"site"_s, u"shopright"_s},
                {u"cookies"_s, u"  [{\"name\":\"sid\"}] "_s}}},
        SentCase {"token_trimmed", Mode::Token,
            {{u"op"_s, u"connect"_s}, {u"site"_s, u"shopright"_s}, {u"token"_s, u"tok"_s}}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SiteConnectSave, AFailedConnectSendsNoVerifyAndKeepsTheFields)
{
    standin().answer(
        portalPath, 400, R"({"detail":"The site refused these credentials."})", "application/json", 1);
    SiteConnect sheet(shopright(), false);
    sheet.setUser(u"dana"_s);
    sheet.setPassword(u"wrong"_s);
    QSignalSpy done(&sheet, &SiteConnect::done);
    EXPECT_FALSE(run(sheet.save()));
    EXPECT_EQ(posted().size(), 1);
    EXPECT_EQ(sheet.failure(), u"The site refused these credentials."_s);
    EXPECT_EQ(sheet.user(), u"dana"_s);
    EXPECT_EQ(sheet.password(), u"wrong"_s);
    EXPECT_FALSE(sheet.saving());
    EXPECT_TRUE(sheet.ready());
    EXPECT_EQ(done.size(), 0);
}

TEST_F(SiteConnectSave, AFailedVerifyIsSavedAgainWhole)
{
    standin().answer(portalPath, 200, "{}", "application/json", 1);
    standin().answer(portalPath, 400, R"({"detail":"The check is busy."})", "application/json", 1);
    SiteConnect sheet(shopright(), false);
    sheet.setUser(u"dana"_s);
    sheet.setPassword(u"secret"_s);
    QSignalSpy done(&sheet, &SiteConnect::done);
    EXPECT_FALSE(run(sheet.save()));
    EXPECT_EQ(sheet.failure(), u"The check is busy."_s);
    EXPECT_EQ(sheet.password(), u"secret"_s);
    EXPECT_EQ(done.size(), 0);

    EXPECT_TRUE(run(sheet.save())); // the real routes now: both posts go out again
    const QList<QJsonObject> sent = posted();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(text(sent.at(2)), text(sent.at(0)));
    EXPECT_EQ(text(sent.at(3)), text(sent.at(1)));
    EXPECT_EQ(done.size(), 1);
}

TEST_F(SiteConnectSave, ANetworkFailureReadsCannotReach)
{
    standin().drop(portalPath);
    SiteConnect sheet(shopright(), false);
    sheet.setCookies(u"[]"_s);
    sheet.pick(Mode::Cookies);
    EXPECT_FALSE(run(sheet.save()));
    standin().clearScripts();
    EXPECT_EQ(sheet.failure(), u"Cannot reach the server."_s);
    EXPECT_EQ(sheet.cookies(), u"[]"_s);
}

} // namespace

} // namespace site_apis_test
