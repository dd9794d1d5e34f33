/*
 * Four knowledge pages go through one shared check: each row pairs a name with a factory for its
 * page, and the single test hands over to openTwice() in the base fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "knowledge/memory/memory_view.h"
#include "knowledge/portal/api_portal_view.h"
#include "knowledge/skills/account_skills.h"
#include "knowledge/skills_view.h"
#include "support/opened_again.h"

namespace knowledge_opened_again_test {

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

// The factories are lambdas because rows are registered before the tests run, and no widget may be
// built that early.
INSTANTIATE_TEST_SUITE_P(Pages, PageOpenedAgain,
    testing::Values(PageCase {"skills", [] { return built(new SkillsView); }},
        PageCase {"memory", [] { return built(new MemoryView); }},
        PageCase {"api_portal", [] { return built(new APIPortalView); }},
        PageCase {"account_skills", [] { return built(new AccountSkillsView); }}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace knowledge_opened_again_test
