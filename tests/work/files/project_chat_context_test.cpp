/*
 * Checks how the server's reply about a chat's context is decoded and put into words. The first
 * half turns JSON into a ProjectChatContext and separates three outcomes: no context, a context
 * with fallbacks, and an error for the whole reply. The second half reads localizedSummary() and
 * localizedDetail() in English, Russian and Hebrew. Since the language is shared by the whole
 * process, each text test sets it through a guard that returns it to English.
 */
#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

#include "core/decode.h"
#include "core/lang.h"
#include "work/files/project_chat_context.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace project_chat_context_test_file {

namespace {

using Context = ProjectChatContext;

// Gives an empty optional for a JSON null and lets Decode::Error pass through for a malformed
// reply, so callers can tell the two apart.
std::optional<Context> decoded(const QByteArray &json)
{
    return decodeReply<ProjectChatContextReply>(json).context;
}

// Keeps a language for one scope. The destructor also runs when an ASSERT leaves the test early.
// It goes back to English and not to the language set before, so guards should not be nested.
class LanguageGuard
{
public:
    explicit LanguageGuard(L::Language language) { L::setCurrent(language); }
    ~LanguageGuard() { L::setCurrent(L::Language::En); }
};

// ---- decoding

struct ShapeCase
{
    const char *name;
    QByteArray json;
    // std::nullopt means that the reply held no context, while Context {} means that one came with
    // nothing filled in.
    std::optional<Context> expected;
};
class ContextShapes : public testing::TestWithParam<ShapeCase>
{
};

TEST_P(ContextShapes, DecodeWithTheirFallbacks)
{
    EXPECT_EQ(decoded(GetParam().json), GetParam().expected);
}

// The record expected from the "everything" reply. The reply's "extra" and "size" keys have no
// place here, as unknown keys are passed over.
Context full()
{
    Context context;
    context.counts = Context::Counts {3, 2};
    context.runtimeReady = true;
    context.status = u"ready"_s;
    context.mode = u"selected"_s;
    context.summary = u"Two of three."_s;
    context.revision = u"r7"_s;
    context.files = {{5, u"plan.pdf"_s, u"ready"_s, u"Full text extracted."_s, {u"One."_s, u"Two."_s}}};
    context.sources = {{u"s1"_s, u"Notes"_s, u"note"_s, u"ready"_s, u"Complete registered record."_s}};
    return context;
}

// Takes a plain function pointer, so the lambdas given to it cannot capture. Each case starts from
// the defaults and names only the field that differs.
Context with(void (*change)(Context &))
{
    Context context;
    change(context);
    return context;
}

// Absent and zero are kept apart: an empty counts object gives 0 of 0, while null leaves the
// counts unset. In the same way a false runtime_ready is stored, but null is not.
INSTANTIATE_TEST_SUITE_P(Rows, ContextShapes,
    testing::Values(ShapeCase {"null_reply_is_no_context", "null", std::nullopt},
        ShapeCase {"empty_object", "{}", Context {}},
        ShapeCase {"everything",
            R"({"counts":{"sources":3,"ready":2},"runtime_ready":true,"status":"ready","mode":"selected",
               "summary":"Two of three.","revision":"r7","extra":[1],
               "files":[{"id":5,"name":"plan.pdf","status":"ready","detail":"Full text extracted.",
                         "limitations":["One.","Two."],"size":9}],
               "sources":[{"id":"s1","name":"Notes","kind":"note","status":"ready",
                           "detail":"Complete registered record."}]})",
            full()},
        ShapeCase {"counts_empty_object_is_zero_of_zero", R"({"counts":{}})",
            with([](Context &c) { c.counts = Context::Counts {}; })},
        ShapeCase {"counts_null_is_absent", R"({"counts":null})", Context {}},
        ShapeCase {"runtime_ready_null_is_absent", R"({"runtime_ready":null})", Context {}},
        ShapeCase {"runtime_ready_false", R"({"runtime_ready":false})",
            with([](Context &c) { c.runtimeReady = false; })},
        ShapeCase {"lenient_nulls",
            R"({"status":null,"mode":null,"files":null,"sources":null,"summary":null})", Context {}},
        ShapeCase {"file_without_id_is_zero", R"({"files":[{"name":"a.txt"}]})", with([](Context &c) {
                       // A file without an id is kept under 0, and its missing texts stay empty.
                       c.files = {{0, u"a.txt"_s, {}, {}, {}}};
                   })},
        ShapeCase {"integral_double_id", R"({"files":[{"id":7.0}]})", with([](Context &c) {
                       // A number written as 7.0 counts as the whole number 7; the 1.5 in the
                       // failing cases below does not.
                       c.files = {{7, {}, {}, {}, {}}};
                   })}),
    [](const auto &row) { return std::string(row.param.name); });

struct WrongCase
{
    const char *name;
    QByteArray json;
};
class ContextWrongKinds : public testing::TestWithParam<WrongCase>
{
};

TEST_P(ContextWrongKinds, FailTheWholeReply)
{
    // One value of the wrong kind throws away the whole reply, however deep it sits; nothing is
    // kept from the fields that were right.
    EXPECT_THROW(decoded(GetParam().json), Decode::Error);
}

// Null is forgiven in many places, but another kind is never converted. The ids differ by list: a
// file's must be a number, so "7" fails, and a source's must be text, so 5 fails. In a list of
// texts one wrong element is enough, as in ["a",1].
INSTANTIATE_TEST_SUITE_P(Rows, ContextWrongKinds,
    testing::Values(WrongCase {"reply_number", "5"}, WrongCase {"reply_text", R"("ready")"},
        WrongCase {"reply_list", "[]"}, WrongCase {"reply_not_json", "{status"},
        WrongCase {"runtime_ready_text", R"({"runtime_ready":"yes"})"},
        WrongCase {"counts_number", R"({"counts":3})"},
        WrongCase {"counts_sources_text", R"({"counts":{"sources":"3"}})"},
        WrongCase {"counts_ready_fraction", R"({"counts":{"ready":1.5}})"},
        WrongCase {"status_number", R"({"status":1})"}, WrongCase {"mode_bool", R"({"mode":true})"},
        WrongCase {"summary_object", R"({"summary":{}})"}, WrongCase {"revision_number", R"({"revision":4})"},
        WrongCase {"files_object", R"({"files":{}})"}, WrongCase {"file_not_object", R"({"files":["a"]})"},
        WrongCase {"file_id_text", R"({"files":[{"id":"7"}]})"},
        WrongCase {"file_name_number", R"({"files":[{"name":7}]})"},
        WrongCase {"file_status_list", R"({"files":[{"status":[]}]})"},
        WrongCase {"file_detail_number", R"({"files":[{"detail":1}]})"},
        WrongCase {"file_limitations_text", R"({"files":[{"limitations":"x"}]})"},
        WrongCase {"file_limitation_number", R"({"files":[{"limitations":["a",1]}]})"},
        WrongCase {"sources_text", R"({"sources":"all"})"},
        WrongCase {"source_id_number", R"({"sources":[{"id":5}]})"},
        WrongCase {"source_kind_number", R"({"sources":[{"kind":3}]})"},
        WrongCase {"source_status_bool", R"({"sources":[{"status":false}]})"},
        WrongCase {"source_detail_list", R"({"sources":[{"detail":[]}]})"}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- texts

struct SummaryCase
{
    const char *name;
    L::Language language;
    QByteArray json;
    // The whole sentence, compared exactly, including its punctuation and spaces.
    QString expected;
};
class ContextSummary : public testing::TestWithParam<SummaryCase>
{
};

TEST_P(ContextSummary, ReadsTheCountsElseTheServersSentence)
{
    // Must stay a named object, so that the language still holds when the summary is read below.
    const LanguageGuard language(GetParam().language);
    const auto context = decoded(GetParam().json);
    // Stops the test here if there is no context, because the next line dereferences it.
    ASSERT_TRUE(context);
    EXPECT_EQ(context->localizedSummary(), GetParam().expected);
}

// Once counts are present the server's summary is ignored, even when they are empty and read as 0
// of 0. Only the exact mode "complete" picks the sentence about all text fitting; "Complete",
// "selected" and no mode give the other one. The numbers are printed as received, with no check
// against each other: 3000000000, too large for 32 bits, and -1 both appear. Without counts the
// server's sentence is shown untranslated in all three languages.
INSTANTIATE_TEST_SUITE_P(Rows, ContextSummary,
    testing::Values(SummaryCase {"no_counts_en", L::Language::En, R"({"summary":"Nine files ready."})",
                        u"Nine files ready."_s},
        SummaryCase {
            "no_counts_he", L::Language::He, R"({"summary":"Nine files ready."})", u"Nine files ready."_s},
        SummaryCase {
            "no_counts_ru", L::Language::Ru, R"({"summary":"Nine files ready."})", u"Nine files ready."_s},
        SummaryCase {"nothing", L::Language::En, "{}", QString()},
        SummaryCase {"zero_of_zero_no_mode", L::Language::En, R"({"counts":{"sources":0,"ready":0}})",
            u"Text prepared for 0 of 0 sources. Relevant sections are selected for each turn; the full "
            u"inventory stays available."_s},
        SummaryCase {"empty_counts", L::Language::En, R"({"counts":{},"mode":"complete","summary":"x"})",
            u"Text prepared for 0 of 0 sources. All prepared text fits in context."_s},
        SummaryCase {"hebrew_complete", L::Language::He,
            R"({"counts":{"sources":12,"ready":9},"mode":"complete"})",
            u"הוכן טקסט מ־9 מתוך 12 מקורות. כל הטקסט שהוכן נכנס להקשר."_s},
        SummaryCase {"hebrew_per_turn", L::Language::He,
            R"({"counts":{"sources":2,"ready":1},"mode":"selected"})",
            u"הוכן טקסט מ־1 מתוך 2 מקורות. לכל הודעה נבחרים הקטעים הרלוונטיים. רשימת המקורות המלאה נשארת "
            u"זמינה."_s},
        SummaryCase {"russian_complete", L::Language::Ru,
            R"({"counts":{"sources":4,"ready":4},"mode":"complete"})",
            u"Подготовлен текст из 4 из 4 источников. Весь подготовленный текст помещается в контекст."_s},
        SummaryCase {"russian_per_turn", L::Language::Ru, R"({"counts":{"sources":4,"ready":1}})",
            u"Подготовлен текст из 1 из 4 источников. Для каждого сообщения выбираются нужные разделы. "
            u"Полный список источников остаётся доступным."_s},
        SummaryCase {"capital_mode_is_other", L::Language::En,
            R"({"counts":{"sources":1,"ready":1},"mode":"Complete","summary":"ignored"})",
            u"Text prepared for 1 of 1 sources. Relevant sections are selected for each turn; the full "
            u"inventory stays available."_s},
        SummaryCase {"large_counts", L::Language::En,
            R"({"counts":{"sources":3000000000,"ready":-1},"mode":"complete"})",
            u"Text prepared for -1 of 3000000000 sources. All prepared text fits in context."_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct DetailCase
{
    const char *name;
    L::Language language;
    QString text;
    // Equal to the text itself wherever no translation applies.
    QString expected;
};
class ContextDetail : public testing::TestWithParam<DetailCase>
{
};

TEST_P(ContextDetail, TranslatesOnlyTheExactSentence)
{
    const LanguageGuard language(GetParam().language);
    // Needs no decoded context, only the sentence and the current language.
    EXPECT_EQ(ProjectChatContext::localizedDetail(GetParam().text), GetParam().expected);
}

// The match covers the whole sentence, so a missing full stop or a small first letter is enough to
// leave the text in English. An unknown sentence also comes back unchanged, so a new one from the
// server still shows, only untranslated.
INSTANTIATE_TEST_SUITE_P(Rows, ContextDetail,
    testing::Values(
        DetailCase {"english_as_sent", L::Language::En, u"Full text extracted."_s, u"Full text extracted."_s},
        DetailCase {"russian", L::Language::Ru, u"Full text extracted."_s, u"Текст извлечён полностью."_s},
        DetailCase {"hebrew", L::Language::He, u"Full text extracted."_s, u"הטקסט המלא חולץ."_s},
        DetailCase {"no_full_stop_ru", L::Language::Ru, u"Full text extracted"_s, u"Full text extracted"_s},
        DetailCase {"no_full_stop_he", L::Language::He, u"Full text extracted"_s, u"Full text extracted"_s},
        DetailCase {"other_case", L::Language::Ru, u"full text extracted."_s, u"full text extracted."_s},
        DetailCase {"unknown", L::Language::He, u"Scanned at 300 dpi."_s, u"Scanned at 300 dpi."_s},
        DetailCase {"empty", L::Language::Ru, QString(), QString()},
        DetailCase {"long_sentence_he", L::Language::He,
            u"All document text and spreadsheet cells extracted; embedded images are not visually interpreted."_s,
            u"כל טקסט המסמך ותאי הגיליון חולצו. התמונות המוטמעות דורשות בדיקה חזותית."_s},
        DetailCase {"recording_ru", L::Language::Ru,
            u"Original recording available. Its spoken and visual content has not been reviewed yet."_s,
            u"Оригинал записи доступен. Звук и изображение ещё не просмотрены."_s},
        DetailCase {
            "missing_he", L::Language::He, u"Registered original is missing."_s, u"קובץ המקור הרשום חסר."_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_chat_context_test_file
