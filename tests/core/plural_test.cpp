/*
 * Checks which plural form a count takes in English, Hebrew and Russian, and how a form is
 * replaced when a language does not supply it. The table sends each count through one helper text
 * whose forms all differ, so the result reveals the form chosen. Two separate tests then cover the
 * fallback between forms and a number that the caller has already written out.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/lang.h"
#include "core/plural.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace plural_test {

namespace {

struct PluralCase
{
    const char *name;
    L::Language language;
    qint64 count;
    QString expected;
};

class PluralText : public testing::TestWithParam<PluralCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// One count text with every form its language has, so that each row shows which form was taken.
QString topics(qint64 n)
{
    // The forms go in the order Hebrew, English, Russian. Hebrew one and two carry no %1, so their
    // number is said in words. Russian gives no other form, as whole numbers there take one, few
    // or many.
    return Plural::text(n, {.one = u"נושא אחד"_s, .other = u"%1 נושאים"_s, .two = u"שני נושאים"_s},
        {.one = u"%1 topic"_s, .other = u"%1 topics"_s},
        {.one = u"%1 тема"_s, .few = u"%1 темы"_s, .many = u"%1 тем"_s});
}

TEST_P(PluralText, TakesTheLanguagesFormForTheCount)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(topics(GetParam().count), GetParam().expected);
}

constexpr L::Language en = L::Language::En;
constexpr L::Language he = L::Language::He;
constexpr L::Language ru = L::Language::Ru;
// The magnitude of this value does not fit in a qint64, so a rule that simply negates the count
// would overflow.
constexpr qint64 lowest = std::numeric_limits<qint64>::min();
constexpr qint64 highest = std::numeric_limits<qint64>::max();

// Russian goes by the last digits: 21 and 1000001 end in 1 and take one, 22 takes few, but 11, 12
// and 111 take many. English looks at the whole number, so 21 is plural, and -1 counts as
// singular.
INSTANTIATE_TEST_SUITE_P(Rows, PluralText,
    testing::Values(PluralCase {"enZero", en, 0, u"0 topics"_s}, PluralCase {"enOne", en, 1, u"1 topic"_s},
        PluralCase {"enTwo", en, 2, u"2 topics"_s}, PluralCase {"enTwentyOne", en, 21, u"21 topics"_s},
        PluralCase {"enMinusOne", en, -1, u"-1 topic"_s},
        PluralCase {"enMillionAndOne", en, 1'000'001, u"1000001 topics"_s},
        PluralCase {"heOne", he, 1, u"נושא אחד"_s}, PluralCase {"heTwo", he, 2, u"שני נושאים"_s},
        PluralCase {"heThree", he, 3, u"3 נושאים"_s}, PluralCase {"heTwenty", he, 20, u"20 נושאים"_s},
        PluralCase {"heZero", he, 0, u"0 נושאים"_s}, PluralCase {"ruOne", ru, 1, u"1 тема"_s},
        PluralCase {"ruTwo", ru, 2, u"2 темы"_s}, PluralCase {"ruFour", ru, 4, u"4 темы"_s},
        PluralCase {"ruFive", ru, 5, u"5 тем"_s}, PluralCase {"ruEleven", ru, 11, u"11 тем"_s},
        PluralCase {"ruTwelve", ru, 12, u"12 тем"_s}, PluralCase {"ruTwentyOne", ru, 21, u"21 тема"_s},
        PluralCase {"ruTwentyTwo", ru, 22, u"22 темы"_s},
        PluralCase {"ruHundredEleven", ru, 111, u"111 тем"_s}, PluralCase {"ruZero", ru, 0, u"0 тем"_s},
        PluralCase {"ruMillionAndOne", ru, 1'000'001, u"1000001 тема"_s},
        PluralCase {"ruHighest", ru, highest, QString::number(highest) + u" тем"_s},
        PluralCase {"ruLowest", ru, lowest, QString::number(lowest) + u" тем"_s},
        PluralCase {"enHighest", en, highest, QString::number(highest) + u" topics"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(PluralForms, AMissingFormFallsBackToTheOtherOne)
{
    const Plural::Forms russian {.one = u"one"_s, .few = u"few"_s, .many = u"many"_s};
    EXPECT_EQ(russian.pick(Plural::Category::Other), u"few"_s); // fractions take the "few" form
    // With neither other nor few given, the search goes on to many, so a language with a single
    // form needs to fill in just one field.
    const Plural::Forms manyOnly {.many = u"many"_s};
    EXPECT_EQ(manyOnly.pick(Plural::Category::Other), u"many"_s);
    const Plural::Forms english {.one = u"one"_s, .other = u"other"_s};
    EXPECT_EQ(english.pick(Plural::Category::Two), u"other"_s);
    EXPECT_EQ(english.pick(Plural::Category::Many), u"other"_s);
}

TEST(PluralText, WritesTheNumberAsGiven)
{
    L::setCurrent(L::Language::En);
    // 1200 only chooses the form; the text given beside it is what replaces %1, so the caller's
    // grouping comma survives.
    EXPECT_EQ(Plural::text(1200, u"1,200"_s, {.other = u"%1"_s},
                  {.one = u"%1 call"_s, .other = u"%1 calls"_s}, {.many = u"%1"_s}),
        u"1,200 calls"_s);
}

} // namespace

} // namespace plural_test
