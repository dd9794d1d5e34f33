/*
 * Checks that sentences built around a number use the right grammatical form in English, Russian
 * and Hebrew. Small adapters give every sentence the same shape, a function from a count to a
 * text, so that one parameterized test can run them all. Each row lists the texts for 0, 1, 2, 5
 * and 21, in that order; these counts reach each Russian form, as 21 goes with 1, while 2 and 5
 * differ. A second suite covers daily averages, where the number may have a fraction or be
 * missing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <QLocale>

#include "core/count_text_rows.h"
#include "core/decision_looks.h"
#include "core/lang.h"
#include "decisions/cards/guide_card.h"
#include "decisions/cards/rux_meter_line.h"
#include "decisions/models/fine_tune_card.h"
#include "decisions/store/rux_store_view.h"
#include "decisions/suggestion_card.h"
#include "decisions/system/rux_performance_cards.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace decisions_count_texts_test {

namespace {

class CountText : public testing::TestWithParam<CountTextCase>
{
};

// Numbers follow the region, not the language: the rows pin an American one.
const QLocale american(QLocale::English, QLocale::UnitedStates);

// The row carries both the adapter and its language. InLook sets English here for every row, so
// the row's own language has to be applied inside expectCountForms.
TEST_P(CountText, TakesTheFormOfEachCount)
{
    // Named so that it lives until the body ends; a temporary would be destroyed before the next
    // line runs.
    const InLook region(L::Language::En, american);
    expectCountForms(GetParam());
}

// Only the rule count is filled in, and the expected texts accordingly end at the word for
// "updated".
QString manual(qint64 n)
{
    LearningLoopsPayload::Manual manual;
    manual.rules = n;
    return GuideCard::manualDetail(manual);
}

// The cost stays at 1.5 so that "$1.50" is the same in each text and only the count varies.
// Passing false asks for the Rux form, not the System 2 one. A count of 0 must still give the
// normal sentence, as the window itself exists.
QString thirtyDays(qint64 n)
{
    RuxWindow d30;
    d30.calls = n;
    d30.costUsd = 1.5;
    RuxMeterBrief meter;
    meter.d30 = d30;
    return RuxMeterLine::thirtyRow(meter, false);
}

// The line is optional, and "none" stands in for a missing one, so a failure shows as a plain text
// mismatch. A count of 0 is expected to give a line.
QString verified(qint64 n)
{
    RuxPerformance::KPI kpi;
    kpi.id = u"accuracy"_s;
    kpi.verified = n;
    return RuxPerformanceCard::verifiedLine(kpi).value_or(u"none"_s);
}

// The noun agrees with the number needed, not with the number done, which stays 0: "0 of 1
// positive answer", but "0 of 2 positive answers".
QString progress(qint64 n)
{
    return FineTuneCard::progressText({.done = 0, .needed = n});
}

// The count goes in twice, as the pool and as the number shown, because the sentence has two parts
// that must agree with it: "over 1 system" and "This 1 fits". The finalists stay at 40, even for a
// pool of 1, so that nothing else changes.
QString tournament(qint64 n)
{
    RuxStorePayload::Picks picks;
    picks.pool = n;
    picks.finalists = 40;
    return RuxStoreView::tournament(picks, n);
}

// The function takes a share from 0 to 1, so 21 becomes 0.21 and reads "21 percent". Without the
// cast, integer division would turn each count here into 0.
QString confidence(qint64 n)
{
    return SuggestionCard::spokenConfidence(double(n) / 100).value_or(u"none"_s);
}

constexpr L::Language en = L::Language::En;
constexpr L::Language ru = L::Language::Ru;
constexpr L::Language he = L::Language::He;

// Part of the sentence that does not depend on the count. The words on either side stay in the
// rows because they do: Russian changes "по которому" to "по которым", and Hebrew changes the word
// that follows the shared part.
const QString enManual = u" every new Rux system is built by. Updated "_s;
const QString ruManual = u" строится каждая новая система Rux. Обновлено "_s;
const QString heManual = u" שכל מערכת Rux חדשה נבנית "_s;

// Russian needs a different set of forms after "из" and "среди": "1 решения", "2 решений", "21
// решения", so 2 and 5 look alike there, whereas the rules and percent rows tell them apart.
// Hebrew spells out one as a word in most of these sentences, but keeps the digit and an unchanged
// noun for percent.
INSTANTIATE_TEST_SUITE_P(Rows, CountText,
    testing::Values(CountTextCase {"manualEn", en, manual,
                        {u"0 rules"_s + enManual, u"1 rule"_s + enManual, u"2 rules"_s + enManual,
                            u"5 rules"_s + enManual, u"21 rules"_s + enManual}},
        CountTextCase {"manualRu", ru, manual,
            {u"0 правил, по которым"_s + ruManual, u"1 правило, по которому"_s + ruManual,
                u"2 правила, по которым"_s + ruManual, u"5 правил, по которым"_s + ruManual,
                u"21 правило, по которому"_s + ruManual}},
        CountTextCase {"manualHe", he, manual,
            {u"0 כללים"_s + heManual + u"לפיהם. עודכן "_s, u"כלל אחד"_s + heManual + u"לפיו. עודכן "_s,
                u"2 כללים"_s + heManual + u"לפיהם. עודכן "_s, u"5 כללים"_s + heManual + u"לפיהם. עודכן "_s,
                u"21 כללים"_s + heManual + u"לפיהם. עודכן "_s}},
        CountTextCase {"thirtyDaysEn", en, thirtyDays,
            {u"Rux, 30 days: \u2066$1.50\u2069 · 0 calls"_s, u"Rux, 30 days: \u2066$1.50\u2069 · 1 call"_s,
                u"Rux, 30 days: \u2066$1.50\u2069 · 2 calls"_s,
                u"Rux, 30 days: \u2066$1.50\u2069 · 5 calls"_s,
                u"Rux, 30 days: \u2066$1.50\u2069 · 21 calls"_s}},
        CountTextCase {"thirtyDaysRu", ru, thirtyDays,
            {u"Rux за 30 дней: \u2066$1.50\u2069 · вызовов: 0"_s,
                u"Rux за 30 дней: \u2066$1.50\u2069 · вызовов: 1"_s,
                u"Rux за 30 дней: \u2066$1.50\u2069 · вызовов: 2"_s,
                u"Rux за 30 дней: \u2066$1.50\u2069 · вызовов: 5"_s,
                u"Rux за 30 дней: \u2066$1.50\u2069 · вызовов: 21"_s}},
        CountTextCase {"thirtyDaysHe", he, thirtyDays,
            {u"Rux ב-30 יום: \u2066$1.50\u2069 · 0 קריאות"_s,
                u"Rux ב-30 יום: \u2066$1.50\u2069 · קריאה אחת"_s,
                u"Rux ב-30 יום: \u2066$1.50\u2069 · 2 קריאות"_s,
                u"Rux ב-30 יום: \u2066$1.50\u2069 · 5 קריאות"_s,
                u"Rux ב-30 יום: \u2066$1.50\u2069 · 21 קריאות"_s}},
        CountTextCase {"verifiedEn", en, verified,
            {u"Of 0 decisions whose outcome was checked"_s, u"Of 1 decision whose outcome was checked"_s,
                u"Of 2 decisions whose outcome was checked"_s, u"Of 5 decisions whose outcome was checked"_s,
                u"Of 21 decisions whose outcome was checked"_s}},
        CountTextCase {"verifiedRu", ru, verified,
            {u"Из 0 решений с проверенным итогом"_s, u"Из 1 решения с проверенным итогом"_s,
                u"Из 2 решений с проверенным итогом"_s, u"Из 5 решений с проверенным итогом"_s,
                u"Из 21 решения с проверенным итогом"_s}},
        CountTextCase {"verifiedHe", he, verified,
            {u"מתוך 0 החלטות שהתוצאה שלהן נבדקה"_s, u"מתוך החלטה אחת שהתוצאה שלה נבדקה"_s,
                u"מתוך 2 החלטות שהתוצאה שלהן נבדקה"_s, u"מתוך 5 החלטות שהתוצאה שלהן נבדקה"_s,
                u"מתוך 21 החלטות שהתוצאה שלהן נבדקה"_s}},
        CountTextCase {"progressEn", en, progress,
            {u"0 of 0 positive answers for training"_s, u"0 of 1 positive answer for training"_s,
                u"0 of 2 positive answers for training"_s, u"0 of 5 positive answers for training"_s,
                u"0 of 21 positive answers for training"_s}},
        CountTextCase {"progressRu", ru, progress,
            {u"0 из 0 положительных ответов для обучения"_s, u"0 из 1 положительного ответа для обучения"_s,
                u"0 из 2 положительных ответов для обучения"_s,
                u"0 из 5 положительных ответов для обучения"_s,
                u"0 из 21 положительного ответа для обучения"_s}},
        CountTextCase {"progressHe", he, progress,
            {u"0 מתוך 0 תגובות חיוביות לאימון"_s, u"0 מתוך תגובה חיובית אחת לאימון"_s,
                u"0 מתוך 2 תגובות חיוביות לאימון"_s, u"0 מתוך 5 תגובות חיוביות לאימון"_s,
                u"0 מתוך 21 תגובות חיוביות לאימון"_s}},
        CountTextCase {"tournamentEn", en, tournament,
            {u"Rux ran a tournament over 0 systems and kept 40. These 0 fit our work best."_s,
                u"Rux ran a tournament over 1 system and kept 40. This 1 fits our work best."_s,
                u"Rux ran a tournament over 2 systems and kept 40. These 2 fit our work best."_s,
                u"Rux ran a tournament over 5 systems and kept 40. These 5 fit our work best."_s,
                u"Rux ran a tournament over 21 systems and kept 40. These 21 fit our work best."_s}},
        CountTextCase {"tournamentRu", ru, tournament,
            {u"Rux провёл турнир среди 0 систем и оставил 40. Эти 0 лучше всего подходят нашей работе."_s,
                u"Rux провёл турнир среди 1 системы и оставил 40. Из них 1 лучше всего подходит нашей работе."_s,
                u"Rux провёл турнир среди 2 систем и оставил 40. Эти 2 лучше всего подходят нашей работе."_s,
                u"Rux провёл турнир среди 5 систем и оставил 40. Эти 5 лучше всего подходят нашей работе."_s,
                u"Rux провёл турнир среди 21 системы и оставил 40. Из них 21 лучше всего подходит нашей работе."_s}},
        CountTextCase {"tournamentHe", he, tournament,
            {u"בטורניר של Rux עברו 0 מערכות ונשמרו 40. מתוכן נבחרו 0 שהכי מתאימות לעבודה שלנו."_s,
                u"בטורניר של Rux עברה מערכת אחת ונשמרו 40. מתוכן נבחרה אחת שהכי מתאימה לעבודה שלנו."_s,
                u"בטורניר של Rux עברו 2 מערכות ונשמרו 40. מתוכן נבחרו 2 שהכי מתאימות לעבודה שלנו."_s,
                u"בטורניר של Rux עברו 5 מערכות ונשמרו 40. מתוכן נבחרו 5 שהכי מתאימות לעבודה שלנו."_s,
                u"בטורניר של Rux עברו 21 מערכות ונשמרו 40. מתוכן נבחרו 21 שהכי מתאימות לעבודה שלנו."_s}},
        CountTextCase {"confidenceEn", en, confidence,
            {u"Confidence 0 percent"_s, u"Confidence 1 percent"_s, u"Confidence 2 percent"_s,
                u"Confidence 5 percent"_s, u"Confidence 21 percent"_s}},
        CountTextCase {"confidenceRu", ru, confidence,
            {u"Уверенность 0 процентов"_s, u"Уверенность 1 процент"_s, u"Уверенность 2 процента"_s,
                u"Уверенность 5 процентов"_s, u"Уверенность 21 процент"_s}},
        CountTextCase {"confidenceHe", he, confidence,
            {u"ביטחון 0 אחוז"_s, u"ביטחון 1 אחוז"_s, u"ביטחון 2 אחוז"_s, u"ביטחון 5 אחוז"_s,
                u"ביטחון 21 אחוז"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// A figure with a fraction is never the singular: 1.5 decisions, 1 decision.
struct DayCase
{
    const char *name;
    L::Language language;
    // Missing reads "Not measured" followed by the plural noun, so the sentence keeps its shape.
    std::optional<double> perDay;
    QString expected;
};

class DecisionsADay : public testing::TestWithParam<DayCase>
{
};

// The form follows the figure as it is printed, not its value alone. 0.96 is printed as "1.0" and
// takes the plural, while exactly 1.0 is printed as "1" and takes the singular.
TEST_P(DecisionsADay, FollowsTheFigureAsShown)
{
    // Here the row's language is set directly, as decisionsADay is called in this body without the
    // count helper.
    const InLook look(GetParam().language, american);
    // The forms are given in the order Hebrew, English, Russian. The Hebrew singular has no %1
    // because the word for one is already in it.
    EXPECT_EQ(RuxMeterLine::decisionsADay(GetParam().perDay, {.one = u"החלטה אחת"_s, .other = u"%1 החלטות"_s},
                  {.one = u"%1 decision"_s, .other = u"%1 decisions"_s},
                  {.one = u"%1 решение"_s, .few = u"%1 решения"_s, .many = u"%1 решений"_s}),
        GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, DecisionsADay,
    testing::Values(DayCase {"enOne", en, 1.0, u"1 decision"_s},
        DayCase {"enOneAndAHalf", en, 1.5, u"1.5 decisions"_s},
        DayCase {"enNearlyOne", en, 0.96, u"1.0 decisions"_s},
        DayCase {"enMissing", en, std::nullopt, u"Not measured decisions"_s},
        DayCase {"ruTwentyOne", ru, 21.0, u"21 решение"_s},
        DayCase {"ruOneAndAHalf", ru, 1.5, u"1.5 решения"_s}, DayCase {"heOne", he, 1.0, u"החלטה אחת"_s},
        DayCase {"heOneAndAHalf", he, 1.5, u"1.5 החלטות"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace decisions_count_texts_test
