/*
 * Opens each plugin page twice through the shared reopening fixture and checks that the remembered
 * reply shows alone. The fixture adds the plugin routes with demo data, openTwice does the visits,
 * and each row names a page and builds its view.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugins/benchmark/benchmark_tracker_view.h"
#include "plugins/builds/build_log_view.h"
#include "plugins/health/health_watcher_view.h"
#include "plugins/motion/motion_qa_view.h"
#include "plugins/plugins_view.h"
#include "plugins/reliability/reliability_plugin_view.h"
#include "standin/plugins/plugins_routes.h"
#include "support/opened_again.h"

namespace plugins_opened_again_test {

namespace {

using opened_again::built;
using opened_again::PageCase;

class PluginPageOpenedAgain : public opened_again::OpenedAgain
{
protected:
    void SetUp() override
    {
        OpenedAgain::SetUp();
        // The base set-up has already run here, and the routes are in place before the test body
        // first opens the page.
        standin::pluginsRoutes(standin(), Standin::Demo());
    }
};

TEST_P(PluginPageOpenedAgain, TheRememberedReplyShowsAlone)
{
    openTwice();
}

// Views are built inside lambdas, so a page is created when its case asks for it, not while the
// rows are listed.
INSTANTIATE_TEST_SUITE_P(Pages, PluginPageOpenedAgain,
    testing::Values(PageCase {"plugins", [] { return built(new PluginsView); }},
        PageCase {"health_watcher", [] { return built(new HealthWatcherView(false, false, false)); }},
        PageCase {"reliability", [] { return built(new ReliabilityPluginView); }},
        // "Updated" with the minute of its load, which a second visit may be a minute after.
        PageCase {"benchmarks", [] { return built(new BenchmarkTrackerView); }, true},
        PageCase {"build_log", [] { return built(new BuildLogView); }},
        PageCase {"motion_qa", [] { return built(new MotionQAView); }}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace plugins_opened_again_test
