#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "net/screen.h"
#include "app/placeholder_page.h"
#include "app/session.h"
#include "work/detail/project_detail.h"
#include "work/projects/project_favorites.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_favorites_test_file {

namespace {

const QString projectsPath = u"webapi/projects"_s;

// Boxes each id as a qint64 in a QVariant, giving the list form that the settings store.
QVariantList numbers(const QList<qint64> &ids)
{
    QVariantList list;
    for (const qint64 id : ids)
        list.append(id);
    return list;
}

class FavoritesTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // Kept for the whole test, so that restart() can open the same file again and find what
        // was written before.
        m_settings = dataFolder() + u"/defaults.ini"_s;
        Defaults::useFileForTesting(m_settings);
    }
    void TearDown() override
    {
        // The widgets go first, so that no page or star is still alive and listening while the
        // settings and the looks are reset beneath it.
        m_stack.reset();
        // Static, because the settings go on pointing into this folder after the test ends; a
        // local folder would be deleted as soon as this method returned.
        static QTemporaryDir after;
        Defaults::useFileForTesting(after.filePath(u"settings.ini"_s));
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        SignedInTest::TearDown();
    }

    ProjectFavorites &favorites() { return ProjectFavorites::shared(); }
    // Writes the list straight under the user's key, past toggle() and move(), so a test can start
    // from a chosen order or from ids that no project has.
    void store(const QList<qint64> &ids, const QString &user = u"demo"_s)
    {
        Defaults::set(ProjectFavorites::key(user), numbers(ids));
    }
    // Reads the settings again from the file, as the app does after a restart.
    void restart() { Defaults::useFileForTesting(m_settings); }

    // The favourites page pushed by its link over a page stack, as the projects page has it.
    FavoriteProjectsView &openPage()
    {
        // A second call in one test destroys the first stack with its pages, so a page reference
        // from an earlier call must not be used afterwards.
        m_stack.reset();
        auto *root = new QWidget;
        auto *link = new FavoriteProjectsLink(root);
        (new QVBoxLayout(root))->addWidget(link);
        m_stack = std::make_unique<PageStack>(root, u"Projects"_s, u"projects"_s);
        // Drags and star positions are checked in laid out coordinates, so the stack needs a real
        // size and must be shown before the click.
        m_stack->resize(520, 900);
        m_stack->show();
        QTest::mouseClick(link, Qt::LeftButton);
        auto *page = qobject_cast<FavoriteProjectsView *>(m_stack->current());
        // Thrown rather than asserted: a fatal gtest assertion returns without a value and so
        // can't stand in a function that returns a reference. GoogleTest reports the exception as
        // a failure of the test.
        if (!page)
            throw std::runtime_error("the link pushed no favourites page");
        return *page;
    }
    PageStack &stack() { return *m_stack; }
    // Searches the whole stack by object name, at any depth, and gives null when there is no such
    // widget or it has another type.
    template <typename T = QWidget> T *find(const QString &name) { return m_stack->findChild<T *>(name); }
    QAbstractButton *row(qint64 id)
    {
        return find<QAbstractButton>(u"projects.favorite."_s + QString::number(id));
    }
    // Waits until the page lists exactly these ids in this order and the row of each is visible.
    // Both are needed, since the ids alone don't prove that the cards are on screen.
    bool shows(FavoriteProjectsView &page, const QList<qint64> &ids)
    {
        return waitUntil([&] {
            if (page.shownIds() != ids)
                return false;
            for (const qint64 id : ids) {
                if (!row(id) || !row(id)->isVisible())
                    return false;
            }
            return true;
        });
    }
    bool placeholderShown()
    {
        return waitUntil([&] {
            auto *empty = find(u"projects.favorites.empty"_s);
            return empty && empty->isVisible();
        });
    }

    // A press, moves and a release on the row, as a mouse drag gives them.
    void drag(QAbstractButton *from, QWidget *onto, QPoint ontoAt)
    {
        // In the coordinates of the pressed row, near its leading top part in a left-to-right
        // layout and away from the star in the corner, which would take the press for itself.
        const QPoint start(60, 20);
        // The target point is given inside the other widget and goes through global coordinates
        // into those of the pressed row, so it may be negative or beyond the row's height.
        const QPoint end = from->mapFromGlobal(onto->mapToGlobal(ontoAt));
        send(from, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step) {
            // Four equal steps, the last exactly on the end point: from y 20 to y 100 the moves
            // come at 40, 60, 80 and 100. A move names no button of its own but reports the left
            // one as held.
            send(from, QEvent::MouseMove, start + (end - start) * step / 4, Qt::NoButton, Qt::LeftButton);
        }
        send(from, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    }
    // Delivers the event directly and at once to the given widget, even when the point lies
    // outside it. This is how a pressed widget goes on receiving the moves while it holds the
    // mouse.
    static void send(
        QWidget *to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    }

    QString m_settings;
    std::unique_ptr<PageStack> m_stack;
};

// ---- the store

TEST_F(FavoritesTest, ToggleAppendsANewFavouriteAndRemovesOneWhereItStands)
{
    QSignalSpy told(&favorites(), &ProjectFavorites::changed);
    QList<qint64> heard;
    // Reads the list from inside the signal, which the spy can't do: it counts signals but doesn't
    // show what the store held at that moment.
    QObject::connect(
        &favorites(), &ProjectFavorites::changed, &favorites(), [&] { heard = favorites().ids(); });
    for (const qint64 id : {7, 3, 9})
        favorites().toggle(id);
    EXPECT_EQ(favorites().ids(), (QList<qint64> {7, 3, 9}));
    // Observers read the list on the signal: the write is done by then.
    EXPECT_EQ(heard, (QList<qint64> {7, 3, 9}));
    EXPECT_EQ(told.count(), 3);
    favorites().toggle(3);
    EXPECT_EQ(favorites().ids(), (QList<qint64> {7, 9}));
    // A removed id doesn't keep its place. 7, 3, 9 becomes 7, 9, and toggling 3 again puts it at
    // the end: 7, 9, 3.
    favorites().toggle(3);
    EXPECT_EQ(favorites().ids(), (QList<qint64> {7, 9, 3}));
    restart();
    EXPECT_EQ(favorites().ids(), (QList<qint64> {7, 9, 3}));
    // The receiver is the shared store itself, which outlives this test. Left connected, the
    // lambda would write into a dead local at the next change.
    QObject::disconnect(&favorites(), &ProjectFavorites::changed, &favorites(), nullptr);
}

// A raw settings value and the ids it must read as. An invalid variant stands for a key that was
// never written.
struct StoredCase
{
    const char *name;
    QVariant stored;
    QList<qint64> ids;
};
class FavoritesStored : public FavoritesTest, public testing::WithParamInterface<StoredCase>
{
};

TEST_P(FavoritesStored, ReadsOnlyAListOfWholeNumbersAndTheNextToggleReplacesTheRest)
{
    const StoredCase &row = GetParam();
    if (row.stored.isValid())
        Defaults::set(ProjectFavorites::key(u"demo"_s), row.stored);
    EXPECT_EQ(favorites().ids(), row.ids);
    // The same after a restart, when the settings file gives numbers back as text.
    restart();
    EXPECT_EQ(favorites().ids(), row.ids);
    // 4 is in none of the cases, so this toggle adds it. Where the stored value was unreadable the
    // list read as empty, and the write replaces that value with a list of just 4.
    favorites().toggle(4);
    EXPECT_EQ(favorites().ids(), row.ids + QList<qint64> {4});
    restart();
    EXPECT_EQ(favorites().ids(), row.ids + QList<qint64> {4});
}

// One bad element spoils the whole list: 7, "three", 9 reads as empty, not as 7, 9, and 3.5 is not
// rounded. Numbers held as texts are accepted, because that is the form a list has when it comes
// back from the file.
INSTANTIATE_TEST_SUITE_P(Values, FavoritesStored,
    testing::Values(StoredCase {"nothing", QVariant(), {}},
        StoredCase {"numbers", numbers({7, 3, 9}), {7, 3, 9}}, StoredCase {"oneNumber", numbers({7}), {7}},
        StoredCase {"textsAsTheFileGivesThem", QStringList {u"7"_s, u"3"_s, u"9"_s}, {7, 3, 9}},
        StoredCase {"aString", u"favourites"_s, {}},
        StoredCase {"aListWithAString", QVariantList {7, u"three"_s, 9}, {}},
        StoredCase {"aListWithAFloat", QVariantList {7, 3.5, 9}, {}}, StoredCase {"aTruthValue", true, {}},
        StoredCase {"aMap", QVariantMap {{u"7"_s, 7}}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// The from values are offsets into the visible list, not ids. The to value is a gap in that list
// as it stands before the move: 0 is above the first row, and the list's size is below the last.
struct MoveCase
{
    const char *name;
    QList<qint64> stored;
    QList<qint64> visible;
    QList<int> from;
    int to;
    QList<qint64> expected;
};
class FavoritesMove : public FavoritesTest, public testing::WithParamInterface<MoveCase>
{
};

// Works on the store alone, with no page: the visible list is passed in, as a page would pass the
// rows it shows.
TEST_P(FavoritesMove, MovesTheShownRowsAndKeepsTheRestBehindInStoredOrder)
{
    const MoveCase &row = GetParam();
    store(row.stored);
    favorites().move(row.visible, row.from, row.to);
    EXPECT_EQ(favorites().ids(), row.expected);
}

// In "down", offset 0 goes to gap 2, which lies before 3, so 1, 2, 3, 4 becomes 2, 1, 3, 4.
// Several moved rows keep their shown order whatever order the offsets come in: {2, 0} to gap 4
// gives 2, 4, 1, 3. Ids that aren't visible follow after all the visible ones, so 5, 1, 6, 2 with
// 2 moved above 1 becomes 2, 1, 5, 6. Offsets outside the list are ignored.
INSTANTIATE_TEST_SUITE_P(Moves, FavoritesMove,
    testing::Values(MoveCase {"nineAboveSevenWithThreeNotShown", {7, 3, 9}, {7, 9}, {1}, 0, {9, 7, 3}},
        MoveCase {"down", {1, 2, 3, 4}, {1, 2, 3, 4}, {0}, 2, {2, 1, 3, 4}},
        MoveCase {"toTheEnd", {1, 2, 3, 4}, {1, 2, 3, 4}, {0}, 4, {2, 3, 4, 1}},
        MoveCase {"up", {1, 2, 3, 4}, {1, 2, 3, 4}, {3}, 1, {1, 4, 2, 3}},
        MoveCase {"severalDownInTheirOrder", {1, 2, 3, 4}, {1, 2, 3, 4}, {2, 0}, 4, {2, 4, 1, 3}},
        MoveCase {"severalToTheTop", {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 3}, 0, {2, 4, 1, 3}},
        MoveCase {"ontoItself", {1, 2, 3, 4}, {1, 2, 3, 4}, {1}, 2, {1, 2, 3, 4}},
        MoveCase {"hiddenOnesInStoredOrder", {5, 1, 6, 2}, {1, 2}, {1}, 0, {2, 1, 5, 6}},
        MoveCase {"offsetsOutOfRange", {1, 2, 3}, {1, 2, 3}, {7, -1}, 99, {1, 2, 3}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(FavoritesTest, NobodySignedInWritesNothingAndTellsNobody)
{
    store({7});
    // The list of demo stays in the settings; just the session loses its user. The star for 7 must
    // therefore be off although 7 is stored.
    session().user.clear();
    QSignalSpy told(&favorites(), &ProjectFavorites::changed);
    ProjectStar star(7);
    const QString before = star.accessibleName();
    favorites().toggle(3);
    favorites().move({7}, {0}, 1);
    // A click must not leave the star checked by itself: its state comes from the store, which has
    // refused the change.
    QTest::mouseClick(&star, Qt::LeftButton);
    EXPECT_EQ(told.count(), 0);
    EXPECT_TRUE(favorites().ids().isEmpty());
    // The key for an empty user must not appear, neither now nor after the settings are read
    // again.
    EXPECT_FALSE(Defaults::contains(ProjectFavorites::key({})));
    EXPECT_FALSE(star.isChecked());
    EXPECT_EQ(star.accessibleName(), before);
    restart();
    EXPECT_FALSE(Defaults::contains(ProjectFavorites::key({})));
    // Signing in again brings the old list back, which shows that the calls made in between didn't
    // touch it.
    signIn();
    EXPECT_EQ(favorites().ids(), (QList<qint64> {7}));
}

// The user is part of the settings key, so signing in as another account switches the list without
// copying or clearing anything.
TEST_F(FavoritesTest, EachAccountKeepsItsOwnList)
{
    favorites().toggle(7);
    signIn(u"member"_s);
    EXPECT_TRUE(favorites().ids().isEmpty());
    favorites().toggle(9);
    favorites().toggle(2);
    EXPECT_EQ(favorites().ids(), (QList<qint64> {9, 2}));
    signIn(u"demo"_s);
    EXPECT_EQ(favorites().ids(), (QList<qint64> {7}));
    restart();
    QSettings fresh(m_settings, QSettings::IniFormat);
    // The key is spelled out here instead of being taken from key(), so that a change of its
    // format, which would cut users off from their stored lists, fails this test.
    EXPECT_EQ(fresh.value(u"qv.projectFavorites.member"_s).toStringList(), (QStringList {u"9"_s, u"2"_s}));
}

// ---- the rows rule

struct RowsCase
{
    const char *name;
    QList<qint64> active;
    QList<qint64> archived;
    QList<qint64> ids;
    QStringList shown; // "a<id>" for an active row, "r<id>" for an archived one
};
class FavoritesRows : public testing::TestWithParam<RowsCase>
{
};

// The title made for each row carries its section and id, so the result shows which of two rows
// with the same id was taken.
TEST_P(FavoritesRows, TakesEachIdsFirstRowActiveBeforeArchived)
{
    const RowsCase &row = GetParam();
    const auto made = [](qint64 id, const QString &title) {
        ProjectRow project;
        project.id = id;
        project.title = title;
        return project;
    };
    ProjectsFeed page;
    for (const qint64 id : row.active)
        page.projects.append(made(id, u"a"_s + QString::number(id)));
    for (const qint64 id : row.archived)
        page.archived.append(made(id, u"r"_s + QString::number(id)));
    QStringList shown;
    for (const ProjectRow *found : ProjectFavorites::rows(&page, row.ids))
        shown.append(found->title);
    EXPECT_EQ(shown, row.shown);
}

// The order comes from the ids, not from the sections: 6, 5 gives archived 6 before active 5. As 5
// is in both sections, its active row wins. An id found in neither is passed over and leaves no
// gap.
INSTANTIATE_TEST_SUITE_P(Rules, FavoritesRows,
    testing::Values(
        RowsCase {"storedOrderAcrossSections", {3, 7}, {9}, {7, 3, 9}, {u"a7"_s, u"a3"_s, u"r9"_s}},
        RowsCase {"activeWinsOverArchived", {5}, {5, 6}, {6, 5}, {u"r6"_s, u"a5"_s}},
        RowsCase {"missingSkipped", {7}, {9}, {7, 3, 9}, {u"a7"_s, u"r9"_s}},
        RowsCase {"noFavourites", {7}, {9}, {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// A null page means that no projects are known, and the answer is an empty list even when there
// are favourites.
TEST(FavoritesRowsWithoutPage, AreNone)
{
    EXPECT_TRUE(ProjectFavorites::rows(nullptr, {7, 3}).isEmpty());
}

// ---- the star and the glyph

TEST_F(FavoritesTest, TheStarFollowsTheStoreWhoeverToggles)
{
    ProjectStar star(7);
    ProjectStar other(9);
    EXPECT_EQ(star.objectName(), u"project.star.7"_s);
    EXPECT_FALSE(star.isChecked());
    EXPECT_EQ(star.accessibleName(), u"Add to favorites"_s);
    favorites().toggle(7);
    EXPECT_TRUE(star.isChecked());
    EXPECT_EQ(star.accessibleName(), u"Remove from favorites"_s);
    EXPECT_FALSE(other.isChecked());

    // The other direction: the click goes through the store, which drops 7, and the star then
    // shows the new state.
    QTest::mouseClick(&star, Qt::LeftButton);
    EXPECT_TRUE(favorites().ids().isEmpty());
    EXPECT_FALSE(star.isChecked());
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(favorites().ids(), (QList<qint64> {9}));

    // A star given to another project shows that project's state.
    star.setId(9);
    // The object name follows the id as well; the lookups by name in these tests depend on that.
    EXPECT_EQ(star.objectName(), u"project.star.9"_s);
    EXPECT_TRUE(star.isChecked());
}

TEST_F(FavoritesTest, TheStarSpeaksTheInterfaceLanguage)
{
    // Set before the widgets are made, so they take their names in this language from the start.
    L::setCurrent(L::Language::Ru);
    store({7});
    ProjectStar on(7);
    ProjectStar off(8);
    EXPECT_EQ(on.accessibleName(), u"Убрать из избранного"_s);
    EXPECT_EQ(off.accessibleName(), u"Добавить в избранное"_s);
    L::setCurrent(L::Language::He);
    FavoriteProjectsLink link;
    EXPECT_EQ(link.accessibleName(), u"פרויקטים מועדפים"_s);
}

// The direction a row starts with, and whether the trailing corner is then at its left edge.
struct CornerCase
{
    const char *name;
    Qt::LayoutDirection direction;
    bool leftEdge;
};
class FavoritesStarCorner : public testing::TestWithParam<CornerCase>
{
};

TEST_P(FavoritesStarCorner, SitsOnTheTrailingTopCornerAndStaysThere)
{
    QGuiApplication::setLayoutDirection(GetParam().direction);
    QWidget row;
    auto *content = new QLabel(u"A project"_s, &row);
    row.resize(300, 120);
    // Made without a parent: pin() gives it the row as its parent, and with it an owner.
    auto *star = new ProjectStar(7);
    ProjectStar::pin(star, &row);
    // Qt stacks a later child above the earlier ones, so this label would cover the star if
    // pinning didn't keep the star on top.
    auto *late = new QLabel(u"added later"_s, &row);
    row.show();
    // A 44 pixel square with a margin of 4, hence 48 from the right edge: x is 252 in a row 300
    // wide and 372 after it grows to 420. It is a lambda so that it reads the width anew after the
    // resize.
    const auto expected
        = [&] { return QRect(QPoint(GetParam().leftEdge ? 4 : row.width() - 48, 4), QSize(44, 44)); };
    EXPECT_EQ(star->parentWidget(), &row);
    EXPECT_EQ(star->geometry(), expected());
    row.resize(420, 160);
    EXPECT_EQ(star->geometry(), expected());
    // Above whatever else the row holds.
    EXPECT_EQ(row.childAt(star->geometry().center()), star);
    Q_UNUSED(content);
    Q_UNUSED(late);
    // The other direction, taken while shown, moves it to the other corner.
    QGuiApplication::setLayoutDirection(
        GetParam().direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
    EXPECT_EQ(star->geometry().left(), GetParam().leftEdge ? row.width() - 48 : 4);
    // The direction belongs to the whole application and this fixture has no tear-down of its own,
    // so it is put back here for the tests that follow.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

INSTANTIATE_TEST_SUITE_P(Directions, FavoritesStarCorner,
    testing::Values(
        CornerCase {"english", Qt::LeftToRight, false}, CornerCase {"hebrew", Qt::RightToLeft, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(FavoritesStarPin, PinnedAgainTheStarLeavesItsFormerRow)
{
    QWidget first;
    QWidget second;
    first.resize(300, 100);
    second.resize(200, 100);
    auto *star = new ProjectStar(7, &first);
    ProjectStar::pin(star, &first);
    // Pinning again must both move the star to the new row and stop it from following the old one.
    ProjectStar::pin(star, &second);
    first.show();
    second.show();
    EXPECT_EQ(star->parentWidget(), &second);
    EXPECT_EQ(star->geometry().topLeft(), QPoint(200 - 48, 4));
    // The former row no longer moves it.
    first.resize(500, 100);
    EXPECT_EQ(star->geometry().topLeft(), QPoint(200 - 48, 4));
    second.resize(260, 100);
    EXPECT_EQ(star->geometry().topLeft(), QPoint(260 - 48, 4));
}

TEST_F(FavoritesTest, TheGlyphsStarStaysTopRightInHebrew)
{
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QWidget holder;
    auto *glyph = new FavoriteProjectsGlyph(&holder);
    glyph->resize(glyph->sizeHint());
    const QImage image = glyph->grab().toImage();
    // The colour is resolved from the ink in use rather than written as numbers, so the search
    // follows the current looks.
    const QColor gold = Ink::gold().resolve();
    int golden = 0;
    QRect where;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Nearly opaque pixels within 24 of the gold in each channel count; this leaves out
            // most of the blended edge. The rectangle grows into the bounding box of all that
            // match.
            const QColor seen = image.pixelColor(x, y);
            if (seen.alpha() > 200 && qAbs(seen.red() - gold.red()) < 24
                && qAbs(seen.green() - gold.green()) < 24 && qAbs(seen.blue() - gold.blue()) < 24) {
                ++golden;
                where |= QRect(x, y, 1, 1);
            }
        }
    }
    // Fatal, because with no match the box stays empty and its bottom of -1 would pass the last
    // check without any star being drawn.
    ASSERT_GT(golden, 10);
    // The left edge of the box lies beyond the middle, so the whole star is in the right half
    // although the layout runs from right to left.
    EXPECT_GT(where.left(), image.width() / 2) << where.left();
    EXPECT_LT(where.bottom(), image.height() / 2) << where.bottom();
}

// ---- the favourites page against the stand-in

TEST_F(FavoritesTest, TheLinkOpensTheStarredProjectsInStoredOrder)
{
    // The demo: 12 and 9 active, 7 archived; 555 is nowhere.
    store({12, 7, 555, 9});
    FavoriteProjectsView &page = openPage();
    // The depth counts the pages pushed over the root, not the root itself.
    EXPECT_EQ(stack().depth(), 1);
    EXPECT_EQ(stack().title(), u"Favorite projects"_s);
    ASSERT_TRUE(shows(page, {12, 7, 9}));
    EXPECT_FALSE(find(u"projects.favorites.empty"_s)->isVisible());
    EXPECT_TRUE(row(7)->accessibleName().contains(u"Свадебные фото"_s))
        << row(7)->accessibleName().toStdString();
    // Each card carries its star, on: the trailing top corner.
    auto *star = row(9)->findChild<ProjectStar *>(u"project.star.9"_s);
    ASSERT_TRUE(star);
    EXPECT_TRUE(star->isChecked());
    EXPECT_EQ(star->geometry().topLeft(), QPoint(row(9)->width() - 48, 4));
    // The id without a project stays stored.
    EXPECT_EQ(favorites().ids(), (QList<qint64> {12, 7, 555, 9}));
}

// The refresh stood on a row of its own under the stack's titled bar.
TEST_F(FavoritesTest, TheRefreshStandsBesideThePagesTitle)
{
    store({12});
    FavoriteProjectsView &page = openPage();
    auto *refresh = page.findChild<QWidget *>(u"screen.refresh"_s);
    ASSERT_TRUE(refresh);
    ASSERT_TRUE(waitUntil([&] { return refresh->isVisible(); }));
    // The first label under the button's own parent, so finding the title there already shows that
    // the two share a container.
    auto *title = refresh->parentWidget()->findChild<QLabel *>();
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), u"Favorite projects"_s);
    // Measured in the stack's coordinates, so that widgets at different depths can be compared.
    const auto middle
        = [&](const QWidget *widget) { return widget->mapTo(&stack(), widget->rect().center()).y(); };
    EXPECT_NEAR(middle(refresh), middle(title), 2);
    // Named once: the stack's own bar only leads back.
    auto *barTitle = find<QLabel>(u"projects.title"_s);
    // Either no bar title at all or a hidden one will do.
    EXPECT_TRUE(!barTitle || !barTitle->isVisible());
}

// No value means that nothing is written to the settings, which differs from writing a value that
// can't be read as a list.
struct EmptyCase
{
    const char *name;
    std::optional<QVariant> stored;
};
class FavoritesEmpty : public FavoritesTest, public testing::WithParamInterface<EmptyCase>
{
};

TEST_P(FavoritesEmpty, ShowsThePlaceholder)
{
    if (GetParam().stored)
        Defaults::set(ProjectFavorites::key(u"demo"_s), *GetParam().stored);
    FavoriteProjectsView &page = openPage();
    // Waits for the request to be made and for the loading to end, so the placeholder is judged on
    // a finished load and not on the moment before it.
    ASSERT_TRUE(waitUntil(
        [&] { return standin().count(projectsPath) > 0 && !page.findChild<Screen *>()->loading(); }));
    ASSERT_TRUE(placeholderShown());
    auto *empty = find<QWidget>(u"projects.favorites.empty"_s);
    QStringList texts;
    for (auto *label : empty->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(u"No favorite projects yet."_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"Tap the star on a project's row to add it here."_s))
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(page.shownIds().isEmpty());
}

// The string names two projects that do exist, 12 and 9, but a string is not a list, so it counts
// as no favourites. The last case has a proper list whose ids match no project.
INSTANTIATE_TEST_SUITE_P(Stored, FavoritesEmpty,
    testing::Values(EmptyCase {"nothing", std::nullopt}, EmptyCase {"aString", QVariant(u"12"_s + u",9"_s)},
        EmptyCase {"onlyMissingProjects", numbers({555, 556})}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(FavoritesTest, LoadsBeforeTheFirstPageAndOnceEachTimeItIsShown)
{
    store({9});
    // Slows the load so that the page can be seen before any projects have arrived.
    standin().delay(projectsPath, 300, 1);
    FavoriteProjectsView &page = openPage();
    auto *screen = page.findChild<Screen *>();
    EXPECT_TRUE(screen->loading());
    // Asks whether the placeholder would show inside the page. While loading it must stay hidden,
    // or a user with favourites would briefly be told there are none.
    EXPECT_FALSE(find(u"projects.favorites.empty"_s)->isVisibleTo(&page));
    ASSERT_TRUE(shows(page, {9}));
    EXPECT_FALSE(screen->loading());
    EXPECT_EQ(standin().count(projectsPath), 1);
    // It never polls; it loads again when shown again, and on a refresh.
    quietAfter(standin(), 60);
    EXPECT_EQ(standin().count(projectsPath), 1);
    QTest::mouseClick(row(9), Qt::LeftButton, {}, QPoint(60, 20));
    ASSERT_EQ(stack().depth(), 2);
    // Going back shows the favourites page again, which is what causes the second request; the
    // refresh below makes the third.
    stack().pop();
    EXPECT_TRUE(waitUntil([&] { return standin().count(projectsPath) == 2; }));
    run(screen->refresh());
    EXPECT_EQ(standin().count(projectsPath), 3);
}

TEST_F(FavoritesTest, AnotherVisitStartsFromTheRememberedPage)
{
    store({9, 12});
    FavoriteProjectsView &first = openPage();
    ASSERT_TRUE(shows(first, {9, 12}));
    // The next visit's load is slow: the rows come from the page remembered meanwhile.
    standin().delay(projectsPath, 400, 1);
    FavoriteProjectsView &again = openPage();
    EXPECT_FALSE(again.findChild<Screen *>()->loading());
    // Checked without waiting, so the rows can't owe anything to the delayed reply.
    EXPECT_EQ(again.shownIds(), (QList<qint64> {9, 12}));
}

TEST_F(FavoritesTest, AFailureTakesThePlaceOfTheList)
{
    store({12, 9});
    FavoriteProjectsView &page = openPage();
    ASSERT_TRUE(shows(page, {12, 9}));
    // The scripted failure stays in force until clearScripts(), so the later refresh gets the
    // normal list again.
    standin().answer(projectsPath, 500, R"({"detail":"Projects are resting"})");
    run(page.findChild<Screen *>()->refresh());
    auto *failure = find<QLabel>(u"screen.failure"_s);
    ASSERT_TRUE(failure);
    ASSERT_TRUE(waitUntil([&] { return failure->isVisible(); }));
    EXPECT_EQ(failure->text(), u"Projects are resting"_s);
    EXPECT_FALSE(row(12) && row(12)->isVisible());
    EXPECT_TRUE(page.shownIds().isEmpty());
    // Stored favourites are never touched by a failed page.
    EXPECT_EQ(favorites().ids(), (QList<qint64> {12, 9}));

    standin().clearScripts();
    run(page.findChild<Screen *>()->refresh());
    ASSERT_TRUE(shows(page, {12, 9}));
    EXPECT_FALSE(failure->isVisible());
}

TEST_F(FavoritesTest, AFirstLoadThatFailsShowsItsText)
{
    store({12});
    // Scripted before the page is opened, because opening it starts the load.
    standin().answer(projectsPath, 500, R"({"detail":"Projects are resting"})");
    FavoriteProjectsView &page = openPage();
    auto *failure = find<QLabel>(u"screen.failure"_s);
    ASSERT_TRUE(failure);
    ASSERT_TRUE(waitUntil([&] { return failure->isVisible(); }));
    EXPECT_EQ(failure->text(), u"Projects are resting"_s);
    EXPECT_TRUE(page.shownIds().isEmpty());
}

TEST_F(FavoritesTest, DraggingARowReordersAndKeepsHiddenOnesBehind)
{
    store({12, 555, 9});
    FavoriteProjectsView &page = openPage();
    ASSERT_TRUE(shows(page, {12, 9}));
    // 9 let go over the top part of 12: it goes above it.
    drag(row(9), row(12), QPoint(80, 10));
    ASSERT_TRUE(shows(page, {9, 12}));
    // Visible were 12, 9 and stored 12, 555, 9. Moving 9 to the top gives 9, 12, and the id
    // without a row goes behind them.
    EXPECT_EQ(favorites().ids(), (QList<qint64> {9, 12, 555}));
    EXPECT_EQ(stack().depth(), 1); // a drag opens nothing
    EXPECT_FALSE(find(u"projects.favorites.drop"_s)->isVisible());

    // Let go where it started: nothing moves, nothing is written.
    QSignalSpy told(&favorites(), &ProjectFavorites::changed);
    drag(row(9), row(9), QPoint(80, 30));
    EXPECT_EQ(told.count(), 0);

    // Escape calls a drag off: nothing moves and nothing opens.
    QAbstractButton *held = row(12);
    send(held, QEvent::MouseButtonPress, QPoint(60, 20), Qt::LeftButton, Qt::LeftButton);
    send(held, QEvent::MouseMove, QPoint(60, 5), Qt::NoButton, Qt::LeftButton);
    // Both rows are inside the stack, so the point goes from row 9 to the stack and from there
    // into the held row, whose coordinates the event needs.
    send(held, QEvent::MouseMove, held->mapFrom(m_stack.get(), row(9)->mapTo(m_stack.get(), QPoint(60, 10))),
        Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(find(u"projects.favorites.drop"_s)->isVisible());
    QTest::keyClick(held, Qt::Key_Escape);
    EXPECT_FALSE(find(u"projects.favorites.drop"_s)->isVisible());
    // The button is still down when Escape is pressed. The release that follows must be taken
    // neither as a drop nor as a click that opens the project.
    send(held, QEvent::MouseButtonRelease, QPoint(60, 20), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(told.count(), 0);
    EXPECT_EQ(stack().depth(), 1);

    // Down below the last row.
    drag(row(9), row(12), QPoint(80, row(12)->height() - 4));
    ASSERT_TRUE(shows(page, {12, 9}));
    EXPECT_EQ(favorites().ids(), (QList<qint64> {12, 9, 555}));
}

TEST_F(FavoritesTest, ARowOpensItsProject)
{
    store({12, 9});
    FavoriteProjectsView &page = openPage();
    ASSERT_TRUE(shows(page, {12, 9}));
    // A press and release in one place is a click, not a drag, and the point keeps clear of the
    // star.
    QTest::mouseClick(row(9), Qt::LeftButton, {}, QPoint(60, 20));
    ASSERT_EQ(stack().depth(), 2);
    auto *project = qobject_cast<ProjectDetail *>(stack().current());
    ASSERT_TRUE(project);
    EXPECT_EQ(project->objectName(), u"page.project.9"_s);
    EXPECT_EQ(stack().title(), u"Garden"_s);
}

TEST_F(FavoritesTest, UnstarringDropsTheRowAtOnce)
{
    store({12, 9});
    FavoriteProjectsView &page = openPage();
    ASSERT_TRUE(shows(page, {12, 9}));
    QTest::mouseClick(row(12)->findChild<ProjectStar *>(u"project.star.12"_s), Qt::LeftButton);
    // Checked without waiting: the row goes with the change in the store, not with a new load.
    EXPECT_EQ(page.shownIds(), (QList<qint64> {9}));
    EXPECT_EQ(favorites().ids(), (QList<qint64> {9}));
    EXPECT_EQ(stack().depth(), 1); // the star opens nothing
    // From elsewhere (the projects page's star) the page follows too; none left: the placeholder.
    favorites().toggle(9);
    EXPECT_TRUE(page.shownIds().isEmpty());
    ASSERT_TRUE(placeholderShown());
    // The page must also find its way back from the placeholder to rows when a favourite is added.
    favorites().toggle(12);
    EXPECT_TRUE(shows(page, {12}));
}

TEST_F(FavoritesTest, InHebrewTheStarSitsTopLeftOfTheCard)
{
    L::setCurrent(L::Language::He);
    // Language and direction are set separately, and both before the page is built.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    store({9});
    FavoriteProjectsView &page = openPage();
    EXPECT_EQ(stack().title(), u"פרויקטים מועדפים"_s);
    ASSERT_TRUE(shows(page, {9}));
    auto *star = row(9)->findChild<ProjectStar *>(u"project.star.9"_s);
    ASSERT_TRUE(star);
    EXPECT_EQ(star->geometry().topLeft(), QPoint(4, 4));
    EXPECT_EQ(star->accessibleName(), u"הסרה מהמועדפים"_s);
}

// ---- screenshots (for looking, not asserting)

class FavoritesShots : public FavoritesTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(FavoritesShots, Grab)
{
    // Skipped before anything is opened, so an ordinary run spends no time on pictures.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    // Held in a local for the whole test, so it is still in place when the last picture is taken.
    const ShellStyled styled; // stock controls as the app draws them
    const Shots shots(GetParam(), u"favorites"_s, dataFolder() + u"/shots"_s);
    store({12, 7, 9});
    FavoriteProjectsView &page = openPage();
    ASSERT_TRUE(shows(page, {12, 7, 9}));
    shots.save(stack(), u"page"_s);

    // Toggling each stored id removes it, which leads the open page to its placeholder without a
    // second visit.
    favorites().toggle(12);
    favorites().toggle(7);
    favorites().toggle(9);
    ASSERT_TRUE(placeholderShown());
    shots.save(stack(), u"empty"_s);

    QWidget bar;
    bar.setAutoFillBackground(true);
    auto *row = new QHBoxLayout(&bar);
    auto *link = new FavoriteProjectsLink;
    row->addWidget(link);
    // Takes up the spare width, so the link keeps its natural size in the bar.
    row->addStretch(1);
    bar.resize(200, 56);
    bar.show();
    shots.save(bar, u"glyph"_s);
    // The same, four times larger, to see the star's shadow.
    QLabel zoomed;
    zoomed.setAutoFillBackground(true);
    zoomed.setPixmap(link->grab().scaled(link->size() * 4));
    zoomed.resize(zoomed.sizeHint());
    zoomed.show();
    shots.save(zoomed, u"glyph-zoomed"_s);
}

// Runs the test once for each look that everyLook() gives and names it with shotName.
INSTANTIATE_TEST_SUITE_P(Looks, FavoritesShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace project_favorites_test_file
