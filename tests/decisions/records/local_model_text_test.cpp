/*
 * Compares the texts shown for a local model's figures, rounds, host and status with exact strings
 * in English, Hebrew and Russian. Each row carries a language and a function; the single test body
 * sets the language, calls the function and compares, and teardown puts the language and default
 * locale back. Figures and raw names are expected inside invisible direction marks, while fixed
 * phrases stand without those isolates, so a mismatch may not be visible in printed text.
 */
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

#include "core/lang.h"
#include "decisions/records/local_model.h"
#include "decisions/records/local_model_text.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace local_model_text_test {

namespace {

// U+2066 opens a left-to-right isolate and U+2069 closes it. Neither character is visible, yet
// both count in the comparison.
QString ltr(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

// U+2067 opens a right-to-left isolate, closed by the same U+2069.
QString rtl(const QString &text)
{
    return QChar(0x2067) + text + QChar(0x2069);
}

// Shares its name with LocalModelText::round, so the rows spell that one out in full. Leaving the
// label out gives no label at all, which the rows tell apart from an empty one.
LocalModel::Benchmark round(const QString &version, std::optional<QString> label = std::nullopt)
{
    LocalModel::Benchmark benchmark {};
    benchmark.version = version;
    benchmark.label = std::move(label);
    return benchmark;
}

LocalModel modelWithStatus(std::optional<QString> status)
{
    LocalModel model {};
    model.name = u"nessa"_s;
    model.status = std::move(status);
    return model;
}

struct TextCase
{
    const char *name;
    L::Language language;
    // The text is a function and not a finished string because rows are built before the test body
    // has set the language. Calling it early would read the wrong language.
    std::function<QString()> text;
    QString expected;
};

class LocalModelTexts : public testing::TestWithParam<TextCase>
{
protected:
    // Both settings are process-wide, and one row changes the default locale inside its own
    // function, so each test restores them for the next.
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        QLocale::setDefault(QLocale::c());
    }
};

TEST_P(LocalModelTexts, ReadAsWritten)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(GetParam().text(), GetParam().expected);
}

using LocalModelText::host;
using LocalModelText::percent;
using LocalModelText::seconds;
using LocalModelText::status;
constexpr auto En = L::Language::En;
constexpr auto He = L::Language::He;
constexpr auto Ru = L::Language::Ru;

INSTANTIATE_TEST_SUITE_P(Percent, LocalModelTexts,
    testing::Values(TextCase {"tenth", En, [] { return percent(0.934); }, ltr(u"93.4%"_s)},
        TextCase {"zero", En, [] { return percent(0); }, ltr(u"0%"_s)},
        TextCase {"threshold", En, [] { return percent(0.995); }, ltr(u"100%"_s)},
        TextCase {"above_threshold", He, [] { return percent(0.996); }, ltr(u"100%"_s)},
        TextCase {"just_below", En, [] { return percent(0.99); }, ltr(u"99.0%"_s)},
        TextCase {"whole", Ru, [] { return percent(1); }, ltr(u"100%"_s)},
        TextCase {"tiny", En, [] { return percent(0.00004); }, ltr(u"0.0%"_s)},
        TextCase {"negative", En, [] { return percent(-0.25); }, ltr(u"-25.0%"_s)},
        // Every value from the threshold up goes without a decimal, however large.
        TextCase {"grouped", En, [] { return percent(12.5); }, ltr(u"1,250%"_s)},
        TextCase {"german_region", Ru,
            [] {
                // Even with German as the default locale the figure keeps its decimal point, so
                // the formatting must not follow QLocale's default.
                QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
                return percent(0.5);
            },
            ltr(u"50.0%"_s)},
        TextCase {"absent_en", En, [] { return percent(std::nullopt); }, u"Not measured"_s},
        TextCase {"absent_he", He, [] { return percent(std::nullopt); }, u"טרם נמדד"_s},
        TextCase {"absent_ru", Ru, [] { return percent(std::nullopt); }, u"Нет данных"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The unit is chosen from the unrounded value: 0.9996 is below one second, so its 999.6 ms rounds
// to "1000 ms" and does not turn into "1.0 s". Halves round up, 0.5 ms to 1 ms. A tiny negative
// shows no minus sign. The value -1e17 becomes -1e20 ms, which is outside the range of a 64-bit
// integer and must still print in full.
INSTANTIATE_TEST_SUITE_P(Seconds, LocalModelTexts,
    testing::Values(TextCase {"milliseconds", En, [] { return seconds(0.0834); }, ltr(u"83 ms"_s)},
        TextCase {"half_up", En, [] { return seconds(0.0005); }, ltr(u"1 ms"_s)},
        TextCase {"below_half", En, [] { return seconds(0.0004); }, ltr(u"0 ms"_s)},
        TextCase {"almost_a_second", He, [] { return seconds(0.9996); }, ltr(u"1000 ms"_s)},
        TextCase {"one_second", En, [] { return seconds(1); }, ltr(u"1.0 s"_s)},
        TextCase {"tenths", Ru, [] { return seconds(12.34); }, ltr(u"12.3 s"_s)},
        TextCase {"grouped", En, [] { return seconds(1234.5); }, ltr(u"1,234.5 s"_s)},
        TextCase {"negative_tiny", En, [] { return seconds(-0.0001); }, ltr(u"0 ms"_s)},
        TextCase {"far_negative", En, [] { return seconds(-1e17); }, ltr(u"-100000000000000000000 ms"_s)},
        TextCase {"absent", Ru, [] { return seconds(std::nullopt); }, u"Нет данных"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A built-in version wins over any label, then comes the label, then the raw version. The match is
// case-sensitive, so "Tuned" is shown raw. The isolate follows the label's own script and not the
// interface language: a Hebrew label is right to left under English. The Hebrew base phrase starts
// with U+200F because its first word is Latin and could otherwise set the direction of the line.
INSTANTIATE_TEST_SUITE_P(Round, LocalModelTexts,
    testing::Values(TextCase {"base_en", En, [] { return LocalModelText::round(round(u"base"_s)); },
                        u"Nessa as shipped, no training"_s},
        TextCase {"base_he", He, [] { return LocalModelText::round(round(u"base"_s)); },
            u"\u200FNessa כפי שהיא, בלי אימון"_s},
        TextCase {"base_ru", Ru, [] { return LocalModelText::round(round(u"base"_s)); },
            u"Nessa как есть, без обучения"_s},
        TextCase {"tuned_he", He, [] { return LocalModelText::round(round(u"tuned"_s)); },
            u"סבב 1: צעדי הטלפון שלנו"_s},
        TextCase {"tuned2_ru", Ru, [] { return LocalModelText::round(round(u"tuned2"_s)); },
            u"Раунд 2: похожие кнопки"_s},
        // A built-in round keeps its own name whatever label it carries.
        TextCase {"tuned3_labelled", En,
            [] { return LocalModelText::round(round(u"tuned3"_s, u"Big one"_s)); },
            u"Round 3: more layers, two passes"_s},
        TextCase {"labelled", He, [] { return LocalModelText::round(round(u"tuned4"_s, u"Round 4"_s)); },
            ltr(u"Round 4"_s)},
        TextCase {"hebrew_label", En, [] { return LocalModelText::round(round(u"tuned4"_s, u"סבב 4"_s)); },
            rtl(u"סבב 4"_s)},
        TextCase {"empty_label", En, [] { return LocalModelText::round(round(u"tuned4"_s, u""_s)); },
            ltr(QString())},
        TextCase {"no_label", En, [] { return LocalModelText::round(round(u"tuned4"_s)); }, ltr(u"tuned4"_s)},
        TextCase {"capital", En, [] { return LocalModelText::round(round(u"Tuned"_s)); }, ltr(u"Tuned"_s)}),
    [](const auto &row) { return std::string(row.param.name); });

// An unknown host is shown raw in a left-to-right isolate. For status, only the exact text
// "serving" means answering; "Serving", "paused" and no status at all share the other phrase.
INSTANTIATE_TEST_SUITE_P(HostAndStatus, LocalModelTexts,
    testing::Values(TextCase {"cpu_en", En, [] { return host(u"server-cpu"_s); }, u"Our server's CPU"_s},
        TextCase {"gpu_he", He, [] { return host(u"mac-mini-mps"_s); }, u"הגרפיקה של ה-Mac mini שלנו"_s},
        TextCase {"cpu_ru", Ru, [] { return host(u"server-cpu"_s); }, u"Процессор нашего сервера"_s},
        TextCase {"other_host", He, [] { return host(u"gpu-box"_s); }, ltr(u"gpu-box"_s)},
        TextCase {"serving_en", En, [] { return status(modelWithStatus(u"serving"_s)); },
            u"Answering on the phone, Rux backs it up"_s},
        TextCase {"serving_ru", Ru, [] { return status(modelWithStatus(u"serving"_s)); },
            u"Отвечает на телефоне, Rux страхует"_s},
        TextCase {"capital_serving", He, [] { return status(modelWithStatus(u"Serving"_s)); },
            u"מאומנת, עוד לא עונה בטלפון"_s},
        TextCase {"paused", Ru, [] { return status(modelWithStatus(u"paused"_s)); },
            u"Обучена, на телефоне пока не отвечает"_s},
        TextCase {"no_status", En, [] { return status(modelWithStatus(std::nullopt)); },
            u"Trained, not answering on the phone yet"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace local_model_text_test
