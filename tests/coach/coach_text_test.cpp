#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "coach/coach_api.h"
#include "coach/coach_text.h"
#include "core/dates.h"
#include "core/decode.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "net/api.h"
#include "support/in_zone.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace coach_text_test {

namespace {

QDateTime utc(int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second, ms), QTimeZone::utc());
}

struct ParseCase
{
    const char *name;
    std::optional<QString> text;
    std::optional<QDateTime> expected;
};

class CoachParse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(CoachParse, ReadsTheServicesTimes)
{
    EXPECT_EQ(CoachText::parse(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Times, CoachParse,
    testing::Values(ParseCase {"no_zone_is_utc", u"2024-05-01T10:00:00"_s, utc(10, 0)},
        ParseCase {"milliseconds", u"2024-05-01T10:00:00.123Z"_s, utc(10, 0, 0, 123)},
        ParseCase {"fraction_and_offset", u"2024-05-01T10:00:00.5+02:00"_s, utc(8, 0, 0, 500)},
        ParseCase {"negative_offset", u"2024-05-01T10:00:00-05:00"_s, utc(15, 0)},
        ParseCase {"no_zone_with_fraction", u"2024-05-01T10:00:00.250"_s, utc(10, 0, 0, 250)},
        ParseCase {"a_word", u"yesterday"_s, std::nullopt}, ParseCase {"empty", u""_s, std::nullopt},
        ParseCase {"absent", std::nullopt, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Every text in one language: the language of the moment each is asked for.
struct TextCase
{
    const char *name;
    std::function<QString()> text;
    QString he;
    QString en;
    QString ru;
};

class CoachTexts : public testing::TestWithParam<TextCase>
{
protected:
    void TearDown() override
    {
        L::setDeviceLanguagesForTesting(std::nullopt);
        L::setCurrent(L::Language::En);
    }
};

TEST_P(CoachTexts, FollowTheInterfaceLanguageAtEachCall)
{
    const TextCase &c = GetParam();
    L::setCurrent(L::Language::He);
    EXPECT_EQ(c.text(), c.he);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(c.text(), c.ru);
    L::setCurrent(L::Language::En);
    EXPECT_EQ(c.text(), c.en);
    // Nothing stored, a Hebrew device: Hebrew.
    Defaults::remove(u"qv.lang"_s);
    L::setDeviceLanguagesForTesting(QStringList {u"he-IL"_s});
    EXPECT_EQ(c.text(), c.he);
    // A stored code other than he and ru: English.
    Defaults::set(u"qv.lang"_s, u"fr"_s);
    EXPECT_EQ(c.text(), c.en);
}

API::Failed failed(int status, const QString &reason = {})
{
    return API::Failed(status, reason, {});
}

const QString notJson = Decode::describe(Decode::Error(Decode::Error::Kind::Corrupt, {}, {}));

INSTANTIATE_TEST_SUITE_P(Fixed, CoachTexts,
    testing::Values(
        TextCase {"unknown", &CoachText::unknown, u"טרם נמדד"_s, u"Not measured"_s, u"Нет данных"_s},
        TextCase {"owner_only", &CoachText::ownerOnly, u"זמין לבעל החשבון בלבד"_s,
            u"Available to the owner only"_s, u"Доступно только владельцу"_s},
        TextCase {"offline", &CoachText::offline, u"אין חיבור לשרת."_s, u"Cannot reach the server."_s,
            u"Нет связи с сервером."_s},
        TextCase {
            "experimental", &CoachText::experimental, u"ניסיוני"_s, u"Experimental"_s, u"Эксперимент"_s},
        TextCase {"say_now", &CoachText::sayNow, u"תגיד עכשיו"_s, u"Say now"_s, u"Скажи сейчас"_s},
        TextCase {"no_timestamp", [] { return CoachText::date(std::nullopt); }, u"אין תאריך"_s,
            u"No timestamp"_s, u"Нет даты"_s},
        TextCase {"empty_timestamp", [] { return CoachText::date(u""_s); }, u"אין תאריך"_s, u"No timestamp"_s,
            u"Нет даты"_s},
        TextCase {"not_a_date_unchanged", [] { return CoachText::date(u"soon"_s); }, u"soon"_s, u"soon"_s,
            u"soon"_s},
        TextCase {"zoneless_non_date_unchanged", [] { return CoachText::date(u"2024-05-01T99:00:00"_s); },
            u"2024-05-01T99:00:00"_s, u"2024-05-01T99:00:00"_s, u"2024-05-01T99:00:00"_s}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Words, CoachTexts,
    testing::Values(TextCase {"language_absent", [] { return CoachText::language(std::nullopt); },
                        u"טרם נמדד"_s, u"Not measured"_s, u"Нет данных"_s},
        TextCase {
            "language_he", [] { return CoachText::language(u"he"_s); }, u"עברית"_s, u"עברית"_s, u"עברית"_s},
        TextCase {"language_ru", [] { return CoachText::language(u"ru"_s); }, u"Русский"_s, u"Русский"_s,
            u"Русский"_s},
        TextCase {"language_en", [] { return CoachText::language(u"en"_s); }, u"English"_s, u"English"_s,
            u"English"_s},
        TextCase {"language_other", [] { return CoachText::language(u"de"_s); }, u"de"_s, u"de"_s, u"de"_s},
        TextCase {"status_absent", [] { return CoachText::status(std::nullopt); }, u"טרם נמדד"_s,
            u"Not measured"_s, u"Нет данных"_s},
        TextCase {"status_live", [] { return CoachText::status(u"live"_s); }, u"חי"_s, u"Live"_s, u"Идёт"_s},
        TextCase {"status_ended", [] { return CoachText::status(u"ended"_s); }, u"הסתיים"_s, u"Ended"_s,
            u"Завершён"_s},
        TextCase {"status_other", [] { return CoachText::status(u"paused"_s); }, u"paused"_s, u"paused"_s,
            u"paused"_s}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Failures, CoachTexts,
    testing::Values(
        TextCase {"unauthorized_is_silent", [] { return CoachText::failure(API::Unauthorized()); }, QString(),
            QString(), QString()},
        TextCase {"forbidden", [] { return CoachText::failure(failed(403, u"nope"_s)); },
            u"זמין לבעל החשבון בלבד"_s, u"Available to the owner only"_s, u"Доступно только владельцу"_s},
        TextCase {"not_there", [] { return CoachText::failure(failed(404)); },
            u"סוכן האוזנייה עדיין לא זמין בשרת."_s, u"Earpiece Agent is not available on the server yet."_s,
            u"Агент в наушнике пока недоступен на сервере."_s},
        TextCase {"ended", [] { return CoachText::failure(failed(409, u"ended"_s)); },
            u"השיחה הזו כבר הסתיימה."_s, u"This session has already ended."_s,
            u"Эта сессия уже завершена."_s},
        TextCase {"bad_gateway", [] { return CoachText::failure(failed(502)); },
            u"התשובה לא התקבלה, ממשיך להקשיב"_s, u"That answer did not come through, still listening"_s,
            u"Ответ не дошёл, продолжаю слушать"_s},
        TextCase {"server_error_without_reason", [] { return CoachText::failure(failed(500)); },
            u"HTTP 500"_s, u"HTTP 500"_s, u"HTTP 500"_s},
        TextCase {"server_error_with_reason",
            [] { return CoachText::failure(failed(500, u"Coach crashed"_s)); }, u"Coach crashed"_s,
            u"Coach crashed"_s, u"Coach crashed"_s},
        TextCase {"decoding",
            [] {
                return CoachText::failure(
                    Decode::Error(Decode::Error::Kind::WrongType, {u"seq"_s}, u"Int"_s));
            },
            u"השרת ענה במבנה לא צפוי: seq is not Int"_s,
            u"The server answered in an unexpected shape: seq is not Int"_s,
            u"Сервер ответил в неожиданном формате: seq is not Int"_s},
        TextCase {"transport",
            [] { return CoachText::failure(API::TransportError(QNetworkReply::TimeoutError)); },
            u"אין חיבור לשרת."_s, u"Cannot reach the server."_s, u"Нет связи с сервером."_s},
        TextCase {"anything_else",
            [] { return CoachText::failure(std::make_exception_ptr(std::bad_alloc())); },
            u"אין חיבור לשרת."_s, u"Cannot reach the server."_s, u"Нет связи с сервером."_s},
        TextCase {"refused_id",
            [] {
                try {
                    CoachAPI::sessionPath(u".."_s);
                } catch (const Decode::Error &error) {
                    return CoachText::failure(error);
                }
                return QString();
            },
            u"השרת ענה במבנה לא צפוי: id cannot stand in a request path"_s,
            u"The server answered in an unexpected shape: id cannot stand in a request path"_s,
            u"Сервер ответил в неожиданном формате: id cannot stand in a request path"_s}),
    [](const auto &info) { return std::string(info.param.name); });

class CoachDate : public testing::Test
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_F(CoachDate, ShowsTheMomentInTheInterfaceLanguagesLocale)
{
    const InZone zone("UTC");
    const QDateTime moment = utc(10, 0);
    L::setCurrent(L::Language::En);
    const QString english = CoachText::date(u"2024-05-01T10:00:00"_s);
    EXPECT_EQ(english, Dates::abbreviatedMoment(moment.toLocalTime(), QLocale(u"en"_s)));
    L::setCurrent(L::Language::He);
    const QString hebrew = CoachText::date(u"2024-05-01T10:00:00Z"_s);
    EXPECT_EQ(hebrew, Dates::abbreviatedMoment(moment.toLocalTime(), QLocale(u"he"_s)));
    EXPECT_NE(english, hebrew);
    EXPECT_TRUE(english.contains(u"10:00"_s)) << english.toStdString();
}

} // namespace

} // namespace coach_text_test
