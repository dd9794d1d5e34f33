/*
 * Checks how API turns a path with an optional query into a full URL, how it tidies the base
 * address, how it tells an encoded query from a plain one, and what it sends as its user agent.
 * Nothing goes over the network. The base and the version are shared state that the tests replace,
 * so each is reset with empty values afterwards.
 */
#include <gtest/gtest.h>

#include "net/api.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// Gives its tests a known base and clears it again, so no other test inherits the made-up host.
class Joining : public testing::Test
{
protected:
    void SetUp() override { API::setBaseForTesting(QUrl(u"https://service.example"_s)); }
    void TearDown() override { API::setBaseForTesting({}); }
};

struct UrlCase
{
    const char *name;
    QString path;
    QByteArray url;
};
class UrlRows : public Joining, public testing::WithParamInterface<UrlCase>
{
};

TEST_P(UrlRows, JoinsPathAndQuery)
{
    // Compares the encoded bytes, so that a wrong or doubled percent escape shows up in the
    // result.
    EXPECT_EQ(API::url(GetParam().path).toEncoded(), GetParam().url);
}

// A query that is already encoded is kept, so a%20b does not become a%2520b; a plain one is
// escaped, so "100%" ends in %25. A hash in a plain query becomes %23 and does not start a
// fragment. In the path, %2F stays escaped, because a decoded slash would split the segment in
// two.
INSTANTIATE_TEST_SUITE_P(Rows, UrlRows,
    testing::Values(UrlCase {"plain", u"webapi/me"_s, "https://service.example/webapi/me"},
        UrlCase {"leadingSlash", u"/webapi/me"_s, "https://service.example/webapi/me"},
        UrlCase {"onlyOneSlashDropped", u"//webapi/me"_s, "https://service.example/webapi/me"},
        UrlCase {"plainQuery", u"webapi/messages?since=5&tasks=a b"_s,
            "https://service.example/webapi/messages?since=5&tasks=a%20b"},
        UrlCase {
            "encodedQueryKept", u"webapi/search?q=a%20b"_s, "https://service.example/webapi/search?q=a%20b"},
        UrlCase {"lonePercentEscaped", u"webapi/search?q=100%"_s,
            "https://service.example/webapi/search?q=100%25"},
        UrlCase {"trailingMark", u"webapi/x?"_s, "https://service.example/webapi/x"},
        UrlCase {"secondMarkInQuery", u"webapi/x?a=1?b=2"_s, "https://service.example/webapi/x?a=1?b=2"},
        UrlCase {"queryKeepsReserved", u"webapi/x?a=1&b=c+d/e:f"_s,
            "https://service.example/webapi/x?a=1&b=c+d/e:f"},
        UrlCase {"hashInPlainQuery", u"webapi/x?tag=#1"_s, "https://service.example/webapi/x?tag=%231"},
        UrlCase {"hebrewQuery", u"webapi/x?q=שלום"_s,
            "https://service.example/webapi/x?q=%D7%A9%D7%9C%D7%95%D7%9D"},
        UrlCase {"spaceInPath", u"webapi/a b"_s, "https://service.example/webapi/a%20b"},
        UrlCase {
            "encodedSegmentKept", u"webapi/files/a%2Fb"_s, "https://service.example/webapi/files/a%2Fb"}),
    [](const auto &row) { return std::string(row.param.name); });

struct BaseCase
{
    const char *name;
    QString base;
    QByteArray url;
    QString text;
};
class BaseRows : public Joining, public testing::WithParamInterface<BaseCase>
{
};

// A base with a closing slash, a bare host's above all, once joined into "//webapi/...".
TEST_P(BaseRows, JoinsWithOneSlash)
{
    // Replaces the base that SetUp put in place; TearDown clears this one too.
    API::setBaseForTesting(QUrl(GetParam().base));
    EXPECT_EQ(API::url(u"webapi/me"_s).toEncoded(), GetParam().url);
    EXPECT_EQ(API::baseText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, BaseRows,
    testing::Values(BaseCase {"bareHost", u"https://service.example"_s, "https://service.example/webapi/me",
                        u"https://service.example"_s},
        BaseCase {"bareHostSlash", u"https://service.example/"_s, "https://service.example/webapi/me",
            u"https://service.example"_s},
        BaseCase {"bareHostSlashes", u"https://service.example//"_s, "https://service.example/webapi/me",
            u"https://service.example"_s},
        BaseCase {"portSlash", u"http://127.0.0.1:8123/"_s, "http://127.0.0.1:8123/webapi/me",
            u"http://127.0.0.1:8123"_s},
        BaseCase {"pathSlash", u"https://service.example/api/"_s, "https://service.example/api/webapi/me",
            u"https://service.example/api"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct EncodedCase
{
    const char *name;
    QString query;
    bool encoded;
};
class EncodedRows : public testing::TestWithParam<EncodedCase>
{
};

TEST_P(EncodedRows, TellsEncodedQueries)
{
    EXPECT_EQ(API::isEncoded(GetParam().query), GetParam().encoded);
}

// True takes both a valid escape and nothing left to escape. "q=a%20b c" has an escape but also a
// bare space, so it counts as plain, and "a=1&b=2" is plain because it has no escape at all.
INSTANTIATE_TEST_SUITE_P(Rows, EncodedRows,
    testing::Values(EncodedCase {"escapedSpace", u"q=a%20b"_s, true},
        EncodedCase {"noPercent", u"q=a b"_s, false}, EncodedCase {"lonePercent", u"q=100%"_s, false},
        EncodedCase {"utf8", u"q=%E2%9C%93&x=1"_s, true}, EncodedCase {"lowerHex", u"q=%2f"_s, true},
        EncodedCase {"spaceAfterEscape", u"q=a%20b c"_s, false},
        EncodedCase {"needsNothing", u"a=1&b=2"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(UserAgent, NamesVersionAndBuild)
{
    // The build follows the version after a dot, so "2.3" and "41" give 2.3.41. With both empty
    // the version reads 0.0 and no build is added.
    API::setVersionForTesting(u"2.3"_s, u"41"_s);
    EXPECT_EQ(API::userAgent(), u"HollowquayApp/2.3.41 (iOS; native)"_s);
    API::setVersionForTesting({}, {});
    EXPECT_EQ(API::userAgent(), u"HollowquayApp/0.0 (iOS; native)"_s);
}

} // namespace
