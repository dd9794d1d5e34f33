/*
 * Puts each address through the functions that judge, extract and open it, and checks that they
 * agree. The row gives two answers, web and openable, and the first also settles what
 * webAddressIn() returns: the parsed address or nothing.
 */
#include <QUrl>

#include <gtest/gtest.h>

#include "core/open_address.h"

using namespace Qt::StringLiterals;

namespace {

struct WebCase
{
    const char *name;
    QString address;
    bool web;
    bool openable;
};
class WebAddress : public testing::TestWithParam<WebCase>
{
};

// Only http and https with a host are web addresses; mail is openable, but not a web address.
TEST_P(WebAddress, AcceptsOnlyHttpAndHttps)
{
    // QUrl lowers the case of the scheme, so HTTPS counts as https.
    const QUrl url(GetParam().address, QUrl::StrictMode);
    EXPECT_EQ(isWebAddress(url), GetParam().web);
    EXPECT_EQ(canOpenAddress(url), GetParam().openable);
    EXPECT_EQ(
        webAddressIn(GetParam().address), GetParam().web ? std::optional<QUrl>(url) : std::optional<QUrl>());
    // Only refused addresses are passed on, as an accepted one would really be opened while the
    // tests run.
    if (!GetParam().web) {
        EXPECT_FALSE(openWebAddress(url)); // refused before the desktop is asked
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, WebAddress,
    testing::Values(WebCase {"https", u"https://example.org/install"_s, true, true},
        WebCase {"http", u"http://example.org/"_s, true, true},
        WebCase {"upperCase", u"HTTPS://example.org/"_s, true, true},
        WebCase {"mail", u"mailto:team@example.org"_s, false, true},
        WebCase {"noHost", u"https:///path"_s, false, false},
        WebCase {"script", u"javascript:alert(1)"_s, false, false},
        WebCase {"file", u"file:///etc/passwd"_s, false, false},
        WebCase {"custom", u"claude://auth?code=1"_s, false, false},
        WebCase {"relative", u"/install"_s, false, false}, WebCase {"empty", QString(), false, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(WebAddressIn, NoTextIsNoAddress)
{
    EXPECT_EQ(webAddressIn(std::nullopt), std::nullopt);
}

} // namespace
