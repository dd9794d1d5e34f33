#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/segmented_picker.h"
#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/capsule_chip.h"
#include "kit/chip_row.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "standin/system/board_routes.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "system/board/board_view.h"
#include "system/board/forum_new_topic.h"
#include "system/board/forum_section.h"
#include "system/board/forum_text.h"
#include "system/board/forum_topic_page.h"
#include "support/signed_in_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace forum_test {

namespace {

// The three numbers go in the order hot, top, created, and the title is derived from the id.
// Fields not named here keep the defaults of BoardTopic.
BoardTopic topicOf(
    qint64 id, bool pinned, double hot, double top, double created, const QString &category = u"qa"_s)
{
    BoardTopic topic;
    topic.id = id;
    topic.pinned = pinned;
    topic.hot = hot;
    topic.top = top;
    topic.createdAt = created;
    topic.category = category;
    topic.title = u"Topic %1"_s.arg(id);
    return topic;
}

// Keeps the order of the list, so comparing the result checks the sorting and not only which
// topics are there.
QList<qint64> ids(const QList<BoardTopic> &topics)
{
    QList<qint64> out;
    for (const BoardTopic &topic : topics)
        out.append(topic.id);
    return out;
}

// An empty category stands for all of them; `order` is the expected list of ids from top to
// bottom.
struct ShownCase
{
    const char *name;
    QString category;
    QString sort;
    QList<qint64> order;
};

class ForumShown : public testing::TestWithParam<ShownCase>
{
};

// Two pinned (1 with the lowest scores) and four unpinned with ties in each order.
const QList<BoardTopic> fixture {topicOf(1, true, 0, 0, 0), topicOf(2, false, 5, 7, 300),
    topicOf(3, false, 5, 9, 300), topicOf(4, false, 9, 7, 100, u"design"_s),
    topicOf(5, true, 3, 3, 50, u"design"_s), topicOf(6, false, 1, 1, 400)};

// Pinned topics lead and are sorted among themselves: 5 comes before 1 in each order. By "hot", 4
// leads the rest with 9, and 3 beats 2 at 5 each because its top is 9 against 7. By "top", 4 beats
// 2 at 7 each through its higher hot. By "new", 6 leads with 400, and 2 stays before 3 at 300 each
// although 3 has the higher top, so that score must not break this tie.
TEST_P(ForumShown, PinnedFirstThenTheOrder)
{
    EXPECT_EQ(ids(Forum::shown(fixture, GetParam().category, GetParam().sort)), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(Rows, ForumShown,
    testing::Values(ShownCase {"hot", {}, u"hot"_s, {5, 1, 4, 3, 2, 6}},
        ShownCase {"top", {}, u"top"_s, {5, 1, 3, 4, 2, 6}},
        ShownCase {"new", {}, u"new"_s, {5, 1, 6, 2, 3, 4}},
        ShownCase {"unknown_sorts_as_hot", {}, u"votes"_s, {5, 1, 4, 3, 2, 6}},
        ShownCase {"design_only", u"design"_s, u"hot"_s, {5, 4}},
        ShownCase {"empty_category", u"marketing"_s, u"hot"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

struct CategoryCase
{
    const char *name;
    QString key;
    L::Language language;
    QString title;
    QString icon;
};

class ForumCategory : public testing::TestWithParam<CategoryCase>
{
protected:
    // The language is shared by the whole process, so each row returns it to English for the tests
    // that follow.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(ForumCategory, TitleAndIcon)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(ForumText::category(GetParam().key), GetParam().title);
    EXPECT_EQ(ForumText::icon(GetParam().key), GetParam().icon);
}

// Keys are matched by exact case. "General" and "QA" are therefore treated like the unknown
// "marketing": the key itself is shown in any language, with the icon of the general category.
// "qa" in small letters is known, and its title differs only in Hebrew here.
INSTANTIATE_TEST_SUITE_P(Rows, ForumCategory,
    testing::Values(CategoryCase {"general", u"general"_s, L::Language::Ru, u"Общее"_s,
                        u"bubble.left.and.bubble.right"_s},
        CategoryCase {"qa_en", u"qa"_s, L::Language::En, u"QA"_s, u"checkmark.seal"_s},
        CategoryCase {"qa_ru", u"qa"_s, L::Language::Ru, u"QA"_s, u"checkmark.seal"_s},
        CategoryCase {"qa_he", u"qa"_s, L::Language::He, u"בדיקות QA"_s, u"checkmark.seal"_s},
        CategoryCase {"design", u"design"_s, L::Language::He, u"עיצוב"_s, u"paintpalette"_s},
        CategoryCase {"development", u"development"_s, L::Language::Ru, u"Разработка"_s,
            u"chevron.left.forwardslash.chevron.right"_s},
        CategoryCase {"sales", u"sales"_s, L::Language::En, u"Sales"_s, u"chart.line.uptrend.xyaxis"_s},
        CategoryCase {"projects", u"projects"_s, L::Language::He, u"פרויקטים"_s, u"folder"_s},
        CategoryCase {"ops", u"ops"_s, L::Language::Ru, u"Операции"_s, u"server.rack"_s},
        CategoryCase {
            "unknown", u"marketing"_s, L::Language::He, u"marketing"_s, u"bubble.left.and.bubble.right"_s},
        CategoryCase {"capital_general", u"General"_s, L::Language::Ru, u"General"_s,
            u"bubble.left.and.bubble.right"_s},
        CategoryCase {"capital_qa", u"QA"_s, L::Language::He, u"QA"_s, u"bubble.left.and.bubble.right"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ForumText, TonesAndAuthors)
{
    EXPECT_EQ(ForumText::tone(u"qa"_s), Ink::green());
    EXPECT_EQ(ForumText::tone(u"design"_s), Ink::pink());
    EXPECT_EQ(ForumText::tone(u"development"_s), Skins::current().accent);
    EXPECT_EQ(ForumText::tone(u"sales"_s), Ink::gold());
    EXPECT_EQ(ForumText::tone(u"projects"_s), Skins::current().accent2);
    EXPECT_EQ(ForumText::tone(u"ops"_s), Ink::amber());
    EXPECT_EQ(ForumText::tone(u"general"_s), Skins::current().dim);
    // An unknown category takes the same quiet colour as the general one.
    EXPECT_EQ(ForumText::tone(u"marketing"_s), Skins::current().dim);
    // A task is shortened to its number, "task:17" to "#17". The curator and the owner are
    // translated, and any other author is shown as sent.
    EXPECT_EQ(ForumText::author(u"task:17"_s), u"#17"_s);
    EXPECT_EQ(ForumText::author(u"curator"_s), u"Curator"_s);
    EXPECT_EQ(ForumText::author(u"owner"_s), u"Owner"_s);
    EXPECT_EQ(ForumText::author(u"builder"_s), u"builder"_s);
    // There is no fixture to restore the language. Only EXPECT checks follow, which don't end the
    // test, so the line that sets English again is reached even when one fails.
    L::setCurrent(L::Language::He);
    EXPECT_EQ(ForumText::author(u"curator"_s), u"האוצר"_s);
    EXPECT_EQ(ForumText::author(u"owner"_s), u"הבעלים"_s);
    L::setCurrent(L::Language::En);
}

TEST(ForumText, CuratorSummary)
{
    // A list that is absent and one that is empty both read as no topic missing, so the text
    // function has to accept either.
    BoardCurator curator {u"done"_s, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(Forum::opened(curator), u"The curator found no topic missing"_s);
    curator.opened = QList<BoardCurator::Opened> {};
    EXPECT_EQ(Forum::opened(curator), u"The curator found no topic missing"_s);
    curator.opened = QList<BoardCurator::Opened> {{4, u"Billing"_s}};
    EXPECT_EQ(Forum::opened(curator), u"The curator opened 1 topic: Billing"_s);
    curator.opened = QList<BoardCurator::Opened> {{4, u"Billing"_s}, {5, u"Backups"_s}};
    // 7200 s is two hours ago. The time is added behind the last title, and its wording isn't
    // fixed here: only the text up to the separator is compared.
    curator.finishedAt = Clock::shared().now() - 7200;
    const QString text = Forum::opened(curator);
    EXPECT_TRUE(text.startsWith(u"The curator opened 2 topics: Billing · Backups · "_s))
        << text.toStdString();
    L::setCurrent(L::Language::Ru);
    // Without a finishing time nothing follows the titles, so the whole sentence can be compared.
    curator.finishedAt.reset();
    EXPECT_EQ(Forum::opened(curator), u"Куратор открыл 2 темы: Billing · Backups"_s);
    L::setCurrent(L::Language::En);
}

// The board's banner read "Куратор открыл тем: 1: …": the count takes the noun's form by Russian's
// plural rules.
struct CuratorCountCase
{
    const char *name;
    int topics;
    // The beginning of the expected text. It stops after the second title at the latest, so the 21
    // topics needn't be spelled out.
    QString head;
};

class CuratorCountInRussian : public testing::TestWithParam<CuratorCountCase>
{
};

TEST_P(CuratorCountInRussian, NamesTheTopicsInTheirForm)
{
    BoardCurator curator {u"done"_s, std::nullopt, std::nullopt, std::nullopt};
    QList<BoardCurator::Opened> opened;
    for (int n = 0; n < GetParam().topics; ++n)
        opened.append({n + 1, u"T"_s});
    curator.opened = opened;
    L::setCurrent(L::Language::Ru);
    const QString text = Forum::opened(curator);
    // Set back before the check, so that a failure can't leave Russian to the next test.
    L::setCurrent(L::Language::En);
    EXPECT_TRUE(text.startsWith(GetParam().head)) << text.toStdString();
}

// One number for each form of the noun: 1 takes "тему", 3 takes "темы" and 5 takes "тем". 21 takes
// the form of 1 again, because the last digit decides, which a plain test for "equal to 1" would
// miss.
INSTANTIATE_TEST_SUITE_P(Counts, CuratorCountInRussian,
    testing::Values(CuratorCountCase {"one", 1, u"Куратор открыл 1 тему: T"_s},
        CuratorCountCase {"three", 3, u"Куратор открыл 3 темы: T · T"_s},
        CuratorCountCase {"five", 5, u"Куратор открыл 5 тем: T · T"_s},
        CuratorCountCase {"twentyOne", 21, u"Куратор открыл 21 тему: T · T"_s}),
    [](const auto &row) { return std::string(row.param.name); });

class ForumTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // On the fast test clock a request gives up after 600 ms, which a loaded machine can take,
        // and the board polls every 50 ms: a poll sent during a write's reload would be the one
        // that shows its outcome, a moment after the write ended.
        Clock::shared().setScale(1.0);
        // Without a stored tab the board opens on the forum, which these tests need in sight.
        Defaults::remove(AgentsBoardView::tabKey);
        Defaults::remove(Forum::sortKey);
    }
    void TearDown() override
    {
        // The view goes before the base class's TearDown; as a plain member it would be destroyed
        // only after it.
        view.reset();
        Defaults::remove(Forum::sortKey);
        SignedInTest::TearDown();
    }
    // Gives null when no board arrives in time, so callers assert on the result before using it.
    // The section belongs to the view and dies with it.
    ForumSection *open()
    {
        view = std::make_unique<AgentsBoardView>();
        view->resize(760, 1600);
        view->show();
        if (!waitUntil([&] { return view->board() != nullptr; }))
            return nullptr;
        // The topics are placed from the event loop.
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        return view->findChild<ForumSection *>();
    }
    std::unique_ptr<AgentsBoardView> view;
};

TEST_F(ForumTest, ChipsCountAndFilterAndTheSortIsKept)
{
    ForumSection *forum = open();
    ASSERT_TRUE(forum);
    // A chip's count is its trailing text. A category without topics keeps its chip and shows 0,
    // and choosing it brings up the empty label.
    EXPECT_EQ(forum->findChild<CapsuleChip *>(u"forum.cat.all"_s)->look().trailing, u"7"_s);
    EXPECT_EQ(forum->findChild<CapsuleChip *>(u"forum.cat.qa"_s)->look().trailing, u"1"_s);
    EXPECT_EQ(forum->findChild<CapsuleChip *>(u"forum.cat.projects"_s)->look().trailing, u"0"_s);
    EXPECT_TRUE(forum->findChild<QWidget *>(u"forum.topic.7"_s)); // a key missing from the chips, under All
    forum->findChild<CapsuleChip *>(u"forum.cat.projects"_s)->click();
    EXPECT_TRUE(forum->findChild<QLabel *>(u"forum.empty"_s)->isVisible());
    // The click stores the sort and applies it at once, so both the stored key and the section
    // must agree straight away.
    forum->findChild<QAbstractButton *>(u"forum.sort.top"_s)->click();
    EXPECT_EQ(Defaults::text(Forum::sortKey), u"top"_s);
    EXPECT_EQ(forum->sort(), u"top"_s);
}

TEST_F(ForumTest, AnUnknownStoredSortMarksNoSegment)
{
    // The topics are then sorted as "hot", but the picker must not claim that this was chosen.
    Defaults::set(Forum::sortKey, u"votes"_s);
    ForumSection *forum = open();
    ASSERT_TRUE(forum);
    EXPECT_TRUE(forum->findChild<SegmentedPicker *>(u"forum.sort"_s)->value().isEmpty());
}

struct ManyCategoriesCase
{
    const char *name;
    // `categories` is how many names are sent; `nameLength` is the length of the filling in front
    // of each name's number.
    int categories;
    int nameLength;
};

class ForumManyCategories : public testing::TestWithParam<ManyCategoriesCase>
{
};

// 343 category names stalled the board for 3 s and 3,675 froze it: a chip per name, the row laid
// out again per chip, a scan of every topic per chip, each chip remade when its count changed.
TEST_P(ForumManyCategories, TheRowShowsWhatFitsAndReachesTheRest)
{
    const ManyCategoriesCase &row = GetParam();
    QStringList categories;
    QList<BoardTopic> topics;
    // The filling makes the names long and the number behind it keeps them apart: with a length of
    // 4 they run "nnnn0", "nnnn1" and so on. Each name gets exactly one topic.
    const QString padding(row.nameLength, u'n');
    for (int at = 0; at < row.categories; ++at) {
        categories.append(padding + QString::number(at));
        topics.append(topicOf(at + 1, false, at, at, at, categories.last()));
    }
    QScrollArea page; // as on the board: only the topics in sight are made
    page.setWidgetResizable(true);
    // Owned by the scroll area once it is set as its widget, which is why it is made with new and
    // never deleted here.
    auto *section = new ForumSection({});
    ForumSection &forum = *section;
    page.setWidget(section);
    page.resize(700, 900);
    page.show();
    const ThreadClock clock;
    forum.setForum(topics, categories, std::nullopt);
    // Grabbing renders the page, which brings its layout and painting into the measured time;
    // otherwise they would wait for the event loop and go unmeasured.
    page.grab();
    topics.removeLast(); // a reply that changes one count
    forum.setForum(topics, categories, std::nullopt);
    page.grab();
    EXPECT_LT(clock.elapsed(), 3000); // generous: the freeze took seconds at a few hundred names

    auto *chips = forum.findChild<ChipRow *>(u"forum.chips"_s);
    ASSERT_TRUE(chips);
    // The extra one is the chip that opens the menu with the rest. However many names come, the
    // number of chip widgets stays within this bound.
    EXPECT_LE(chips->findChildren<CapsuleChip *>().size(), ChipRow::shownMost + 1);
    // The entries hold the full list, with "All" at index 0, hence one more than the names. Index
    // 1 is the first category with its one topic, and the last shows 0 because its only topic was
    // removed in the second reply.
    EXPECT_EQ(chips->entries().size(), row.categories + 1);
    EXPECT_EQ(chips->entries().last().look.trailing, u"0"_s);
    EXPECT_EQ(chips->entries().at(1).look.trailing, u"1"_s);
    // The last name is one step away, in the menu behind the row's last chip.
    const QString last = categories.last();
    chips->restMenu();
    QList<QMenu *> menus {chips->restMenu()};
    QAction *found = nullptr;
    // Walks the nested menus until an action with the wanted name turns up, taking the last one
    // added first. Submenus get their actions when they are about to be shown, and none is shown
    // here, so the signal is emitted by hand before looking inside; without it they could still be
    // empty.
    while (!menus.isEmpty() && !found) {
        QMenu *menu = menus.takeLast();
        for (QAction *action : menu->actions()) {
            if (QMenu *inner = action->menu()) {
                Q_EMIT inner->aboutToShow();
                menus.append(inner);
            } else if (action->objectName() == u"forum.cat."_s + last) {
                found = action;
            }
        }
    }
    ASSERT_TRUE(found);
    found->trigger();
    EXPECT_EQ(forum.category(), last);
    // The chosen category has no chip of its own in the row, so the last chip is marked in its
    // place.
    EXPECT_TRUE(chips->more()->isChecked());

    // The new topic's category menu folds the names into groups as well.
    const ThreadClock composing;
    forum.compose();
    ASSERT_TRUE(forum.composer());
    auto *picker = forum.composer()->findChild<QToolButton *>(u"newtopic.category"_s);
    ASSERT_TRUE(picker);
    // At most thirty entries on the first level, even for 50,000 names.
    EXPECT_LE(picker->menu()->actions().size(), 30);
    EXPECT_LT(composing.elapsed(), 1000);
    forum.composer()->close();
}

// Two ways to be too much: very many short names, where the cost lies in their number, and a
// thousand names of over 10,240 characters, where it lies in measuring and drawing each one.
INSTANTIATE_TEST_SUITE_P(Replies, ForumManyCategories,
    testing::Values(ManyCategoriesCase {"fiftyThousandNames", 50000, 4},
        ManyCategoriesCase {"namesOfTenKilobytes", 1000, 10240}),
    [](const auto &row) { return std::string(row.param.name); });

// An answer to the wake request, the failure text expected from it, and whether the board is read
// again afterwards.
struct WakeCase
{
    const char *name;
    int status;
    QByteArray body;
    QString failure;
    bool reloads;
};

class ForumWake : public ForumTest, public testing::WithParamInterface<WakeCase>
{
};

TEST_P(ForumWake, FailureAndReload)
{
    ForumSection *forum = open();
    ASSERT_TRUE(forum);
    view->hide(); // only the wake reloads meanwhile
    const QString path = u"webapi/agents-board/curator"_s;
    standin().answer(path, GetParam().status, GetParam().body, "application/json", 1);
    // Taken before the wake, so any read beyond it belongs to the wake, as the hidden page doesn't
    // poll.
    const int reads = standin().count(u"webapi/agents-board"_s);
    forum->wake();
    EXPECT_TRUE(forum->waking());
    ASSERT_TRUE(waitUntil([&] { return !forum->waking(); }));
    EXPECT_EQ(forum->failure(), GetParam().failure);
    EXPECT_EQ(standin().count(u"webapi/agents-board"_s) > reads, GetParam().reloads);
}

// A failed request shows the server's detail and leaves the board as it is. Any answer with status
// 200 leads to a reload, even a refusal. The error text counts only when "ok" isn't true; where a
// refusal brings none, or the body is no object, a fixed sentence takes its place.
INSTANTIATE_TEST_SUITE_P(Rows, ForumWake,
    testing::Values(
        WakeCase {"thrown", 500, R"({"error":"x","detail":"Curator is away"})", u"Curator is away"_s, false},
        WakeCase {
            "refused_with_error", 200, R"({"ok":false,"error":"Already awake"})", u"Already awake"_s, true},
        WakeCase {"refused_without_error", 200, R"({"ok":false})", u"The curator did not wake."_s, true},
        WakeCase {"not_an_object", 200, "[1]", u"The curator did not wake."_s, true},
        WakeCase {"ok_with_error", 200, R"({"ok":true,"error":"ignored"})", u""_s, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ForumTest, ARunningCuratorDisablesWakingUntilItFinishes)
{
    // No poll comes within the test: the reads that bring the curator to its end are its own.
    ForumSection *forum = open();
    ASSERT_TRUE(forum);
    auto *wake = forum->findChild<QAbstractButton *>(u"forum.curator"_s);
    forum->wake();
    ASSERT_TRUE(waitUntil([&] { return !forum->waking(); }));
    EXPECT_FALSE(wake->isEnabled()); // the reload shows the curator running
    EXPECT_TRUE(
        forum->findChild<QLabel *>(u"forum.curator.text"_s)->text().startsWith(u"The curator is reading"_s));
    run(view->load());
    EXPECT_FALSE(wake->isEnabled());
    run(view->load());
    ASSERT_TRUE(waitUntil([&] { return wake->isEnabled(); }));
    EXPECT_TRUE(forum->findChild<QLabel *>(u"forum.curator.text"_s)
                    ->text()
                    .startsWith(u"The curator opened 2 topics"_s));
}

struct ReadyCase
{
    const char *name;
    QString title;
    QString text;
    bool ready;
};

class NewTopicReady : public ForumTest, public testing::WithParamInterface<ReadyCase>
{
};

// ready() and the button's state are both checked, since the button has to follow each change of
// either field.
TEST_P(NewTopicReady, SixGraphemesAndAFirstPost)
{
    NewTopicSheet sheet({u"general"_s, u"design"_s}, {}, {});
    sheet.findChild<QLineEdit *>(u"newtopic.title"_s)->setText(GetParam().title);
    sheet.findChild<QPlainTextEdit *>(u"newtopic.body"_s)->setPlainText(GetParam().text);
    EXPECT_EQ(sheet.ready(), GetParam().ready);
    EXPECT_EQ(sheet.findChild<QPushButton *>(u"newtopic.open"_s)->isEnabled(), GetParam().ready);
}

INSTANTIATE_TEST_SUITE_P(Rows, NewTopicReady,
    testing::Values(ReadyCase {"five", u"Hello"_s, u"x"_s, false},
        ReadyCase {"six", u"Hello!"_s, u"x"_s, true},
        ReadyCase {"spaces_around_six", u"   Hello!  "_s, u"x"_s, true},
        ReadyCase {"emoji_counts_once", u"Hell👍🏽"_s, u"x"_s, false},
        ReadyCase {"accent_counts_once", u"Cafe\u0301!"_s, u"x"_s, false},
        ReadyCase {"six_with_emoji", u"Hello👍🏽"_s, u"x"_s, true},
        ReadyCase {"blank_first_post", u"Hello world"_s, u" \n\t "_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ForumTest, NewTopicStartsOnGeneralOrTheChosenChip)
{
    // "general" is the start even if the list of categories lacks it; a chosen chip goes before
    // it.
    EXPECT_EQ(NewTopicSheet({u"design"_s}, {}, {}).category(), u"general"_s);
    EXPECT_EQ(NewTopicSheet({u"design"_s}, u"design"_s, {}).category(), u"design"_s);
}

struct SubmitCase
{
    const char *name;
    int status;
    QByteArray body;
    QString failure;
};

class NewTopicFailure : public ForumTest, public testing::WithParamInterface<SubmitCase>
{
};

TEST_P(NewTopicFailure, KeepsTheFieldsAndSaysWhy)
{
    standin().answer(
        u"webapi/agents-board/topics"_s, GetParam().status, GetParam().body, "application/json", 1);
    // Declared before the sheet, because the callback holds a reference to it and the sheet has to
    // be destroyed first.
    int opened = 0;
    auto sheet = std::make_unique<NewTopicSheet>(
        QStringList {u"general"_s}, QString(), [&opened](BoardTopic) -> QCoro::Task<> {
            ++opened;
            co_return;
        });
    sheet->show();
    sheet->findChild<QLineEdit *>(u"newtopic.title"_s)->setText(u"A title here"_s);
    sheet->findChild<QPlainTextEdit *>(u"newtopic.body"_s)->setPlainText(u"Body"_s);
    sheet->submit();
    ASSERT_TRUE(waitUntil([&] { return !sheet->sending(); }));
    // A refused topic must leave the sheet as it was, with the typed title in place, and must not
    // reach the callback.
    EXPECT_EQ(sheet->failure(), GetParam().failure);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(sheet->findChild<QLineEdit *>(u"newtopic.title"_s)->text(), u"A title here"_s);
}

// The server's own words are shown when there are any. An answer that claims success without a
// complete topic, a body that isn't JSON and an array all end in the same fixed sentence, so none
// of them counts as an opened topic.
INSTANTIATE_TEST_SUITE_P(Rows, NewTopicFailure,
    testing::Values(
        SubmitCase {"refused", 200, R"({"ok":false,"error":"Too many topics"})", u"Too many topics"_s},
        SubmitCase {"ok_without_result", 200, R"({"ok":true})", u"The topic was not opened."_s},
        SubmitCase {
            "result_missing_a_key", 200, R"({"ok":true,"result":{"id":1}})", u"The topic was not opened."_s},
        SubmitCase {
            "server_failure", 500, R"({"error":"x","detail":"Forum is resting"})", u"Forum is resting"_s},
        SubmitCase {"not_json", 200, "nonsense", u"The topic was not opened."_s},
        SubmitCase {"array", 200, "[]", u"The topic was not opened."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Success closes the sheet, clears the filter, stores "new", reloads and opens the topic after
// 0.6 s; the title goes as typed.
TEST_F(ForumTest, AnOpenedTopicOpensItsPage)
{
    ForumSection *forum = open();
    ASSERT_TRUE(forum);
    // A filter is set first so that two things can be seen: the sheet starts on the chosen
    // category, and success clears it.
    forum->chooseCategory(u"design"_s);
    forum->compose();
    NewTopicSheet *sheet = forum->composer();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->category(), u"design"_s);
    sheet->findChild<QLineEdit *>(u"newtopic.title"_s)->setText(u"  Palette for reports "_s);
    sheet->findChild<QPlainTextEdit *>(u"newtopic.body"_s)->setPlainText(u"Calmer colours"_s);
    sheet->submit();
    ASSERT_TRUE(waitUntil([&] { return forum->topicPage() != nullptr; }));
    const QJsonObject sent
        = QJsonDocument::fromJson(standin().last(u"webapi/agents-board/topics"_s).body).object();
    // The spaces around the title are sent along, although they don't count towards the six
    // characters it needs.
    EXPECT_EQ(sent.value(u"title"_s), u"  Palette for reports "_s);
    EXPECT_EQ(sent.value(u"category"_s), u"design"_s);
    EXPECT_TRUE(forum->category().isEmpty());
    EXPECT_EQ(Defaults::text(Forum::sortKey), u"new"_s);
    // The page exists before its thread has loaded, so its topic can't be read until this second
    // wait is over.
    ASSERT_TRUE(waitUntil([&] { return forum->topicPage()->thread() != nullptr; }));
    EXPECT_EQ(forum->topicPage()->thread()->topic.title, u"  Palette for reports "_s);
}

class TopicPageTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The page's callback refers to this fixture, so the page is destroyed before the base
        // class tears down what it set up.
        page.reset();
        SignedInTest::TearDown();
    }
    TopicPage &make(qint64 id = 2)
    {
        page = std::make_unique<TopicPage>(id, [this]() -> QCoro::Task<> {
            ++reloads;
            co_return;
        });
        page->show();
        return *page;
    }
    std::unique_ptr<TopicPage> page;
    int reloads = 0;
};

// The topic's window was titled after the app.
TEST_F(TopicPageTest, TheWindowIsNamedAfterItsTopic)
{
    make();
    ASSERT_TRUE(waitUntil([&] { return page->thread() != nullptr; }));
    EXPECT_EQ(page->windowTitle(), page->thread()->topic.title);
    EXPECT_FALSE(page->windowTitle().isEmpty());
}

TEST_F(TopicPageTest, AVoteSendsTheOppositeAndReloadsThreadThenBoard)
{
    make();
    ASSERT_TRUE(waitUntil([&] { return page->thread() != nullptr; }));
    EXPECT_FALSE(page->thread()->topic.voted);
    page->vote();
    // voting() falls only after the thread has been read again, so the checks below see the state
    // the server returned.
    ASSERT_TRUE(waitUntil([&] { return !page->voting(); }));
    const QString path = TopicPage::path(2) + u"/vote"_s;
    EXPECT_EQ(QJsonDocument::fromJson(standin().last(path).body).object(), (QJsonObject {{u"up"_s, true}}));
    EXPECT_TRUE(page->thread()->topic.voted);
    EXPECT_EQ(reloads, 1);
    page->vote();
    ASSERT_TRUE(waitUntil([&] { return !page->voting(); }));
    // The second vote sends false because the reloaded thread now says voted: what is sent is the
    // opposite of the state shown, not a fixed "up".
    EXPECT_EQ(QJsonDocument::fromJson(standin().last(path).body).object(), (QJsonObject {{u"up"_s, false}}));
}

TEST_F(TopicPageTest, AnAcceptedReplyEmptiesTheFieldBeforeTheReload)
{
    make();
    ASSERT_TRUE(waitUntil([&] { return page->thread() != nullptr; }));
    const qsizetype before = page->thread()->posts.size();
    auto *field = page->findChild<QPlainTextEdit *>(u"topic.reply.text"_s);
    field->setPlainText(u"  Looks good\n"_s);
    field->setFocus();
    // Holds back the reload of the thread, leaving a moment in which the reply is accepted but the
    // new thread isn't there yet.
    standin().delay(TopicPage::path(2), 300, 1);
    page->send();
    // The first request was the opening load; the second is the reload, which starts once the
    // reply has been accepted.
    ASSERT_TRUE(waitUntil([&] { return standin().count(TopicPage::path(2)) >= 2; }));
    EXPECT_TRUE(page->replyText().isEmpty()); // emptied before the thread came back
    EXPECT_FALSE(field->hasFocus());
    ASSERT_TRUE(waitUntil([&] { return !page->sending(); }));
    EXPECT_EQ(page->thread()->posts.size(), before + 1);
    // The white space around the reply is gone: "  Looks good\n" is kept as "Looks good". A
    // topic's title, in contrast, keeps its spaces.
    EXPECT_EQ(page->thread()->posts.last().text, u"Looks good"_s);
}

struct ReplyCase
{
    const char *name;
    int status;
    QByteArray body;
    QString failure;
};

class TopicReplyRefused : public TopicPageTest, public testing::WithParamInterface<ReplyCase>
{
};

// Only the address for posts fails here. The text stays in the field to be sent again, and the
// board isn't reloaded, since nothing was saved.
TEST_P(TopicReplyRefused, KeepsTheText)
{
    make();
    ASSERT_TRUE(waitUntil([&] { return page->thread() != nullptr; }));
    standin().answer(
        TopicPage::path(2) + u"/posts"_s, GetParam().status, GetParam().body, "application/json", 1);
    page->findChild<QPlainTextEdit *>(u"topic.reply.text"_s)->setPlainText(u"keep"_s);
    page->send();
    ASSERT_TRUE(waitUntil([&] { return !page->sending(); }));
    EXPECT_EQ(page->failure(), GetParam().failure);
    EXPECT_EQ(page->replyText(), u"keep"_s);
    EXPECT_EQ(reloads, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, TopicReplyRefused,
    testing::Values(ReplyCase {"refused", 200, R"({"ok":false,"error":"Locked"})", u"Locked"_s},
        ReplyCase {"array", 200, "[]", u"The reply was not saved."_s},
        ReplyCase {"server_failure", 500, R"({"error":"x","detail":"Resting"})", u"Resting"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TopicPageTest, AFailedFirstLoadShowsThePlaceholderAndALaterOneKeepsTheThread)
{
    standin().answer(
        TopicPage::path(2), 500, R"({"error":"x","detail":"Thread is resting"})", "application/json", 1);
    make();
    ASSERT_TRUE(waitUntil([&] { return !page->failure().isEmpty(); }));
    EXPECT_TRUE(page->findChild<QWidget *>(u"topic.failed"_s)->isVisible());
    // The failing answer was good for one request and is used up, so the second page loads
    // normally.
    page.reset();
    make();
    ASSERT_TRUE(waitUntil([&] { return page->thread() != nullptr; }));
    // The failure is set on the thread's own address and not on the vote's. The vote itself
    // succeeds and the reload after it fails, which must leave the earlier thread on the page
    // beside the message.
    standin().answer(
        TopicPage::path(2), 500, R"({"error":"x","detail":"Thread is resting"})", "application/json", 1);
    page->vote();
    ASSERT_TRUE(waitUntil([&] { return !page->voting(); }));
    EXPECT_EQ(page->failure(), u"Thread is resting"_s);
    EXPECT_NE(page->thread(), nullptr);
}

// A vote and a reply at once: both end, and the thread shown is the newest.
TEST_F(TopicPageTest, AVoteAndAReplyAtOnce)
{
    make();
    ASSERT_TRUE(waitUntil([&] { return page->thread() != nullptr; }));
    page->findChild<QPlainTextEdit *>(u"topic.reply.text"_s)->setPlainText(u"both"_s);
    // Neither call waits for its request to finish, so the vote and the reply run side by side,
    // and each has a busy flag of its own.
    page->vote();
    page->send();
    ASSERT_TRUE(waitUntil([&] { return !page->voting() && !page->sending(); }));
    EXPECT_TRUE(page->thread()->topic.voted);
    EXPECT_EQ(page->thread()->posts.last().text, u"both"_s);
    // Each write reloads the board for itself, so two writes make two calls.
    EXPECT_EQ(reloads, 2);
}

class ForumShots : public ForumTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ForumShots, ForumTopicAndNewTopic)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"board"_s, QString());
    ForumSection *forum = open();
    ASSERT_TRUE(forum);
    view->resize(760, 1500);
    shots.save(*view, u"forum"_s);
    forum->openTopic(2);
    // openTopic() makes the page, and the thread comes later; a picture taken earlier would show
    // it without its posts.
    ASSERT_TRUE(waitUntil([&] { return forum->topicPage() && forum->topicPage()->thread(); }));
    shots.save(*forum->topicPage(), u"topic"_s);
    forum->topicPage()->close();
    forum->compose();
    ASSERT_TRUE(forum->composer());
    shots.save(*forum->composer(), u"newtopic"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ForumShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace forum_test
