/*
 * Runs one shared check, openTwice(), over two pages, each given as a name and a function that
 * builds its widget; covering another page takes only a new row in the list.
 */
#include <gtest/gtest.h>

#include <string>

#include "connect/automations/automations_view.h"
#include "connect/machines/devices_view.h"
#include "support/opened_again.h"

namespace connect_opened_again_test {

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
    testing::Values(PageCase {"devices", [] { return built(new DevicesView); }},
        PageCase {"automations", [] { return built(new AutomationsView); }}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace connect_opened_again_test
