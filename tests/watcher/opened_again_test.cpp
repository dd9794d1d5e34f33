/*
 * Runs the shared opened-again check on the watcher page: the row pairs a name with a function
 * that makes a new view, and the test leaves all the steps to openTwice.
 */
#include <gtest/gtest.h>

#include <string>

#include "watcher/cyber_watcher_view.h"
#include "support/opened_again.h"

namespace watcher_opened_again_test {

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
    testing::Values(PageCase {"cyber_watcher", [] { return built(new CyberWatcherView); }}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace watcher_opened_again_test
