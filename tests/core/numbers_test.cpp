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
    return Numbers::format("%.1f / %.1f MB · %d%% · %lld · %s", 3.14159, 7.4, 42, 1234567890123LL, "שלום");
}

const QString expected = u"3.1 / 7.4 MB · 42% · 1234567890123 · שלום"_s;

class NumbersFormat : public testing::Test
{
protected:
    void SetUp() override
    {
        m_locale = QLocale();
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
    for (const char *name :
        {"ru_RU.UTF-8", "ru_RU.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(formatted(), expected) << chosen;
}

} // namespace
