#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "net/screen.h"
#include "app/session.h"
#include "work/projects/project_card.h"
#include "work/projects/project_rows.h"
#include "work/projects/projects_view.h"
#include "work/team/project_invite_card.h"
#include "support/large_reply.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_rows_test_file {

namespace {

constexpr int longList = 60;

QByteArray longPage(const QString &firstTitle)
{
    QJsonArray projects;
    for (int id = 1; id <= longList; ++id) {
        projects.append(QJsonObject {{u"id"_s, id}, {u"workspace_id"_s, 1},
            {u"title"_s, id == 1 ? firstTitle : u"Project %1"_s.arg(id)}, {u"status"_s, u"active"_s},
            {u"summary"_s, u"Three quotes are in; the last visit is on Thursday."_s}});
    }
    const QJsonArray spaces {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"Personal projects"_s}}};
    return QJsonDocument(QJsonObject {{u"projects"_s, projects}, {u"archived"_s, QJsonArray {}},
                             {u"workspaces"_s, spaces}, {u"invites"_s, QJsonArray {}}})
        .toJson(QJsonDocument::Compact);
}

// The long page with one invitation, every list of it grown to about a megabyte.
QByteArray largePage()
{
    QJsonObject page = QJsonDocument::fromJson(longPage(u"Project 1"_s)).object();
    page[u"invites"_s] = QJsonArray {QJsonObject {{u"id"_s, 5}, {u"project_id"_s, 77},
        {u"project_title"_s, u"Dana's shop"_s}, {u"project_summary"_s, u"Weekly numbers for the shop"_s},
        {u"from"_s, QJsonObject {{u"name"_s, u"Dana"_s}, {u"username"_s, u"dana"_s}}}}};
    return large_reply::grown(
        QJsonDocument(page).toJson(QJsonDocument::Compact), 1 << 20, large_reply::Shape::Lists);
}

class ProjectRowsTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        Defaults::useFileForTesting(dataFolder() + u"/defaults.ini"_s);
        Defaults::set(u"project.workspace.demo"_s, 1);
    }
    void TearDown() override
    {
        m_stack.reset();
        static QTemporaryDir after;
        Defaults::useFileForTesting(after.filePath(u"settings.ini"_s));
        SignedInTest::TearDown();
    }

    void open()
    {
        m_view = new ProjectsView;
        m_stack = std::make_unique<PageStack>(m_view, ProjectsView::title(), u"projects"_s);
        m_stack->resize(560, 900);
        m_stack->show();
    }
    QAbstractButton *row(qint64 id)
    {
        return m_stack->findChild<QAbstractButton *>(u"project.row."_s + QString::number(id));
    }
    // Every widget that carries a row's name, with its top in the page.
    QList<std::pair<int, QAbstractButton *>> named()
    {
        QList<std::pair<int, QAbstractButton *>> found;
        for (auto *button : m_stack->findChildren<QAbstractButton *>()) {
            if (button->objectName().startsWith(u"project.row."_s))
                found.append({button->mapTo(m_stack.get(), QPoint()).y(), button});
        }
        std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        return found;
    }

    std::unique_ptr<PageStack> m_stack;
    ProjectsView *m_view = nullptr;
};

// A long list makes widgets only for the rows near what is on screen, stands them one under the
// other in page order, and brings the others as the page scrolls; no hidden widget keeps the
// name of a row it no longer shows.
TEST_F(ProjectRowsTest, ALongListMakesRowsOnlyNearTheVisiblePart)
{
    standin().setPage(u"webapi/projects"_s, longPage(u"Project 1"_s));
    open();
    ASSERT_TRUE(waitUntil([&] { return row(1) && row(1)->isVisible(); }));
    auto *rows = m_stack->findChild<ProjectRows *>();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->count(), longList);
    const QList<std::pair<int, QAbstractButton *>> first = named();
    EXPECT_GT(first.size(), 1);
    EXPECT_LT(first.size(), longList / 2);
    // The list is as tall as all its rows, so the scroll bar covers the whole list.
    EXPECT_GT(rows->height(), longList * row(1)->height() / 2);
    for (qsizetype i = 0; i < first.size(); ++i) {
        EXPECT_TRUE(first[i].second->isVisible()) << first[i].second->objectName().toStdString();
        EXPECT_EQ(first[i].second->objectName(), u"project.row."_s + QString::number(i + 1));
        if (i > 0) {
            EXPECT_GE(first[i].first, first[i - 1].first + first[i - 1].second->height());
        }
    }

    auto *area = m_stack->findChild<QScrollArea *>();
    ASSERT_TRUE(area);
    // Down to the end, a step at a time as a wheel would: the rows met on the way stay in order.
    ASSERT_TRUE(waitUntil([&] {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + 300);
        return row(longList) && row(longList)->isVisible();
    }));
    EXPECT_FALSE(row(1));
    const QList<std::pair<int, QAbstractButton *>> last = named();
    ASSERT_FALSE(last.isEmpty());
    for (const auto &[top, button] : last)
        EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
    EXPECT_EQ(last.last().second->objectName(), u"project.row."_s + QString::number(longList));
}

// Thousands of invitations and projects make cards only for what is near the screen: the page
// shows at once and scrolls, rather than building a card for each.
TEST_F(ProjectRowsTest, ALargePageMakesCardsOnlyNearTheVisiblePart)
{
    standin().setPage(u"webapi/projects"_s, largePage());
    open();
    const auto invites = [&] { return m_stack->findChildren<ProjectInviteCard *>(); };
    ASSERT_TRUE(waitUntil([&] {
        const auto *first = m_stack->findChild<QWidget *>(u"project.invite.row.5"_s);
        return first && first->isVisible() && !invites().isEmpty();
    }));
    ASSERT_TRUE(m_view->feed().value());
    ASSERT_GT(m_view->feed().value()->invites.size(), 1000);
    EXPECT_LT(invites().size(), 40);
    EXPECT_LT(m_stack->findChildren<ProjectCard *>().size(), 40);

    // Far down the invitations, the first one's card is gone and the ones in sight are there.
    auto *area = m_stack->findChild<QScrollArea *>();
    ASSERT_TRUE(area);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 4);
    ASSERT_TRUE(waitUntil([&] {
        return !m_stack->findChild<QWidget *>(u"project.invite.row.5"_s) && !invites().isEmpty()
            && std::all_of(invites().cbegin(), invites().cend(),
                [](const auto *card) { return card->invite().id != 5; });
    }));
    EXPECT_LT(invites().size(), 40);
}

// A poll that changes a project on screen shows the new value in the same row widget.
TEST_F(ProjectRowsTest, AChangedProjectIsShownInItsRowInPlace)
{
    standin().setPage(u"webapi/projects"_s, longPage(u"Project 1"_s));
    open();
    ASSERT_TRUE(waitUntil([&] { return row(1) && row(1)->isVisible(); }));
    QAbstractButton *before = row(1);
    standin().setPage(u"webapi/projects"_s, longPage(u"Roof repair, the second quote"_s));
    run(m_view->findChild<Screen *>()->refresh());
    auto *card = before->findChild<ProjectCard *>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(waitUntil([&] { return card->project().title == u"Roof repair, the second quote"_s; }));
    EXPECT_EQ(row(1), before);
    EXPECT_TRUE(before->accessibleName().contains(u"Roof repair, the second quote"_s));
}

} // namespace

} // namespace project_rows_test_file
