/*
 * Checks the card that leads from a project to its app: the texts, count line and chips drawn from
 * a summary, the glyph's proportions, and the screen a click pushes. The first tests hand made-up
 * summaries to the card or call its static functions; later ones put the card in a page stack and
 * click it, and the last open the whole project screen on demo data. The interface language is
 * shared by the process, so tests that change it put English back. Fixtures that own a page stack
 * destroy it before the signed-in base is torn down.
 */
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "chat/store/chat_store.h"
#include "work/project_app/project_app_entry.h"
#include "work/project_app/project_app_view.h"
#include "work/detail/project_detail.h"
#include "work/records/project_formats.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_app_entry_test_file {

namespace {

using rows::PrintTo; // a failing row prints as its name

// The two counts come first because they decide whether the card is open; the rest defaults to
// empty. An empty title makes the card fall back to the project's name, and a missing updatedAt
// leaves the date out of the count line.
ProjectAppSummary summaryOf(qint64 pages, qint64 items, QStringList tabs = {}, QString title = {},
    QString subtitle = {}, QString galleryTitle = {}, std::optional<double> updatedAt = std::nullopt)
{
    ProjectAppSummary summary;
    summary.title = std::move(title);
    summary.subtitle = std::move(subtitle);
    summary.pages = pages;
    summary.tabs = std::move(tabs);
    summary.updatedAt = updatedAt;
    summary.galleryItems = items;
    summary.galleryTitle = std::move(galleryTitle);
    return summary;
}

// A closed card shows this even when the summary has a subtitle, as the subtitleOfAnEmptyApp row
// expects.
const QString emptyText
    = u"The project builds its app as it decides things. Ask it to add a page, for example the marketing plan."_s;
// Takes the place of the subtitle on an open card whose summary has none.
const QString openText = u"Everything this project decided, as tabs you can read."_s;

// What the card shows; `counts` is empty when there is no count line.
struct CardCase
{
    const char *name;
    std::optional<ProjectAppSummary> summary;
    // True in the rows with at least one page or gallery item. Tabs alone do not open the card.
    bool open;
    QString title;
    QString description;
    QString counts;
    QStringList chips;
};

class EntryCards : public testing::TestWithParam<CardCase>
{
protected:
    // The language outlives the test, so without this a later test could read its texts in the
    // wrong one.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// Searches the whole tree under the entry and gives null unless a widget matches both the name and
// T. Leaving T at QWidget asks for a part whatever its type.
template <typename T = QWidget> T *part(QWidget &entry, const QString &name)
{
    return entry.findChild<T *>(name);
}

// The entry is never shown in these card tests, so isVisible() would be false for its parts.
// isVisibleTo asks instead whether the part would appear if the entry did. A missing part counts
// as not showing.
bool showing(QWidget &entry, const QString &name)
{
    QWidget *widget = part(entry, name);
    return widget && widget->isVisibleTo(&entry);
}

TEST_P(EntryCards, ShowWhatTheSummaryHolds)
{
    const CardCase &row = GetParam();
    L::setCurrent(L::Language::En);
    // The name given here is the fallback title: rows whose summary has no title expect "Roof
    // repair" on the card.
    ProjectAppEntry entry(12, u"Roof repair"_s, row.summary);

    EXPECT_EQ(part<QLabel>(entry, u"project.app.label"_s)->text(), u"Project App"_s);
    EXPECT_EQ(part<QLabel>(entry, u"project.app.title"_s)->text(), row.title);
    EXPECT_EQ(part<QLabel>(entry, u"project.app.description"_s)->text(), row.description);
    EXPECT_EQ(part(entry, u"project.app"_s) != nullptr, row.open); // only the open card is a way in
    EXPECT_EQ(showing(entry, u"project.app.chevron"_s), row.open);
    EXPECT_EQ(showing(entry, u"project.app.counts"_s), !row.counts.isEmpty());
    if (!row.counts.isEmpty()) {
        EXPECT_EQ(part<QLabel>(entry, u"project.app.counts"_s)->text(), row.counts);
    }

    QStringList chips;
    // Chips are numbered from 0 without gaps, and the first missing number ends the loop. A gap
    // would cut the list short and fail the comparison below.
    for (int at = 0;; ++at) {
        auto *chip = part<QAbstractButton>(entry, u"project.app.chip."_s + QString::number(at));
        if (!chip)
            break;
        chips.append(chip->findChild<QLabel *>(u"project.app.chip.text"_s)->text());
        // Only the gallery's chip carries the grid.
        const bool gallery = row.summary && row.summary->galleryItems > 0 && at == 0;
        EXPECT_EQ(chip->findChild<SymbolView *>(u"project.app.chip.symbol"_s) != nullptr, gallery) << at;
    }
    EXPECT_EQ(chips, row.chips);
    EXPECT_EQ(showing(entry, u"project.app.chips"_s), !row.chips.isEmpty());
}

// A count of zero is treated differently on each side: no pages still reads "0 pages · 2
// deliverables", while no gallery items drops that half and leaves "3 pages". Two tabs with both
// counts at zero give a closed card without chips.
INSTANTIATE_TEST_SUITE_P(Rows, EntryCards,
    testing::Values(CardCase {"noSummary", std::nullopt, false, u"Roof repair"_s, emptyText, {}, {}},
        CardCase {"tabsButNothingInThem", summaryOf(0, 0, {u"A"_s, u"B"_s}, u"Roof app"_s), false,
            u"Roof app"_s, emptyText, {}, {}},
        CardCase {"onlyGalleryItems", summaryOf(0, 2), true, u"Roof repair"_s, openText,
            u"0 pages · 2 deliverables"_s, {u"Gallery"_s}},
        CardCase {"pagesWithoutTime", summaryOf(3, 0), true, u"Roof repair"_s, openText, u"3 pages"_s, {}},
        CardCase {"galleryThenTabs", summaryOf(2, 5, {u"A"_s, u"B"_s}), true, u"Roof repair"_s, openText,
            u"2 pages · 5 deliverables"_s, {u"Gallery"_s, u"A"_s, u"B"_s}},
        CardCase {"galleryTitled", summaryOf(1, 5, {u"Plan"_s}, {}, {}, u"Photos"_s), true, u"Roof repair"_s,
            openText, u"1 page · 5 deliverables"_s, {u"Photos"_s, u"Plan"_s}},
        CardCase {"subtitleOfAnOpenApp", summaryOf(1, 0, {u"Plan"_s}, u"Shop"_s, u"Quotes and photos"_s),
            true, u"Shop"_s, u"Quotes and photos"_s, u"1 page"_s, {u"Plan"_s}},
        CardCase {"subtitleOfAnEmptyApp", summaryOf(0, 0, {}, {}, u"Quotes and photos"_s), false,
            u"Roof repair"_s, emptyText, {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

struct CountCase
{
    const char *name;
    L::Language language;
    ProjectAppSummary summary;
    QString expected;
};
class EntryCountLine : public testing::TestWithParam<CountCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(EntryCountLine, ReadsInTheLanguage)
{
    L::setCurrent(GetParam().language);
    // countLine is static, so the text is checked without building a card.
    EXPECT_EQ(ProjectAppEntry::countLine(GetParam().summary), GetParam().expected);
}

// 1 March 2026, noon UTC.
constexpr double march = 1772366400;

// The "updated" row has no gallery items, so the date follows the pages directly: "3 pages", then
// "updated 1 Mar 2026".
INSTANTIATE_TEST_SUITE_P(Rows, EntryCountLine,
    testing::Values(CountCase {"russian", L::Language::Ru, summaryOf(2, 5), u"Страниц: 2 · Материалов: 5"_s},
        CountCase {"hebrew", L::Language::He, summaryOf(2, 5), u"2 עמודים · 5 תוצרים"_s},
        // One form for every number, and no grouping of digits.
        CountCase {"onePageThousandsOfItems", L::Language::En, summaryOf(1, 12000),
            u"1 page · 12000 deliverables"_s},
        CountCase {"updated", L::Language::En, summaryOf(3, 0, {}, {}, {}, {}, march),
            u"3 pages · updated "_s + u"1 Mar 2026"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The expected ending comes from projectDate itself, so this checks that the line agrees with the
// shared date format rather than with a fixed Russian text. A plain TEST has no TearDown, so the
// language is put back at the end of the body.
TEST(EntryCountLineDate, IsTheProjectDateOfTheUpdate)
{
    L::setCurrent(L::Language::Ru);
    const QString line = ProjectAppEntry::countLine(summaryOf(3, 1, {}, {}, {}, {}, march));
    EXPECT_TRUE(line.endsWith(u"обновлено "_s + projectDate(march))) << line.toStdString();
    L::setCurrent(L::Language::En);
}

// Without a gallery title the first chip takes the interface's own word for a gallery, while tab
// titles pass through untranslated. The second summary has no tabs, which leaves the gallery chip
// alone.
TEST(EntryChips, GalleryChipInTheLanguage)
{
    L::setCurrent(L::Language::He);
    EXPECT_EQ(
        ProjectAppEntry::chips(summaryOf(1, 3, {u"תוכנית"_s})), (QStringList {u"גלריה"_s, u"תוכנית"_s}));
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(ProjectAppEntry::chips(summaryOf(1, 3)), QStringList {u"Галерея"_s});
    L::setCurrent(L::Language::En);
}

struct GlyphCase
{
    const char *name;
    qreal size;
    AppGlyph::Geometry expected;
};
class GlyphGeometry : public testing::TestWithParam<GlyphCase>
{
};

// The expected lengths are fractions such as 4 * 24 / 46, so the comparison has to allow for
// rounding in the last bits; EXPECT_DOUBLE_EQ accepts a difference of up to 4 units in the last
// place.
TEST_P(GlyphGeometry, ScalesEveryLength)
{
    const AppGlyph::Geometry shape = AppGlyph::geometry(GetParam().size);
    const AppGlyph::Geometry &expected = GetParam().expected;
    EXPECT_DOUBLE_EQ(shape.spacing, expected.spacing);
    EXPECT_DOUBLE_EQ(shape.margin, expected.margin);
    EXPECT_DOUBLE_EQ(shape.tileRadius, expected.tileRadius);
    EXPECT_DOUBLE_EQ(shape.backgroundRadius, expected.backgroundRadius);
    EXPECT_DOUBLE_EQ(shape.tile, expected.tile);
    // Two tiles, the gap and both margins fill the side exactly.
    EXPECT_DOUBLE_EQ(2 * shape.tile + shape.spacing + 2 * shape.margin, GetParam().size);
}

// The shape is laid out on a side of 46: two tiles of 12, a gap of 4 and two margins of 9 give 24
// + 4 + 18 = 46. Other sizes multiply each length by size / 46, so 23 halves them.
INSTANTIATE_TEST_SUITE_P(Rows, GlyphGeometry,
    testing::Values(GlyphCase {"card", 46, {4, 9, 3.5, 13, 12}},
        GlyphCase {"half", 23, {2, 4.5, 1.75, 6.5, 6}},
        GlyphCase {"chatTitle", 24,
            {4 * 24.0 / 46, 9 * 24.0 / 46, 3.5 * 24.0 / 46, 13 * 24.0 / 46, 12 * 24.0 / 46}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- opening the app screen

class EntryOpens : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The fixture's members live until after TearDown, so without this reset the widgets would
        // still exist while the base takes its session apart.
        m_stack.reset();
        SignedInTest::TearDown();
    }

    // The card of the demo's roof project (a gallery of 14, then three pages) in a page stack.
    ProjectAppEntry &place(std::optional<ProjectAppSummary> summary)
    {
        // The entry gets no pointer to the stack. It has to sit under the root page handed to the
        // stack for its click to lead there.
        auto *root = new QWidget;
        m_stack = std::make_unique<PageStack>(root, u"Projects"_s, u"projects"_s);
        m_stack->resize(560, 600);
        auto *entry = new ProjectAppEntry(12, u"Roof repair"_s, std::move(summary), root);
        // No layout manages the root page, so the entry is given its size by hand.
        entry->resize(520, entry->sizeHint().height());
        m_stack->show();
        return *entry;
    }

    // Holds the widgets a test works on; references returned by place() must not be used after it
    // is reset.
    std::unique_ptr<PageStack> m_stack;
};

// The gallery is titled "Photos" and so is the last tab, so chips 0 and 3 carry the same text but
// must open different tabs.
const ProjectAppSummary roof
    = summaryOf(3, 14, {u"Overview"_s, u"Quotes"_s, u"Photos"_s}, u"Roof repair"_s, {}, u"Photos"_s);

struct ChipCase
{
    const char *name;
    QString control;
    QString selection; // the tab the pushed screen shows
};
class EntryChipOpens : public EntryOpens, public testing::WithParamInterface<ChipCase>
{
};

// The chip passes on a tab, and the pushed screen then loads the app by itself. The selection is
// compared after that load, when the tabs are known.
TEST_P(EntryChipOpens, TheAppAtItsTab)
{
    ProjectAppEntry &entry = place(roof);
    auto *control = entry.findChild<QAbstractButton *>(GetParam().control);
    ASSERT_TRUE(control);
    control->click();
    ASSERT_EQ(m_stack->depth(), 1);
    auto *view = qobject_cast<ProjectAppView *>(m_stack->current());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->projectId(), 12);
    ASSERT_TRUE(waitUntil([&] { return view->app().has_value(); }));
    EXPECT_EQ(view->selection(), GetParam().selection);
}

// Clicking the card itself lands on the gallery, like chip 0. Chip 1 is the first page because the
// gallery takes number 0.
INSTANTIATE_TEST_SUITE_P(Rows, EntryChipOpens,
    testing::Values(ChipCase {"card", u"project.app"_s, u"__gallery"_s},
        ChipCase {"gallery", u"project.app.chip.0"_s, u"__gallery"_s},
        ChipCase {"firstPage", u"project.app.chip.1"_s, u"overview"_s},
        ChipCase {"lastPage", u"project.app.chip.3"_s, u"photos"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(EntryOpens, TheEmptyCardOpensNothing)
{
    ProjectAppEntry &entry = place(summaryOf(0, 0, {u"A"_s}));
    // A closed card does not carry the name "project.app", so the button is looked up by type
    // alone.
    auto *card = entry.findChild<QAbstractButton *>();
    ASSERT_TRUE(card);
    QTest::mouseClick(card, Qt::LeftButton);
    // Lets a push that was merely queued happen before the depth is read, so a late one would be
    // caught.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_stack->depth(), 0);
}

// A project that gains its first page turns its card into the way in, with chips.
TEST_F(EntryOpens, ANewSummaryRedrawsTheCard)
{
    ProjectAppEntry &entry = place(std::nullopt);
    EXPECT_FALSE(entry.findChild<QWidget *>(u"project.app"_s));
    // set() must have rebuilt the tree by the time it returns, since no events run before the
    // lookups. With the gallery first, three tabs make chips 0 to 3.
    entry.set(12, u"Roof repair"_s, roof);
    EXPECT_TRUE(entry.findChild<QWidget *>(u"project.app"_s));
    EXPECT_TRUE(entry.findChild<QWidget *>(u"project.app.chip.3"_s));
    // Going from four chips to one checks that old chips leave the tree. findChild would still
    // find a chip that was just waiting for deleteLater.
    entry.set(12, u"Roof repair"_s, summaryOf(1, 0, {u"Plan"_s}));
    EXPECT_TRUE(entry.findChild<QWidget *>(u"project.app.chip.0"_s));
    EXPECT_FALSE(entry.findChild<QWidget *>(u"project.app.chip.1"_s));
}

// ---- the project screen

class ProjectScreenApp : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        ChatStore::resetForTesting();
        // Settings go to a file in the test's own data folder, so nothing stored by another run is
        // read.
        Defaults::useFileForTesting(dataFolder() + u"/defaults.ini"_s);
    }
    void TearDown() override
    {
        m_stack.reset();
        ChatStore::resetForTesting();
        // Being static, this folder lasts until the process ends. Settings touched after the test
        // then go there instead of into the finished test's data folder.
        static QTemporaryDir after;
        Defaults::useFileForTesting(after.filePath(u"settings.ini"_s));
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        SignedInTest::TearDown();
    }

    // Builds a new stack on each call, which destroys the previous one and its page. A reference
    // from an earlier call is dead after that.
    ProjectDetail &open(qint64 id)
    {
        m_stack = std::make_unique<PageStack>(new QWidget, u"Projects"_s, u"projects"_s);
        m_stack->resize(560, 1000);
        m_stack->show();
        m_page = new ProjectDetail(id);
        m_stack->push(m_page, ProjectDetail::title(), u"project"_s);
        // ASSERT_TRUE needs a function returning void, so a timeout is recorded here and the
        // caller goes on.
        EXPECT_TRUE(waitUntil([&] { return m_page->project().has_value(); }));
        return *m_page;
    }

    std::unique_ptr<PageStack> m_stack;
    ProjectDetail *m_page = nullptr;
};

TEST_F(ProjectScreenApp, ShowsTheAppOfTheProjectRecord)
{
    ProjectDetail &page = open(12);
    auto *card = page.findChild<QAbstractButton *>(u"project.app"_s);
    ASSERT_TRUE(card);
    EXPECT_EQ(page.findChild<QLabel *>(u"project.app.title"_s)->text(), u"Roof repair"_s);
    // Just the start is compared, because the date that follows comes from the demo record.
    EXPECT_TRUE(page.findChild<QLabel *>(u"project.app.counts"_s)
                    ->text()
                    .startsWith(u"3 pages · 14 deliverables · updated "_s));
    card->click();
    EXPECT_TRUE(qobject_cast<ProjectAppView *>(m_stack->current()));
}

// ---- screenshots (for looking, not asserting)

class ProjectAppEntryShots : public ProjectScreenApp, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ProjectAppEntryShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"project-app-entry"_s, dataFolder() + u"/shots"_s);
    // The roof project's app is open; the garden project has none.
    for (const auto &[id, what] : {std::pair {qint64(12), u"open"_s}, std::pair {qint64(9), u"empty"_s}}) {
        open(id);
        // Lets pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        shots.save(*m_stack, what);
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, ProjectAppEntryShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace project_app_entry_test_file
