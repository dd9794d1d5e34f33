/*
 * Checks how an AppErrorPayload is read as an optional field of a larger record, and how its
 * category becomes a label in three languages. The decoding rows wrap the payload in the small
 * Check record, so failure paths start with "error." as they would inside a feature record. The
 * label rows switch the current language, which is shared state, so their fixture saves it and
 * puts it back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/app_error.h"
#include "core/lang.h"
#include "support/decode_rows.h"

using namespace Qt::StringLiterals;

namespace records_app_error_test {

namespace {

// A feature record that holds the error in a plain optional field, as checks and passes do.
struct Check
{
    QString id;
    std::optional<AppErrorPayload> error;

    static constexpr const char *decodeName = "Check";
    static Check decode(const Json &json)
    {
        Fields<Check> f(json);
        // Initialisers in braces are evaluated from left to right, so `id` is read before `error`
        // and a bad id would be reported first.
        return {f.req<QString>(u"id"_s), f.opt<AppErrorPayload>(u"error"_s)};
    }
};

// Returns the description of the decoding error, or a null string when the JSON decodes. Another
// kind of exception is not caught here and fails the test by itself.
QString failureOf(const QByteArray &json)
{
    try {
        decodeReply<Check>(json);
    } catch (const Decode::Error &error) {
        return Decode::describe(error);
    }
    return {};
}

using ErrorCase = DecodeCase<std::optional<AppErrorPayload>>;
class AppErrorPayloadRows : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(AppErrorPayloadRows, DecodeOrNameTheFirstBadField)
{
    const ErrorCase &row = GetParam();
    const QByteArray json(row.json);
    if (!row.failure.isEmpty()) {
        EXPECT_EQ(failureOf(json), row.failure);
        return;
    }
    // Decoding is tried here first so that an unexpected error shows up as its readable text; the
    // second decode below then yields the value to check.
    ASSERT_EQ(failureOf(json), QString());
    row.check(decodeReply<Check>(json).error);
}

INSTANTIATE_TEST_SUITE_P(Rows, AppErrorPayloadRows,
    testing::Values(ErrorCase {"noError", R"({"id":"c"})", {}, [](const auto &e) { EXPECT_FALSE(e); }},
        ErrorCase {"nullError", R"({"id":"c","error":null})", {}, [](const auto &e) { EXPECT_FALSE(e); }},
        ErrorCase {"emptyError", R"({"id":"c","error":{}})", {},
            [](const auto &e) {
                // An empty object gives a present error with six empty fields, unlike null or a
                // missing key, which give no error at all.
                EXPECT_EQ(e, (AppErrorPayload {{}, {}, {}, {}, {}, {}}));
            }},
        ErrorCase {"everyField",
            R"({"id":"c","error":{"id":"e1","source":"watcher","title":"Out of credit","detail":"HTTP 429",
                "category":"quota","at":1763200800.5,"trace":["ignored"]}})",
            {},
            [](const auto &e) {
                EXPECT_EQ(e,
                    (AppErrorPayload {
                        u"e1"_s, u"watcher"_s, u"Out of credit"_s, u"HTTP 429"_s, u"quota"_s, 1763200800.5}));
            }},
        ErrorCase {"nullsAreAbsent", R"({"id":"c","error":{"title":null,"at":null}})", {},
            [](const auto &e) { EXPECT_FALSE(e->title || e->at); }},
        ErrorCase {"wholeNumberTime", R"({"id":"c","error":{"at":1763200800}})", {},
            [](const auto &e) { EXPECT_EQ(e->at, 1763200800.0); }},
        ErrorCase {"titleAsNumber", R"({"id":"c","error":{"title":5}})", u"error.title is not String"_s, {}},
        ErrorCase {"timeAsText", R"({"id":"c","error":{"at":"2025-11-14T10:20:00Z"}})",
            u"error.at is not Double"_s, {}},
        ErrorCase {"errorAsText", R"({"id":"c","error":"boom"})", u"error is not AppErrorPayload"_s, {}},
        ErrorCase {"firstBadFieldInOrder", R"({"id":"c","error":{"at":"x","category":1,"source":2}})",
            u"error.source is not String"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

struct LabelCase
{
    const char *name;
    std::optional<QString> category;
    QString he;
    QString en;
    QString ru;
};
class AppErrorKindLabel : public testing::TestWithParam<LabelCase>
{
protected:
    // GoogleTest runs this even after a failed assertion, so a failing row does not leave its
    // language set for later tests.
    void TearDown() override { L::setCurrent(m_language); }

private:
    // Initialised when the fixture is constructed, before the test body runs, and therefore holds
    // the language from before the first switch.
    L::Language m_language = L::current();
};

TEST_P(AppErrorKindLabel, InEveryLanguage)
{
    // One object is asked under three languages, so the label has to follow the language current
    // at the call.
    AppErrorPayload error;
    error.category = GetParam().category;
    L::setCurrent(L::Language::He);
    EXPECT_EQ(error.kindLabel(), GetParam().he);
    L::setCurrent(L::Language::En);
    EXPECT_EQ(error.kindLabel(), GetParam().en);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(error.kindLabel(), GetParam().ru);
}

// Categories are matched exactly: "quota" gives "Usage limit", but "Quota" falls back to the
// general "Error", as do an absent and an empty category.
INSTANTIATE_TEST_SUITE_P(Rows, AppErrorKindLabel,
    testing::Values(
        LabelCase {"quota", u"quota"_s, u"מגבלת שימוש"_s, u"Usage limit"_s, u"Лимит использования"_s},
        LabelCase {
            "auth", u"auth"_s, u"צריך חיבור מחדש"_s, u"Needs reconnecting"_s, u"Нужно переподключение"_s},
        LabelCase {"timeout", u"timeout"_s, u"נגמר הזמן"_s, u"Timed out"_s, u"Время вышло"_s},
        LabelCase {"provider", u"provider"_s, u"הספק לא ענה"_s, u"Provider did not answer"_s,
            u"Провайдер не ответил"_s},
        LabelCase {"crash", u"crash"_s, u"קריסה"_s, u"Crash"_s, u"Сбой"_s},
        LabelCase {"data", u"data"_s, u"נתונים שגויים"_s, u"Bad data"_s, u"Неверные данные"_s},
        LabelCase {"capitalised", u"Quota"_s, u"שגיאה"_s, u"Error"_s, u"Ошибка"_s},
        LabelCase {"absent", {}, u"שגיאה"_s, u"Error"_s, u"Ошибка"_s},
        LabelCase {"empty", u""_s, u"שגיאה"_s, u"Error"_s, u"Ошибка"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace records_app_error_test
