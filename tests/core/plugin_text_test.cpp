#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "core/plugin_text.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

struct TokensCase
{
    const char *name;
    std::optional<qint64> count;
    QString shown;
};

class PluginTextTokens : public testing::TestWithParam<TokensCase>
{
};

TEST_P(PluginTextTokens, ReadsInAFewCharacters)
{
    EXPECT_EQ(PluginText::tokens(GetParam().count), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, PluginTextTokens,
    testing::Values(TokensCase {"absent", std::nullopt, u"0"_s}, TokensCase {"zero", 0, u"0"_s},
        TokensCase {"negativeAsIs", -1500, u"-1500"_s}, TokensCase {"lastPlain", 999, u"999"_s},
        TokensCase {"firstThousand", 1000, u"1K"_s}, TokensCase {"fifteenHundred", 1500, u"2K"_s},
        TokensCase {"lastThousandsRoundsUp", 999999, u"1000K"_s},
        TokensCase {"firstMillion", 1000000, u"1.0M"_s}, TokensCase {"millions", 3450001, u"3.5M"_s},
        TokensCase {"lastMillions", 999999999, u"1000.0M"_s},
        TokensCase {"firstBillion", 1000000000, u"1.00B"_s},
        TokensCase {"billions", 12345678901, u"12.35B"_s},
        TokensCase {"largest", std::numeric_limits<qint64>::max(), u"9223372036.85B"_s},
        TokensCase {"smallest", std::numeric_limits<qint64>::min(), u"-9223372036854775808"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
