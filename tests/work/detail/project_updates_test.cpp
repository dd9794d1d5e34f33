/*
 * Feeds project updates written as JSON into ProjectUpdates and checks the rows it builds. The
 * text is decoded into records, setProject() fills the block, and the tests read the result back
 * from child widgets found by object name, so those names are part of what is checked. The
 * language is shared by the whole process, so the fixtures put it back to English after each test.
 * The screenshot cases at the end run only when an environment variable asks for them.
 */
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/decode.h"
#include "core/lang.h"
#include "core/word.h"
#include "kit/pill.h"
#include "work/records/project_formats.h"
#include "work/detail/project_updates.h"
#include "support/printers.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace project_updates_test_file {

namespace {

// Starts from JSON text, not from filled-in fields, so a case can leave a key out and the
// decoder's own fallback reaches the block.
ProjectRow projectOf(const QString &json)
{
    return Json::parse(json.toUtf8()).as<ProjectRow>();
}

ProjectRow::Update updateOf(const QString &json)
{
    return Json::parse(json.toUtf8()).as<ProjectRow::Update>();
}

// Updates with ids from `first` down or up by one, in that order.
QString updatesJson(int count, int first, int step)
{
    QStringList updates;
    // One arg() call fills both %1 marks, so id and summary agree. With first 15 and step -1, the
    // second object has id 14 and summary "Update 14".
    for (int i = 0; i < count; ++i)
        updates.append(
            u"{\"id\":%1,\"summary\":\"Update %1\",\"health\":\"on_track\",\"created_at\":1710500000}"_s.arg(
                first + i * step));
    return u"{\"id\":12,\"updates\":["_s + updates.join(u',') + u"]}"_s;
}

QStringList rowNames(const ProjectUpdates &block)
{
    QStringList names;
    // findChildren() walks the object tree, hidden widgets included, so the names come in tree
    // order and a leftover row would be listed even if it were hidden.
    for (const QWidget *row : block.findChildren<QWidget *>()) {
        // The prefix "updates.row." is 12 characters long, so mid(12) leaves the id:
        // "updates.row.15" gives "15".
        if (row->objectName().startsWith(u"updates.row."_s))
            names.append(row->objectName().mid(12));
    }
    return names;
}

ProjectPageContext contextOf(QWidget *page)
{
    ProjectPageContext context;
    // The same id as in the project JSON these tests decode.
    context.id = 12;
    context.page = page;
    return context;
}

// ---- metrics: order and values of every JSON kind

struct MetricCase
{
    const char *name;
    const char *metrics; // the JSON object
    // Expected name and value pairs. The lists are compared element by element, so their order
    // counts too.
    QList<QPair<QString, QString>> lines;
};
class UpdateMetrics : public testing::TestWithParam<MetricCase>
{
};

TEST_P(UpdateMetrics, SortedByNameWithTheirValuesAsText)
{
    // The metrics text is spliced in unquoted and must be a complete JSON object. fromUtf8() is
    // needed because one row has names outside ASCII.
    const auto update = updateOf(u"{\"id\":1,\"metrics\":"_s + QString::fromUtf8(GetParam().metrics) + u'}');
    EXPECT_EQ(ProjectUpdates::metricLines(update), GetParam().lines);
}

// Names sort by plain code value, so "Zeta" (Z is 0x5A) precedes "alpha" (a is 0x61). A whole
// number loses its fraction, 3.0 giving "3". Null, a list and an object keep their line but have
// an empty value.
INSTANTIATE_TEST_SUITE_P(Rows, UpdateMetrics,
    testing::Values(MetricCase {"by_name", R"({"revenue":"1200","clicks":"40"})",
                        {{u"clicks"_s, u"40"_s}, {u"revenue"_s, u"1200"_s}}},
        MetricCase {
            "capitals_first", R"({"alpha":"1","Zeta":"2"})", {{u"Zeta"_s, u"2"_s}, {u"alpha"_s, u"1"_s}}},
        // By code point, a character beyond the basic plane comes after U+FF01; UTF-16 would put it first.
        MetricCase {"by_code_point", R"({"😀":"1","！":"2"})", {{u"！"_s, u"2"_s}, {u"😀"_s, u"1"_s}}},
        MetricCase {"whole_numbers", R"({"a":3,"b":3.0,"c":-7})",
            {{u"a"_s, u"3"_s}, {u"b"_s, u"3"_s}, {u"c"_s, u"-7"_s}}},
        MetricCase {"other_numbers", R"({"a":2.5,"b":1e20})", {{u"a"_s, u"2.5"_s}, {u"b"_s, u"1e+20"_s}}},
        MetricCase {"flags", R"({"a":true,"b":false})", {{u"a"_s, u"yes"_s}, {u"b"_s, u"no"_s}}},
        MetricCase {"nothing_to_say", R"({"a":null,"b":[1,2],"c":{"x":1}})",
            {{u"a"_s, {}}, {u"b"_s, {}}, {u"c"_s, {}}}},
        MetricCase {"none", R"({})", {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the block

class UpdatesTest : public testing::Test
{
protected:
    // Without this, a Russian or Hebrew case would leave its language set for the tests that run
    // after it.
    void TearDown() override { L::setCurrent(L::Language::En); }
    // A fixture member, so it outlives the blocks built inside the test bodies, whose context
    // points at it.
    QWidget m_page;
};

struct PresenceCase
{
    const char *name;
    QString json;
    QStringList rows; // ids as shown, top to bottom
};
class UpdatesPresence : public UpdatesTest, public testing::WithParamInterface<PresenceCase>
{
};

TEST_P(UpdatesPresence, TheFirstTwelveAsReceived)
{
    ProjectUpdates block(contextOf(&m_page));
    block.setProject(projectOf(GetParam().json));
    // isHidden() reads the block's own flag, so the answer does not depend on a window being on
    // screen.
    EXPECT_EQ(block.isHidden(), GetParam().rows.isEmpty());
    EXPECT_EQ(rowNames(block), GetParam().rows);
}

// The expected ids, counted the same way as in updatesJson(): numbers(15, 12, -1) runs from 15
// down to 4.
QStringList numbers(int first, int count, int step)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString::number(first + i * step));
    return list;
}

// In "fifteen_unsorted" the ids arrive as 15 down to 1 and the block must show 15 to 4. Sorting by
// id before cutting to twelve would show 1 to 12 instead.
INSTANTIATE_TEST_SUITE_P(Rows, UpdatesPresence,
    testing::Values(PresenceCase {"none", uR"({"id":12})"_s, {}},
        PresenceCase {"empty", uR"({"id":12,"updates":[]})"_s, {}},
        PresenceCase {"one", updatesJson(1, 4, 1), {u"4"_s}},
        PresenceCase {"fifteen", updatesJson(15, 1, 1), numbers(1, 12, 1)},
        PresenceCase {"fifteen_unsorted", updatesJson(15, 15, -1), numbers(15, 12, -1)}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(UpdatesTest, RefilledInPlaceAndHiddenWhenTheUpdatesAreGone)
{
    ProjectUpdates block(contextOf(&m_page));
    block.setProject(projectOf(updatesJson(3, 1, 1)));
    auto *section = block.findChild<QWidget *>(u"updates"_s);
    ASSERT_TRUE(section);
    // Kept from the first fill so that it can be compared by address after the second one.
    QWidget *first = block.findChild<QWidget *>(u"updates.row.1"_s);
    // Two updates replace three, so one row is left over. It must be gone at once: a row waiting
    // on deleteLater() would still be found by rowNames().
    block.setProject(projectOf(updatesJson(2, 7, 1)));
    EXPECT_EQ(rowNames(block), (QStringList {u"7"_s, u"8"_s}));
    // The row widget that showed update 1 now carries the name of update 7, which proves it was
    // reused and not rebuilt.
    EXPECT_EQ(block.findChild<QWidget *>(u"updates.row.7"_s), first);
    EXPECT_EQ(block.findChild<QWidget *>(u"updates"_s), section);
    block.setProject(projectOf(uR"({"id":12})"_s));
    EXPECT_TRUE(block.isHidden());
}

// What one update row shows, in reading order, and which of its parts are hidden.
QStringList rowTexts(const QWidget *row)
{
    QStringList texts;
    for (const QWidget *part : row->findChildren<QWidget *>()) {
        // isVisibleTo() tells whether the part would show if the row did. isVisible() would be
        // false throughout, since no window is shown here.
        if (!part->isVisibleTo(row))
            continue;
        // Pills are tested for first and get a prefix, so a pill is never taken for a plain label
        // with the same text.
        if (const auto *pill = qobject_cast<const Pill *>(part))
            texts.append(u"pill:"_s + pill->text());
        else if (const auto *label = qobject_cast<const QLabel *>(part))
            texts.append(label->text());
    }
    return texts;
}

struct RowCase
{
    const char *name;
    L::Language language;
    QString json;
    QStringList texts; // beside the pill and the day
};
class UpdateRows : public UpdatesTest, public testing::WithParamInterface<RowCase>
{
};

TEST_P(UpdateRows, ShowWhatTheUpdateHolds)
{
    // Set before the block is built and before the expected words are looked up, so both sides are
    // made under one language.
    L::setCurrent(GetParam().language);
    ProjectUpdates block(contextOf(&m_page));
    block.setProject(projectOf(u"{\"id\":12,\"updates\":["_s + GetParam().json + u"]}"_s));
    const QWidget *row = block.findChild<QWidget *>(u"updates.row.1"_s);
    ASSERT_TRUE(row);
    const auto update = updateOf(GetParam().json);
    // The pill and the day are expected in each case, even without a health or created_at key; the
    // text is then whatever these helpers give for the decoded fallback.
    QStringList expected {u"pill:"_s + Word::of(update.health), projectDate(update.createdAt)};
    expected += GetParam().texts;
    QStringList shown = rowTexts(row);
    // Sorting both lists drops the order but still counts repeats. The order of metrics has its
    // own test below.
    shown.sort();
    expected.sort();
    EXPECT_EQ(shown, expected);
}

// The lead-in before the changes is translated while the changes themselves stay as sent. A metric
// shows as two labels, name and value.
INSTANTIATE_TEST_SUITE_P(Rows, UpdateRows,
    testing::Values(
        RowCase {"summary_only", L::Language::En,
            uR"({"id":1,"summary":"Roof is sealed","health":"on_track","created_at":1710500000})"_s,
            {u"Roof is sealed"_s}},
        RowCase {
            "no_day", L::Language::En, uR"({"id":1,"summary":"Begun","health":"at_risk"})"_s, {u"Begun"_s}},
        RowCase {"metrics_and_changes_en", L::Language::En,
            uR"({"id":1,"summary":"S","health":"off_track","created_at":1710500000,"changes":"New supplier","metrics":{"revenue":12.5,"clicks":40}})"_s,
            {u"S"_s, u"clicks"_s, u"40"_s, u"revenue"_s, u"12.5"_s, u"Changed: New supplier"_s}},
        RowCase {"changes_ru", L::Language::Ru, uR"({"id":1,"summary":"S","changes":"Новый поставщик"})"_s,
            {u"S"_s, u"Изменено: Новый поставщик"_s}},
        RowCase {"changes_he", L::Language::He, uR"({"id":1,"summary":"S","changes":"ספק חדש"})"_s,
            {u"S"_s, u"שונה: ספק חדש"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(UpdatesTest, MetricLinesStandInNameOrder)
{
    ProjectUpdates block(contextOf(&m_page));
    // The names arrive in reverse alphabetical order, so the expected order cannot come from the
    // JSON.
    block.setProject(projectOf(
        uR"({"id":12,"updates":[{"id":1,"metrics":{"revenue":"9","clicks":"3","bounce":"1"}}]})"_s));
    QStringList names;
    for (const QWidget *metric : block.findChildren<QWidget *>()) {
        // "updates.metric." is 15 characters long, so mid(15) leaves only the metric's name.
        if (metric->objectName().startsWith(u"updates.metric."_s))
            names.append(metric->objectName().mid(15));
    }
    EXPECT_EQ(names, (QStringList {u"bounce"_s, u"clicks"_s, u"revenue"_s}));
}

// ---- screenshots

class UpdatesShots : public StandinTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void TearDown() override
    {
        // The base here is StandinTest and not UpdatesTest, so the language has to be put back in
        // this class as well.
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }
};

TEST_P(UpdatesShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"project-updates"_s, dataFolder() + u"/shots"_s);
    const bool he = GetParam().language == L::Language::He;
    QWidget window;
    // Child widgets inherit the direction from the window, so the block follows it too.
    window.setLayoutDirection(QGuiApplication::layoutDirection());
    window.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(16, 16, 16, 16);
    auto *block = new ProjectUpdates(contextOf(&window), &window);
    // The samples mix a full update, one with neither changes nor metrics, and one with an unknown
    // health word and a time of 0.
    block->setProject(projectOf(he ? uR"({"id":12,"updates":[
        {"id":1,"summary":"הגג אטום, נשארו המרזבים.","health":"on_track","created_at":1710500000,
         "changes":"ספק חדש למרזבים","metrics":{"תקציב שנוצל":"64%","ימים לסיום":12,"מאושר":true}},
        {"id":2,"summary":"עיכוב באספקת הרעפים.","health":"at_risk","created_at":1709900000},
        {"id":3,"summary":"התחלנו.","health":"unknown_word","created_at":0,"metrics":{"ציון":2.5}}]})"_s
                                   : uR"({"id":12,"updates":[
        {"id":1,"summary":"The roof is sealed; gutters remain.","health":"on_track","created_at":1710500000,
         "changes":"New gutter supplier","metrics":{"revenue":1200,"clicks":40,"budget used":"64%","approved":true}},
        {"id":2,"summary":"Tiles are late from the supplier, so the crew moved to the chimney work first.","health":"at_risk","created_at":1709900000},
        {"id":3,"summary":"Started.","health":"unknown_word","created_at":0,"metrics":{"score":2.5,"note":null}}]})"_s));
    column->addWidget(block);
    // Takes up the spare height, so the block stays at the top and is not stretched.
    column->addStretch(1);
    window.resize(420, 560);
    window.show();
    shots.save(window, u"updates"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, UpdatesShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace project_updates_test_file
