/*
 * Checks that pathSegment() percent-encodes text into a single URL path segment or returns
 * nullopt, and that API::url() keeps the escapes when it joins the address.
 */
#include <gtest/gtest.h>

#include "net/api.h"
#include "net/path_segment.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace path_segment_test {

namespace {

struct SegmentCase
{
    const char *name;
    QString input;
    std::optional<QString> expected;
};
class PathSegment : public testing::TestWithParam<SegmentCase>
{
};

TEST_P(PathSegment, EncodesOneSegmentOrRefuses)
{
    EXPECT_EQ(pathSegment(GetParam().input), GetParam().expected);
}

// Dots need no escaping, so "." and ".." would pass unchanged and be resolved as path steps; they
// are refused instead. Each Hebrew letter is two UTF-8 bytes, hence eight escapes for four
// letters.
INSTANTIATE_TEST_SUITE_P(Values, PathSegment,
    testing::Values(SegmentCase {"plain", u"run-42"_s, u"run-42"_s},
        SegmentCase {"slash", u"a/b"_s, u"a%2Fb"_s}, SegmentCase {"query", u"a?b"_s, u"a%3Fb"_s},
        SegmentCase {"fragment", u"a#b"_s, u"a%23b"_s}, SegmentCase {"percent", u"100%"_s, u"100%25"_s},
        SegmentCase {"hebrew", u"שלום"_s, u"%D7%A9%D7%9C%D7%95%D7%9D"_s},
        SegmentCase {"dot", u"."_s, std::nullopt}, SegmentCase {"dotdot", u".."_s, std::nullopt},
        SegmentCase {"empty", u""_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// The joined address keeps an encoded segment as one segment.
TEST(PathSegmentInUrl, StaysOneSegment)
{
    API::setBaseForTesting(QUrl(u"https://service.example"_s));
    const QUrl url = API::url(u"webapi/runs/"_s + *pathSegment(u"../../admin?x=1"_s));
    EXPECT_EQ(url.toEncoded(), "https://service.example/webapi/runs/..%2F..%2Fadmin%3Fx%3D1");
    // The base outlives the test, so it is put back for those that follow.
    API::setBaseForTesting({});
}

} // namespace

} // namespace path_segment_test
