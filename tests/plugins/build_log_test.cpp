/*
 * Checks that the plugin library links, by calling its install function.
 */
#include <gtest/gtest.h>

#include "plugins/plugins.h"

TEST(PluginsLibrary, Links)
{
    plugins::install();
}
