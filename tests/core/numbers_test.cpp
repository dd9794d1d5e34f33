/*
 * Checks that printf-style formatting gives the same text under any locale tried here, rounds
 * exact halves to the even digit and does not cut long text. The locale tests switch either Qt's
 * default or the C library's numeric locale and compare one shared sample, while their fixture
 * saves both settings before a test and restores them after it.
 */
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/numbers.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// The same text whatever the locale says: a size or a percentage must never come out as "3,1".
QString formatted()
{
    // The sample mixes rounded decimals, a literal percent sign, an ungrouped 64-bit number and
    // UTF-8 text.
    return Numbers::format("%.1f / %.1f MB · %d%% · %lld · %s", 3.14159, 7.4, 42, 1234567890123LL, "שלום");
}

const QString expected = u"3.1 / 7.4 MB · 42% · 1234567890123 · שלום"_s;

class NumbersFormat : public testing::Test
{
protected:
    void SetUp() override
    {
        m_locale = QLocale();
        // A null name only asks for the current setting. The answer is copied because a later
        // setlocale call may overwrite the buffer it points to.
        m_numeric = std::setlocale(LC_NUMERIC, nullptr);
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        std::setlocale(LC_NUMERIC, m_numeric.c_str());
    }

private:
    QLocale m_locale;
    std::string m_numeric;
};

TEST_F(NumbersFormat, IgnoresTheDefaultLocaleOfTheApp)
{
    EXPECT_EQ(formatted(), expected);
    for (const auto language : {QLocale::Russian, QLocale::Hebrew, QLocale::German}) {
        QLocale::setDefault(QLocale(language));
        EXPECT_EQ(formatted(), expected) << QLocale().name().toStdString();
    }
}

TEST_F(NumbersFormat, IgnoresTheNumericLocaleOfTheCLibrary)
{
    const char *chosen = nullptr;
    // Systems spell these names differently. setlocale returns null and changes nothing when a
    // locale is not installed, so the first one that works stays set.
    for (const char *name :
        {"ru_RU.UTF-8", "ru_RU.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Without a decimal comma in force, the comparison below would prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(formatted(), expected) << chosen;
}

struct TieCase
{
    const char *name;
    // Already formatted when the row is built, so the test itself only compares.
    QString text;
    QString expected;
};
class NumbersTie : public testing::TestWithParam<TieCase>
{
};

// An exact half rounds to the even digit, as the C library's printf does; Qt's rounds it away.
TEST_P(NumbersTie, RoundsAnExactHalfToEven)
{
    EXPECT_EQ(GetParam().text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, NumbersTie,
    testing::Values(TieCase {"quarterDown", Numbers::format("%.1f", 0.25), u"0.2"_s},
        TieCase {"threeQuartersUp", Numbers::format("%.1f", 0.75), u"0.8"_s},
        TieCase {"twoAndAHalf", Numbers::format("%.0f", 2.5), u"2"_s},
        TieCase {"threeAndAHalf", Numbers::format("%.0f", 3.5), u"4"_s},
        TieCase {"negative", Numbers::format("%.1f", -0.25), u"-0.2"_s},
        TieCase {"cents", Numbers::format("%.2f", 0.125), u"0.12"_s},
        TieCase {"percent", Numbers::format("%.1f%%", 12.25), u"12.2%"_s},
        // Not a tie: 0.35 is stored a little below the half, so it rounds down in both.
        TieCase {"nearTie", Numbers::format("%.1f", 0.35), u"0.3"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(NumbersLong, KeepsATextLongerThanItsFirstBuffer)
{
    const QByteArray word(600, 'x');
    // The number comes after 600 letters, so a cut at a smaller buffer would lose it.
    const QString text = Numbers::format("%s·%d", word.constData(), 7);
    EXPECT_EQ(text, QString::fromLatin1(word) + u"·7"_s);
}

} // namespace
