#include <gtest/gtest.h>

#include <string>

#include "work/projects/projects_view.h"
#include "work/tasks/tasks_view.h"
#include "support/opened_again.h"

namespace work_opened_again_test {

namespace {

using opened_again::built;
using opened_again::PageCase;

class PageOpenedAgain : public opened_again::OpenedAgain
{
};

TEST_P(PageOpenedAgain, TheRememberedReplyShowsAlone)
{
    openTwice();
}

INSTANTIATE_TEST_SUITE_P(Pages, PageOpenedAgain,
    testing::Values(PageCase {"projects", [] { return built(new ProjectsView); }, false,
                        // The workspace picker reads the workspaces itself, after the list came:
                        // until it has chosen one, the page says the workspace holds no projects.
                        [](const QWidget *page) {
                            const auto *create
                                = page->findChild<const QWidget *>(QStringLiteral("project.new"));
                            return create && create->isEnabled();
                        }},
        PageCase {"tasks", [] { return built(new TasksView(ChatScope {}, QString())); }, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace work_opened_again_test
