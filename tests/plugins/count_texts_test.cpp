/*
 * Checks that texts containing a count use the right grammatical form in English, Russian and
 * Hebrew. Each row pairs a language and a function from count to text with five expected strings,
 * for the counts 0, 1, 2, 5 and 21 in that order, and a shared helper does the comparing.
 * Functions that take more than a count are wrapped below so that they fit the same shape.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/count_text_rows.h"
#include "core/lang.h"
#include "plugins/meter/meter_sections.h"
#include "plugins/models/model_systems_text.h"
#include "plugins/motion/motion_qa_text.h"
#include "plugins/reliability/reliability_text.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace plugins_count_texts_test {

namespace {

class CountText : public testing::TestWithParam<CountTextCase>
{
};

// The body is the same for every row, so a new text or language needs only another row in the
// table below.
TEST_P(CountText, TakesTheFormOfEachCount)
{
    expectCountForms(GetParam());
}

// The count under test is the total; the number passed stays 0. For 5 the English text is "0 of 5
// requirements passed QA".
QString passed(qint64 n)
{
    return ReliabilityText::passedCount(0, n);
}

// Only the first counter varies. The other two stay at 0, so any difference between the expected
// strings comes from the number of films.
QString films(qint64 n)
{
    return MotionQAText::counters(n, 0, 0);
}

// The subtitle takes a whole record, so a default one is filled with just the baseline days.
QString baseline(qint64 n)
{
    MeterEfficiency efficiency;
    efficiency.baselineDays = n;
    return MeterSections::subtitle(efficiency);
}

constexpr L::Language en = L::Language::En;
constexpr L::Language ru = L::Language::Ru;
constexpr L::Language he = L::Language::He;

// The right-to-left mark is invisible in most editors, so it is spelled out once and put in front
// of the expected Hebrew texts that begin with it.
const QString rlm = u"\u200F"_s;
// These tails do not change with the count. Each begins with a space, because it is joined
// directly to the counted part: "1 file runs" + enFiles.
const QString enFiles = u" a Claude model with no place here"_s;
const QString ruFiles = u" с моделью Claude без места здесь"_s;
const QString enSince = u" before the Sonnet 5.5 sub-agents against everything since. Medians per task."_s;
const QString ruSince = u" до субагентов Sonnet 5.5 против всего, что после. Медианы на задачу."_s;
const QString heSince = u" סוכני המשנה של Sonnet 5.5, מול כל מה שמאז. חציון למשימה."_s;

// The five counts separate the plural rules. English has a singular only for 1, and the verb
// follows it: "1 file runs" but "21 files run". Russian goes by the last digits: 1 and 21 share
// "файл", 2 takes "файла", 0 and 5 take "файлов". After "из" there are only two forms, so 2 and 5
// both give "требований". Hebrew has a separate form for 1 that can replace the digit with a word,
// as in the requirement and film rows, or drop the number, as in the baseline row; the file row
// keeps "1".
INSTANTIATE_TEST_SUITE_P(Rows, CountText,
    testing::Values(CountTextCase {"passedEn", en, passed,
                        {u"0 of 0 requirements passed QA"_s, u"0 of 1 requirement passed QA"_s,
                            u"0 of 2 requirements passed QA"_s, u"0 of 5 requirements passed QA"_s,
                            u"0 of 21 requirements passed QA"_s}},
        CountTextCase {"passedRu", ru, passed,
            {u"0 из 0 требований прошли QA"_s, u"0 из 1 требования прошли QA"_s,
                u"0 из 2 требований прошли QA"_s, u"0 из 5 требований прошли QA"_s,
                u"0 из 21 требования прошли QA"_s}},
        CountTextCase {"passedHe", he, passed,
            {rlm + u"0 מתוך 0 דרישות עברו QA"_s, rlm + u"0 מתוך דרישה אחת עברו QA"_s,
                rlm + u"0 מתוך 2 דרישות עברו QA"_s, rlm + u"0 מתוך 5 דרישות עברו QA"_s,
                rlm + u"0 מתוך 21 דרישות עברו QA"_s}},
        CountTextCase {"pendingEn", en, ReliabilityText::pending,
            {u"0 requirements still need a passing QA"_s, u"1 requirement still needs a passing QA"_s,
                u"2 requirements still need a passing QA"_s, u"5 requirements still need a passing QA"_s,
                u"21 requirements still need a passing QA"_s}},
        CountTextCase {"pendingHe", he, ReliabilityText::pending,
            {rlm + u"0 דרישות עוד צריכות QA עובר"_s, rlm + u"דרישה אחת עוד צריכה QA עובר"_s,
                rlm + u"2 דרישות עוד צריכות QA עובר"_s, rlm + u"5 דרישות עוד צריכות QA עובר"_s,
                rlm + u"21 דרישות עוד צריכות QA עובר"_s}},
        CountTextCase {"unplacedEn", en, ModelSystemsText::unplaced,
            {u"0 files run"_s + enFiles, u"1 file runs"_s + enFiles, u"2 files run"_s + enFiles,
                u"5 files run"_s + enFiles, u"21 files run"_s + enFiles}},
        CountTextCase {"unplacedRu", ru, ModelSystemsText::unplaced,
            {u"0 файлов"_s + ruFiles, u"1 файл"_s + ruFiles, u"2 файла"_s + ruFiles, u"5 файлов"_s + ruFiles,
                u"21 файл"_s + ruFiles}},
        CountTextCase {"unplacedHe", he, ModelSystemsText::unplaced,
            {rlm + u"0 קבצים מריצים מודל Claude בלי מקום כאן"_s,
                rlm + u"1 קובץ מריץ מודל Claude בלי מקום כאן"_s,
                rlm + u"2 קבצים מריצים מודל Claude בלי מקום כאן"_s,
                rlm + u"5 קבצים מריצים מודל Claude בלי מקום כאן"_s,
                rlm + u"21 קבצים מריצים מודל Claude בלי מקום כאן"_s}},
        CountTextCase {"filmsEn", en, films,
            {u"0 films checked · 0 passed · 0 stopped"_s, u"1 film checked · 0 passed · 0 stopped"_s,
                u"2 films checked · 0 passed · 0 stopped"_s, u"5 films checked · 0 passed · 0 stopped"_s,
                u"21 films checked · 0 passed · 0 stopped"_s}},
        CountTextCase {"filmsHe", he, films,
            {rlm + u"0 סרטים נבדקו · 0 עברו · 0 נעצרו"_s, rlm + u"סרט אחד נבדק · 0 עברו · 0 נעצרו"_s,
                rlm + u"2 סרטים נבדקו · 0 עברו · 0 נעצרו"_s, rlm + u"5 סרטים נבדקו · 0 עברו · 0 נעצרו"_s,
                rlm + u"21 סרטים נבדקו · 0 עברו · 0 נעצרו"_s}},
        CountTextCase {"baselineEn", en, baseline,
            {u"The 0 days"_s + enSince, u"The 1 day"_s + enSince, u"The 2 days"_s + enSince,
                u"The 5 days"_s + enSince, u"The 21 days"_s + enSince}},
        CountTextCase {"baselineRu", ru, baseline,
            {u"0 дней"_s + ruSince, u"1 день"_s + ruSince, u"2 дня"_s + ruSince, u"5 дней"_s + ruSince,
                u"21 день"_s + ruSince}},
        CountTextCase {"baselineHe", he, baseline,
            {u"0 הימים לפני"_s + heSince, u"היום שלפני"_s + heSince, u"2 הימים לפני"_s + heSince,
                u"5 הימים לפני"_s + heSince, u"21 הימים לפני"_s + heSince}}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace plugins_count_texts_test
