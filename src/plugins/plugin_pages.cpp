/*
 * Keeps one shared factory for the router page; routerPage calls it on each request and returns
 * null while none is set.
 */
#include "plugins/plugin_pages.h"

namespace PluginPages {

namespace {

Factory &routerFactory()
{
    static Factory factory;
    return factory;
}

} // namespace

void setRouterPage(Factory factory)
{
    routerFactory() = std::move(factory);
}

QWidget *routerPage()
{
    const Factory &factory = routerFactory();
    return factory ? factory() : nullptr;
}

} // namespace PluginPages
