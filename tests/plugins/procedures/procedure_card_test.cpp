#include "plugins/procedures/procedure_card.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "core/plugin_text.h"
#include "kit/ink.h"
#include "kit/on_off_switch.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "net/api.h"
#include "app/placeholder_page.h"
#include "plugins/records/plugin_pages.h"
#include "plugins/records/plugin_records.h"
#include "plugins/plugins_view.h"
#include "standin/plugins/plugins_payload_routes.h"
#include "support/thread_clock.h"
#include "support/decode_rows.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace procedure_card_test {

namespace {

// Leaves every field but the id at its default. Comparing a decoded procedure with this one proves
// that decoding filled in nothing else, which checks on single fields could miss.
Procedure only(const QString &id)
{
    Procedure procedure;
    procedure.id = id;
    return procedure;
}

Procedure decoded(const char *json)
{
    return decodeReply<Procedure>(QByteArray(json));
}

// Puts the interface in English for one test and back afterwards.
class InEnglish : public testing::Test
{
protected:
    // Remembers the language before switching, so the tests give the same result whatever ran
    // earlier. A derived fixture that overrides SetUp or TearDown must also call this class's
    // version, as RuxLinkTest does.
    void SetUp() override
    {
        m_was = L::current();
        L::setCurrent(L::Language::En);
    }
    void TearDown() override { L::setCurrent(m_was); }

private:
    L::Language m_was = L::Language::En;
};

// ---- decoding

using ProcedureDecode = testing::TestWithParam<DecodeCase<PluginsPayload>>;

TEST_P(ProcedureDecode, StrictlyAsAPartOfTheHubReply)
{
    checkDecodeRow(GetParam());
}

// A row holds its name, the reply, the expected error and a check on the decoded value. Rows with
// an error leave the check empty, because there is no value to look at. The error gives the full
// path with list positions, so a bad second procedure reads "procedures.1". Null counts as absent
// for an optional field, while 1 is refused as a Bool and 2.5 as an Int.
INSTANTIATE_TEST_SUITE_P(Rows, ProcedureDecode,
    testing::Values(DecodeCase<PluginsPayload> {"id_alone", R"({"procedures":[{"id":"p1"}]})", {},
                        [](const PluginsPayload &p) {
                            const Procedure &one = p.procedures->at(0);
                            EXPECT_EQ(one.id, u"p1"_s);
                            EXPECT_EQ(one, only(u"p1"_s));
                        }},
        DecodeCase<PluginsPayload> {"enabled_null", R"({"procedures":[{"id":"p1","enabled":null}]})", {},
            [](const PluginsPayload &p) { EXPECT_EQ(p.procedures->at(0).enabled, std::nullopt); }},
        DecodeCase<PluginsPayload> {"enabled_one", R"({"procedures":[{"id":"p1","enabled":1}]})",
            u"procedures.0.enabled is not Bool"_s, {}},
        DecodeCase<PluginsPayload> {
            "without_id", R"({"procedures":[{"title":"x"}]})", u"missing procedures.0.id"_s, {}},
        DecodeCase<PluginsPayload> {"rux_null", R"({"procedures":[{"id":"p1","rux":null}]})", {},
            [](const PluginsPayload &p) { EXPECT_EQ(p.procedures->at(0).rux, std::nullopt); }},
        DecodeCase<PluginsPayload> {"rux_without_name",
            R"({"procedures":[{"id":"p1","rux":{"title":"Router"}}]})", u"missing procedures.0.rux.name"_s,
            {}},
        DecodeCase<PluginsPayload> {"activations_fraction",
            R"({"procedures":[{"id":"p1","metrics":{"activations":2.5}}]})",
            u"procedures.0.metrics.activations is not Int"_s, {}},
        DecodeCase<PluginsPayload> {"where_alone",
            R"({"procedures":[{"id":"p1","metrics":{"where":{"gateway":3,"bot":5}}}]})", {},
            [](const PluginsPayload &p) {
                // The dereference relies on the reply having a metrics object. Its counters are
                // optional one by one, so a reply with just the places leaves activations empty
                // and not zero.
                const Procedure::Metrics &m = *p.procedures->at(0).metrics;
                EXPECT_EQ(m.activations, std::nullopt);
                EXPECT_EQ(m.where->value(u"bot"_s), 5);
            }},
        DecodeCase<PluginsPayload> {"where_text_value",
            R"({"procedures":[{"id":"p1","metrics":{"where":{"gateway":"3"}}}]})",
            u"procedures.0.metrics.where.gateway is not Int"_s, {}},
        DecodeCase<PluginsPayload> {"where_fraction_value",
            R"({"procedures":[{"id":"p1","metrics":{"where":{"gateway":3.5}}}]})",
            u"procedures.0.metrics.where.gateway is not Int"_s, {}},
        DecodeCase<PluginsPayload> {"ok_one", R"({"procedures":[{"id":"p1","recent":[{"ok":1}]}]})",
            u"procedures.0.recent.0.ok is not Bool"_s, {}},
        DecodeCase<PluginsPayload> {"ok_null_with_detail",
            R"({"procedures":[{"id":"p1","extra":1,"recent":[{"ok":null,"detail":"x"}]}]})", {},
            [](const PluginsPayload &p) {
                // The reply also carries a key "extra" that the row expects to be ignored. A null
                // ok stays apart from false, so this entry has a detail without counting as
                // failed.
                const Procedure::Row &row = p.procedures->at(0).recent->at(0);
                EXPECT_EQ(row.ok, std::nullopt);
                EXPECT_EQ(row.detail, u"x"_s);
            }},
        // One bad element anywhere fails the plugins and model systems with it.
        DecodeCase<PluginsPayload> {"one_bad_of_three",
            R"({"plugins":[{"id":"a"}],"procedures":[{"id":"p1"},{"id":"p2","recent":[{"task_id":"7"}]},{"id":"p3"}]})",
            u"procedures.1.recent.0.task_id is not Int"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

struct RowIdCase
{
    const char *name;
    const char *json;
    QString id;
};

class RowId : public testing::TestWithParam<RowIdCase>
{
};

// The id joins the task number and the time with a hyphen. The time is written as briefly as
// possible but keeps a fraction, so 90 gives "57-90.0" and 90.5 gives "57-90.5". Missing values
// count as zero, which makes "0-0.0" for an empty row.
TEST_P(RowId, TaskAndShortestTimeWithAFraction)
{
    EXPECT_EQ(decodeReply<Procedure::Row>(QByteArray(GetParam().json)).id(), GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(Rows, RowId,
    testing::Values(RowIdCase {"half", R"({"task_id":57,"at":90.5})", u"57-90.5"_s},
        RowIdCase {"whole", R"({"task_id":57,"at":90})", u"57-90.0"_s},
        RowIdCase {"neither", "{}", u"0-0.0"_s},
        RowIdCase {"long_fraction", R"({"task_id":3,"at":1741478400.125})", u"3-1741478400.125"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the where line

struct WhereCase
{
    const char *name;
    const char *metrics; // null: no metrics at all
    QString line; // "<date>" stands for the last activation's date
    // Feeds the date that replaces the placeholder. Rows whose line has no placeholder leave it
    // empty, and the replacement then changes nothing.
    std::optional<double> last;
};

class WhereLine : public InEnglish, public testing::WithParamInterface<WhereCase>
{
};

TEST_P(WhereLine, ByKeyWithThePlaceNames)
{
    const WhereCase &row = GetParam();
    std::optional<Procedure::Metrics> metrics;
    // A null pointer must leave metrics unset. Decoding "{}" instead would test an object without
    // fields, which is the separate row "empty_metrics".
    if (row.metrics)
        metrics = decodeReply<Procedure::Metrics>(QByteArray(row.metrics));
    QString wanted = row.line;
    // The date text is made when the test runs, so the table doesn't fix a date format or time
    // zone.
    wanted.replace(u"<date>"_s, PluginText::date(row.last));
    EXPECT_EQ(ProcedureCard::whereLine(metrics), wanted);
}

// Places are sorted by their raw key and not by the word shown: bot, cron, gateway becomes Bot,
// cron, Web server. A key without a known name, such as cron or Zed, is shown as it is. A last
// activation of 0 or -5 still adds the "last" part, but with no date after it.
INSTANTIATE_TEST_SUITE_P(Rows, WhereLine,
    testing::Values(WhereCase {"no_metrics", nullptr, u"Where: not fired yet"_s, {}},
        WhereCase {"empty_metrics", "{}", u"Where: not fired yet"_s, {}},
        WhereCase {"by_key", R"({"where":{"gateway":3,"bot":5,"cron":1}})",
            u"Where: Bot 5 · cron 1 · Web server 3"_s, {}},
        WhereCase {"with_last", R"({"where":{"gateway":3,"bot":5,"cron":1},"last_activation_at":1741478400})",
            u"Where: Bot 5 · cron 1 · Web server 3 · last <date>"_s, 1741478400.0},
        WhereCase {"last_zero", R"({"last_activation_at":0})", u"Where: not fired yet · last "_s, {}},
        WhereCase {
            "last_negative", R"({"where":{"bot":1},"last_activation_at":-5})", u"Where: Bot 1 · last "_s, {}},
        // Plain text order: an upper-case key sorts before a lower-case one.
        WhereCase {"case_order", R"({"where":{"bot":1,"Zed":2}})", u"Where: Zed 2 · Bot 1"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// There is no fixture here to restore the language, so the test does it in its last line. The
// checks are EXPECT and not ASSERT, because an ASSERT that fails would return early and leave the
// wrong language for later tests.
TEST(WhereLineLanguages, HebrewAndRussianWords)
{
    const L::Language was = L::current();
    const auto metrics = decodeReply<Procedure::Metrics>(R"({"where":{"gateway":2},"last_activation_at":0})");
    L::setCurrent(L::Language::He);
    EXPECT_EQ(ProcedureCard::whereLine(metrics), u"איפה: שרת הווב 2 · אחרונה "_s);
    EXPECT_EQ(ProcedureCard::whereLine(std::nullopt), u"איפה: עוד לא הופעל"_s);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(ProcedureCard::whereLine(metrics), u"Где: Веб-сервер 2 · последнее "_s);
    L::setCurrent(was);
}

// ---- rows and their words

TEST(ProcedureRows, TwelveGiveTheFirstEightInTheServersOrder)
{
    QList<Procedure::Row> rows;
    for (int i = 0; i < 12; ++i) {
        Procedure::Row row;
        // Neither the times nor the task numbers are in order: the times run 100, 98, 96, 99, 97
        // and repeat, the numbers 900, 894, 895 and so on. Sorting by either one would therefore
        // change the first eight and fail the comparison.
        row.at = double(100 - i * 7 % 5);
        row.taskId = 900 - i * 13 % 7;
        rows.append(row);
    }
    const QList<Procedure::Row> shown = ProcedureCard::shownRows(rows);
    EXPECT_EQ(shown, rows.first(8));
    // A missing list and an empty list both give no rows, so callers need not tell them apart.
    EXPECT_TRUE(ProcedureCard::shownRows(std::nullopt).isEmpty());
    EXPECT_TRUE(ProcedureCard::shownRows(QList<Procedure::Row>()).isEmpty());
}

struct ActCase
{
    const char *name;
    std::optional<QString> code;
    QString text;
    // A function and not a colour, because the table is built before the tests run. The skin is
    // then looked up inside the test, at the same moment as the value it is compared with.
    std::function<Tone()> tone;
    QString symbol;
};

class ProcedureAct : public InEnglish, public testing::WithParamInterface<ActCase>
{
};

TEST_P(ProcedureAct, WordsColourAndSymbol)
{
    const ActCase &row = GetParam();
    const PluginText::LabelledState state = ProcedureText::act(row.code);
    EXPECT_EQ(state.text, row.text);
    EXPECT_EQ(state.tone, row.tone());
    EXPECT_EQ(state.symbol, row.symbol);
}

// Codes match exactly, including case. "Restarted" yields the same text as "restarted" but gets
// the dim tone and the plain circle, which shows it was passed through as an unknown code. Without
// a code the text is empty and the look is that of an unknown one.
INSTANTIATE_TEST_SUITE_P(Rows, ProcedureAct,
    testing::Values(ActCase {"restarted", u"restarted"_s, u"Restarted"_s, [] { return Ink::green(); },
                        u"arrow.clockwise.circle.fill"_s},
        ActCase {"already_live", u"already_live"_s, u"Code already live, no restart needed"_s,
            [] { return Skins::current().accent; }, u"checkmark.circle.fill"_s},
        ActCase {"blocked", u"blocked"_s, u"Held: code that does not compile"_s, [] { return Ink::amber(); },
            u"hand.raised.fill"_s},
        ActCase {"restart_failed", u"restart_failed"_s, u"Restart failed"_s, [] { return Ink::pink(); },
            u"xmark.octagon.fill"_s},
        ActCase {"rux_failed", u"rux_failed"_s, u"Rux did not answer"_s, [] { return Ink::pink(); },
            u"xmark.octagon.fill"_s},
        ActCase {"unknown", u"paused"_s, u"paused"_s, [] { return Skins::current().dim; }, u"circle"_s},
        ActCase {
            "other_case", u"Restarted"_s, u"Restarted"_s, [] { return Skins::current().dim; }, u"circle"_s},
        ActCase {"none", std::nullopt, QString(), [] { return Skins::current().dim; }, u"circle"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct TypeCase
{
    const char *name;
    std::optional<QString> code;
    QString en;
    QString he;
};

using ProcedureType = testing::TestWithParam<TypeCase>;

// Checks both languages because English alone can't tell a translation from a code passed through.
// "Report" reads the same either way in English, but stays "Report" in Hebrew, where the known
// code "report" becomes a Hebrew word.
TEST_P(ProcedureType, ByExactCode)
{
    const L::Language was = L::current();
    L::setCurrent(L::Language::En);
    EXPECT_EQ(ProcedureText::type(GetParam().code), GetParam().en);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(ProcedureText::type(GetParam().code), GetParam().he);
    L::setCurrent(was);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProcedureType,
    testing::Values(TypeCase {"system_fix", u"system_fix"_s, u"System fix"_s, u"תיקון מערכת"_s},
        TypeCase {"feature_build", u"feature_build"_s, u"Feature build"_s, u"בניית פיצ'ר"_s},
        TypeCase {"external_action", u"external_action"_s, u"Outside action"_s, u"פעולה בחוץ"_s},
        TypeCase {"report", u"report"_s, u"Report"_s, u"דוח"_s},
        TypeCase {"other", u"other"_s, u"Other"_s, u"אחר"_s},
        TypeCase {"upper_case", u"Report"_s, u"Report"_s, u"Report"_s},
        TypeCase {"unknown", u"deploy"_s, u"deploy"_s, u"deploy"_s},
        TypeCase {"none", std::nullopt, QString(), QString()}),
    [](const auto &row) { return std::string(row.param.name); });

struct RowLineCase
{
    const char *name;
    const char *json;
    QString line;
};

class RowLine : public InEnglish, public testing::WithParamInterface<RowLineCase>
{
};

TEST_P(RowLine, ActTypeAndPlacesEachInItsPlace)
{
    EXPECT_EQ(
        ProcedureCard::rowLine(decodeReply<Procedure::Row>(QByteArray(GetParam().json))), GetParam().line);
}

// Act and type keep their place even when absent, so the separator between them is always there:
// an empty row gives " · ", and a missing act gives a line that starts with the separator. Places
// are added after the type, each with its own separator, in the order of the reply and not sorted
// as in the where line.
INSTANTIATE_TEST_SUITE_P(Rows, RowLine,
    testing::Values(
        RowLineCase {"full", R"({"act":"restarted","type":"system_fix","where":["gateway","bot","cron"]})",
            u"Restarted · System fix · Web server · Bot · cron"_s},
        RowLineCase {"no_act", R"({"type":"report","where":["bot"]})", u" · Report · Bot"_s},
        RowLineCase {"no_type", R"({"act":"blocked"})", u"Held: code that does not compile · "_s},
        RowLineCase {"nothing", "{}", u" · "_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the card

class ProcedureCardTest : public InEnglish
{
protected:
    // The callback holds a pointer to the fixture and records each requested state in flips, so
    // the card must not outlive the test. The card is given a fixed width and its own preferred
    // height, then shown, so that clicks reach a laid-out widget.
    std::unique_ptr<ProcedureCard> card(const char *json, bool busy = false)
    {
        auto made = std::make_unique<ProcedureCard>(
            decoded(json), [this](bool on) { flips.append(on); }, busy);
        made->resize(520, made->sizeHint().height());
        made->show();
        return made;
    }
    // Returns null when no child has that name and type. Several tests rely on this to prove that
    // a part was left out.
    template <typename T> static T *part(const QWidget &card, const QString &name)
    {
        return card.findChild<T *>(name);
    }

    // Requested switch states in the order they came, from all cards made in the same test.
    QList<bool> flips;
};

TEST_F(ProcedureCardTest, AnIdAloneShowsOffZeroesAndTheEmptyText)
{
    const auto shown = card(R"({"id":"p1"})");
    QWidget *head = part<QWidget>(*shown, u"procedure.p1"_s);
    ASSERT_NE(head, nullptr);
    // Checks just the start of the spoken name: the id stands in for the missing title, and a
    // missing enabled reads as off.
    EXPECT_TRUE(head->accessibleName().startsWith(u"p1, Off"_s)) << head->accessibleName().toStdString();
    EXPECT_EQ(part<QWidget>(*shown, u"procedure.p1.rux"_s), nullptr);
    EXPECT_NE(part<QLabel>(*shown, u"procedure.p1.empty"_s), nullptr);
    QWidget *metrics = part<QWidget>(*shown, u"procedure.p1.metrics"_s);
    ASSERT_NE(metrics, nullptr);
    QStringList figures;
    // Direct children are the four cells. A deeper search would also collect the labels inside
    // them and break the comparison. The order matters too, as HeldIsAmberFromOne relies on Held
    // being last.
    for (QWidget *cell : metrics->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        figures.append(cell->accessibleName());
    EXPECT_EQ(
        figures, QStringList({u"0 Activations"_s, u"0 In 7 days"_s, u"0 Tasks checked"_s, u"0 Held"_s}));
    auto *where = part<StyledLabel>(*shown, u"procedure.p1.where"_s);
    ASSERT_NE(where, nullptr);
    EXPECT_TRUE(where->text().text.contains(u"Where: not fired yet"_s));
    EXPECT_FALSE(shown->onOff()->isOn());
}

TEST_F(ProcedureCardTest, TurningOnAskesFlipAndChangesNothingItself)
{
    const auto shown = card(R"({"id":"p1"})");
    shown->onOff()->click();
    // The card asks for the opposite of the state it was built with: the off card asks for true,
    // and the card built as on asks for false. The list is never cleared, so the second check sees
    // both requests.
    EXPECT_EQ(flips, QList<bool>({true}));
    EXPECT_FALSE(shown->onOff()->isOn()) << "the switch waits for the hub's reload";
    const auto on = card(R"({"id":"p2","enabled":true})");
    on->onOff()->click();
    EXPECT_EQ(flips, QList<bool>({true, false}));
}

TEST_F(ProcedureCardTest, WhileBusyATapDoesNothing)
{
    const auto shown = card(R"({"id":"p1"})", true);
    shown->onOff()->click();
    // Sends the signal directly, past whatever the switch does with a click while busy. The card
    // has to ignore the request itself, and not just depend on a switch that can't be pressed.
    Q_EMIT shown->onOff()->turned(true);
    EXPECT_TRUE(flips.isEmpty());
}

TEST_F(ProcedureCardTest, HeldIsAmberFromOne)
{
    // Picks the last label under the metrics, which belongs to the Held figure. The colour is
    // returned by value, since the card is destroyed when the lambda ends.
    const auto colourOf = [this](const char *json) {
        const auto shown = card(json);
        const QList<QLabel *> labels
            = part<QWidget>(*shown, u"procedure.p.metrics"_s)->findChildren<QLabel *>();
        return labels.last()->palette().color(QPalette::WindowText);
    };
    const QColor dim = Skins::current().dim.resolve();
    const QColor amber = Ink::amber().resolve();
    // One held item is enough for amber. Zero, a negative number and a missing count all stay dim,
    // so the test for amber has to be "above zero" and not "other than zero".
    EXPECT_EQ(colourOf(R"({"id":"p","metrics":{"blocked_7d":1}})"), amber);
    EXPECT_EQ(colourOf(R"({"id":"p","metrics":{"blocked_7d":0}})"), dim);
    EXPECT_EQ(colourOf(R"({"id":"p","metrics":{"blocked_7d":-3}})"), dim);
    EXPECT_EQ(colourOf(R"({"id":"p","metrics":{}})"), dim);
}

TEST_F(ProcedureCardTest, RowsShowTheirDetailOnlyWhenFailedWithOne)
{
    // Only the first row both failed and has words to show. The others fail one condition each: an
    // empty detail, no ok value, and success. The last row has no task number, so its parts are
    // named with 0 and its title starts with "#0".
    const auto shown = card(R"({"id":"p","recent":[
        {"task_id":1,"ok":false,"detail":"boom"},
        {"task_id":2,"ok":false,"detail":""},
        {"task_id":3,"detail":"quiet"},
        {"task_id":4,"ok":true,"detail":"fine"},
        {"title":"no number","act":"restarted"}]})");
    auto *detail = part<QLabel>(*shown, u"procedure.p.row.1.detail"_s);
    ASSERT_NE(detail, nullptr);
    // The two characters around the text are Unicode's left-to-right isolate and its end mark.
    // They keep a detail in Latin script readable inside a right-to-left interface.
    EXPECT_EQ(detail->text(), u"\u2066boom\u2069"_s) << "left to right in any language";
    for (const char *name :
        {"procedure.p.row.2.detail", "procedure.p.row.3.detail", "procedure.p.row.4.detail"})
        EXPECT_EQ(part<QLabel>(*shown, QString::fromLatin1(name)), nullptr) << name;
    auto *title = part<StyledLabel>(*shown, u"procedure.p.row.0.title"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text().text, Markup::shown(u"#0 no number"_s).text);
    EXPECT_EQ(part<QLabel>(*shown, u"procedure.p.empty"_s), nullptr);
}

TEST_F(ProcedureCardTest, EightRowsOfTwelveInOrder)
{
    QJsonArray rows;
    // Task numbers fall from 100 while the times rise from 10, so sorting by number upwards or by
    // time downwards would bring different rows to the top.
    for (int i = 0; i < 12; ++i)
        rows.append(QJsonObject {{u"task_id"_s, 100 - i}, {u"at"_s, 10.0 + i}});
    const QByteArray json = QJsonDocument(QJsonObject {{u"id"_s, u"p"_s}, {u"recent"_s, rows}}).toJson();
    ProcedureCard shown(decodeReply<Procedure>(json), {}, false);
    QStringList names;
    // The where line is a StyledLabel too, so the name's ending picks out the row titles.
    // Comparing the whole list checks the order as well as the limit of eight.
    for (StyledLabel *label : shown.findChildren<StyledLabel *>())
        if (label->objectName().endsWith(u".title"_s))
            names.append(label->objectName());
    QStringList wanted;
    for (int i = 0; i < 8; ++i)
        wanted.append(u"procedure.p.row.%1.title"_s.arg(100 - i));
    EXPECT_EQ(names, wanted);
}

// ---- the link to the decision system

class RuxLinkTest : public InEnglish
{
protected:
    // The factory set by a test captures a local variable by reference. It has to be cleared
    // before the next test, or a later click would call it with a dead reference. The base version
    // then restores the language.
    void TearDown() override
    {
        PluginPages::setDecisionSystemPage({});
        InEnglish::TearDown();
    }
    // Puts a card on the root page of a stack and clicks its link, so the card has a stack around
    // it to open the page in. Returns null if the card has no link.
    PageStack *open(const char *json)
    {
        m_root = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(m_root.get());
        column->addWidget(new ProcedureCard(decoded(json), {}, false));
        // The root is released here because the stack takes it over. Keeping it in m_root as well
        // would delete it twice.
        m_stack = std::make_unique<PageStack>(m_root.release(), u"Plugins"_s, u"plugins.stack"_s);
        m_stack->resize(520, 900);
        m_stack->show();
        auto *link = m_stack->findChild<QAbstractButton *>(u"procedure.p.rux"_s);
        if (!link)
            return nullptr;
        link->click();
        return m_stack.get();
    }

    std::unique_ptr<QWidget> m_root;
    std::unique_ptr<PageStack> m_stack;
};

TEST_F(RuxLinkTest, OpensTheFactorysPageByName)
{
    QString asked;
    PluginPages::setDecisionSystemPage([&asked](const QString &name) {
        asked = name;
        auto *page = new QWidget;
        page->setObjectName(u"made"_s);
        return page;
    });
    PageStack *stack = open(R"({"id":"p","rux":{"name":"task-type","title":"Task type"}})");
    ASSERT_NE(stack, nullptr);
    // The factory receives the system's name, which identifies it, and not the title "Task type",
    // which is for display. Depth 1 means one page opened above the root.
    EXPECT_EQ(asked, u"task-type"_s);
    ASSERT_EQ(stack->depth(), 1);
    EXPECT_EQ(stack->current()->objectName(), u"made"_s);
}

TEST_F(RuxLinkTest, APlainPageNamedAfterTheSystemWhileNoneIsSet)
{
    // No factory is set here, so the link falls back to a plain page and still leads somewhere.
    PageStack *stack = open(R"({"id":"p","rux":{"name":"task-type"}})");
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->depth(), 1);
    EXPECT_NE(qobject_cast<PlaceholderPage *>(stack->current()), nullptr);
    EXPECT_EQ(stack->title(), u"task-type"_s) << "the name stands in for a missing title";
}

TEST_F(RuxLinkTest, TitleIsolatedAndHoldoutInPercent)
{
    m_root = std::make_unique<QWidget>();
    ProcedureCard shown(
        decoded(R"({"id":"p","rux":{"name":"n","title":"Router","holdout":0.873}})"), {}, false);
    auto *link = shown.findChild<QAbstractButton *>(u"procedure.p.rux"_s);
    ASSERT_NE(link, nullptr);
    // The holdout is a fraction shown as a percentage with one decimal: 0.873 becomes 87.3%. Title
    // and figure are isolated separately, so that neither can upset the order of a right-to-left
    // sentence. The second card has neither field: the name replaces the title and the accuracy
    // part is dropped.
    EXPECT_EQ(link->accessibleName(),
        u"Connected to the Rux system, \u2066Router\u2069, Holdout accuracy: \u206687.3%\u2069"_s);
    ProcedureCard bare(decoded(R"({"id":"p","rux":{"name":"n"}})"), {}, false);
    EXPECT_EQ(bare.findChild<QAbstractButton *>(u"procedure.p.rux"_s)->accessibleName(),
        u"Connected to the Rux system, \u2066n\u2069"_s);
}

// ---- against the stand-in

class ProcedureReply : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin::pluginsPayloadRoutes(standin(), Standin::Demo());
    }
    // Makes a new request on each call, so a test sees what an earlier post has changed.
    PluginsPayload payload(const QString &lang = u"en"_s)
    {
        return *run(API::page<PluginsPayload>(u"webapi/plugins?lang="_s + lang)).value;
    }
};

TEST_F(ProcedureReply, ThreeProceduresInTheirShapes)
{
    const PluginsPayload p = payload();
    ASSERT_EQ(p.procedures->size(), 3);
    const Procedure &full = p.procedures->at(0);
    EXPECT_EQ(full.enabled, true);
    // These two assertions guard the dereferences that follow. A missing part then ends the test
    // with a message and not with undefined behaviour.
    ASSERT_TRUE(full.rux && full.rux->holdout);
    ASSERT_TRUE(full.metrics && full.metrics->where && full.metrics->lastActivationAt);
    EXPECT_EQ(full.metrics->where->keys(), QStringList({u"bot"_s, u"cron"_s, u"gateway"_s}));
    ASSERT_EQ(full.recent->size(), 12);
    QSet<QString> acts;
    QSet<QString> types;
    bool failedWithDetail = false;
    for (const Procedure::Row &row : *full.recent) {
        acts.insert(row.act.value_or(QString()));
        types.insert(row.type.value_or(QString()));
        // Comparing the optional with false is deliberate: an empty ok is not equal to false, so a
        // row with no result doesn't count as failed. Writing "!row.ok" would ask whether the
        // value is missing.
        failedWithDetail |= row.ok == false && row.detail && !row.detail->isEmpty();
    }
    for (const char *act : {"restarted", "already_live", "blocked", "restart_failed", "rux_failed"})
        EXPECT_TRUE(acts.contains(QString::fromLatin1(act))) << act;
    for (const char *type : {"system_fix", "feature_build", "external_action", "report", "other"})
        EXPECT_TRUE(types.contains(QString::fromLatin1(type))) << type;
    EXPECT_TRUE(failedWithDetail);
    EXPECT_EQ(p.procedures->at(1), only(u"tidy old branches"_s)) << "an id and nothing else";
    const Procedure &off = p.procedures->at(2);
    EXPECT_EQ(off.enabled, false);
    EXPECT_EQ(off.rux, std::nullopt);
}

TEST_F(ProcedureReply, TheSwitchIsStoredForTheNextReplyAndRefusedOnDemand)
{
    // The path holds the id of the second demo procedure with its spaces encoded. That procedure
    // starts without an enabled value, so the test can tell a refused change (still empty) from a
    // stored one (true).
    const QString path = u"webapi/plugins/tidy%20old%20branches"_s;
    QJsonObject on {{u"enabled"_s, true}};
    standin::setProceduresRefused(standin(), true);
    EXPECT_THROW(run(API::post(path, on)), API::Failed);
    EXPECT_EQ(payload().procedures->at(1).enabled, std::nullopt);
    standin::setProceduresRefused(standin(), false);
    run(API::post(path, on));
    EXPECT_EQ(payload().procedures->at(1).enabled, true);
}

// ---- bad input

class ProcedureBadInput : public InEnglish
{
};

TEST_F(ProcedureBadInput, HugeProceduresStayQuickToDraw)
{
    QJsonArray procedures;
    QJsonObject where;
    // 2^62 fits a signed 64-bit number but not a 32-bit one, whose low bits would all be zero. The
    // row name checked at the end shows that the task number kept its full size.
    for (int i = 0; i < 1000; ++i)
        where.insert(u"place-%1"_s.arg(i), qint64(1) << 62);
    for (int p = 0; p < 100; ++p) {
        QJsonArray rows;
        for (int r = 0; r < 500; ++r)
            rows.append(QJsonObject {{u"task_id"_s, qint64(1) << 62}, {u"at"_s, 1e300}, {u"ok"_s, false},
                {u"detail"_s, p == 0 && r == 0 ? QString(1 << 20, u'x') : u"no"_s},
                {u"act"_s, u"restart_failed"_s}});
        procedures.append(QJsonObject {{u"id"_s, u"p%1"_s.arg(p)}, {u"title"_s, QString(10000, u'T')},
            {u"metrics"_s, QJsonObject {{u"activations"_s, qint64(1) << 62}, {u"where"_s, where}}},
            {u"recent"_s, rows}});
    }
    const QByteArray json
        = QJsonDocument(QJsonObject {{u"procedures"_s, procedures}}).toJson(QJsonDocument::Compact);
    // Started after the JSON is built, so the limit covers decoding, building the cards and
    // drawing, but not the making of the test data.
    const ThreadClock clock; // this thread's own time: a crowded machine adds nothing to it
    const PluginsPayload payload = decodeReply<PluginsPayload>(json);
    ASSERT_EQ(payload.procedures->size(), 100);
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    // All hundred procedures are decoded but five cards are drawn. The first of them holds the
    // huge detail.
    for (int i = 0; i < 5; ++i)
        layout->addWidget(new ProcedureCard(payload.procedures->at(i), {}, false));
    column.resize(520, column.sizeHint().height());
    // Grabbing renders the column into an image, which forces layout and painting into the
    // measured time although the widget is never shown.
    column.grab();
    EXPECT_LT(clock.elapsed(), 3000) << "no freeze";
    // All 500 rows share one task number and therefore one object name, so counting that name
    // shows the limit of eight still holds for a long list.
    EXPECT_EQ(column.findChildren<StyledLabel *>(u"procedure.p0.row.4611686018427387904.title"_s).size(), 8);
}

// ---- screenshots

class ProcedureShots : public ProcedureReply, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ProcedureShots, TheHubsProceduresSection)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"procedures"_s);
    PluginsView hub;
    hub.resize(560, 1700);
    hub.show();
    // The section is looked up after the feed has a value and has stopped loading, since before
    // that there may be nothing to find.
    ASSERT_TRUE(waitUntil([&] { return hub.feed().value() && !hub.feed().loading(); }));
    auto *area = hub.findChild<QScrollArea *>();
    QWidget *section = hub.shown(u"procedures"_s);
    ASSERT_TRUE(area && section);
    // Runs again on each poll, because a scroll bar limits its value to the current range, which
    // can still grow during layout. It succeeds once the section has a position below the top and
    // the bar has really reached it.
    const auto scrolled = [&] {
        const int top = section->mapTo(area->widget(), QPoint(0, 0)).y();
        area->verticalScrollBar()->setValue(top);
        return top > 0 && area->verticalScrollBar()->value() == top;
    };
    // The result is not checked: a section too close to the end can't be scrolled to the top, and
    // the picture is still worth saving after the wait.
    waitUntil(scrolled, 2000);
    shots.save(hub, u"section"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ProcedureShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace procedure_card_test
