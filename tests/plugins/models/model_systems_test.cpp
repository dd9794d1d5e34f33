#include "plugins/models/model_systems_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core/lang.h"
#include "core/plugin_text.h"
#include "core/rux_kind.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "net/api.h"
#include "net/screen.h"
#include "plugins/models/model_systems_detail.h"
#include "plugins/models/model_systems_text.h"
#include "plugins/models/plugin_neighbours.h"
#include "plugins/records/plugin_records.h"
#include "plugins/plugins_view.h"
#include "standin/plugins/plugins_payload_routes.h"
#include "support/thread_clock.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/shown_texts.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace model_systems_test {

namespace {

using Stats = ModelSystems::Stats;
using System = ModelSystems::System;

// Invisible direction marks, spelled by code point so that they can be seen in the source: the
// expected strings below must match the widgets' texts character for character, marks included.
const QString lri(QChar(0x2066));
const QString pdi(QChar(0x2069));
const QString rlm(QChar(0x200F));
const QString payloadPath = u"webapi/plugins"_s;

// Expected form of a text that is shown inside a left-to-right isolate. Forgetting it makes a
// comparison fail although both strings look the same when printed.
QString isolated(const QString &text)
{
    return lri + text + pdi;
}

// Malformed JSON does not fail here: Qt then gives a null document, whose object is empty. A typo
// in a literal therefore shows up later, as a record with missing fields.
QJsonObject objectOf(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Goes through the real decoder, so tests that start here cover the JSON key names as well as the
// widgets.
System systemOf(const char *json)
{
    return System::decode(Json(objectOf(json)));
}

ModelSystems::Family familyOf(const char *json)
{
    return ModelSystems::Family::decode(Json(objectOf(json)));
}

ModelSystems blockOf(const char *json)
{
    return ModelSystems::decode(Json(objectOf(json)));
}

// A system with only its required fields, named "S".
System plainSystem(const QString &id, const QString &family, const QString &label)
{
    // Stats, files and the other optional parts stay at their defaults; a test sets just the one
    // it is about.
    System system;
    system.id = id;
    system.family = family;
    system.name = u"S"_s;
    system.what = u"what"_s;
    system.model = u"m"_s;
    system.modelLabel = label;
    return system;
}

Stats statsOf(const char *json)
{
    return Stats::decode(Json(objectOf(json)));
}

// The colour a widget paints its glyphs or symbol in: the pixel farthest from the ground it is
// drawn on (its corner), which is a fully covered one, not a soft edge.
QColor ink(QWidget *widget)
{
    // One fixed pixel format gives the corner and the glyph pixels the same kind of channels to
    // compare.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The corner counts as bare ground. A widget that painted over its top left pixel would have
    // its own colour taken for the ground.
    const QColor ground = image.pixelColor(0, 0);
    const auto distance = [&ground](const QColor &pixel) {
        return std::abs(pixel.red() - ground.red()) + std::abs(pixel.green() - ground.green())
            + std::abs(pixel.blue() - ground.blue()) + std::abs(pixel.alpha() - ground.alpha());
    };
    // Starting from the ground means a widget that paints nothing returns the ground colour.
    QColor best = ground;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Strictly greater, so the first of several equally distant pixels is kept.
            if (distance(pixel) > distance(best))
                best = pixel;
        }
    return best;
}

// Whether a widget paints in `tone`, laid over the ground it is drawn on (a tone may be see-through).
bool paints(QWidget *widget, const Tone &tone)
{
    const QColor ground = widget->grab().toImage().pixelColor(0, 0);
    const QColor over = tone.resolve();
    const double a = over.alphaF();
    // Plain source-over blending, channel by channel. With alpha 0.25, a channel of 1.0 over a
    // ground of 0.2 gives 1.0 * 0.25 + 0.2 * 0.75 = 0.4, and this is what the pixel should show
    // rather than the tone's own 1.0.
    const QColor expected = QColor::fromRgbF(float(over.redF() * a + ground.redF() * (1 - a)),
        float(over.greenF() * a + ground.greenF() * (1 - a)),
        float(over.blueF() * a + ground.blueF() * (1 - a)));
    const QColor found = ink(widget);
    // Up to 8 steps of 255 per channel are let through, which leaves room for rounding in the
    // blend and in the drawing. Alpha is not compared, since the expected colour is already
    // opaque.
    const bool same = std::abs(found.red() - expected.red()) <= 8
        && std::abs(found.green() - expected.green()) <= 8 && std::abs(found.blue() - expected.blue()) <= 8;
    // A bool tells gtest nothing about colours, so a mismatch prints both of them beside the
    // failed expectation.
    if (!same)
        std::cout << "paints " << found.name().toStdString() << ", expected " << expected.name().toStdString()
                  << "\n";
    return same;
}

// A section shown on its own, once its family cards are made.
bool cardsMade(const QWidget *section)
{
    // The cards are not there right after the constructor, so this polls. The search goes through
    // all descendants, which lets a caller pass a window that merely contains the section.
    return waitUntil([section] { return section->findChild<ModelFamilyCard *>() != nullptr; });
}

// Every test puts the language and direction back.
class ModelSystemsTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Widgets go before the language changes, so none of them is alive to react to the switch.
        shown.reset();
        // Carries out pending deleteLater() calls now; otherwise objects of this test could still
        // be around while the next one runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // Shows a widget in a window of a realistic width.
    template <typename W> W *show(W *widget, int width = 520)
    {
        // Replacing the window destroys the previous one together with the widget inside it, as
        // the layout made the window its parent. After a second call in the same test, pointers
        // from the first are dead.
        shown = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(shown.get());
        layout->addWidget(widget);
        // The width is fixed and the height follows the content but is never under 200, so a
        // nearly empty widget still gets a proper window.
        shown->resize(width, std::max(200, shown->sizeHint().height()));
        shown->show();
        return widget;
    }
    // Owns the window and, through it, the widget handed to show(); tests hold plain pointers and
    // delete nothing.
    std::unique_ptr<QWidget> shown;
};

// ---- records

TEST(ModelSystemRecord, TwoSystemsWithOneIdAreEqualWhateverTheirStats)
{
    const System logged = systemOf(R"({"id":"router","family":"haiku","name":"Router","what":"Routes",
        "model":"m","model_label":"Claude Haiku","stats":{"runs_7d":8,"failed_7d":2}})");
    const System bare = systemOf(R"({"id":"router","family":"sonnet","name":"Other","what":"",
        "model":"n","model_label":"Claude"})");
    const System other = systemOf(R"({"id":"builder","family":"haiku","name":"Router","what":"Routes",
        "model":"m","model_label":"Claude Haiku","stats":{"runs_7d":8,"failed_7d":2}})");
    // These two share nothing but the id, while `other` repeats the first one's fields under a
    // different id. The pair of checks pins equality to the id alone.
    EXPECT_EQ(logged, bare);
    // Needed for QSet: equal values with different hashes could both end up in the set.
    EXPECT_EQ(qHash(logged), qHash(bare));
    EXPECT_NE(logged, other);
    // Three go in and two remain, because the second "router" counts as a duplicate of the first.
    EXPECT_EQ(QSet<System>({logged, bare, other}).size(), 2);
    // A family is drawn anew when a system's week changes, though the system is the same one.
    EXPECT_FALSE(logged.sameAs(bare));
    ModelSystems::Family before {u"haiku"_s, u"Haiku"_s, u"Fast"_s, {logged}};
    ModelSystems::Family after {u"haiku"_s, u"Haiku"_s, u"Fast"_s, {bare}};
    EXPECT_NE(before, after);
}

// ---- the texts

struct SecondsCase
{
    // Becomes the last part of the test's name, so it must be unique within its suite and use
    // letters, digits and underscores only.
    const char *name;
    L::Language language;
    double value;
    QString expected;
};

// ModelSystemsTest is already a testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base. The other language and widget
// suites are built the same way.
class ModelSystemsSeconds : public ModelSystemsTest, public testing::WithParamInterface<SecondsCase>
{
};

// Values under 100 keep one decimal and values from 100 up are whole numbers with comma groups, as
// 1234.4 becoming "1,234" shows. The language changes the unit and nothing else: Russian keeps the
// decimal point and the comma.
TEST_P(ModelSystemsSeconds, EnglishDigitsAndTheLanguagesUnit)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(ModelSystemsText::seconds(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ModelSystemsSeconds,
    testing::Values(SecondsCase {"forty_two", L::Language::En, 42, u"42.0 s"_s},
        // The branch is chosen on the value, before it rounds up to 100.
        SecondsCase {"just_under_a_hundred", L::Language::En, 99.96, u"100.0 s"_s},
        SecondsCase {"a_hundred", L::Language::En, 100, u"100 s"_s},
        SecondsCase {"thousands_grouped", L::Language::En, 1234.4, u"1,234 s"_s},
        SecondsCase {"tiny", L::Language::En, 0.04, u"0.0 s"_s},
        SecondsCase {"russian_keeps_english_digits", L::Language::Ru, 1234.4, u"1,234 с"_s},
        SecondsCase {"russian_decimal_point", L::Language::Ru, 42, u"42.0 с"_s},
        SecondsCase {"hebrew_unit", L::Language::He, 99.96, u"100.0 שנ׳"_s},
        SecondsCase {"hebrew_grouped", L::Language::He, 1500, u"1,500 שנ׳"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct PercentCase
{
    const char *name;
    const char *stats;
    // Empty means there is no share to speak of, which is not the same as "0%".
    std::optional<QString> expected;
};

// A percentage has the same text in each language, so this suite does without the fixture that
// restores one.
class ModelSystemsPercent : public testing::TestWithParam<PercentCase>
{
};

TEST_P(ModelSystemsPercent, ShareOfTheWeeksRuns)
{
    EXPECT_EQ(ModelSystemsText::percent(statsOf(GetParam().stats)), GetParam().expected);
}

// One of eight is 12.5 and must become 13, where rounding half to even would give 12. Runs that
// are zero, negative or missing give no value, so nothing is divided by them, whereas a missing ok
// count is zero and gives "0%". In the last row 2^62 * 100 equals 25 * 2^64, which a double holds
// exactly, so each digit can be compared.
INSTANTIATE_TEST_SUITE_P(Values, ModelSystemsPercent,
    testing::Values(PercentCase {"half_rounds_away_from_zero", R"({"runs_7d":8,"ok_7d":1})", u"13%"_s},
        PercentCase {"not_clamped", R"({"runs_7d":4,"ok_7d":6})", u"150%"_s},
        PercentCase {"two_of_three", R"({"runs_7d":3,"ok_7d":2})", u"67%"_s},
        PercentCase {"ok_missing", R"({"runs_7d":3})", u"0%"_s},
        PercentCase {"no_runs", R"({"runs_7d":0,"ok_7d":5})", std::nullopt},
        PercentCase {"negative_runs", R"({"runs_7d":-1,"ok_7d":5})", std::nullopt},
        PercentCase {"runs_missing", R"({"ok_7d":5})", std::nullopt},
        // Far past what 64 bits hold: still a number, never a wrapped one.
        PercentCase {"huge_ok", R"({"runs_7d":1,"ok_7d":4611686018427387904})", u"461168601842738790400%"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct SummaryCase
{
    const char *name;
    L::Language language;
    const char *stats; // null: no stats at all
    QString expected;
};

class ModelSystemsSummary : public ModelSystemsTest, public testing::WithParamInterface<SummaryCase>
{
};

TEST_P(ModelSystemsSummary, TheLineUnderASystem)
{
    L::setCurrent(GetParam().language);
    // Keeps two cases apart: no stats at all means there is no log, while an empty object is a log
    // without runs. They lead to different sentences.
    const std::optional<Stats> stats
        = GetParam().stats ? std::optional<Stats>(statsOf(GetParam().stats)) : std::nullopt;
    EXPECT_EQ(ModelSystemsText::summary(stats), GetParam().expected);
}

// Runs decide first: with none the line says so, even when failures are recorded. Otherwise it
// joins the runs, the share and, if there is one, the median; 13 of 14 is 92.86, hence "93%".
// Failures, today's runs, cost and the last run must not leak in. Hebrew lines that begin with a
// number carry a leading right-to-left mark, while the sentence for a missing log has none.
INSTANTIATE_TEST_SUITE_P(Values, ModelSystemsSummary,
    testing::Values(SummaryCase {"no_stats", L::Language::En, nullptr, u"No run log yet"_s},
        SummaryCase {"empty_stats", L::Language::En, "{}", u"No runs this week"_s},
        SummaryCase {"no_runs_with_failures", L::Language::En, R"({"runs_7d":0,"failed_7d":2})",
            u"No runs this week"_s},
        SummaryCase {"all_three", L::Language::En, R"({"runs_7d":14,"ok_7d":13,"median_s":42})",
            u"14 runs this week · 93% ok · 42.0 s"_s},
        SummaryCase {"runs_only", L::Language::En, R"({"runs_7d":3})", u"3 runs this week · 0% ok"_s},
        SummaryCase {"one_run_is_singular", L::Language::En, R"({"runs_7d":1,"ok_7d":1})",
            u"1 run this week · 100% ok"_s},
        SummaryCase {"other_numbers_stay_out", L::Language::En,
            R"({"runs_7d":4,"ok_7d":6,"failed_7d":9,"runs_today":2,"cost_7d":3.5,"last_at":1.7e9})",
            u"4 runs this week · 150% ok"_s},
        SummaryCase {"hebrew_starts_right_to_left", L::Language::He,
            R"({"runs_7d":14,"ok_7d":13,"median_s":42})", rlm + u"14 ריצות השבוע · 93% הצליחו · 42.0 שנ׳"_s},
        SummaryCase {"hebrew_no_log", L::Language::He, nullptr, u"עדיין אין יומן ריצות"_s},
        SummaryCase {"russian", L::Language::Ru, R"({"runs_7d":5,"median_s":1234.4})",
            u"5 запусков за неделю · 0% успешно · 1,234 с"_s},
        SummaryCase {"russian_idle", L::Language::Ru, "{}", u"На этой неделе запусков не было"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct UnplacedCase
{
    const char *name;
    L::Language language;
    qsizetype count;
    QString expected;
};

class ModelSystemsUnplaced : public ModelSystemsTest, public testing::WithParamInterface<UnplacedCase>
{
};

TEST_P(ModelSystemsUnplaced, TheCountStandsFirst)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(ModelSystemsText::unplaced(GetParam().count), GetParam().expected);
}

// Russian needs three plural forms, and the last digit alone does not pick them: 1 and 21 share
// the singular, 3 takes the second form, and 11 takes the third although it ends in 1. Hebrew
// expects its right-to-left mark before the number.
INSTANTIATE_TEST_SUITE_P(Values, ModelSystemsUnplaced,
    testing::Values(
        UnplacedCase {"english_one", L::Language::En, 1, u"1 file runs a Claude model with no place here"_s},
        UnplacedCase {
            "english_three", L::Language::En, 3, u"3 files run a Claude model with no place here"_s},
        UnplacedCase {"russian_one", L::Language::Ru, 1, u"1 файл с моделью Claude без места здесь"_s},
        UnplacedCase {"russian_three", L::Language::Ru, 3, u"3 файла с моделью Claude без места здесь"_s},
        UnplacedCase {"russian_eleven", L::Language::Ru, 11, u"11 файлов с моделью Claude без места здесь"_s},
        UnplacedCase {
            "russian_twenty_one", L::Language::Ru, 21, u"21 файл с моделью Claude без места здесь"_s},
        UnplacedCase {"hebrew_one", L::Language::He, 1, rlm + u"1 קובץ מריץ מודל Claude בלי מקום כאן"_s},
        UnplacedCase {
            "hebrew_three", L::Language::He, 3, rlm + u"3 קבצים מריצים מודל Claude בלי מקום כאן"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the section

const char *const familyJson = R"({"id":"haiku","title":"Claude Haiku","line":"Fast and cheap","systems":[
    {"id":"router","family":"haiku","name":"Router","what":"Routes","model":"m","model_label":"Claude Haiku 5",
     "stats":{"runs_7d":14,"ok_7d":13,"median_s":42}},
    {"id":"titles","family":"haiku","name":"Titles","what":"Names chats","model":"m","model_label":"claude haiku"}]})";

// The object names are built from the record's ids, and later tests find rows by them. The title
// is isolated while the line below it is plain. The second system has no "stats" key, so its row
// must say that there is no log rather than show zeros.
TEST_F(ModelSystemsTest, AFamilyCardShowsItsHeaderAndARowPerSystemInOrder)
{
    auto *card = show(new ModelFamilyCard(familyOf(familyJson)));
    EXPECT_EQ(card->objectName(), u"model-systems.haiku"_s);
    EXPECT_EQ(card->findChild<QLabel *>(u"model-systems.title"_s)->text(), isolated(u"Claude Haiku"_s));
    EXPECT_EQ(card->findChild<QLabel *>(u"model-systems.line"_s)->text(), u"Fast and cheap"_s);
    EXPECT_EQ(card->findChild<Pill *>(u"model-systems.count"_s)->text(), u"2"_s);
    // The rows are the only buttons in a card, so counting buttons counts systems. Adding another
    // button to the card would break this check and the one for an empty family.
    const QList<QAbstractButton *> rows = card->findChildren<QAbstractButton *>();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0)->objectName(), u"model-system.router"_s);
    EXPECT_EQ(rows.at(1)->objectName(), u"model-system.titles"_s);
    const QList<ClampedText *> summaries = card->findChildren<ClampedText *>(u"model-system.summary"_s);
    ASSERT_EQ(summaries.size(), 2);
    EXPECT_EQ(summaries.at(0)->text(), u"14 runs this week · 93% ok · 42.0 s"_s);
    EXPECT_EQ(summaries.at(1)->text(), u"No run log yet"_s);
}

// An empty family is still drawn: its header stays and the pill reads "0" instead of being left
// out.
TEST_F(ModelSystemsTest, AFamilyWithoutSystemsHasItsHeaderAndAZeroPillOnly)
{
    auto *card = show(new ModelFamilyCard(
        familyOf(R"({"id":"opus","title":"Claude Opus","line":"Repairs","systems":[]})")));
    EXPECT_EQ(card->findChild<Pill *>(u"model-systems.count"_s)->text(), u"0"_s);
    EXPECT_TRUE(card->findChildren<QAbstractButton *>().isEmpty());
    EXPECT_TRUE(card->findChildren<ClampedText *>(u"model-system.summary"_s).isEmpty());
}

struct LabelCase
{
    const char *name;
    QString label;
    QString shown;
};

class ModelLabelPill : public ModelSystemsTest, public testing::WithParamInterface<LabelCase>
{
};

// The prefix is matched with its exact case and its space. "Claude Claude Opus" loses one copy and
// becomes "Claude Opus", while "claude sonnet", "ClaudeOpus" and a bare "Claude" stay as they are.
TEST_P(ModelLabelPill, DropsExactlyOneLeadingClaudeAndASpace)
{
    ModelSystems::System system = plainSystem(u"s"_s, u"haiku"_s, GetParam().label);
    ModelSystems::Family family {u"haiku"_s, u"Haiku"_s, u"Fast"_s, {system}};
    auto *card = show(new ModelFamilyCard(family));
    QWidget *pill = card->findChild<QWidget *>(u"model-system.pill"_s);
    ASSERT_NE(pill, nullptr);
    // The shown text is read through the accessible name, so this also pins what a screen reader
    // is given. An empty label still leaves the two isolate marks.
    EXPECT_EQ(pill->accessibleName(), isolated(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Labels, ModelLabelPill,
    testing::Values(LabelCase {"claude_haiku", u"Claude Haiku"_s, u"Haiku"_s},
        LabelCase {"claude_haiku_five", u"Claude Haiku 5"_s, u"Haiku 5"_s},
        LabelCase {"lower_case", u"claude sonnet"_s, u"claude sonnet"_s},
        LabelCase {"claude_alone", u"Claude"_s, u"Claude"_s},
        LabelCase {"no_space", u"ClaudeOpus"_s, u"ClaudeOpus"_s},
        LabelCase {"only_once", u"Claude Claude Opus"_s, u"Claude Opus"_s},
        LabelCase {"not_leading", u"The Claude Opus"_s, u"The Claude Opus"_s},
        LabelCase {"empty", QString(), QString()}),
    [](const auto &row) { return std::string(row.param.name); });

struct LookCase
{
    const char *name;
    QString family;
    QString symbol;
    // A function rather than a colour: it runs inside the test and reads the skin that is current
    // then, while the table itself is built before the tests start.
    std::function<Tone()> tone;
};

// The last two rows pin the fallback. An id that is not exactly "haiku" or "sonnet" gets the crown
// and the second accent, so "Haiku" with a capital looks like opus, and so does an empty id.
const std::vector<LookCase> &looks()
{
    static const std::vector<LookCase> rows {
        {"haiku", u"haiku"_s, u"hare.fill"_s, [] { return Ink::green(); }},
        {"sonnet", u"sonnet"_s, u"text.book.closed.fill"_s, [] { return Skins::current().accent; }},
        {"opus", u"opus"_s, u"crown.fill"_s, [] { return Skins::current().accent2; }},
        {"capitalised_haiku", u"Haiku"_s, u"crown.fill"_s, [] { return Skins::current().accent2; }},
        {"empty", QString(), u"crown.fill"_s, [] { return Skins::current().accent2; }}};
    return rows;
}

class ModelFamilyLookTest : public ModelSystemsTest, public testing::WithParamInterface<LookCase>
{
};

TEST_P(ModelFamilyLookTest, ByExactFamilyIdOnTheCardAndThePage)
{
    const LookCase &row = GetParam();
    ModelSystems::System system = plainSystem(u"s"_s, row.family, u"Claude"_s);
    auto *card = show(new ModelFamilyCard(ModelSystems::Family {row.family, u"T"_s, u"L"_s, {system}}));
    auto *symbol = card->findChild<SymbolView *>(u"model-systems.symbol"_s);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->name(), row.symbol);
    EXPECT_TRUE(paints(symbol, row.tone()));

    // The page takes the look of the system's own family.
    auto *page = show(new ModelSystemDetail(system));
    // The card and its symbol went away with the first window when the page was shown; from here
    // on only the page's own parts may be touched.
    auto *pageSymbol = page->findChild<SymbolView *>(u"model-system.symbol"_s);
    ASSERT_NE(pageSymbol, nullptr);
    EXPECT_EQ(pageSymbol->name(), row.symbol);
    EXPECT_TRUE(paints(pageSymbol, row.tone()));
}

INSTANTIATE_TEST_SUITE_P(Families, ModelFamilyLookTest, testing::ValuesIn(looks()),
    [](const auto &row) { return std::string(row.param.name); });

struct ToneCase
{
    const char *name;
    const char *stats; // null: no stats
    QString summary;
    bool amber;
};

class ModelSystemRowTone : public ModelSystemsTest, public testing::WithParamInterface<ToneCase>
{
};

// The tone hangs on the failure count alone, not on the sentence. With no runs and one failure the
// row says "No runs this week" in amber, while a count of -1 stays dim.
TEST_P(ModelSystemRowTone, AmberOnlyWithAFailureThisWeek)
{
    ModelSystems::System system = plainSystem(u"s"_s, u"haiku"_s, u"Claude"_s);
    // Left unset when the case has no stats, so the row gets an empty optional and not a record
    // full of zeros.
    if (GetParam().stats)
        system.stats = statsOf(GetParam().stats);
    auto *card = show(new ModelFamilyCard(ModelSystems::Family {u"haiku"_s, u"T"_s, u"L"_s, {system}}));
    auto *summary = card->findChild<ClampedText *>(u"model-system.summary"_s);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), GetParam().summary);
    EXPECT_TRUE(paints(summary, GetParam().amber ? Ink::amber() : Skins::current().dim));
}

INSTANTIATE_TEST_SUITE_P(Stats, ModelSystemRowTone,
    testing::Values(ToneCase {"no_stats", nullptr, u"No run log yet"_s, false},
        ToneCase {"empty_stats", "{}", u"No runs this week"_s, false},
        ToneCase {"idle_with_a_failure", R"({"runs_7d":0,"failed_7d":1})", u"No runs this week"_s, true},
        ToneCase {"all_through", R"({"runs_7d":10,"ok_7d":10,"failed_7d":0})",
            u"10 runs this week · 100% ok"_s, false},
        ToneCase {"two_failures", R"({"runs_7d":10,"ok_7d":8,"failed_7d":2})",
            u"10 runs this week · 80% ok"_s, true},
        ToneCase {
            "negative_failures", R"({"runs_7d":10,"failed_7d":-1})", u"10 runs this week · 0% ok"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

struct SectionCase
{
    const char *name;
    const char *unplaced; // the JSON of the key's value; null leaves the key out
    QStringList files;
};

class ModelSystemsSectionUnplaced : public ModelSystemsTest, public testing::WithParamInterface<SectionCase>
{
};

TEST_P(ModelSystemsSectionUnplaced, TheWarningCardOnlyWithFiles)
{
    // The object is left open on purpose: the "unplaced" key is added only if the case has one,
    // and the brace is closed afterwards. A missing key, a null and an empty list can thus be told
    // apart, and all three must end without a warning card.
    QByteArray json = R"({"families":[{"id":"haiku","title":"H","line":"L","systems":[]}])";
    if (GetParam().unplaced)
        json += ",\"unplaced\":" + QByteArray(GetParam().unplaced);
    json += '}';
    auto *section = show(new ModelSystemsSection(blockOf(json.constData())));
    EXPECT_EQ(section->findChild<QLabel *>(u"plugins.model-systems"_s)->text(), u"Systems by model"_s);
    QWidget *card = section->findChild<QWidget *>(u"model-systems.unplaced"_s);
    if (GetParam().files.isEmpty()) {
        EXPECT_EQ(card, nullptr);
        // Without a card there is nothing further to look at, and the checks below would follow a
        // null pointer.
        return;
    }
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChild<QLabel *>(u"model-systems.unplaced.note"_s)->text(),
        QString::number(GetParam().files.size())
            + (GetParam().files.size() == 1 ? u" file runs a Claude model with no place here"_s
                                            : u" files run a Claude model with no place here"_s));
    QStringList shownFiles;
    for (const ClampedText *file : card->findChildren<ClampedText *>(u"model-systems.unplaced.file"_s)) {
        shownFiles.append(file->text());
        // A path reads left to right whatever the direction of the interface.
        EXPECT_EQ(file->layoutDirection(), Qt::LeftToRight);
    }
    QStringList expected;
    // The expected list is wrapped file by file and keeps the payload's order, so a sorted or
    // merged list would fail.
    for (const QString &file : GetParam().files)
        expected.append(isolated(file));
    EXPECT_EQ(shownFiles, expected);
    // The warning stands between the heading and the first family.
    auto *column = qobject_cast<QVBoxLayout *>(card->parentWidget()->layout());
    ASSERT_NE(column, nullptr);
    // Index 0 is the heading. indexOf() gives -1 for a widget that does not sit directly in the
    // layout, so these two lines also prove that the warning and the families share one column.
    EXPECT_EQ(column->indexOf(card), 1);
    EXPECT_EQ(column->indexOf(section->findChild<QWidget *>(u"model-systems.families"_s)), 2);
}

INSTANTIATE_TEST_SUITE_P(Unplaced, ModelSystemsSectionUnplaced,
    testing::Values(SectionCase {"missing", nullptr, {}}, SectionCase {"null", "null", {}},
        SectionCase {"empty", "[]", {}}, SectionCase {"one", R"(["a.py"])", {u"a.py"_s}},
        SectionCase {"three", R"(["a.py","b/c.py","d.md"])", {u"a.py"_s, u"b/c.py"_s, u"d.md"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the system page

struct PageCase
{
    const char *name;
    const char *system;
    // Each case brings its own checks, because the records differ in which parts of the page exist
    // at all. It is called after the page is shown, so colours can be grabbed.
    std::function<void(ModelSystemDetail &)> check;
};

// A missing tile gives a text that matches no expected value, so the test fails with a readable
// message instead of following a null pointer.
QString tileValue(const QWidget &page, const QString &key)
{
    const auto *tile = page.findChild<QWidget *>(u"model-system.stat."_s + key);
    if (!tile)
        return u"<no tile>"_s;
    return tile->findChild<ClampedText *>(u"model-system.stat.value"_s)->text();
}

// Gives the value's own widget for colour checks, so that the tile's caption does not mix into the
// ink. The tile has to exist: unlike tileValue(), this looks inside it at once.
QWidget *tileWidget(const QWidget &page, const QString &key)
{
    auto *tile = page.findChild<QWidget *>(u"model-system.stat."_s + key);
    return tile->findChild<ClampedText *>(u"model-system.stat.value"_s);
}

class ModelSystemPage : public ModelSystemsTest, public testing::WithParamInterface<PageCase>
{
};

TEST_P(ModelSystemPage, ShowsTheRecordAsItCame)
{
    auto *page = show(new ModelSystemDetail(systemOf(GetParam().system)));
    GetParam().check(*page);
}

// "stats" is present but empty, which still makes the page draw its tiles. The "no_stats" case
// below leaves the key out and gets no tiles at all.
const char *const everyStatMissing = R"({"id":"s","family":"haiku","name":"Router","what":"Routes messages",
    "model":"m","model_label":"Claude Haiku 5","stats":{}})";

INSTANTIATE_TEST_SUITE_P(Records, ModelSystemPage,
    testing::Values(PageCase {"every_stat_missing", everyStatMissing,
                        [](ModelSystemDetail &page) {
                            EXPECT_EQ(tileValue(page, u"today"_s), isolated(u"0"_s));
                            EXPECT_EQ(tileValue(page, u"week"_s), isolated(u"0"_s));
                            // Counts fall back to "0", but the share, the median and the cost show
                            // a dash: without data there is no true value for them, and a zero
                            // would read as one.
                            EXPECT_EQ(tileValue(page, u"through"_s), isolated(u"—"_s));
                            EXPECT_EQ(tileValue(page, u"failed"_s), isolated(u"0"_s));
                            EXPECT_TRUE(paints(tileWidget(page, u"failed"_s), Skins::current().dim));
                            EXPECT_EQ(tileValue(page, u"median"_s), isolated(u"—"_s));
                            EXPECT_EQ(tileValue(page, u"cost"_s), isolated(u"—"_s));
                            // A missing time leaves the line out altogether, unlike a time of 0 in
                            // the "last_at_zero" case.
                            EXPECT_EQ(page.findChild<QLabel *>(u"model-system.last"_s), nullptr);
                            EXPECT_EQ(page.findChild<QLabel *>(u"model-system.nolog"_s), nullptr);
                            // The page names itself and shows the whole label.
                            EXPECT_EQ(page.objectName(), u"model-system.detail.s"_s);
                            EXPECT_EQ(
                                labelText(&page, u"model-system.model"_s), isolated(u"Claude Haiku 5"_s));
                            EXPECT_EQ(labelText(&page, u"model-system.what"_s), u"Routes messages"_s);
                            EXPECT_EQ(page.findChild<QWidget *>(u"model-system.code"_s), nullptr);
                        }},
        PageCase {"every_stat_given",
            R"({"id":"s","family":"sonnet","name":"B","what":"W","model":"m","model_label":"Claude",
                "stats":{"runs_today":9,"runs_7d":3,"ok_7d":2,"failed_7d":2,"median_s":1234.4,"cost_7d":48.2,
                "last_at":1700000000}})",
            [](ModelSystemDetail &page) {
                // Nine runs today against three in the week cannot both hold, yet both are shown
                // as given: the page does not correct one figure by another.
                EXPECT_EQ(tileValue(page, u"today"_s), isolated(u"9"_s));
                EXPECT_EQ(tileValue(page, u"week"_s), isolated(u"3"_s));
                EXPECT_EQ(tileValue(page, u"through"_s), isolated(u"67%"_s));
                EXPECT_EQ(tileValue(page, u"failed"_s), isolated(u"2"_s));
                EXPECT_TRUE(paints(tileWidget(page, u"failed"_s), Ink::amber()));
                EXPECT_TRUE(paints(tileWidget(page, u"through"_s), Ink::green()));
                EXPECT_TRUE(paints(tileWidget(page, u"week"_s), Skins::current().accent));
                EXPECT_EQ(tileValue(page, u"median"_s), isolated(u"1,234 s"_s));
                // The cost text brings its own pair of isolates and the tile wraps it in another,
                // so the marks are doubled.
                EXPECT_EQ(tileValue(page, u"cost"_s), isolated(u"\u2066$48.20\u2069"_s));
                // Expecting the formatter's own output leaves the date format and the time zone of
                // the machine out of this test; what it checks is the prefix and the time passed
                // on.
                EXPECT_EQ(
                    labelText(&page, u"model-system.last"_s), u"Last run: "_s + PluginText::date(1700000000));
            }},
        PageCase {"no_runs_no_share",
            R"({"id":"s","family":"opus","name":"B","what":"W","model":"m","model_label":"C",
                "stats":{"runs_7d":0,"ok_7d":5,"failed_7d":0}})",
            [](ModelSystemDetail &page) {
                // Zero runs give no percentage, so the five successes are not shown as a share.
                EXPECT_EQ(tileValue(page, u"through"_s), isolated(u"—"_s));
                EXPECT_TRUE(paints(tileWidget(page, u"failed"_s), Skins::current().dim));
            }},
        PageCase {"last_at_zero",
            R"({"id":"s","family":"opus","name":"B","what":"W","model":"m","model_label":"C",
                "stats":{"last_at":0}})",
            [](ModelSystemDetail &page) {
                // A time of 0 counts as given: the line appears, with nothing after its prefix.
                EXPECT_EQ(labelText(&page, u"model-system.last"_s), u"Last run: "_s);
            }},
        PageCase {"no_stats",
            R"({"id":"s","family":"opus","name":"B","what":"W","model":"m","model_label":"C"})",
            [](ModelSystemDetail &page) {
                // This sentence replaces the whole block of tiles. The optional lines for further
                // models and for the task are absent too, as their keys are not in the record.
                EXPECT_EQ(labelText(&page, u"model-system.nolog"_s), u"No run log yet"_s);
                EXPECT_EQ(page.findChild<QWidget *>(u"model-system.stats"_s), nullptr);
                EXPECT_EQ(page.findChild<QLabel *>(u"model-system.last"_s), nullptr);
                EXPECT_EQ(page.findChild<QLabel *>(u"model-system.also"_s), nullptr);
                EXPECT_EQ(page.findChild<QLabel *>(u"model-system.task"_s), nullptr);
            }},
        PageCase {"also_empty_files_empty",
            R"({"id":"s","family":"opus","name":"B","what":"W","model":"m","model_label":"C","also":[],
                "files":[]})",
            [](ModelSystemDetail &page) {
                // Empty lists are treated like missing ones, so no heading stands over nothing.
                EXPECT_EQ(page.findChild<QLabel *>(u"model-system.also"_s), nullptr);
                EXPECT_EQ(page.findChild<QWidget *>(u"model-system.code"_s), nullptr);
            }},
        PageCase {"also_two",
            R"({"id":"s","family":"opus","name":"B","what":"W","model":"m","model_label":"C",
                "also":["Gemini","OpenAI"]})",
            [](ModelSystemDetail &page) {
                // Each name has its own isolate and the comma stays outside, so one name cannot
                // pull the separator or its neighbour into its direction.
                EXPECT_EQ(labelText(&page, u"model-system.also"_s),
                    u"Also uses: "_s + isolated(u"Gemini"_s) + u", "_s + isolated(u"OpenAI"_s));
            }},
        PageCase {"task_zero",
            R"({"id":"s","family":"opus","name":"B","what":"W","model":"m","model_label":"C","task":0})",
            [](ModelSystemDetail &page) {
                // What counts is that the key is there, not that the number is above zero: task 0
                // still gets its line.
                EXPECT_EQ(labelText(&page, u"model-system.task"_s), u"Built in task #0"_s);
            }},
        PageCase {"files_in_order",
            R"({"id":"s","family":"opus","name":"B","what":"W","model":"m","model_label":"C",
                "files":["server/b.py","server/a.py"]})",
            [](ModelSystemDetail &page) {
                QStringList files;
                for (const QLabel *file : page.findChildren<QLabel *>(u"model-system.file"_s)) {
                    files.append(file->text());
                    EXPECT_EQ(file->layoutDirection(), Qt::LeftToRight);
                    // Both flags matter: the keyboard one is what lets a focused path answer
                    // select-all and copy, as a later test does.
                    EXPECT_TRUE(file->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
                    EXPECT_TRUE(file->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
                }
                // "b.py" comes first, as in the payload; a page that sorted its files would fail
                // here.
                EXPECT_EQ(files, QStringList({isolated(u"server/b.py"_s), isolated(u"server/a.py"_s)}));
            }}),
    [](const auto &row) { return std::string(row.param.name); });

struct PageLanguageCase
{
    const char *name;
    L::Language language;
    QString built;
    QString also;
    QString last;
};

class ModelSystemPageLanguage : public ModelSystemsTest, public testing::WithParamInterface<PageLanguageCase>
{
};

TEST_P(ModelSystemPageLanguage, TextsInTheInterfaceLanguage)
{
    L::setCurrent(GetParam().language);
    // A last run of 0 leaves the date empty, so the expected text is just the translated prefix
    // and no date format gets into the table.
    auto *page = show(new ModelSystemDetail(systemOf(R"({"id":"s","family":"opus","name":"B","what":"W",
        "model":"m","model_label":"C","task":640,"also":["Gemini"],"stats":{"last_at":0}})")));
    EXPECT_EQ(labelText(page, u"model-system.task"_s), GetParam().built);
    EXPECT_EQ(labelText(page, u"model-system.also"_s), GetParam().also + isolated(u"Gemini"_s));
    EXPECT_EQ(labelText(page, u"model-system.last"_s), GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(Languages, ModelSystemPageLanguage,
    testing::Values(PageLanguageCase {"english", L::Language::En, u"Built in task #640"_s, u"Also uses: "_s,
                        u"Last run: "_s},
        PageLanguageCase {
            "hebrew", L::Language::He, u"נבנה במשימה #640"_s, u"מודלים נוספים: "_s, u"ריצה אחרונה: "_s},
        PageLanguageCase {"russian", L::Language::Ru, u"Создана в задаче #640"_s, u"Также использует: "_s,
            u"Последний запуск: "_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ModelSystemsTest, APathIsSelectedAndCopiedWithoutItsIsolates)
{
    auto *page = show(new ModelSystemDetail(systemOf(R"({"id":"s","family":"opus","name":"B","what":"W",
        "model":"m","model_label":"C","files":["server/router/lane.py"]})")));
    // Keyboard focus needs an active window, and activation may come a little later, hence the
    // wait below before any key is sent.
    shown->activateWindow();
    auto *file = page->findChild<QLabel *>(u"model-system.file"_s);
    ASSERT_NE(file, nullptr);
    file->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([file] { return file->hasFocus(); }));
    // Emptied first, so text left over from earlier cannot make the last check pass.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(file, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(file->hasSelectedText());
    QTest::keyClick(file, Qt::Key_C, Qt::ControlModifier);
    // The label's text holds the two invisible marks, and the copy must not: a path pasted with
    // them would name no existing file.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"server/router/lane.py"_s);
}

// ---- bad input

TEST_F(ModelSystemsTest, AbsurdNumbersAreTextsNeverACrash)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // There is no sensible wording to pin for such values, so the demand is only that some text
    // comes back.
    EXPECT_FALSE(ModelSystemsText::seconds(1e300).isEmpty());
    EXPECT_FALSE(ModelSystemsText::seconds(nan).isEmpty());
    EXPECT_FALSE(ModelSystemsText::seconds(-std::numeric_limits<double>::infinity()).isEmpty());
    Stats huge;
    // 2^62 fits in 64 bits, but multiplied by 100 it does not. With equal runs and successes the
    // right share is exactly 100%, which arithmetic that wrapped would miss.
    huge.runs7d = qint64(1) << 62;
    huge.ok7d = qint64(1) << 62;
    huge.failed7d = qint64(1) << 62;
    huge.runsToday = qint64(1) << 62;
    huge.medianS = nan;
    huge.cost7d = 1e300;
    huge.lastAt = 1e300;
    EXPECT_EQ(ModelSystemsText::percent(huge), u"100%"_s);
    // Nineteen digits and the seven characters of " runs t" make 26. The cut ends before the
    // median, whose text for a value that is not a number is deliberately not pinned.
    EXPECT_EQ(ModelSystemsText::summary(huge).left(26), u"4611686018427387904 runs t"_s);
    ModelSystems::System system = plainSystem(u"s"_s, u"haiku"_s, u"C"_s);
    system.stats = huge;
    auto *page = show(new ModelSystemDetail(system));
    EXPECT_EQ(tileValue(*page, u"today"_s), isolated(u"4611686018427387904"_s));
    // The second round swaps the NaN for a huge finite median, which has to reach the tile with
    // its unit.
    system.stats->medianS = 1e300;
    page = show(new ModelSystemDetail(system));
    // Only the end is compared: the unit followed by the closing isolate. The digits of 1e300 are
    // of no interest.
    EXPECT_TRUE(tileValue(*page, u"median"_s).endsWith(u" s"_s + pdi));
}

TEST_F(ModelSystemsTest, ALongPathOrTitleNeverWidensThePage)
{
    // A name of 2000 letters has no space to wrap at, so a label with ordinary word wrapping would
    // ask for its full width.
    const QString longPath = u"server/"_s + QString(2000, u'a') + u".py"_s;
    // A right-to-left override in a title stays inside its isolate.
    const QString title = u"\u202Eevil"_s;
    ModelSystems::System system = plainSystem(u"s"_s, u"haiku"_s, u"C"_s);
    system.files = QStringList {longPath};
    ModelSystems block;
    block.families = {ModelSystems::Family {u"haiku"_s, title, u"L"_s, {system}}};
    block.unplaced = QStringList {longPath};
    auto *section = show(new ModelSystemsSection(block));
    // The minimum is what counts here: a layout passes it up to the window, so a single wide label
    // would force the whole page to that width.
    EXPECT_LT(section->minimumSizeHint().width(), 600);
    // The title sits in a family card, which is made after the section is shown.
    ASSERT_TRUE(cardsMade(section));
    EXPECT_EQ(section->findChild<QLabel *>(u"model-systems.title"_s)->text(), isolated(title));
    auto *page = show(new ModelSystemDetail(system));
    EXPECT_LT(page->minimumSizeHint().width(), 600);
    auto *file = page->findChild<QLabel *>(u"model-system.file"_s);
    ASSERT_NE(file, nullptr);
    // At most two lines of text with four pixels to spare, so a long path is cut short instead of
    // pushing the rest of the page down.
    EXPECT_LE(file->height(), 2 * file->fontMetrics().lineSpacing() + 4);
}

// ---- in the hub, against the stand-in

class ModelSystemsHub : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin::pluginsPayloadRoutes(standin(), Standin::Demo());
    }
    void TearDown() override
    {
        // Undone in the opposite order: the pages go while the session still exists, then the
        // shared language and direction are restored, and the base class ends last.
        stack.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        SignedInTest::TearDown();
    }
    void show()
    {
        // Kept apart from SetUp() so that a test can change the server's answer before the hub is
        // made and starts loading.
        stack = std::make_unique<PageStack>(new PluginsView, PluginsView::title(), u"plugins"_s);
        // Borrowed from the stack and valid only as long as the stack lives.
        hub = qobject_cast<PluginsView *>(stack->root());
        stack->resize(560, 1000);
        stack->show();
    }
    // Both conditions are needed: during a reload the feed can hold an earlier value while the
    // next one is still under way. The result is false if the wait runs out.
    bool settle()
    {
        return waitUntil([this] { return hub->feed().value() && !hub->feed().loading(); });
    }
    // Counts the GET requests the server has seen for the payload. Tests compare the number before
    // and after an action, so earlier loads do not matter.
    int loads()
    {
        int n = 0;
        for (const Standin::Seen &seen : standin().seen(payloadPath))
            n += seen.method == "GET";
        return n;
    }

    // The section scrolled into sight, once its first family card is there: the cards are made
    // as they come near the visible part.
    QWidget *sectionInSight()
    {
        // Null stands for three things: the section is not shown, the hub has no scroll area, or
        // no card came in time. Callers assert on the result before looking for rows, as rows
        // exist only inside cards.
        QWidget *section = hub->shown(u"model-systems"_s);
        if (!section || !hub->findChild<QScrollArea *>())
            return nullptr;
        // Again at each check: the hub may still be laying itself out.
        if (!waitUntil(
                [&] {
                    scrollToTopOf(section);
                    return section->findChild<ModelFamilyCard *>() != nullptr;
                },
                1000))
            return nullptr;
        return section;
    }
    // The hub scrolled so that the top of `widget` stands at the top of the visible part.
    void scrollToTopOf(QWidget *widget)
    {
        // Mapping to the scrolled content instead of the viewport gives a position that does not
        // depend on the present scroll value. The scroll bar limits the value to its range, so a
        // section near the end may stop below the top.
        auto *area = hub->findChild<QScrollArea *>();
        area->verticalScrollBar()->setValue(widget->mapTo(area->widget(), QPoint(0, 0)).y());
    }

    std::unique_ptr<PageStack> stack;
    PluginsView *hub = nullptr;
};

TEST_F(ModelSystemsHub, TheDemoSectionComesLastWithEveryFamilyInOrder)
{
    show();
    // Prints the feed's own failure text, without which a failed load would look like a bare
    // timeout.
    ASSERT_TRUE(settle()) << hub->feed().failure().toStdString();
    ASSERT_EQ(hub->shownKeys().last(), u"model-systems"_s);
    QWidget *section = sectionInSight();
    ASSERT_NE(section, nullptr);
    QStringList cards;
    for (const ModelFamilyCard *card : section->findChildren<ModelFamilyCard *>())
        cards.append(card->objectName());
    // Search results follow the order in which the cards were added, which is the order of the
    // families in the payload.
    EXPECT_EQ(
        cards, QStringList({u"model-systems.haiku"_s, u"model-systems.sonnet"_s, u"model-systems.opus"_s}));
    EXPECT_EQ(section->findChildren<ClampedText *>(u"model-systems.unplaced.file"_s).size(), 3);
    auto *builder = section->findChild<QAbstractButton *>(u"model-system.builder"_s);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->findChild<ClampedText *>(u"model-system.summary"_s)->text(),
        u"64 runs this week · 89% ok · 1,234 s"_s);
}

TEST_F(ModelSystemsHub, ARowOpensItsSystemAsItCameWithoutAFetch)
{
    show();
    ASSERT_TRUE(settle());
    // Taken after the first load has settled, so any further request would have to come from the
    // click.
    const int before = loads();
    // A copy of the record behind the "builder" row: the first system of the second family.
    const ModelSystems::System expected = hub->feed().value()->modelSystems->families.at(1).systems.at(0);
    ASSERT_NE(sectionInSight(), nullptr);
    auto *row = hub->findChild<QAbstractButton *>(u"model-system.builder"_s);
    ASSERT_NE(row, nullptr);
    row->click();
    // The depth counts pages above the root, so 1 is the system's page directly on the hub.
    ASSERT_EQ(stack->depth(), 1);
    auto *page = qobject_cast<ModelSystemDetail *>(stack->current());
    ASSERT_NE(page, nullptr);
    // Plain equality would look at the id only and pass even if the page had lost the stats;
    // sameAs() compares the content.
    EXPECT_TRUE(page->system().sameAs(expected));
    EXPECT_EQ(page->screen()->failure(), QString());
    EXPECT_FALSE(page->screen()->loading());
    EXPECT_EQ(labelText(page, u"model-system.model"_s), isolated(u"claude sonnet"_s));
    // Gives a request queued by the click the chance to go out before the loads are counted again.
    QCoreApplication::processEvents();
    EXPECT_EQ(loads(), before);
    stack->pop();
    EXPECT_EQ(stack->current(), hub);
}

// A section compared by system ids alone would keep last week's numbers after a reload.
TEST_F(ModelSystemsHub, AReloadWithNewNumbersRedrawsTheSection)
{
    // Two replies differ in the run count and nothing else. The ids stay the same, so the systems
    // compare equal and only a comparison that includes the stats notices the change. The success
    // count is left out, which is why both lines read "0% ok".
    const auto reply = [](int runs) {
        return QJsonDocument(
            QJsonObject {{u"model_systems"_s,
                QJsonObject {{u"families"_s,
                    QJsonArray {QJsonObject {{u"id"_s, u"haiku"_s}, {u"title"_s, u"H"_s}, {u"line"_s, u"L"_s},
                        {u"systems"_s,
                            QJsonArray {QJsonObject {{u"id"_s, u"router"_s}, {u"family"_s, u"haiku"_s},
                                {u"name"_s, u"Router"_s}, {u"what"_s, u"W"_s}, {u"model"_s, u"m"_s},
                                {u"model_label"_s, u"Claude Haiku"_s},
                                {u"stats"_s, QJsonObject {{u"runs_7d"_s, runs}}}}}}}}}}}})
            .toJson();
    };
    standin().answer(payloadPath, 200, reply(3), "application/json", 1);
    show();
    ASSERT_TRUE(settle());
    // Looks up the section and its line anew on each call, because the reload may put new widgets
    // in place of the ones found before.
    const auto summary = [this] {
        QWidget *section = sectionInSight();
        const ClampedText *line
            = section ? section->findChild<ClampedText *>(u"model-system.summary"_s) : nullptr;
        return line ? line->text() : QString();
    };
    EXPECT_EQ(summary(), u"3 runs this week · 0% ok"_s);
    standin().answer(payloadPath, 200, reply(5), "application/json", 1);
    run(hub->screen()->refresh());
    EXPECT_EQ(summary(), u"5 runs this week · 0% ok"_s);
}

// Bad input: far more systems than any service runs, with absurd numbers, still makes a hub that
// draws, scrolls and opens a system.
TEST_F(ModelSystemsHub, TwoHundredFamiliesOfAHundredSystemsStayUsable)
{
    QJsonArray families;
    // Two hundred times a hundred gives 20,000 systems with ids from "s-0-0" to "s-199-99", so the
    // first and the last row can be looked for by name.
    for (int f = 0; f < 200; ++f) {
        QJsonArray systems;
        for (int n = 0; n < 100; ++n)
            systems.append(QJsonObject {{u"id"_s, u"s-%1-%2"_s.arg(f).arg(n)}, {u"family"_s, u"haiku"_s},
                {u"name"_s, u"System %1"_s.arg(n)}, {u"what"_s, u"W"_s}, {u"model"_s, u"m"_s},
                {u"model_label"_s, u"Claude Haiku"_s},
                {u"stats"_s,
                    QJsonObject {{u"runs_7d"_s, qint64(1) << 62}, {u"ok_7d"_s, n}, {u"failed_7d"_s, n % 2},
                        {u"median_s"_s, 1e300}}}});
        families.append(QJsonObject {{u"id"_s, u"f-%1"_s.arg(f)}, {u"title"_s, u"Family %1"_s.arg(f)},
            {u"line"_s, u"L"_s}, {u"systems"_s, systems}});
    }
    const QByteArray body
        = QJsonDocument(QJsonObject {{u"model_systems"_s, QJsonObject {{u"families"_s, families}}}}).toJson();
    standin().answer(payloadPath, 200, body, "application/json", -1);
    const ThreadClock clock; // this thread's own time: a crowded machine adds nothing to it
    show();
    ASSERT_TRUE(waitUntil([this] { return hub->feed().value() && !hub->feed().loading(); }));
    QWidget *section = sectionInSight();
    ASSERT_NE(section, nullptr);
    // Read before the checks below, so the figure covers making the hub, loading it and bringing
    // the first card into sight, and none of the scrolling.
    const qint64 first = clock.elapsed();
    // Only the cards near sight exist, so the hub is as quick as with a short list.
    EXPECT_LT(section->findChildren<ModelFamilyCard *>().size(), 10);
    auto *area = hub->findChild<QScrollArea *>();
    // Jumps straight to the end. The very last system must turn up although the cards in between
    // may never have been made.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    EXPECT_TRUE(waitUntil(
        [section] { return section->findChild<QAbstractButton *>(u"model-system.s-199-99"_s) != nullptr; }));
    // Back at the start, the first row is waited for and looked up again, so the test holds
    // whether its card was kept or made a second time.
    scrollToTopOf(section);
    ASSERT_TRUE(waitUntil(
        [section] { return section->findChild<QAbstractButton *>(u"model-system.s-0-0"_s) != nullptr; }));
    auto *row = section->findChild<QAbstractButton *>(u"model-system.s-0-0"_s);
    ASSERT_NE(row, nullptr);
    row->click();
    EXPECT_EQ(stack->depth(), 1);
    auto *page = qobject_cast<ModelSystemDetail *>(stack->current());
    ASSERT_NE(page, nullptr);
    // The count arrives through JSON, the feed and the page with its digits intact: 2^62 as it was
    // sent, without grouping.
    EXPECT_EQ(tileValue(*page, u"week"_s), isolated(u"4611686018427387904"_s));
    // Not a timed test: the figure is for the log.
    std::cout << "200 families of 100 systems in the hub: in sight after " << first << " ms\n";
}

// ---- screenshots

class ModelSystemsShots : public ModelSystemsHub, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ModelSystemsShots, TheSectionAndASystemPage)
{
    // The pictures are for people to look at, so an ordinary run reports this test as skipped.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"model-systems"_s);
    show();
    ASSERT_TRUE(settle());
    {
        // The section gets a frame of its own outside the hub, where the scroll area would cut it
        // off. The braces end the frame's life, and with it the section's, before the hub is used
        // again.
        QWidget frame;
        auto *layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(16, 8, 16, 16);
        layout->addWidget(new ModelSystemsSection(*hub->feed().value()->modelSystems));
        frame.resize(560, 1200);
        frame.show();
        // The frame starts out tall and takes its final height only once cards exist, as the size
        // hint before that would not count them.
        ASSERT_TRUE(cardsMade(&frame));
        frame.resize(560, frame.sizeHint().height());
        shots.save(frame, u"section"_s);
    }
    ASSERT_NE(sectionInSight(), nullptr);
    auto *row = hub->findChild<QAbstractButton *>(u"model-system.builder"_s);
    ASSERT_NE(row, nullptr);
    row->click();
    shots.save(*stack, u"builder"_s);
    stack->pop();
    // Looked up after returning to the hub, and asserted like the first row because the demo
    // payload has to contain it.
    auto *titles = hub->findChild<QAbstractButton *>(u"model-system.chat-titles"_s);
    ASSERT_NE(titles, nullptr);
    titles->click();
    shots.save(*stack, u"titles"_s);
}

// Runs the pictures once for each look that everyLook() lists, with the test names made by
// shotName.
INSTANTIATE_TEST_SUITE_P(Looks, ModelSystemsShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace model_systems_test
