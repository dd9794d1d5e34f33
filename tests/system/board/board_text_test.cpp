/*
 * Pins down the text and colours that BoardText gives for a board: model names, elapsed times,
 * status and kind words, tones and shortened text. Most checks are tables of an input with its
 * exact expected output, so a change in wording or rounding fails under the name of its row. The
 * label tests set a shared language before asking for words, and their fixture returns it to
 * English afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "support/printers.h"
#include "system/board/board_text.h"

using namespace Qt::StringLiterals;

namespace board_text_test {

namespace {

struct ModelCase
{
    const char *name;
    std::optional<QString> identifier;
    QString shown;
};

class BoardModel : public testing::TestWithParam<ModelCase>
{
};

TEST_P(BoardModel, ShortNameAndVersion)
{
    EXPECT_EQ(BoardText::model(GetParam().identifier), GetParam().shown);
}

// The optional `claude-` prefix goes, the next part becomes the capitalised name, and up to two
// numeric parts directly after it join with a dot: opus, 4, 5, 2025 gives Opus 4.5. A part that is
// not a number ends the version, so `4o` is dropped and the 4 in `my-model-4` is not reached. With
// 3 as the name, 5 is its version, hence `3 5`. Input that leaves no name, such as `--`, comes
// back unchanged.
INSTANTIATE_TEST_SUITE_P(Rows, BoardModel,
    testing::Values(ModelCase {"opus", u"claude-opus-4-5-2025"_s, u"Opus 4.5"_s},
        ModelCase {"sonnet", u"claude-sonnet-4"_s, u"Sonnet 4"_s},
        ModelCase {"haiku", u"haiku"_s, u"Haiku"_s},
        ModelCase {"number_first", u"claude-3-5-sonnet"_s, u"3 5"_s},
        ModelCase {"gpt", u"gpt-4o"_s, u"Gpt"_s}, ModelCase {"my_model", u"my-model-4"_s, u"My"_s},
        ModelCase {"two_digits", u"claude-opus-4-10"_s, u"Opus 4.10"_s},
        ModelCase {"signed", u"x-+1-2"_s, u"X +1.2"_s}, ModelCase {"absent", std::nullopt, u""_s},
        ModelCase {"empty", u""_s, u""_s}, ModelCase {"prefix_alone", u"claude-"_s, u"claude-"_s},
        ModelCase {"dashes_alone", u"--"_s, u"--"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct ElapsedCase
{
    const char *name;
    std::optional<double> seconds;
    QString shown;
};

class BoardElapsed : public testing::TestWithParam<ElapsedCase>
{
};

TEST_P(BoardElapsed, SecondsMinutesThenHours)
{
    EXPECT_EQ(BoardText::elapsed(GetParam().seconds), GetParam().shown);
}

// Fractions are cut towards zero, so 59.9 gives 59s and -5.9 gives -5s. Hours do not roll over
// into days: 90000 / 3600 is 25h. Negative times stay in seconds. Converting a double outside the
// 64-bit range to an integer is undefined in C++, so the extremes matter: 1e300 is held at
// 9223372036854775807 seconds, which is 2562047788015215 hours and 30 minutes, while NaN and
// infinity give 0s.
INSTANTIATE_TEST_SUITE_P(Rows, BoardElapsed,
    testing::Values(ElapsedCase {"absent", std::nullopt, u"0s"_s}, ElapsedCase {"fraction", 59.9, u"59s"_s},
        ElapsedCase {"minute", 60, u"1m"_s}, ElapsedCase {"minute_and_more", 119, u"1m"_s},
        ElapsedCase {"last_minute", 3599, u"59m"_s}, ElapsedCase {"hour", 3600, u"1h 00m"_s},
        ElapsedCase {"hour_and_minute", 3660, u"1h 01m"_s}, ElapsedCase {"day", 90000, u"25h 00m"_s},
        ElapsedCase {"negative", -5, u"-5s"_s}, ElapsedCase {"negative_fraction", -5.9, u"-5s"_s},
        ElapsedCase {"not_a_number", std::nan(""), u"0s"_s},
        ElapsedCase {"infinite", std::numeric_limits<double>::infinity(), u"0s"_s},
        ElapsedCase {"huge", 1e300, u"2562047788015215h 30m"_s},
        ElapsedCase {"huge_negative", -1e300, u"-9223372036854775808s"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct WordCase
{
    const char *name;
    // The same word goes through both lookups, so a row also shows what the lookup that does not
    // know it returns.
    QString word;
    L::Language language;
    QString status;
    QString kind;
};

class BoardWords : public testing::TestWithParam<WordCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(BoardWords, StatusAndKindLabels)
{
    // Must precede both lookups, as the expected labels are in the row's language.
    L::setCurrent(GetParam().language);
    EXPECT_EQ(BoardText::status(GetParam().word), GetParam().status);
    EXPECT_EQ(BoardText::kind(GetParam().word), GetParam().kind);
}

// An unknown status comes back as it was sent, in any of the languages tried, whereas an unknown
// kind becomes the translated word for a note. Matching is case-sensitive, so `Running` is
// unknown. `done` belongs to both sets and has different Hebrew labels in each, which is why the
// two lookups cannot share one table.
INSTANTIATE_TEST_SUITE_P(Rows, BoardWords,
    testing::Values(WordCase {"running_en", u"running"_s, L::Language::En, u"Working"_s, u"Note"_s},
        WordCase {"running_capital", u"Running"_s, L::Language::En, u"Running"_s, u"Note"_s},
        WordCase {"running_upper_ru", u"RUNNING"_s, L::Language::Ru, u"RUNNING"_s, u"Заметка"_s},
        WordCase {"wall_en", u"wall"_s, L::Language::En, u"Hit a limit"_s, u"Note"_s},
        WordCase {"wall_ru", u"wall"_s, L::Language::Ru, u"Лимит"_s, u"Заметка"_s},
        WordCase {"wall_he", u"wall"_s, L::Language::He, u"הגיע למכסה"_s, u"הערה"_s},
        WordCase {"done_he", u"done"_s, L::Language::He, u"הושלם"_s, u"סיימתי"_s},
        WordCase {"done_ru", u"done"_s, L::Language::Ru, u"Готово"_s, u"Готово"_s},
        WordCase {"completed", u"completed"_s, L::Language::En, u"Done"_s, u"Note"_s},
        WordCase {"ok", u"ok"_s, L::Language::En, u"Done"_s, u"Note"_s},
        WordCase {"blocked_ru", u"blocked"_s, L::Language::Ru, u"Заблокирован"_s, u"Заметка"_s},
        WordCase {"error_he", u"error"_s, L::Language::He, u"נכשל"_s, u"הערה"_s},
        WordCase {"failed", u"failed"_s, L::Language::En, u"Failed"_s, u"Note"_s},
        WordCase {"cancelled_ru", u"cancelled"_s, L::Language::Ru, u"Отменён"_s, u"Заметка"_s},
        WordCase {"queued_he", u"queued"_s, L::Language::He, u"ממתין"_s, u"הערה"_s},
        WordCase {"waiting_ru", u"waiting"_s, L::Language::Ru, u"Ждёт"_s, u"Заметка"_s},
        WordCase {"paused", u"paused"_s, L::Language::He, u"paused"_s, u"הערה"_s},
        WordCase {"question_ru", u"question"_s, L::Language::Ru, u"question"_s, u"Вопрос"_s},
        WordCase {"claim_he", u"claim"_s, L::Language::He, u"claim"_s, u"תופס"_s},
        WordCase {"handoff_ru", u"handoff"_s, L::Language::Ru, u"handoff"_s, u"Передача"_s},
        WordCase {"blocker_en", u"blocker"_s, L::Language::En, u"blocker"_s, u"Blocker"_s},
        WordCase {"empty", u""_s, L::Language::En, u""_s, u"Note"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(BoardText, KindTones)
{
    EXPECT_EQ(BoardText::kindTone(u"question"_s), Ink::amber());
    EXPECT_EQ(BoardText::kindTone(u"claim"_s), Skins::current().accent2);
    EXPECT_EQ(BoardText::kindTone(u"handoff"_s), Ink::green());
    EXPECT_EQ(BoardText::kindTone(u"done"_s), Ink::green());
    EXPECT_EQ(BoardText::kindTone(u"blocker"_s), Ink::pink());
    // Unknown, empty and wrongly capitalised kinds share the skin's accent. The word is streamed
    // into the message because a failure inside the loop would not otherwise say which one it was.
    for (const QString &other : {u"note"_s, u""_s, u"Question"_s})
        EXPECT_EQ(BoardText::kindTone(other), Skins::current().accent) << other.toStdString();
}

struct PartCase
{
    const char *name;
    QString text;
    // Counts UTF-16 units, not visible characters, and leaves out the added ellipsis: a limit of 3
    // can yield `abc…`.
    qsizetype most;
    QString expected;
};
class BoardShownPart : public testing::TestWithParam<PartCase>
{
};

// A card laid out every character of a text of megabytes at each reload.
TEST_P(BoardShownPart, CutsBetweenGraphemes)
{
    EXPECT_EQ(BoardText::shownPart(GetParam().text, GetParam().most), GetParam().expected);
}

// Text exactly at the limit is left whole. In `ab😀cd` the third unit is the first half of the
// emoji, so the cut moves back to 2 and gives `ab…`; the accent after the `e` forces the same step
// back.
INSTANTIATE_TEST_SUITE_P(Rows, BoardShownPart,
    testing::Values(PartCase {"short", u"abc"_s, 3, u"abc"_s}, PartCase {"long", u"abcdef"_s, 3, u"abc…"_s},
        // Neither half of a surrogate pair nor a letter without its mark is left at the cut.
        PartCase {"pair", u"ab😀cd"_s, 3, u"ab…"_s}, PartCase {"mark", u"abe\u0301f"_s, 3, u"ab…"_s},
        PartCase {"empty", QString(), 0, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace board_text_test
