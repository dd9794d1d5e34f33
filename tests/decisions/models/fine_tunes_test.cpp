#include "decisions/models/fine_tunes_view.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/bidi.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "decisions/learning_loops_view.h"
#include "decisions/link_catcher.h"
#include "decisions/models/fine_tune_card.h"
#include "decisions/models/fine_tunes_row.h"
#include "decisions/records/fine_tune_text.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/thin_bar.h"
#include "net/screen.h"
#include "app/session.h"
#include "support/thread_clock.h"
#include "support/decode_rows.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace fine_tunes_test {

namespace {

const QString finetunesPath = u"webapi/learning-loops/finetunes"_s;

// Wraps text in the left-to-right isolate marks the cards are expected to add. Empty text still
// yields the two marks, so ltr(QString()) is not equal to an empty string; the rows for missing
// values rely on that.
QString ltr(const QString &text)
{
    return QChar(Bidi::leftToRightIsolate) + text + QChar(Bidi::popIsolate);
}

// The same for right-to-left text. One Hebrew word is enough to need it, as in the metric label
// that starts with "Accuracy on".
QString rtl(const QString &text)
{
    return QChar(Bidi::rightToLeftIsolate) + text + QChar(Bidi::popIsolate);
}

// Puts the interface language back whatever a row switched it to.
class Languages : public testing::Test
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// The three optional forms are the input; the last three fields are what text() must return under
// each language. An unset form and an empty one are different inputs.
struct WordsCase
{
    const char *name;
    std::optional<QString> he;
    std::optional<QString> en;
    std::optional<QString> ru;
    QString inHebrew;
    QString inEnglish;
    QString inRussian;
};

class FineTuneWords : public Languages, public testing::WithParamInterface<WordsCase>
{
};

// Hebrew and Russian fall back to English, but English falls back to nothing. With only a Hebrew
// form, both the English and the Russian reader get an empty string.
TEST_P(FineTuneWords, TakeTheLanguageElseEnglishNeverHebrewForEnglish)
{
    // Filled by position: Hebrew, English, Russian. The other tests that build Words by hand
    // depend on the same order.
    const FineTunesPayload::Words words {GetParam().he, GetParam().en, GetParam().ru};
    L::setCurrent(L::Language::He);
    EXPECT_EQ(words.text(), GetParam().inHebrew);
    L::setCurrent(L::Language::En);
    EXPECT_EQ(words.text(), GetParam().inEnglish);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(words.text(), GetParam().inRussian);
}

// "empty_he_counts" shows that the fallback asks whether a form is present, not whether it has
// text: the empty Hebrew form wins over the English "a".
INSTANTIATE_TEST_SUITE_P(Forms, FineTuneWords,
    testing::Values(WordsCase {"all", u"א"_s, u"a"_s, u"б"_s, u"א"_s, u"a"_s, u"б"_s},
        WordsCase {"only_en", std::nullopt, u"a"_s, std::nullopt, u"a"_s, u"a"_s, u"a"_s},
        WordsCase {"only_he", u"א"_s, std::nullopt, std::nullopt, u"א"_s, QString(), QString()},
        WordsCase {"only_ru", std::nullopt, std::nullopt, u"б"_s, QString(), QString(), u"б"_s},
        WordsCase {"empty_he_counts", QString(), u"a"_s, std::nullopt, QString(), u"a"_s, u"a"_s},
        WordsCase {"none", std::nullopt, std::nullopt, std::nullopt, QString(), QString(), QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// A raw reply body and whether it must decode. The reason for a failure is not compared.
struct DecodeCase
{
    const char *name;
    QByteArray body;
    bool decodes;
};

class FineTunesDecoding : public testing::TestWithParam<DecodeCase>
{
};

// failureOf() gives the failure as text, so an empty result means the body decoded.
TEST_P(FineTunesDecoding, OneBadValueFailsTheWholeReply)
{
    const bool decoded = failureOf<FineTunesPayload>(GetParam().body).isEmpty();
    EXPECT_EQ(decoded, GetParam().decodes);
}

// The rows vary one value at a time. A null is accepted for `progress` but not for `models` or
// `status`, which must hold a value. Types are not converted: 1 is no boolean, 91 is no string and
// "4" is no number. A fault deep inside one metric or activity line still fails the reply.
INSTANTIATE_TEST_SUITE_P(Replies, FineTunesDecoding,
    testing::Values(DecodeCase {"only_empty_models", R"({"models":[]})", true},
        DecodeCase {"no_models", R"({"rule":{"en":"r"}})", false},
        DecodeCase {"null_models", R"({"models":null})", false},
        DecodeCase {"bare_model", R"({"models":[{"id":"m","name":"n","status":"serving"}]})", true},
        DecodeCase {"model_without_status", R"({"models":[{"id":"m","name":"n"}]})", false},
        DecodeCase {"null_status", R"({"models":[{"id":"m","name":"n","status":null}]})", false},
        DecodeCase {"model_without_id", R"({"models":[{"name":"n","status":"serving"}]})", false},
        DecodeCase {"progress_without_needed",
            R"({"models":[{"id":"m","name":"n","status":"s","progress":{"done":3}}]})", false},
        DecodeCase {
            "null_progress", R"({"models":[{"id":"m","name":"n","status":"s","progress":null}]})", true},
        DecodeCase {
            "rux_labels_as_one", R"({"models":[{"id":"m","name":"n","status":"s","rux_labels":1}]})", false},
        DecodeCase {"metric_without_label",
            R"({"models":[{"id":"m","name":"n","status":"s","metrics":[{"ours":"1%"}]}]})", false},
        DecodeCase {"number_as_value",
            R"({"models":[{"id":"m","name":"n","status":"s","metrics":[{"label":{},"ours":91}]}]})", false},
        DecodeCase {"quoted_count", R"({"models":[],"counts":{"models":"4"}})", false},
        DecodeCase {"words_of_a_number", R"({"models":[],"rule":{"en":3}})", false},
        DecodeCase {"activity_of_strings",
            R"({"models":[{"id":"m","name":"n","status":"s","activity":["a"]}]})", false}),
    [](const auto &row) { return std::string(row.param.name); });

// A plain test beside the table of the same name; googletest lists the table's rows under the
// "Replies/" prefix, so the two do not clash. It checks that absent parts stay unset instead of
// being filled with defaults.
TEST(FineTunesDecoding, AReplyOfOnlyModelsHasNoRuleAndNoCounts)
{
    const FineTunesPayload page = decodeReply<FineTunesPayload>(R"({"models":[]})");
    EXPECT_FALSE(page.rule);
    EXPECT_TRUE(page.models.isEmpty());
    EXPECT_FALSE(page.counts);
}

// One status word with its text in two languages and its tone.
struct StatusCase
{
    const char *name;
    QString word;
    QString english;
    QString hebrew;
    // A function and not a value, so the skin and ink are asked when the test runs and not when
    // the table is built.
    std::function<Tone()> tone;
};

class FineTuneStatus : public Languages, public testing::WithParamInterface<StatusCase>
{
};

// The first two checks need English to be current already, since the fixture restores the language
// after a test but does not set it before one.
TEST_P(FineTuneStatus, ExactWordsGiveTheirTextAndTone)
{
    EXPECT_EQ(FineTuneText::status(GetParam().word), GetParam().english);
    EXPECT_EQ(FineTuneText::tone(GetParam().word), GetParam().tone());
    L::setCurrent(L::Language::He);
    EXPECT_EQ(FineTuneText::status(GetParam().word), GetParam().hebrew);
}

// Matching is exact, including case: "Serving" is treated like the unknown "warming", so it is
// shown as sent, stays untranslated in Hebrew and takes the accent2 tone. An empty word stays
// empty and takes that tone too.
INSTANTIATE_TEST_SUITE_P(Words, FineTuneStatus,
    testing::Values(
        StatusCase {"serving", u"serving"_s, u"Serving"_s, u"עובד בפועל"_s, [] { return Ink::green(); }},
        StatusCase {"shadow", u"shadow"_s, u"Shadow"_s, u"בצל"_s, [] { return Ink::amber(); }},
        StatusCase {
            "published", u"published"_s, u"Published"_s, u"פורסם"_s, [] { return Skins::current().accent; }},
        StatusCase {"offline", u"offline"_s, u"Tested, not live"_s, u"נבדק, לא רץ"_s,
            [] { return Skins::current().accent2; }},
        StatusCase {
            "collecting", u"collecting"_s, u"Collecting"_s, u"אוסף נתונים"_s, [] { return Ink::amber(); }},
        StatusCase {"retired", u"retired"_s, u"Retired"_s, u"הוחלף"_s, [] { return Skins::current().faint; }},
        StatusCase {"capital_serving", u"Serving"_s, u"Serving"_s, u"Serving"_s,
            [] { return Skins::current().accent2; }},
        StatusCase {
            "unknown", u"warming"_s, u"warming"_s, u"warming"_s, [] { return Skins::current().accent2; }},
        StatusCase {"empty", QString(), QString(), QString(), [] { return Skins::current().accent2; }}),
    [](const auto &row) { return std::string(row.param.name); });

// An optional label and the sentence expected for it in English and in Russian.
struct SourceCase
{
    const char *name;
    std::optional<QString> label;
    QString english;
    QString russian;
};

class FineTuneSource : public Languages, public testing::WithParamInterface<SourceCase>
{
};

TEST_P(FineTuneSource, NamesWhereTheLabelsComeFrom)
{
    EXPECT_EQ(FineTuneText::source(GetParam().label), GetParam().english);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(FineTuneText::source(GetParam().label), GetParam().russian);
}

// Three exact words have a sentence of their own. An unset label, an unknown word and a
// differently cased "Outcome" share the sentence about Rux's answers.
INSTANTIATE_TEST_SUITE_P(Labels, FineTuneSource,
    testing::Values(
        SourceCase {"none", std::nullopt, u"Learned from Rux's answers"_s, u"Учится на ответах Rux"_s},
        SourceCase {"outcome", u"outcome"_s, u"Learned from real outcomes"_s, u"Учится на реальных итогах"_s},
        SourceCase {"public", u"public"_s, u"Learned from public labeled data"_s,
            u"Учится на публичных размеченных данных"_s},
        SourceCase {"owner", u"owner"_s, u"Learned from your verdicts"_s, u"Учится на ваших вердиктах"_s},
        SourceCase {
            "capital_outcome", u"Outcome"_s, u"Learned from Rux's answers"_s, u"Учится на ответах Rux"_s},
        SourceCase {"other", u"crowd"_s, u"Learned from Rux's answers"_s, u"Учится на ответах Rux"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The starting point for the card tests. It sets just id, name and status, so any further part on
// a card comes from what the test itself added.
FineTunesPayload::Model bare()
{
    FineTunesPayload::Model model;
    model.id = u"m1"_s;
    model.name = u"Lead sorter"_s;
    model.status = u"serving"_s;
    return model;
}

// Collects the text of the labels with this object name at any depth, in the order findChildren
// returns them, so comparing with a list checks order and repeats as well. A null name matches
// every label, which the progress test uses to search the whole card.
QStringList texts(const QWidget *widget, const QString &name)
{
    QStringList out;
    for (const QLabel *label : widget->findChildren<QLabel *>(name))
        out << label->text();
    return out;
}

TEST(FineTuneCardLook, AModelOfIdNameAndStatusShowsHeaderAndSourceOnly)
{
    const FineTuneCard card(bare());
    EXPECT_EQ(card.objectName(), u"finetunes.model.m1"_s);
    EXPECT_EQ(texts(&card, u"finetunes.name"_s), QStringList {ltr(u"Lead sorter"_s)});
    EXPECT_EQ(card.findChild<Pill *>(u"finetunes.status"_s)->text(), u"Serving"_s);
    EXPECT_EQ(texts(&card, u"finetunes.source"_s), QStringList {u"Learned from Rux's answers"_s});
    // These parts must not exist at all; a hidden widget would still be found by name and fail the
    // check. The streamed name tells which part was present.
    for (const char *absent : {"finetunes.progress", "finetunes.metrics", "finetunes.activity",
             "finetunes.next", "finetunes.base", "finetunes.trained", "finetunes.link"})
        EXPECT_EQ(card.findChild<QWidget *>(QString::fromLatin1(absent)), nullptr) << absent;
}

TEST(FineTuneCardLook, ALabelOfTheEnginesAnswersTurnsTheSourceAmber)
{
    FineTunesPayload::Model model = bare();
    model.label = u"outcome"_s;
    // Resolved to plain colours so that they can be compared with the label's palette.
    const QColor green = Ink::green().resolve();
    const QColor amber = Ink::amber().resolve();
    {
        const FineTuneCard card(model);
        EXPECT_EQ(
            card.findChild<QLabel *>(u"finetunes.source"_s)->palette().color(QPalette::WindowText), green);
    }
    // The label stays "outcome" and only this flag changes, so the amber comes from the flag
    // alone. The wording must remain the one for real outcomes.
    model.ruxLabels = true;
    const FineTuneCard card(model);
    auto *source = card.findChild<QLabel *>(u"finetunes.source"_s);
    EXPECT_EQ(source->text(), u"Learned from real outcomes"_s);
    EXPECT_EQ(source->palette().color(QPalette::WindowText), amber);
}

// Counts as a reply could send them, and the filled share of the bar. An unset share means that no
// bar may be shown.
struct ProgressCase
{
    const char *name;
    qint64 done;
    qint64 needed;
    std::optional<double> share;
};

class FineTuneProgress : public testing::TestWithParam<ProgressCase>
{
};

TEST_P(FineTuneProgress, FillsDoneOfNeededAndHidesWithoutANeed)
{
    FineTunesPayload::Model model = bare();
    model.progress = FineTunesPayload::Progress {GetParam().done, GetParam().needed};
    const FineTuneCard card(model);
    auto *bar = card.findChild<ThinBar *>(u"finetunes.progress.bar"_s);
    // Checks both directions: a bar where none belongs fails just like a missing one. Rows without
    // a bar then end here, before the pointer is used.
    ASSERT_EQ(bar != nullptr, GetParam().share.has_value());
    if (!bar)
        return;
    EXPECT_DOUBLE_EQ(bar->fraction(), *GetParam().share);
    EXPECT_TRUE(texts(&card, QString())
                    .contains(QString::number(GetParam().done) + u" of "_s
                        + QString::number(GetParam().needed) + u" positive answers for training"_s));
}

// 140 of 400 gives 0.35. 12 of 10 would be 1.2 and is cut to 1.0, and -4 of 10 would be -0.4 and
// is raised to 0.0. A need of 0 or -3 gives no meaningful share, so the bar is left out.
INSTANTIATE_TEST_SUITE_P(Counts, FineTuneProgress,
    testing::Values(ProgressCase {"over", 12, 10, 1.0}, ProgressCase {"part", 140, 400, 0.35},
        ProgressCase {"none_needed", 5, 0, std::nullopt}, ProgressCase {"negative_need", 5, -3, std::nullopt},
        ProgressCase {"negative_done", -4, 10, 0.0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(FineTuneCardLook, TheMetricTableShowsValuesAsSentWithADashForNoEngineValue)
{
    FineTunesPayload::Model model = bare();
    // Each metric is filled by position: label, own value, Rux's value, note. The second has no
    // value from Rux and the third no own value, so both kinds of gap are covered.
    model.metrics = QList<FineTunesPayload::Metric> {
        {{std::nullopt, u"Accuracy on מקרים"_s, std::nullopt}, u"91.2%"_s, u"88.4%"_s, std::nullopt},
        {{std::nullopt, u"Cost"_s, std::nullopt}, u"$0.02"_s, std::nullopt,
            FineTunesPayload::Words {std::nullopt, u"per 1,000"_s, std::nullopt}},
        {{std::nullopt, u"Speed"_s, std::nullopt}, std::nullopt, u"1.8 s"_s, std::nullopt}};
    const FineTuneCard card(model);
    EXPECT_EQ(texts(&card, u"finetunes.metric.label"_s),
        (QStringList {rtl(u"Accuracy on מקרים"_s), ltr(u"Cost"_s), ltr(u"Speed"_s)}));
    // The two gaps look different: a missing own value leaves an empty cell, while a missing value
    // from Rux shows a dash. The cell exists in both cases, which keeps the columns aligned with
    // the labels.
    EXPECT_EQ(texts(&card, u"finetunes.metric.ours"_s),
        (QStringList {ltr(u"91.2%"_s), ltr(u"$0.02"_s), ltr(QString())}));
    EXPECT_EQ(texts(&card, u"finetunes.metric.rux"_s),
        (QStringList {ltr(u"88.4%"_s), ltr(u"-"_s), ltr(u"1.8 s"_s)}));
    // Notes get a label only where one was sent, so three metrics give one entry here and not
    // three.
    EXPECT_EQ(texts(&card, u"finetunes.metric.note"_s), QStringList {ltr(u"per 1,000"_s)});
}

// The list is set but empty here; the test of the bare model covers a list that was never set.
// Both must leave out the table.
TEST(FineTuneCardLook, NoMetricsOrAnEmptyListShowsNoTable)
{
    FineTunesPayload::Model model = bare();
    model.metrics = QList<FineTunesPayload::Metric> {};
    EXPECT_EQ(FineTuneCard(model).findChild<QWidget *>(u"finetunes.metrics"_s), nullptr);
}

TEST(FineTuneCardLook, ActivityLinesStayInOrderAndRepeat)
{
    FineTunesPayload::Model model = bare();
    const FineTunesPayload::Words same {std::nullopt, u"Answered 3"_s, std::nullopt};
    // The repeated line must appear twice, so lines may not be merged by their text. The third
    // line has only a Hebrew form and would be empty in English.
    model.activity = QList<FineTunesPayload::Words> {same, same, {u"טעה"_s, std::nullopt, std::nullopt}};
    model.base = u"qwen2.5-1.5b"_s;
    model.trained = u"2026-12-14 03:10"_s;
    // The card takes its words while it is built, so Hebrew is needed just for the constructor.
    // English is put back by hand right after, because this test has no fixture to do it; the
    // texts on the card stay as they were built.
    L::setCurrent(L::Language::He);
    const FineTuneCard card(model);
    L::setCurrent(L::Language::En);
    EXPECT_EQ(texts(&card, u"finetunes.activity"_s),
        (QStringList {ltr(u"Answered 3"_s), ltr(u"Answered 3"_s), rtl(u"טעה"_s)}));
    EXPECT_EQ(texts(&card, u"finetunes.base"_s), QStringList {ltr(u"qwen2.5-1.5b"_s)});
    EXPECT_EQ(texts(&card, u"finetunes.trained"_s), QStringList {ltr(u"2026-12-14 03:10"_s)});
}

// An address as the service might send it, and whether the card may offer it.
struct LinkCase
{
    const char *name;
    QString link;
    bool shown;
};

class FineTuneLink : public testing::TestWithParam<LinkCase>
{
};

// The service's link goes to the desktop only as a web address; any other scheme shows nothing.
TEST_P(FineTuneLink, OpensOnlyWebAddresses)
{
    // Has to exist before the click, so that the opened address ends up in `taken`.
    LinkCatcher catcher;
    FineTunesPayload::Model model = bare();
    model.link = GetParam().link;
    const FineTuneCard card(model);
    auto *link = card.findChild<QAbstractButton *>(u"finetunes.link"_s);
    // For a refused address the button must be absent, not just disabled, and the row is done at
    // that point.
    ASSERT_EQ(link != nullptr, GetParam().shown);
    if (!link)
        return;
    EXPECT_EQ(link->accessibleName(), u"Open source on GitHub"_s);
    link->click();
    // Comparing the whole list shows that one click opens exactly one address, and that it is the
    // one from the model.
    EXPECT_EQ(catcher.taken, QList<QUrl> {QUrl(GetParam().link)});
}

INSTANTIATE_TEST_SUITE_P(Addresses, FineTuneLink,
    testing::Values(LinkCase {"https", u"https://github.com/example/lead-sorter"_s, true},
        LinkCase {"http_elsewhere", u"http://code.example.org/m"_s, true},
        LinkCase {"custom_scheme", u"shipit://open/reply-tone"_s, false},
        LinkCase {"file", u"file:///etc/passwd"_s, false},
        LinkCase {"javascript", u"javascript:alert(1)"_s, false}, LinkCase {"no_host", u"https://"_s, false},
        LinkCase {"unreadable", u"https://exa mple.com/%zz"_s, false},
        LinkCase {"words", u"our page"_s, false}, LinkCase {"empty", QString(), false}),
    [](const auto &row) { return std::string(row.param.name); });

// A language and the complete summary sentence expected in it.
struct SummaryCase
{
    const char *name;
    L::Language language;
    QString sentence;
};

class FineTunesSummary : public Languages, public testing::WithParamInterface<SummaryCase>
{
};

// The counts 3, 1 and 0 all differ, so a translation that swaps two places fails.
TEST_P(FineTunesSummary, PutsTheThreeCountsInTheirPlaces)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(FineTunesRow::summary(3, 1, 0), GetParam().sentence);
}

INSTANTIATE_TEST_SUITE_P(Languages, FineTunesSummary,
    testing::Values(
        SummaryCase {"en", L::Language::En,
            u"3 models, 1 serving, 0 learning from real outcomes or public data. Each one's accuracy "
            u"against Rux."_s},
        SummaryCase {"he", L::Language::He,
            u"3 מודלים, 1 עובד בפועל, 0 לומדים מתוצאה אמיתית או מנתונים ציבוריים. הדיוק של כל אחד מול Rux."_s},
        SummaryCase {"ru", L::Language::Ru,
            u"3 модели, 1 в работе, 0 учатся на реальных итогах или публичных данных. Точность каждой против Rux."_s}),
    [](const auto &row) { return std::string(row.param.name); });

class FineTunesPage : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The order matters: the window goes first with its children, then widgets waiting in
        // deleteLater() are really deleted, and only then does the base class take down what the
        // page was using. Without the explicit send, deferred deletions could outlive the test.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Just one test here names a defaults file; clearing it in the fixture covers that test
        // even when it stops early.
        Defaults::useFileForTesting(QString());
        SignedInTest::TearDown();
    }
    // An ASSERT in here ends this helper but not the test that called it. That is why tests check
    // the feed's value or failure again after the call.
    void show(int width = 560, int height = 2400)
    {
        window = std::make_unique<QWidget>();
        page = new FineTunesView;
        stack = new PageStack(page, FineTuneText::title(), u"finetunes"_s, window.get());
        window->resize(width, height);
        stack->resize(width, height);
        window->show();
        // Waits for the load to end, not to succeed, so refused and broken replies can use the
        // same helper.
        ASSERT_TRUE(waitUntil([this] { return !page->feed().loading(); }));
        // The rows are placed on the turn after the page arrives.
        ASSERT_TRUE(waitUntil([this] {
            return page->keys().isEmpty() || page->findChild<QWidget *>(page->keys().constFirst());
        }));
    }
    Standin &server() { return SignedInTest::standin(); }

    // Owns the widgets. The two pointers below are QPointers, so they turn null when the window is
    // destroyed instead of dangling.
    std::unique_ptr<QWidget> window;
    QPointer<FineTunesView> page;
    QPointer<PageStack> stack;
};

TEST_F(FineTunesPage, TheOwnerReadsTheRuleAndEveryModelInOrder)
{
    signInOwner();
    show();
    ASSERT_TRUE(page->feed().value());
    // The rule comes first, then one "model." key with the id for each model, in the order of the
    // reply.
    EXPECT_EQ(page->keys(),
        (QStringList {u"rule"_s, u"model.lead-sorter"_s, u"model.reply-tone"_s, u"model.invoice-check"_s,
            u"model.meeting-slot"_s}));
    // The card of the last model is awaited because show() returns as soon as the first row
    // exists.
    ASSERT_TRUE(
        waitUntil([this] { return page->findChild<FineTuneCard *>(u"finetunes.model.meeting-slot"_s); }));
    EXPECT_NE(page->findChild<QWidget *>(u"finetunes.rule"_s), nullptr);
    EXPECT_EQ(texts(page, u"finetunes.rule.text"_s),
        QStringList {ltr(u"Every model is measured against Rux on the same held-out cases."_s)});
    // The custom scheme of one model shows no link; the https one does.
    EXPECT_NE(page->findChild<FineTuneCard *>(u"finetunes.model.lead-sorter"_s)
                  ->findChild<QWidget *>(u"finetunes.link"_s),
        nullptr);
    EXPECT_EQ(page->findChild<FineTuneCard *>(u"finetunes.model.reply-tone"_s)
                  ->findChild<QWidget *>(u"finetunes.link"_s),
        nullptr);
    EXPECT_NE(page->findChild<FineTuneCard *>(u"finetunes.model.invoice-check"_s)
                  ->findChild<QWidget *>(u"finetunes.progress"_s),
        nullptr);
}

// A refusal must leave no trace of the content: the failure text is set, and there is no value, no
// key and no card.
TEST_F(FineTunesPage, AMemberSeesTheRefusalInPlaceOfTheContent)
{
    signIn(u"member"_s);
    show();
    EXPECT_FALSE(page->screen()->failure().isEmpty());
    EXPECT_FALSE(page->feed().value());
    EXPECT_TRUE(page->keys().isEmpty());
    EXPECT_EQ(page->findChild<FineTuneCard *>(), nullptr);
}

// A reply body, the row keys it must give and the texts of the rule. An empty `rule` list means
// there is no rule label, while a list with ltr(QString()) means there is one without words.
struct PageShapeCase
{
    const char *name;
    QByteArray body;
    QStringList keys;
    QStringList rule;
};

class FineTunesShape : public FineTunesPage, public testing::WithParamInterface<PageShapeCase>
{
};

TEST_P(FineTunesShape, ShowsWhatTheReplyHolds)
{
    server().answer(finetunesPath, 200, GetParam().body, "application/json", -1);
    show();
    ASSERT_TRUE(page->feed().value());
    EXPECT_TRUE(page->screen()->failure().isEmpty());
    EXPECT_EQ(page->keys(), GetParam().keys);
    EXPECT_EQ(texts(page, u"finetunes.rule.text"_s), GetParam().rule);
}

// A rule object without any language form still gets its row, with empty text. In "two_models" the
// ids come as b, then a, and must stay that way, so the page may not sort them.
INSTANTIATE_TEST_SUITE_P(Replies, FineTunesShape,
    testing::Values(PageShapeCase {"nothing", R"({"models":[]})", {}, {}},
        PageShapeCase {"rule_only", R"({"rule":{"en":"Measured alike"},"models":[]})", {u"rule"_s},
            {ltr(u"Measured alike"_s)}},
        PageShapeCase {"rule_of_no_form", R"({"rule":{},"models":[]})", {u"rule"_s}, {ltr(QString())}},
        PageShapeCase {"two_models",
            R"({"models":[{"id":"b","name":"B","status":"shadow"},{"id":"a","name":"A","status":"retired"}]})",
            {u"model.b"_s, u"model.a"_s}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(FineTunesPage, TheRefreshLoadsThePageAgain)
{
    server().answer(finetunesPath, 200, R"({"models":[]})", "application/json", 1);
    show();
    ASSERT_TRUE(page->feed().value());
    EXPECT_TRUE(page->keys().isEmpty());
    // Set only after the empty page was checked, so the new key can come from nothing but the
    // refresh.
    server().answer(finetunesPath, 200, R"({"models":[{"id":"n","name":"N","status":"serving"}]})",
        "application/json", 1);
    // The keys are compared straight after this, without another wait, so the refreshed page has
    // to be in place once the task is done.
    run(page->screen()->refresh());
    EXPECT_EQ(page->keys(), QStringList {u"model.n"_s});
}

TEST_F(FineTunesPage, ABrokenReplyShowsTheDecodingFailure)
{
    // The number 1 stands where a boolean belongs. The model's id, name and status are fine, yet
    // the page must show the failure and not a partial list.
    server().answer(finetunesPath, 200, R"({"models":[{"id":"m","name":"n","rux_labels":1,"status":"s"}]})",
        "application/json", -1);
    show();
    EXPECT_FALSE(page->feed().value());
    EXPECT_FALSE(page->screen()->failure().isEmpty());
}

// Guards against slow drawing with 200 models of 200 metrics, 40,000 metrics in one reply.
TEST_F(FineTunesPage, TwoHundredModelsOfTwoHundredMetricsDrawWithoutAFreeze)
{
    QByteArray models;
    for (int m = 0; m < 200; ++m) {
        QByteArray metrics;
        // The comma goes in front of each entry but the first, which keeps the array valid JSON
        // without trimming at the end.
        for (int r = 0; r < 200; ++r)
            metrics += (r ? "," : "") + QByteArray(R"({"label":{"en":"Metric )") + QByteArray::number(r)
                + R"("},"ours":"91%","rux":"88%"})";
        // The raw string needs the x delimiter: its text contains a closing bracket followed by a
        // quote, in alert(1)", which would end a plain raw string too early.
        models += (m ? "," : "") + QByteArray(R"({"id":"m)") + QByteArray::number(m)
            + R"x(","name":"Model","status":"serving","link":"javascript:alert(1)","metrics":[)x" + metrics
            + "]}";
    }
    server().answer(finetunesPath, 200, R"({"models":[)" + models + "]}", "application/json", -1);
    // Started after the body is built, so the long loops above do not count towards the limit.
    const ThreadClock clock; // this thread's own time: a crowded machine adds nothing to it
    show(560, 900);
    ASSERT_TRUE(page->feed().value());
    EXPECT_EQ(page->keys().size(), 200);
    EXPECT_NE(page->findChild<FineTuneCard *>(u"finetunes.model.m0"_s), nullptr);
    // Every model carries a script address, so one link found anywhere on the page means the check
    // on the scheme was passed by.
    EXPECT_EQ(page->findChild<QWidget *>(u"finetunes.link"_s), nullptr);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(FineTunesPage, TheOwnersListRowOpensThePage)
{
    // Set before the list view is created, so the view works with a file in the test's own folder;
    // TearDown() clears it again.
    Defaults::useFileForTesting(dataFolder() + u"/defaults.ini"_s);
    signInOwner();
    window = std::make_unique<QWidget>();
    auto *list = new LearningLoopsView;
    stack = new PageStack(list, LearningLoopsView::title(), u"learning-loops"_s, window.get());
    window->resize(560, 3000);
    stack->resize(560, 3000);
    window->show();
    // A value alone is not enough: the row is read only after any refresh still under way has
    // ended.
    ASSERT_TRUE(waitUntil([list] { return list->feed().value() && !list->refreshing(); }));
    auto *row = list->findChild<FineTunesRow *>(u"learning-loops.finetunes"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QLabel *>(u"finetunes-row.summary"_s)->text(), FineTunesRow::summary(4, 1, 2));
    row->click();
    // The list is the root at depth 0, so 1 means the click opened exactly one page on top of it.
    ASSERT_EQ(stack->depth(), 1);
    // This page was made by the row and not by show(), so the fixture's pointer is set here. The
    // cast gives null if some other kind of page was opened.
    page = qobject_cast<FineTunesView *>(stack->current());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(stack->title(), u"Decision Models Fine-Tunes"_s);
    ASSERT_TRUE(waitUntil([this] { return page->feed().value() != nullptr; }));
    // The rule and the four models make five keys, which agrees with the 4 in the row's summary.
    EXPECT_EQ(page->keys().size(), 5);
}

class FineTunesShots : public FineTunesPage, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(FineTunesShots, ThePage)
{
    // Checked before the sign-in and the page load, so a normal run skips this without doing that
    // work.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    signInOwner();
    const Shots shots(GetParam(), u"decisions-finetunes"_s);
    show(600, 2200);
    // Waits for the last model's card, so the picture does not show a half-filled page.
    ASSERT_TRUE(
        waitUntil([this] { return page->findChild<FineTuneCard *>(u"finetunes.model.meeting-slot"_s); }));
    shots.save(*stack, u"page"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, FineTunesShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace fine_tunes_test
