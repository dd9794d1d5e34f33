/*
 * Checks the shared opener hook behind ProjectChatLink::open: nothing is recorded while the opener
 * is empty, and a set opener receives the widget, project id, title and continuing task unchanged.
 */
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "work/records/project_chat_link.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace project_chat_link_test_file {

namespace {

struct ChatOpened
{
    QWidget *from;
    qint64 projectId;
    QString title;
    std::optional<ProjectChatLink::Continuing> continuing;
};

// The tasks reach the project chat only through the opener; without one a press does nothing.
TEST(ProjectChatLinkHook, OpensNothingUntilSetThenHandsTheOpenerEverything)
{
    QWidget from;
    ProjectChatLink::setOpener({});
    ProjectChatLink::open(&from, 4, u"Garden"_s, std::nullopt);

    std::vector<ChatOpened> opened;
    ProjectChatLink::setOpener([&opened](QWidget *from, qint64 projectId, const QString &title,
                                   std::optional<ProjectChatLink::Continuing> continuing) {
        opened.push_back({from, projectId, title, continuing});
    });
    ProjectChatLink::open(&from, 4, u"Garden"_s, ProjectChatLink::Continuing {5, u"Book the car"_s});
    // The lambda holds a reference to the local `opened`, so an opener left set past this test
    // would write into a destroyed vector.
    ProjectChatLink::setOpener({});
    ProjectChatLink::open(&from, 4, u"Garden"_s, std::nullopt);

    // Three open() calls, one record: those made before and after the opener was set leave no
    // trace. ASSERT stops before opened[0] could index an empty vector.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].from, &from);
    EXPECT_EQ(opened[0].projectId, 4);
    EXPECT_EQ(opened[0].title, u"Garden"_s);
    EXPECT_EQ(opened[0].continuing, (ProjectChatLink::Continuing {5, u"Book the car"_s}));
}

} // namespace

} // namespace project_chat_link_test_file
