/*
 * Checks how a status word becomes display text, and that the table behind it is complete.
 * Word::of takes only the word, so the tests first steer the language through the stored setting,
 * L::set or the device's language list. A word in the table is translated for Hebrew and Russian;
 * English, and words the table lacks, keep their letters and only turn underscores into spaces.
 * The fixture clears the stored language before and after each test, because that setting is
 * shared by them all.
 */
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "core/lang.h"
#include "core/word.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace word_test {

namespace {

// Setting that holds the chosen language. While it is absent the device's languages decide, so a
// value left behind would change what the device test sees.
const QString languageKey = u"qv.lang"_s;

// Every status word the server is known to send, in table order.
const QStringList expectedWords = {u"running"_s, u"starting"_s, u"queued"_s, u"pending"_s, u"waiting"_s,
    u"done"_s, u"completed"_s, u"failed"_s, u"error"_s, u"cancelled"_s, u"cancelling"_s, u"stopping"_s,
    u"missed"_s, u"paused"_s, u"archived"_s, u"exec"_s, u"work"_s, u"push"_s, u"pull"_s, u"action"_s,
    u"probe"_s, u"pair"_s, u"enroll"_s, u"ac"_s, u"accepted"_s, u"rejected"_s, u"blocked"_s, u"attention"_s,
    u"expired"_s, u"critical"_s, u"degraded"_s, u"warn"_s, u"ok"_s, u"healthy"_s, u"strong"_s, u"stable"_s,
    u"active"_s, u"connected"_s, u"initiated"_s, u"unknown"_s, u"unavailable"_s, u"disabled"_s, u"idle"_s,
    u"draft"_s, u"planned"_s, u"doing"_s, u"on_track"_s, u"at_risk"_s, u"off_track"_s, u"todo"_s,
    u"stalled"_s, u"collecting"_s, u"partial"_s, u"published"_s, u"verified"_s, u"high"_s, u"medium"_s,
    u"low"_s, u"positive"_s, u"up"_s, u"down"_s, u"flat"_s, u"owner"_s, u"admin"_s, u"user"_s, u"assistant"_s,
    u"parallel"_s, u"main"_s, u"scheduled"_s, u"web"_s, u"leads"_s, u"revenue"_s, u"retention"_s,
    u"artifact"_s, u"concept"_s, u"data"_s, u"method"_s, u"content"_s, u"organization"_s, u"person"_s,
    u"event"_s, u"location"_s, u"category"_s, u"naturalobject"_s, u"general"_s, u"development"_s,
    u"testing"_s, u"deployment"_s, u"messaging"_s, u"visual"_s, u"api"_s, u"deterministic"_s, u"local"_s,
    u"prompt"_s, u"parallel_task"_s, u"ready"_s, u"needs_review"_s};

// Clears the stored language on both sides of a test: before, so that leftovers cannot decide the
// outcome, and after, so that nothing leaks out. The device override is dropped only afterwards,
// since a test sets it in its own body.
class WordTest : public testing::Test
{
protected:
    void SetUp() override { Defaults::remove(languageKey); }
    void TearDown() override
    {
        Defaults::remove(languageKey);
        L::setDeviceLanguagesForTesting(std::nullopt);
    }
};

struct OfCase
{
    // Used as the test's name, which may hold only letters, digits and underscores; words such as
    // " ok", "on-track" or the empty one could not serve.
    const char *name;
    // Written to the setting as it is, so a row can store a language the program has no texts for:
    // "fr" reads as Russian.
    QString stored;
    QString word;
    QString shown;
};
class WordOf : public WordTest, public testing::WithParamInterface<OfCase>
{
};

// The lookup ignores case but the fallback keeps it: "ON_TRACK" finds the Hebrew translation,
// while in English it becomes "ON TRACK". Spaces and hyphens are left alone, so " ok" and
// "on-track" match no key and come back unchanged.
TEST_P(WordOf, ShowsTheWordInTheCurrentLanguage)
{
    Defaults::set(languageKey, GetParam().stored);
    EXPECT_EQ(Word::of(GetParam().word), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, WordOf,
    testing::Values(OfCase {"hebrew", u"he"_s, u"running"_s, u"רץ"_s},
        OfCase {"hebrewCapital", u"he"_s, u"Running"_s, u"רץ"_s},
        OfCase {"hebrewAllCapitals", u"he"_s, u"ON_TRACK"_s, u"בקצב תקין"_s},
        OfCase {"englishUnchanged", u"en"_s, u"Running"_s, u"Running"_s},
        OfCase {"englishKnownWordUnchanged", u"en"_s, u"ok"_s, u"ok"_s},
        OfCase {"englishOnTrack", u"en"_s, u"on_track"_s, u"on track"_s},
        OfCase {"englishAtRisk", u"en"_s, u"at_risk"_s, u"at risk"_s},
        OfCase {"englishOffTrack", u"en"_s, u"off_track"_s, u"off track"_s},
        OfCase {"englishParallelTask", u"en"_s, u"parallel_task"_s, u"parallel task"_s},
        OfCase {"englishNeedsReview", u"en"_s, u"needs_review"_s, u"needs review"_s},
        OfCase {"englishCapitalsKeepTheirCase", u"en"_s, u"ON_TRACK"_s, u"ON TRACK"_s},
        OfCase {"englishUnknownReadsAsWords", u"en"_s, u"sent_twice"_s, u"sent twice"_s},
        OfCase {"hebrewUnknownReadsAsWords", u"he"_s, u"on_hold"_s, u"on hold"_s},
        OfCase {"russian", u"ru"_s, u"ok"_s, u"в норме"_s},
        OfCase {"russianCapitals", u"ru"_s, u"EXPIRED"_s, u"истекло"_s},
        OfCase {"russianUnderscore", u"ru"_s, u"parallel_task"_s, u"параллельная задача"_s},
        OfCase {"otherStoredValueIsRussian", u"fr"_s, u"ok"_s, u"в норме"_s},
        OfCase {"unknownHebrew", u"he"_s, u"Frobnicated"_s, u"Frobnicated"_s},
        OfCase {"unknownRussian", u"ru"_s, u"Frobnicated"_s, u"Frobnicated"_s},
        OfCase {"unknownEnglish", u"en"_s, u"Frobnicated"_s, u"Frobnicated"_s},
        OfCase {"notTrimmed", u"ru"_s, u" ok"_s, u" ok"_s},
        OfCase {"hyphenIsNotUnderscore", u"ru"_s, u"on-track"_s, u"on-track"_s},
        OfCase {"empty", u"he"_s, u""_s, u""_s}),
    [](const auto &row) { return std::string(row.param.name); });

// With nothing stored, the device list decides. "iw" is the older code for Hebrew and must be
// recognised; Portuguese has no texts here and falls back to English, unlike an unsupported stored
// value, which gives Russian.
TEST_F(WordTest, NothingStoredFollowsTheDevice)
{
    L::setDeviceLanguagesForTesting(QStringList {u"iw-IL"_s});
    EXPECT_EQ(Word::of(u"failed"_s), u"נכשל"_s);
    L::setDeviceLanguagesForTesting(QStringList {u"pt-BR"_s});
    EXPECT_EQ(Word::of(u"failed"_s), u"failed"_s);
}

struct TellingRow
{
    // Plain ASCII, so it can serve both as the word looked up and as the test's name; a word may
    // therefore appear in only one row.
    const char *word;
    QString he;
    QString ru;
};
class WordTelling : public WordTest, public testing::WithParamInterface<TellingRow>
{
};

// Pins exact translations, which the table test below does not: that one only looks for letters of
// the right script. Both languages run in one body, so the second L::set must replace the first.
TEST_P(WordTelling, ShowsTheGivenHebrewAndRussian)
{
    L::set(u"he"_s);
    EXPECT_EQ(Word::of(QString::fromLatin1(GetParam().word)), GetParam().he);
    L::set(u"ru"_s);
    EXPECT_EQ(Word::of(QString::fromLatin1(GetParam().word)), GetParam().ru);
}

INSTANTIATE_TEST_SUITE_P(Rows, WordTelling,
    testing::Values(TellingRow {"running", u"רץ"_s, u"выполняется"_s},
        TellingRow {"pending", u"ממתין"_s, u"ожидает"_s}, TellingRow {"waiting", u"ממתין"_s, u"ожидает"_s},
        TellingRow {"done", u"הושלם"_s, u"готово"_s}, TellingRow {"completed", u"הושלם"_s, u"завершено"_s},
        TellingRow {"failed", u"נכשל"_s, u"ошибка"_s}, TellingRow {"error", u"שגיאה"_s, u"ошибка"_s},
        TellingRow {"cancelling", u"מבטל…"_s, u"отменяется…"_s},
        TellingRow {"missed", u"לא רץ"_s, u"не выполнено"_s}, TellingRow {"ac", u"רשת"_s, u"сеть"_s},
        TellingRow {"ok", u"תקין"_s, u"в норме"_s}, TellingRow {"healthy", u"תקין"_s, u"в норме"_s},
        TellingRow {"positive", u"חיובי"_s, u"хорошо"_s}, TellingRow {"web", u"דפדפן"_s, u"браузер"_s},
        TellingRow {"on_track", u"בקצב תקין"_s, u"в графике"_s},
        TellingRow {"off_track", u"מחוץ למסלול"_s, u"сбились с курса"_s},
        TellingRow {"naturalobject", u"עצם טבעי"_s, u"природный объект"_s},
        TellingRow {"api", u"API"_s, u"API"_s},
        TellingRow {"deterministic", u"דטרמיניסטי"_s, u"без модели"_s},
        TellingRow {"parallel_task", u"משימה מקבילה"_s, u"параллельная задача"_s}),
    [](const auto &row) { return std::string(row.param.word); });

// Every expected word must be present and the sizes must match, which together rule out extra
// entries. This holds only while expectedWords has no duplicates: one repeated word would make the
// list longer than a correct table. A new table entry therefore needs a new word in the list too.
TEST(WordTable, HoldsEveryWordTranslatedAndNoOther)
{
    const QHash<QString, Word::Row> &table = Word::table();
    const QRegularExpression hebrew(u"[\u05D0-\u05EA]"_s);
    // The letter ё lies outside the а-я range and is added by hand. Only small letters count, so a
    // translation in capitals alone would not match.
    const QRegularExpression cyrillic(u"[\u0430-\u044F\u0451]"_s);
    for (const QString &word : expectedWords) {
        SCOPED_TRACE(word.toStdString());
        // Stops the test at the first missing word. Going on would be misleading, as reading a
        // missing key from a const QHash gives a default row instead of an error.
        ASSERT_TRUE(table.contains(word));
        if (word == u"api"_s)
            continue; // the same letters in every language
        EXPECT_TRUE(table[word].he.contains(hebrew)) << table[word].he.toStdString();
        EXPECT_TRUE(table[word].ru.contains(cyrillic)) << table[word].ru.toStdString();
    }
    EXPECT_EQ(table.size(), expectedWords.size());
    // A key with a capital could never be found: the lookup lower-cases the word first.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        EXPECT_EQ(it.key(), it.key().toLower());
}

} // namespace

} // namespace word_test
