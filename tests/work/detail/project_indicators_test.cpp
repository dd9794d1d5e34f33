/*
 * Checks the block of metrics on a project page: the lines each row shows, their order and
 * language, and the reuse of rows on reload. A list of metrics starts as JSON text, is decoded
 * into a project row and handed to the block inside a bare window. A reader then walks the visible
 * widgets by object name and turns them back into plain values that can be compared with the
 * expected ones. Visibility is asked relative to a parent widget throughout, because a hidden line
 * and an empty line mean different things here.
 */
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "core/lang.h"
#include "kit/directed_text.h"
#include "kit/pill.h"
#include "work/detail/project_indicators.h"
#include "support/printers.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace project_indicators_test_file {

namespace {

// Runs with the interface in `language`, and back in English afterwards.
struct Speaking
{
    explicit Speaking(L::Language language) { L::setCurrent(language); }
    // Goes back to English and not to the language before, so nesting two of these would not
    // restore the outer one.
    ~Speaking() { L::setCurrent(L::Language::En); }
};

// Pastes the text into the JSON unchanged, so it must be a complete JSON value: "[]" gives
// {"id":42,"kpis":[]}, and "null" gives a null list. Broken text would parse to an empty object
// and lose the id too.
ProjectRow withKpis(const QByteArray &kpis)
{
    return ProjectRow::decode(Json(QJsonDocument::fromJson(R"({"id":42,"kpis":)" + kpis + "}").object()));
}

// A page that holds only the block; the block reads nothing of the page.
struct TestPage
{
    QWidget window;
    // Owned by the window, its parent, and destroyed together with it.
    ProjectIndicators *block;

    TestPage()
    {
        ProjectPageContext context;
        context.id = 42;
        context.page = &window;
        block = new ProjectIndicators(context, &window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(block);
        window.resize(420, 600);
    }
};

// What one indicator row shows; none where a line takes no room.
struct RowShown
{
    // Read without asking whether it is visible, so a row without a name has an empty string here
    // and not "none".
    QString name;
    std::optional<QString> health;
    std::optional<QString> current;
    std::optional<QString> target;

    // Compares all four fields, and a missing line is not equal to an empty one.
    bool operator==(const RowShown &) const = default;
};

// GoogleTest finds this by its name and argument type and uses it to print rows that differ; it
// has to stay in the namespace of the struct.
void PrintTo(const RowShown &row, std::ostream *out)
{
    // Text is put in quotes and a missing line is not, so an empty string prints as "" and cannot
    // be mistaken for none.
    const auto text = [](const std::optional<QString> &line) {
        return line ? '"' + line->toStdString() + '"' : std::string("none");
    };
    *out << "{name \"" << row.name.toStdString() << "\", health " << text(row.health) << ", current "
         << text(row.current) << ", target " << text(row.target) << "}";
}

// The rows on screen, top to bottom; each row must be followed by its divider.
QList<RowShown> shownRows(TestPage &page)
{
    QList<RowShown> rows;
    // Has no upper bound: the walk ends at the first position whose row is missing or hidden. Rows
    // left over from a longer list therefore end it just as well as rows that were never made.
    for (int position = 0;; ++position) {
        const QString prefix = u"project.kpi."_s + QString::number(position);
        auto *row = page.block->findChild<QWidget *>(prefix);
        if (!row || !row->isVisibleTo(page.block))
            break;
        // Reads one optional line of the row, for example "project.kpi.0.current". The widget must
        // exist even when it is hidden, as it is used without a null check.
        const auto line = [&](const QString &name) -> std::optional<QString> {
            auto *text = row->findChild<DirectedText *>(prefix + name);
            return text->isVisibleTo(row) ? std::optional<QString>(text->raw()) : std::nullopt;
        };
        RowShown shown;
        shown.name = row->findChild<DirectedText *>(prefix + u".name"_s)->raw();
        auto *health = row->findChild<Pill *>(prefix + u".health"_s);
        if (health->isVisibleTo(row))
            shown.health = health->text();
        shown.current = line(u".current"_s);
        shown.target = line(u".target"_s);
        auto *divider = row->findChild<QWidget *>(prefix + u".divider"_s);
        // Holds for the last row as well, which also has a divider below it.
        EXPECT_TRUE(divider && divider->isVisibleTo(row)) << position;
        rows.append(shown);
    }
    return rows;
}

// ---- what each indicator shows

struct IndicatorCase
{
    const char *name;
    L::Language language;
    QByteArray kpis;
    QList<RowShown> rows; // empty: no block at all
};
class IndicatorRows : public testing::TestWithParam<IndicatorCase>
{
};

TEST_P(IndicatorRows, ShowTheServersTextsInItsOrder)
{
    const IndicatorCase &row = GetParam();
    const Speaking speaking(row.language);
    TestPage page;
    page.block->setProject(withKpis(row.kpis));
    page.window.show();
    // An empty list hides the whole block, not just its rows.
    EXPECT_EQ(page.block->isVisibleTo(&page.window), !row.rows.isEmpty());
    auto *section = page.block->findChild<ProjectSection *>(u"kpis"_s);
    // The section has to exist even for an empty list; it is hidden and not left out.
    ASSERT_TRUE(section);
    EXPECT_EQ(section->isVisibleTo(&page.window), !row.rows.isEmpty()); // nothing to jump to
    if (!row.rows.isEmpty()) {
        // The translations are given in the order Hebrew, English, Russian.
        EXPECT_EQ(section->title(), L::t(u"מדדים"_s, u"Metrics"_s, u"Показатели"_s));
        EXPECT_EQ(shownRows(page), row.rows);
    }
}

// An empty label falls back to the key, and empty strings take no room, just like absent fields.
// Known health words are translated, "on_track" becoming "on track" or its Hebrew form, while an
// unknown one such as "sideways" is shown as it came. A target gets a translated prefix: "$15,000"
// reads "Target: $15,000".
INSTANTIATE_TEST_SUITE_P(Rows, IndicatorRows,
    testing::Values(IndicatorCase {"none", L::Language::En, "[]", {}},
        IndicatorCase {"nullList", L::Language::En, "null", {}},
        IndicatorCase {"full", L::Language::En,
            R"([{"key":"budget","label":"Budget","current":"$12,400 spent","target":"$15,000","health":"on_track"}])",
            {{u"Budget"_s, u"on track"_s, u"$12,400 spent"_s, u"Target: $15,000"_s}}},
        IndicatorCase {"keyForEmptyLabel", L::Language::En,
            R"([{"key":"budget","label":"","current":"12k","health":"ok"}])",
            {{u"budget"_s, u"ok"_s, u"12k"_s, std::nullopt}}},
        // Nothing to name it by: the name is empty, the pill still tells its health.
        IndicatorCase {"noName", L::Language::En, R"([{"health":"at_risk"}])",
            {{QString(), u"at risk"_s, std::nullopt, std::nullopt}}},
        IndicatorCase {"nameOnly", L::Language::En, R"([{"label":"Visitors","current":"","target":""}])",
            {{u"Visitors"_s, std::nullopt, std::nullopt, std::nullopt}}},
        IndicatorCase {"targetOnly", L::Language::En, R"([{"label":"Visitors","target":"500 a week"}])",
            {{u"Visitors"_s, std::nullopt, std::nullopt, u"Target: 500 a week"_s}}},
        // Two of one key are two rows, in the server's order; nothing is sorted.
        IndicatorCase {"serverOrder", L::Language::En,
            R"([{"key":"z","label":"Zeta"},{"key":"a","label":"Alpha"},{"key":"a","label":"Alpha again"}])",
            {{u"Zeta"_s, std::nullopt, std::nullopt, std::nullopt},
                {u"Alpha"_s, std::nullopt, std::nullopt, std::nullopt},
                {u"Alpha again"_s, std::nullopt, std::nullopt, std::nullopt}}},
        IndicatorCase {"hebrew", L::Language::He,
            R"([{"label":"תקציב","current":"12,400 ₪","target":"15,000 ₪","health":"on_track"},
                {"label":"Leads","health":"sideways"}])",
            {{u"תקציב"_s, u"בקצב תקין"_s, u"12,400 ₪"_s, u"יעד: 15,000 ₪"_s},
                {u"Leads"_s, u"sideways"_s, std::nullopt, std::nullopt}}},
        IndicatorCase {"russian", L::Language::Ru,
            R"([{"label":"Бюджет","target":"15 000","health":"off_track"}])",
            {{u"Бюджет"_s, u"сбились с курса"_s, std::nullopt, u"Цель: 15 000"_s}}}),
    [](const auto &row) { return std::string(row.param.name); });

// A reload refills the rows on screen in place, however the list changed.
TEST(IndicatorsReload, RefillsTheRowsInPlace)
{
    TestPage page;
    page.block->setProject(withKpis(R"([{"label":"One"},{"label":"Two"},{"label":"Three"}])"));
    page.window.show();
    // Kept from before the reload; finding the same pointer afterwards shows that the row was
    // refilled and not rebuilt.
    QWidget *first = page.block->findChild<QWidget *>(u"project.kpi.0"_s);

    // Going from three rows to one, the other two must leave the screen, or the reader would
    // return them as well.
    page.block->setProject(withKpis(R"([{"label":"Uno","target":"5"}])"));
    EXPECT_EQ(page.block->findChild<QWidget *>(u"project.kpi.0"_s), first);
    EXPECT_EQ(shownRows(page), (QList<RowShown> {{u"Uno"_s, std::nullopt, std::nullopt, u"Target: 5"_s}}));

    // Going from one row to two needs a second row again, and the target "5" must not linger in
    // the first one.
    page.block->setProject(withKpis(R"([{"label":"A"},{"label":"B"}])"));
    EXPECT_EQ(shownRows(page),
        (QList<RowShown> {{u"A"_s, std::nullopt, std::nullopt, std::nullopt},
            {u"B"_s, std::nullopt, std::nullopt, std::nullopt}}));

    // An empty list hides the block, and the next list with content has to bring it back.
    page.block->setProject(withKpis("[]"));
    EXPECT_FALSE(page.block->isVisibleTo(&page.window));
    page.block->setProject(withKpis(R"([{"label":"Back"}])"));
    EXPECT_TRUE(page.block->isVisibleTo(&page.window));
    EXPECT_EQ(shownRows(page), (QList<RowShown> {{u"Back"_s, std::nullopt, std::nullopt, std::nullopt}}));
}

// ---- screenshots

class IndicatorsShots : public StandinTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        // The base teardown runs last, after the language and direction have been put back.
        StandinTest::TearDown();
    }
};

TEST_P(IndicatorsShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"projectIndicators"_s, dataFolder() + u"/shots"_s);
    // Both lists cover the same four shapes: two complete rows, one with no label that falls back
    // to its key and shows just its health, and one with a target but an empty health.
    const QByteArray kpis = GetParam().language == L::Language::He
        ? R"([{"key":"budget","label":"תקציב","current":"12,400 ₪ מתוך 15,000 ₪","target":"עד סוף מרץ","health":"on_track"},
            {"key":"leads","label":"פניות","current":"14 השבוע","target":"25 בשבוע","health":"at_risk"},
            {"key":"nps","label":"","current":"","target":"","health":"off_track"},
            {"key":"visits","label":"ביקורים באתר","target":"1,000 בחודש","health":""}])"
        : R"([{"key":"budget","label":"Budget","current":"$12,400 of $15,000 spent","target":"Stay under $15,000 by the end of March","health":"on_track"},
            {"key":"leads","label":"Leads","current":"14 this week","target":"25 a week","health":"at_risk"},
            {"key":"nps","label":"","current":"","target":"","health":"off_track"},
            {"key":"visits","label":"Site visits","target":"1,000 a month","health":""}])";
    TestPage page;
    page.window.setLayoutDirection(QGuiApplication::layoutDirection());
    page.window.setAutoFillBackground(true);
    page.window.layout()->setContentsMargins(16, 16, 16, 16);
    // The general layout type has no way to add a stretch; the cast holds because the page's
    // constructor made a vertical box. The stretch takes the spare height, so the block stays at
    // the top of the picture.
    static_cast<QVBoxLayout *>(page.window.layout())->addStretch(1);
    page.block->setProject(withKpis(kpis));
    // Replaces the size set by the page's constructor, and is done before showing so that the
    // picture has this size.
    page.window.resize(440, 420);
    page.window.show();
    shots.save(page.window, u"kpis"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, IndicatorsShots,
    testing::Values(ShotCase {"enDay", L::Language::En, false}, ShotCase {"enNight", L::Language::En, true},
        ShotCase {"heDay", L::Language::He, false}, ShotCase {"heNight", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_indicators_test_file
