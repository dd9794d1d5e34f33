#include "plugins/reliability/reliability_plugin_view.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/lang.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "net/screen.h"
#include "plugins/reliability/reliability_run_view.h"
#include "standin/plugins/plugins_payload_routes.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace reliability_plugin_view_test {

namespace {

const QString payloadPath = u"webapi/plugins"_s;

// Fixed values fill everything but the id and the time, so the row order tests differ only in what
// a sort could go by.
QJsonObject summary(const QString &id, double updatedAt)
{
    return {{u"id"_s, id}, {u"request"_s, u"Request "_s + id}, {u"status"_s, u"passed"_s},
        {u"complexity"_s, 2}, {u"passed"_s, 1}, {u"requirements"_s, 2}, {u"updated_at"_s, updatedAt}};
}

QByteArray replyWith(const QJsonArray &runs)
{
    const QJsonObject plugin {{u"id"_s, u"request-reliability"_s}, {u"runs"_s, runs}};
    return QJsonDocument(QJsonObject {{u"plugins"_s, QJsonArray {plugin}}}).toJson();
}

class ReliabilityPage : public SignedInTest
{
protected:
    // The base set-up runs first, then the demo routes go in; a later setPage() in a test replaces
    // the demo reply for its path.
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin::pluginsPayloadRoutes(standin(), Standin::Demo());
    }
    // Drops the stack while what the base fixture set up still exists.
    void TearDown() override
    {
        window.reset();
        SignedInTest::TearDown();
    }
    // With wait false the page comes back possibly before its first reply, for tests that look at
    // that moment. The wait uses EXPECT because gtest's fatal ASSERT macros work only in functions
    // returning void.
    ReliabilityPluginView &show(bool wait = true)
    {
        window = std::make_unique<PageStack>(new QWidget, u"Plugins"_s, u"plugins"_s);
        page = new ReliabilityPluginView;
        window->resize(520, 2400);
        window->show();
        window->push(page, u"Request Reliability"_s, u"request-reliability"_s, PageStack::Bar::BackOnly);
        if (wait) {
            EXPECT_TRUE(waitUntil([this] { return page->feed().value() && !page->feed().loading(); }));
        }
        // Runs the posted layout events, so positions read afterwards are settled.
        QCoreApplication::processEvents();
        return *page;
    }
    template <typename T = QWidget> T *find(const QString &name) const { return page->findChild<T *>(name); }
    // Lists the run buttons from top to bottom. isHidden() looks at the button's own hide state,
    // so an ancestor that isn't visible does not drop a row.
    QList<QAbstractButton *> rows() const
    {
        QList<QAbstractButton *> out;
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
            if (button->objectName().startsWith(u"reliability.run."_s) && !button->isHidden())
                out.append(button);
        // findChildren() follows the object tree, not the screen, and y() is relative to a parent;
        // global positions compare rows whatever their parents.
        std::sort(out.begin(), out.end(),
            [](auto *a, auto *b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        return out;
    }

    std::unique_ptr<PageStack> window;
    ReliabilityPluginView *page = nullptr;
};

TEST_F(ReliabilityPage, ThreeRunsKeepTheServersOrder)
{
    // Neither the ids (b, c, a) nor the times (300, 100, 200) are sorted in either direction, so a
    // page sorting by one of them would fail here.
    standin().setPage(
        payloadPath, replyWith({summary(u"b"_s, 300), summary(u"c"_s, 100), summary(u"a"_s, 200)}));
    show();
    EXPECT_EQ(find<Pill>(u"reliability.runs.count"_s)->text(), u"3"_s);
    EXPECT_TRUE(find<Pill>(u"reliability.runs.count"_s)->isVisibleTo(page));
    const QList<QAbstractButton *> shown = rows();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.at(0)->objectName(), u"reliability.run.b"_s);
    EXPECT_EQ(shown.at(1)->objectName(), u"reliability.run.c"_s);
    EXPECT_EQ(shown.at(2)->objectName(), u"reliability.run.a"_s);
    EXPECT_FALSE(find(u"reliability.runs.empty"_s)->isVisibleTo(page));
}

// What the rows say, each from a one-run reply.
struct RowCase
{
    // Becomes the test's name suffix, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char *name;
    QJsonObject run;
    QString count;
    QString status;
    QString complexity;
    QString task; // empty: no task pill
};

class RunRows : public ReliabilityPage, public testing::WithParamInterface<RowCase>
{
};

TEST_P(RunRows, ReadAsTheRunSays)
{
    const RowCase &row = GetParam();
    standin().setPage(payloadPath, replyWith({row.run}));
    show();
    QList<QAbstractButton *> shown = rows();
    ASSERT_EQ(shown.size(), 1);
    auto *count = shown.at(0)->findChild<QLabel *>(u"reliability.row.count"_s);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), row.count);
    auto *status = shown.at(0)->findChild<QWidget *>(u"reliability.status.label"_s);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->accessibleName(), row.status);
    EXPECT_EQ(shown.at(0)->findChild<Pill *>(u"reliability.status.complexity"_s)->text(), row.complexity);
    auto *task = shown.at(0)->findChild<Pill *>(u"reliability.status.task"_s);
    // A missing task pill reads as an empty string, so one comparison covers both its text and its
    // absence.
    EXPECT_EQ(task ? task->text() : QString(), row.task);
}

// Absent numbers read as 0, hence "2 of 0" when only passed is sent and "Complexity 0/4" without a
// complexity. The unknown status word "qa" falls back to "PRD pending", and task 57 becomes "#57".
INSTANTIATE_TEST_SUITE_P(Rows, RunRows,
    testing::Values(
        RowCase {"requirementsMissing", {{u"id"_s, u"r"_s}, {u"passed"_s, 2}, {u"status"_s, u"qa_pending"_s}},
            u"2 of 0 requirements passed QA"_s, u"QA pending"_s, u"Complexity 0/4"_s, QString()},
        RowCase {"withTask",
            {{u"id"_s, u"r"_s}, {u"passed"_s, 3}, {u"requirements"_s, 4}, {u"task_id"_s, 57},
                {u"complexity"_s, 3}, {u"status"_s, u"failing"_s}},
            u"3 of 4 requirements passed QA"_s, u"QA failing"_s, u"Complexity 3/4"_s, u"#57"_s},
        RowCase {"prdPendingWord", {{u"id"_s, u"r"_s}, {u"status"_s, u"prd_pending"_s}},
            u"0 of 0 requirements passed QA"_s, u"PRD pending"_s, u"Complexity 0/4"_s, QString()},
        RowCase {"otherWord", {{u"id"_s, u"r"_s}, {u"status"_s, u"qa"_s}}, u"0 of 0 requirements passed QA"_s,
            u"PRD pending"_s, u"Complexity 0/4"_s, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// Replies with no runs to list: the heading without a count, and the empty state.
struct EmptyCase
{
    const char *name;
    QByteArray reply;
};

class EmptyReplies : public ReliabilityPage, public testing::WithParamInterface<EmptyCase>
{
};

TEST_P(EmptyReplies, ShowTheEmptyStateAndNoCount)
{
    standin().setPage(payloadPath, GetParam().reply);
    show();
    // The count pill stays in the widget tree and is merely hidden, so it is tested for visibility
    // rather than for null.
    EXPECT_FALSE(find<Pill>(u"reliability.runs.count"_s)->isVisibleTo(page));
    auto *empty = find<Placeholder>(u"reliability.runs.empty"_s);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisibleTo(page));
    EXPECT_EQ(empty->titleLabel()->text(), u"No requests logged yet"_s);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(find(u"reliability.how"_s)->isVisibleTo(page));
}

// The runs go missing at three depths: no entry for this plugin, an entry without runs, and no
// plugins key at all.
INSTANTIATE_TEST_SUITE_P(Replies, EmptyReplies,
    testing::Values(EmptyCase {"withoutThePlugin", R"({"plugins":[{"id":"system-health-watcher"}]})"},
        EmptyCase {"withoutRuns", R"({"plugins":[{"id":"request-reliability"}]})"},
        EmptyCase {"withoutPlugins", R"({})"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ReliabilityPage, NoEmptyStateBeforeTheFirstReply)
{
    standin().setPage(payloadPath, R"({"plugins":[]})");
    // Holds the reply back so that the first check after show(false) still sees a page without
    // data.
    standin().delay(payloadPath, 300, 1);
    show(false);
    EXPECT_FALSE(find(u"reliability.runs.empty"_s)->isVisibleTo(page));
    ASSERT_TRUE(waitUntil([this] { return page->feed().value(); }));
    EXPECT_TRUE(find(u"reliability.runs.empty"_s)->isVisibleTo(page));
    // The page reads the reply without a language.
    EXPECT_TRUE(standin().last(payloadPath).query.isEmpty());
}

TEST_F(ReliabilityPage, HebrewStepsAndCountsStartRightToLeft)
{
    // Language and direction are set before the page is built, so its texts are made under them.
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    standin().setPage(payloadPath, replyWith({summary(u"a"_s, 100)}));
    show();
    const auto titles = find(u"reliability.how"_s)->findChildren<QLabel *>(u"reliability.step.title"_s);
    ASSERT_EQ(titles.size(), 4);
    // U+200F is the right-to-left mark. It fixes the base direction of a text that might otherwise
    // take it from a leading digit or Latin word.
    for (const QLabel *title : titles)
        EXPECT_TRUE(title->text().startsWith(QChar(0x200F))) << title->text().toStdString();
    EXPECT_TRUE(
        rows().at(0)->findChild<QLabel *>(u"reliability.row.count"_s)->text().startsWith(QChar(0x200F)));
}

TEST_F(ReliabilityPage, ARowOpensItsRunOnTheSameStack)
{
    // No reply is pinned: the demo data supplies web/845, whose slash must survive in the object
    // name and in the id handed to the run page.
    show();
    auto *row = find<QAbstractButton>(u"reliability.run.web/845"_s);
    ASSERT_NE(row, nullptr);
    row->click();
    // The page pushed by show() and the run page make two; the stack's bare root widget is not
    // counted.
    ASSERT_EQ(window->depth(), 2);
    auto *run = qobject_cast<ReliabilityRunView *>(window->current());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->id(), u"web/845"_s);
    ASSERT_TRUE(waitUntil([&] { return run->feed().value(); }));
    EXPECT_EQ(run->feed().value()->run.id, u"web/845"_s);
}

class ReliabilityShots : public ReliabilityPage, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ReliabilityShots, ThePage)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"reliability"_s);
    show();
    window->resize(560, 2200);
    // Lets the new size reach the layout before the picture is taken.
    QCoreApplication::processEvents();
    shots.save(*window, u"page"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ReliabilityShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace reliability_plugin_view_test
