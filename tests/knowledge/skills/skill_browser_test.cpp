#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/skins.h"
#include "knowledge/skills/skill_browser.h"
#include "knowledge/skills/skill_shelf.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace skill_browser_test {

namespace {

// The path whose requests the filter, sort and search tests count.
const QString listPath = u"webapi/skills/list"_s;

// Rows differ in id, title and summary; the remaining fields are the same for each until a caller
// overwrites them with insert().
QJsonObject rowJson(const QString &id, const QString &title, const QString &summary = {})
{
    return {{u"id"_s, id}, {u"title"_s, title}, {u"summary"_s, summary}, {u"reuse"_s, 3},
        {u"injectable"_s, true}, {u"created"_s, u"2026-12-01"_s}};
}

// One list page: `count` rows numbered from `offset`, or the given ids.
QByteArray pageJson(qint64 total, qint64 offset, int count)
{
    QJsonArray items;
    for (int k = 0; k < count; ++k) {
        const QString n = QString::number(offset + k);
        items.append(rowJson(u"skill-"_s + n, u"Skill "_s + n));
    }
    // The total is free of the number of rows: a total of 100 with 40 rows leaves 60 to load, and
    // that is what keeps the button for more on show.
    return QJsonDocument(QJsonObject {{u"total"_s, total}, {u"offset"_s, offset}, {u"items"_s, items}})
        .toJson(QJsonDocument::Compact);
}

// The total equals the rows given, so the page is complete and no further page is offered.
QByteArray pageOf(const QJsonArray &items)
{
    return QJsonDocument(QJsonObject {{u"total"_s, items.size()}, {u"offset"_s, 0}, {u"items"_s, items}})
        .toJson(QJsonDocument::Compact);
}

class SkillBrowserTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The scroll area takes the browser with it, and that must happen before the shelf the
        // browser points to is destroyed.
        page.reset();
        shelf.reset();
        SignedInTest::TearDown();
    }

    void make()
    {
        shelf = std::make_unique<Shelf>();
        // In a scrolling page, as the dashboard holds it: the list stands at its full height.
        page = std::make_unique<QScrollArea>();
        // Lets the browser follow the viewport's width, so resizing the page makes the rows wrap
        // anew.
        page->setWidgetResizable(true);
        browser = new SkillBrowser(shelf.get());
        // Ownership passes to the scroll area; the plain pointer is good until the page is reset.
        page->setWidget(browser);
        page->resize(480, 600);
        page->show();
        // Visibility checks and mouse presses need a window that is up. A failure here ends make()
        // and not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    template <typename T> T *find(const QString &name) const { return browser->findChild<T *>(name); }
    QLabel *status() const { return find<QLabel>(u"skills.status"_s); }
    QLabel *count() const { return find<QLabel>(u"skills.count"_s); }
    QAbstractButton *more() const { return find<QAbstractButton>(u"skills.more"_s); }
    QWidget *spinner() const { return find<QWidget>(u"skills.loading"_s); }
    // Counts the rows in the model, whether or not they are scrolled into view.
    int shownRows() const { return browser->list()->model()->rowCount(); }

    // Waits for `loads` more requests of the list, then three pauses longer on the app's clock to
    // see that no other follows.
    bool loadsThen(int before, int loads)
    {
        // Waits with ">=" so that a surplus request does not run into the time limit; the "==" at
        // the end reports it. From 3 requests with 1 expected, the wait ends at 4, and a fifth one
        // fails the result. With 0 expected it ends at once, and the quiet time below does the
        // checking.
        const bool reached = waitUntil([&] { return standin().count(listPath) >= before + loads; });
        // A load still running would end inside the quiet time and blur what is being watched, so
        // it is waited out first.
        waitUntil([&] { return !shelf->loading(); });
        quietAfter(standin(), 3 * Shelf::pause);
        return reached && standin().count(listPath) == before + loads;
    }

    // Declared before the page, so that default destruction, which runs in reverse order, also
    // removes the browser first.
    std::unique_ptr<Shelf> shelf;
    std::unique_ptr<QScrollArea> page;
    SkillBrowser *browser = nullptr; // the page's
};

TEST_F(SkillBrowserTest, BeforeAnyLoadNothingMatchesAndNoFooter)
{
    make();
    EXPECT_TRUE(status()->isVisible());
    // A shelf that has not loaded reads the same as one whose search found nothing.
    EXPECT_EQ(status()->text(), u"Nothing matches."_s);
    EXPECT_EQ(count()->text(), u"0 results"_s);
    EXPECT_FALSE(more()->isVisible());
    EXPECT_FALSE(spinner()->isVisible());
    EXPECT_EQ(standin().count(listPath), 0); // the browser never loads the first page itself
}

TEST_F(SkillBrowserTest, FirstPageThenMoreAppends)
{
    make();
    run(shelf->load(false));
    EXPECT_EQ(shownRows(), 40);
    EXPECT_EQ(count()->text(), u"60 results"_s);
    EXPECT_FALSE(status()->isVisible());
    ASSERT_TRUE(more()->isVisible());
    // 60 in all less the 40 held leaves 20, which is below a full page, so the button names 20.
    EXPECT_EQ(more()->text(), u"20 more"_s);
    QTest::mouseClick(more(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownRows() == 60 && !shelf->loading(); }));
    // The next offset is the number of rows already held.
    EXPECT_EQ(standin().last(listPath).query, u"limit=40&offset=40&sort=reuse"_s);
    EXPECT_FALSE(more()->isVisible());
}

TEST_F(SkillBrowserTest, WhileTheFirstLoadRunsOnlyTheSpinnerShows)
{
    make();
    // Holds back one reply, long enough to look at the page while the load is running.
    standin().delay(listPath, 400, 1);
    // Starts the load and returns at its first wait, whereas run() would come back after the end.
    // The shelf already counts as loading by then, as the next check requires.
    QCoro::connect(shelf->load(false), shelf.get(), [] {});
    ASSERT_TRUE(shelf->loading());
    EXPECT_TRUE(spinner()->isVisible());
    EXPECT_FALSE(status()->isVisible());
    EXPECT_FALSE(more()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !shelf->loading(); }));
    EXPECT_FALSE(spinner()->isVisible());
    EXPECT_TRUE(more()->isVisible());
}

// ---- filters: the browser writes them, the shelf's pause turns them into one load

struct FilterCase
{
    const char *name;
    QString pill; // object name of the pill pressed
    // Empty for the pill that lifts the filter; the query then has no status part.
    QString status; // the shelf's status afterwards
    QString sent; // the query of the load that follows
};
class SkillBrowserFilter : public SkillBrowserTest, public testing::WithParamInterface<FilterCase>
{
};

TEST_P(SkillBrowserFilter, PillSetsTheStatusAndOneLoadFollows)
{
    const FilterCase &row = GetParam();
    make();
    // Start from a status no pill has, so that every pill is a change.
    shelf->setStatus(u"elsewhere"_s);
    // Drops the load that setStatus() left waiting. Otherwise it could be counted together with
    // the one the pill causes.
    shelf->cancel();
    const int before = standin().count(listPath);
    auto *pill = find<QAbstractButton>(row.pill);
    ASSERT_NE(pill, nullptr);
    QTest::mouseClick(pill, Qt::LeftButton);
    // The status changes at the press itself; just the request waits for the pause.
    EXPECT_EQ(shelf->status(), row.status);
    EXPECT_TRUE(pill->isChecked());
    // Exactly one pill may be checked, so the press must also have released any other.
    const QList<QAbstractButton *> buttons = browser->findChildren<QAbstractButton *>();
    EXPECT_EQ(std::count_if(buttons.cbegin(), buttons.cend(),
                  [](const QAbstractButton *b) {
                      return b->objectName().startsWith(u"skills.filter."_s) && b->isChecked();
                  }),
        1);
    ASSERT_TRUE(loadsThen(before, 1));
    EXPECT_EQ(standin().last(listPath).query, row.sent);
}

// Each query starts again at offset 0, because a changed filter makes the rows held so far
// meaningless as a starting point.
INSTANTIATE_TEST_SUITE_P(Pills, SkillBrowserFilter,
    testing::Values(FilterCase {"all", u"skills.filter.all"_s, {}, u"limit=40&offset=0&sort=reuse"_s},
        FilterCase {
            "retrieved", u"skills.filter.used"_s, u"used"_s, u"limit=40&offset=0&sort=reuse&status=used"_s},
        FilterCase {
            "never", u"skills.filter.unused"_s, u"unused"_s, u"limit=40&offset=0&sort=reuse&status=unused"_s},
        FilterCase {"clustered", u"skills.filter.clustered"_s, u"clustered"_s,
            u"limit=40&offset=0&sort=reuse&status=clustered"_s},
        FilterCase {"onTheirOwn", u"skills.filter.orphan"_s, u"orphan"_s,
            u"limit=40&offset=0&sort=reuse&status=orphan"_s},
        FilterCase {"demoted", u"skills.filter.demoted"_s, u"demoted"_s,
            u"limit=40&offset=0&sort=reuse&status=demoted"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SkillBrowserTest, TheSelectedPillAgainLoadsNothing)
{
    make();
    const int before = standin().count(listPath);
    auto *retrieved = find<QAbstractButton>(u"skills.filter.used"_s);
    QTest::mouseClick(retrieved, Qt::LeftButton);
    // Falls within the pause of the first press. It changes nothing, so one request is sent for
    // both.
    QTest::mouseClick(retrieved, Qt::LeftButton);
    EXPECT_TRUE(retrieved->isChecked()); // a second press does not unselect it
    ASSERT_TRUE(loadsThen(before, 1));
    QTest::mouseClick(retrieved, Qt::LeftButton);
    // The base is one higher because the first load has been counted. No request is expected, so
    // this passes once the quiet time is over.
    ASSERT_TRUE(loadsThen(before + 1, 0));
    QTest::mouseClick(find<QAbstractButton>(u"skills.filter.all"_s), Qt::LeftButton);
    ASSERT_TRUE(loadsThen(before + 1, 1));
    EXPECT_EQ(standin().last(listPath).query, u"limit=40&offset=0&sort=reuse"_s);
}

struct SortCase
{
    const char *name;
    L::Language language;
    // Serves twice: as the end of the menu action's object name and as the sort sent in the query.
    QString value;
    QString label; // the menu's own label afterwards
};
class SkillBrowserSort : public SkillBrowserTest, public testing::WithParamInterface<SortCase>
{
};

TEST_P(SkillBrowserSort, PickingAnOptionSetsTheSortAndItsLabel)
{
    const SortCase &row = GetParam();
    // Set before the browser is made, so that its menu is built in this language.
    L::setCurrent(row.language);
    make();
    shelf->setSort(u"elsewhere"_s); // unknown: reads as the default label
    shelf->cancel();
    const int before = standin().count(listPath);
    auto *option = browser->findChild<QAction *>(u"skills.sort."_s + row.value);
    ASSERT_NE(option, nullptr);
    // Triggers the action itself, without opening the menu, which would run an event loop of its
    // own.
    option->trigger();
    EXPECT_EQ(shelf->sort(), row.value);
    EXPECT_EQ(find<QAbstractButton>(u"skills.sort"_s)->accessibleName(), row.label);
    EXPECT_EQ(option->text(), row.label);
    ASSERT_TRUE(loadsThen(before, 1));
    EXPECT_TRUE(standin().last(listPath).query.contains(u"&sort="_s + row.value)) << row.value.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Options, SkillBrowserSort,
    testing::Values(SortCase {"byPulls", L::Language::En, u"reuse"_s, u"By pulls"_s},
        SortCase {"newest", L::Language::En, u"new"_s, u"Newest"_s},
        SortCase {"byWins", L::Language::En, u"wins"_s, u"By wins"_s},
        SortCase {"byName", L::Language::En, u"title"_s, u"By name"_s},
        SortCase {"byNameHebrew", L::Language::He, u"title"_s, u"לפי שם"_s},
        SortCase {"newestRussian", L::Language::Ru, u"new"_s, u"Новые"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SkillBrowserTest, UnknownSortReadsAsByPulls)
{
    // Known sorts are matched with their case, so "NEW" is unknown and gets the default label, as
    // an empty sort does.
    for (const QString &sort : {QString(), u"reuse"_s, u"NEW"_s, u"popular"_s})
        EXPECT_EQ(SkillBrowser::sortLabel(sort), u"By pulls"_s) << sort.toStdString();
}

TEST_F(SkillBrowserTest, TypingLoadsOnceForTheFinalTextAndClearingOnceMore)
{
    make();
    const int before = standin().count(listPath);
    QLineEdit *field = browser->searchField();
    auto *clear = find<QAbstractButton>(u"skills.search.clear"_s);
    EXPECT_FALSE(clear->isVisible());
    // Five key presses change the query in quick succession, and each one comes before the pause
    // of the last has run out. The shelf therefore sends a single request, with the whole word.
    QTest::keyClicks(field, u"skill"_s);
    EXPECT_EQ(shelf->query(), u"skill"_s);
    EXPECT_TRUE(clear->isVisible());
    ASSERT_TRUE(loadsThen(before, 1));
    EXPECT_EQ(standin().last(listPath).query, u"limit=40&offset=0&sort=reuse&q=skill"_s);
    // Clearing empties the field and the shelf's query at once. The reload waits for the pause
    // again, and its query has no "q" part.
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(shelf->query(), QString());
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(clear->isVisible());
    ASSERT_TRUE(loadsThen(before + 1, 1));
    EXPECT_EQ(standin().last(listPath).query, u"limit=40&offset=0&sort=reuse"_s);
}

// ---- what the shelf says

TEST_F(SkillBrowserTest, AFailureStandsAboveTheRowsStillHeld)
{
    make();
    // The scripted answers are used in turn: two pages of 40 for one request each, then a failure
    // that stands until the scripts are cleared.
    standin().answer(listPath, 200, pageJson(100, 0, 40), "application/json", 1);
    standin().answer(listPath, 200, pageJson(100, 40, 40), "application/json", 1);
    standin().answer(listPath, 500, R"({"detail":"The shelf is resting"})", "application/json", -1);
    run(shelf->load(false));
    QTest::mouseClick(more(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownRows() == 80 && !shelf->loading(); }));
    // 100 in all less the 80 held.
    EXPECT_EQ(more()->text(), u"20 more"_s);
    QTest::mouseClick(more(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !shelf->failure().isEmpty() && !shelf->loading(); }));
    standin().clearScripts();
    EXPECT_TRUE(status()->isVisible());
    EXPECT_EQ(status()->text(), u"The shelf is resting"_s);
    // A failed append leaves the rows in place, and the user can try the same page again.
    EXPECT_EQ(shownRows(), 80);
    EXPECT_TRUE(browser->list()->isVisible());
    EXPECT_TRUE(more()->isVisible()); // the next page is still offered
}

TEST_F(SkillBrowserTest, AFailureWithNoRowsIsNotNothingMatches)
{
    make();
    // One row without an id makes the whole page undecodable, so the shelf holds no rows and has a
    // failure to show. The status line must prefer that text to "Nothing matches.", which would be
    // untrue here.
    standin().answer(listPath, 200, R"({"items":[{"title":"no id"}]})", "application/json", 1);
    run(shelf->load(false));
    EXPECT_EQ(status()->text(), shelf->failure());
    EXPECT_TRUE(status()->text().startsWith(u"The server answered in an unexpected shape: "_s));
    EXPECT_FALSE(browser->list()->isVisible());
}

struct NextCase
{
    const char *name;
    qint64 total;
    qint64 held;
    qint64 next; // 0: no button
};
class SkillBrowserNext : public testing::TestWithParam<NextCase>
{
};

TEST_P(SkillBrowserNext, OffersAtMostAPage)
{
    EXPECT_EQ(SkillBrowser::nextCount(GetParam().total, GetParam().held), GetParam().next);
}

// The result is what remains, capped at a page of 40 and floored at zero: 100 less 40 leaves 60
// and gives 40, 100 less 90 gives 10, and 100 less 120 would be negative and gives 0. The held
// count can pass the total when the list shrinks on the service between two loads, so the floor
// matters.
INSTANTIATE_TEST_SUITE_P(Rows, SkillBrowserNext,
    testing::Values(NextCase {"fullPageLeft", 100, 40, 40}, NextCase {"lastTen", 100, 90, 10},
        NextCase {"allHeld", 100, 100, 0}, NextCase {"moreHeldThanTotal", 100, 120, 0},
        NextCase {"nothing", 0, 0, 0}, NextCase {"negativeTotal", -5, 0, 0}),
    [](const auto &row) { return std::string(row.param.name); });

struct WordsCase
{
    const char *name;
    L::Language language;
    qint64 number;
    QString count;
    QString more;
};
class SkillBrowserWords : public SignedInTest, public testing::WithParamInterface<WordsCase>
{
};

TEST_P(SkillBrowserWords, CountAndMoreKeepOneWordForEveryNumber)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(SkillBrowser::countText(GetParam().number), GetParam().count);
    EXPECT_EQ(SkillBrowser::moreText(GetParam().number), GetParam().more);
}

// The word for results follows the plural rules of the language. Russian has three forms, chosen
// by the last digits: 21 takes the singular, 22 the form for few, 25 the form for many. The text
// for more has the same wording whatever the number. Numbers are written without a thousands
// separator, so 12345 stays in one piece.
INSTANTIATE_TEST_SUITE_P(Rows, SkillBrowserWords,
    testing::Values(WordsCase {"englishOne", L::Language::En, 1, u"1 result"_s, u"1 more"_s},
        WordsCase {"english", L::Language::En, 40, u"40 results"_s, u"40 more"_s},
        WordsCase {"hebrew", L::Language::He, 40, u"40 תוצאות"_s, u"עוד 40"_s},
        WordsCase {"russian", L::Language::Ru, 21, u"21 результат"_s, u"Ещё 21"_s},
        WordsCase {"russianFew", L::Language::Ru, 22, u"22 результата"_s, u"Ещё 22"_s},
        WordsCase {"russianMany", L::Language::Ru, 25, u"25 результатов"_s, u"Ещё 25"_s},
        WordsCase {"noGrouping", L::Language::En, 12345, u"12345 results"_s, u"12345 more"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the rows

TEST_F(SkillBrowserTest, RepeatedIdsStayRowsOfTheirOwn)
{
    make();
    const QJsonArray items {
        rowJson(u"dup"_s, u"First"_s), rowJson(u"dup"_s, u"Second"_s), rowJson(u"other"_s, u"Third"_s)};
    standin().answer(listPath, 200, pageOf(items), "application/json", 1);
    run(shelf->load(false));
    SkillRowsList *list = browser->list();
    ASSERT_EQ(shownRows(), 3);
    // Set up after the load, so that it records the presses below from an empty start.
    QSignalSpy opened(browser, &SkillBrowser::openSkill);
    QStringList titles;
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        titles.append(index.data().toString());
        // The list is as tall as its rows and does not scroll itself, so the centre of a row is a
        // valid point in its viewport. Rows are found by position because two of them share an id.
        const QRect rect = list->visualRect(index);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    EXPECT_EQ(titles, (QStringList {u"First"_s, u"Second"_s, u"Third"_s}));
    ASSERT_EQ(opened.size(), 3); // one press, one opening, whatever the style's activation rule
    EXPECT_EQ(opened.at(0).at(0).toString(), u"dup"_s);
    EXPECT_EQ(opened.at(1).at(0).toString(), u"dup"_s);
    EXPECT_EQ(opened.at(2).at(0).toString(), u"other"_s);
    // The keyboard opens the current row once too.
    list->setFocus();
    // Makes the third row current, since Return acts on the current row and not on the last one
    // pressed.
    list->setCurrentIndex(list->model()->index(2, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened.at(3).at(0).toString(), u"other"_s);
}

// A title or summary of any length takes at most two lines, and the list is exactly as tall as
// its rows, so the page scrolls and the list never does.
TEST_F(SkillBrowserTest, RowsTakeAtMostTwoLinesAndTheListFitsThem)
{
    make();
    // 500 characters, too long for two lines at this width; the fourfold copies of 2000 characters
    // must come out no taller.
    const QString words = QString(u"word "_s).repeated(100);
    const QJsonArray items {rowJson(u"a"_s, u"Short"_s), rowJson(u"b"_s, words),
        rowJson(u"c"_s, words.repeated(4)), rowJson(u"d"_s, u"Short"_s, words),
        rowJson(u"e"_s, u"Short"_s, words.repeated(4)), rowJson(u"f"_s, u"Short"_s, u"\n\n\n"_s)};
    standin().answer(listPath, 200, pageOf(items), "application/json", 1);
    run(shelf->load(false));
    SkillRowsList *list = browser->list();
    ASSERT_EQ(shownRows(), 6);
    // Lets the pending layout run, so that the heights read below belong to the final width.
    QCoreApplication::processEvents();
    auto height = [&](int row) { return list->visualRect(list->model()->index(row, 0)).height(); };
    EXPECT_GT(height(1), height(0));
    // Equal heights for 500 and 2000 characters show the cap; the comparison before it shows that
    // a long title does wrap.
    EXPECT_EQ(height(1), height(2));
    EXPECT_GT(height(3), height(0));
    EXPECT_EQ(height(3), height(4));
    EXPECT_EQ(height(5), height(0)); // a summary of line breaks only is no summary
    int sum = 0;
    for (int row = 0; row < 6; ++row)
        sum += height(row);
    EXPECT_EQ(list->height(), sum);
    // QRect::bottom() is the last line inside the rectangle, top plus height minus one, hence the
    // "- 1" on the list's side.
    EXPECT_EQ(list->visualRect(list->model()->index(5, 0)).bottom(), list->height() - 1);
}

// A page appended to thousands of rows joins as new rows: the rows held are neither reset nor
// measured again.
TEST_F(SkillBrowserTest, AnAppendToThousandsOfRowsInsertsOnlyThePage)
{
    make();
    // Handed to the shelf as an object, so that neither JSON nor a request takes part.
    Shelf::Page first;
    first.total = 4100;
    for (int k = 0; k < 4000; ++k) {
        SkillRow row;
        row.id = u"s"_s + QString::number(k);
        row.title = u"Skill number "_s + QString::number(k);
        row.summary
            = k % 3 ? QString() : u"A summary long enough to wrap onto a second line at this width, surely"_s;
        first.items.append(row);
    }
    shelf->receive(first, false);
    Q_EMIT shelf->changed();
    QCoreApplication::processEvents();
    ASSERT_EQ(shownRows(), 4000);
    const int before = browser->list()->height();

    // The spies start after the first fill, which is free to reset the model.
    QSignalSpy resets(browser->list()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(browser->list()->model(), &QAbstractItemModel::rowsInserted);
    Shelf::Page next;
    next.total = 4100;
    // Must equal the number of rows held for the page to join on to them.
    next.offset = 4000;
    // These repeat the ids of the first 40 rows. They still have to appear as 40 new rows, since
    // rows are not merged by id.
    next.items = first.items.mid(0, 40);
    ASSERT_TRUE(shelf->receive(next, true));
    Q_EMIT shelf->changed();
    QCoreApplication::processEvents();
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(inserts.size(), 1);
    // The signal carries the parent, the first and the last row, with the last one included: 4000
    // to 4039 makes 40 rows.
    EXPECT_EQ(inserts.at(0).at(1).toInt(), 4000);
    EXPECT_EQ(inserts.at(0).at(2).toInt(), 4039);
    EXPECT_EQ(shownRows(), 4040);
    // The height reached by adding the new page must agree with the one worked out for the full
    // content at the present width. A drift between the two would leave a gap or cut rows off.
    EXPECT_EQ(
        browser->list()->height(), browser->list()->contentHeight(browser->list()->viewport()->width()));
    EXPECT_GT(browser->list()->height(), before);
}

// A text of megabytes was measured whole at every width the page passed through and laid out
// whole at every paint: a shelf holding one froze the page for seconds, and its kept copy again at
// the next start. Only what two lines can show is read now, and a row keeps its height at a width
// it was measured at before.
TEST_F(SkillBrowserTest, MegabytesOfTextCostWhatTwoLinesDo)
{
    make();
    const QString words = QString(u"word "_s).repeated(400);
    // The phrase has 33 characters, so the division gives 158875 copies and 5242875 characters,
    // just under 5 Mi. QString holds each in two bytes.
    const QString huge = QString(u"the agent checked the ledger row "_s).repeated(5 * 1024 * 1024 / 33);
    Shelf::Page first;
    first.total = 3;
    for (const auto &[title, summary] :
        {std::pair {words, words}, std::pair {huge, huge}, std::pair {u"Short"_s, QString()}}) {
        SkillRow row;
        // Numbered by the rows already added, which gives s0, s1 and s2.
        row.id = u"s"_s + QString::number(first.items.size());
        row.title = title;
        row.summary = summary;
        first.items.append(row);
    }
    // Started once the texts exist, so that building them is not part of the time measured.
    const ThreadClock clock;
    shelf->receive(first, false);
    Q_EMIT shelf->changed();
    QCoreApplication::processEvents();
    ASSERT_EQ(shownRows(), 3);
    SkillRowsList *list = browser->list();
    // Comes back to 480 twice, so that heights kept from an earlier visit to that width are put to
    // use along with newly measured ones.
    for (const int width : {480, 320, 480, 700, 480}) {
        page->resize(width, 600);
        QCoreApplication::processEvents();
        // Painting is part of the cost under test, and grab() forces it at each width.
        EXPECT_FALSE(page->grab().isNull());
    }
    const qint64 spent = clock.elapsed();
    // Goes into the test report, so the figure can be read even when the limit holds.
    RecordProperty("main_thread_ms", int(spent));
    EXPECT_LT(spent, 400);
    auto height = [&](int row) { return list->visualRect(list->model()->index(row, 0)).height(); };
    EXPECT_EQ(height(1), height(0)) << "two lines each, as for any text longer than two lines";
    EXPECT_GT(height(1), height(2));
}

// ---- screenshots

class SkillBrowserShots : public SkillBrowserTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(SkillBrowserShots, TheBrowser)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"skills-browser"_s, dataFolder() + u"/shots"_s);
    QJsonArray items;
    // This row turns on what a row can show besides its text, to have all of it in one picture;
    // the Hebrew one covers right-to-left text, and the last has neither summary nor uses.
    QJsonObject full = rowJson(u"a"_s, u"Check the deploy before merging to main"_s,
        u"Run the smoke suite against staging and read the last three deploy logs before merging."_s);
    full.insert(u"demoted"_s, true);
    full.insert(u"injectable"_s, false);
    full.insert(u"wins"_s, 3);
    full.insert(u"pattern"_s, u"deploys"_s);
    full.insert(u"reuse"_s, 48);
    items.append(full);
    QJsonObject hebrew
        = rowJson(u"b"_s, u"סיכום שבועי ללקוח"_s, u"לאסוף את העדכונים של השבוע ולשלוח סיכום קצר."_s);
    hebrew.insert(u"wins"_s, 12);
    items.append(hebrew);
    QJsonObject quiet = rowJson(u"c"_s, u"Rotate the staging keys"_s);
    quiet.insert(u"reuse"_s, 0);
    items.append(quiet);
    // Three rows out of 63 leave 60, which is capped at a page, so the footer offers 40 more.
    QJsonObject page {{u"total"_s, 63}, {u"offset"_s, 0}, {u"items"_s, items}};
    standin().answer(
        listPath, 200, QJsonDocument(page).toJson(QJsonDocument::Compact), "application/json", 1);

    shelf = std::make_unique<Shelf>();
    // Stands in for make(): the browser sits in a plain widget with margins, and the picture
    // covers that host without a scroll area around it.
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette ground = host.palette();
    // The host paints its own ground in the current skin's colour; otherwise the rows would stand
    // on the default window colour.
    ground.setColor(QPalette::Window, Skins::current().shell.resolve());
    host.setPalette(ground);
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(14, 12, 14, 12);
    auto *made = new SkillBrowser(shelf.get());
    column->addWidget(made);
    column->addStretch(1);
    host.resize(460, 640);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    run(shelf->load(false));
    // Marks a pill as chosen for the picture. The load this would bring is cancelled, because the
    // scripted answer served one request and another reply would replace the rows.
    shelf->setStatus(u"used"_s);
    shelf->cancel();
    shots.save(host, u"rows"_s);
    delete made;
}

INSTANTIATE_TEST_SUITE_P(Looks, SkillBrowserShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace skill_browser_test
