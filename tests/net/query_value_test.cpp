#include <QUrl>

#include <gtest/gtest.h>

#include "net/api.h"
#include "net/query_value.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// How a service reads one query value back: a "+" is a space, then the escapes are undone.
QString formDecoded(const QString &value)
{
    QString spaced = value;
    spaced.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(spaced.toLatin1());
}

struct ValueCase
{
    const char *name;
    QString input;
    QByteArray kept;
    QString expected;
};
class QueryValue : public testing::TestWithParam<ValueCase>
{
};

TEST_P(QueryValue, EncodesOneValueThatReadsBackWhole)
{
    const ValueCase &row = GetParam();
    const QString encoded = queryValue(row.input, row.kept);
    EXPECT_EQ(encoded, row.expected);
    if (!row.expected.isEmpty() || row.input.isEmpty()) {
        EXPECT_EQ(formDecoded(encoded), row.input);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, QueryValue,
    testing::Values(ValueCase {"plain", u"Europe-Berlin_1.x~"_s, {}, u"Europe-Berlin_1.x~"_s},
        ValueCase {"zoneWithSlashAndPlus", u"Etc/GMT+3"_s, {}, u"Etc%2FGMT%2B3"_s},
        ValueCase {"zoneWithMinus", u"Etc/GMT-14"_s, {}, u"Etc%2FGMT-14"_s},
        ValueCase {"delimiters", u"a&b=c?d#e f"_s, {}, u"a%26b%3Dc%3Fd%23e%20f"_s},
        ValueCase {"percent", u"100%"_s, {}, u"100%25"_s},
        ValueCase {"hebrew", u"שלום"_s, {}, u"%D7%A9%D7%9C%D7%95%D7%9D"_s},
        ValueCase {"emoji", u"👍"_s, {}, u"%F0%9F%91%8D"_s}, ValueCase {"empty", u""_s, {}, u""_s},
        ValueCase {"loneSurrogate", u"ab"_s + QChar(0xD800), {}, u""_s},
        ValueCase {"keptCharacters", u"a/b:c@d"_s, "/:@", u"a/b:c@d"_s},
        // Asked to keep them or not, these would end the value or change its meaning.
        ValueCase {"neverKept", u"a&b=c+d#e?f%g"_s, "&=+#?%", u"a%26b%3Dc%2Bd%23e%3Ff%25g"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The joined address carries the value as it was encoded, one parameter and no more.
TEST(QueryValueInUrl, StaysOneParameter)
{
    API::setBaseForTesting(QUrl(u"https://service.example"_s));
    const QUrl url = API::url(u"webapi/tasks/analytics?tz="_s + queryValue(u"Etc/GMT+3&x=1"_s));
    EXPECT_EQ(url.toEncoded(), "https://service.example/webapi/tasks/analytics?tz=Etc%2FGMT%2B3%26x%3D1");
    API::setBaseForTesting({});
}

} // namespace
