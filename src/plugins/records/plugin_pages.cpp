/*
 * Keeps one replaceable factory per page in a function-local static; setters overwrite it, page
 * functions call it anew each time.
 */
#include "plugins/records/plugin_pages.h"

namespace PluginPages {

namespace {

Factory &routerFactory()
{
    // Built on first use, so a setter called during static initialisation still finds it.
    static Factory factory;
    return factory;
}

PageOf &decisionSystemFactory()
{
    static PageOf factory;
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

void setDecisionSystemPage(PageOf factory)
{
    decisionSystemFactory() = std::move(factory);
}

QWidget *decisionSystemPage(const QString &name)
{
    const PageOf &factory = decisionSystemFactory();
    return factory ? factory(name) : nullptr;
}

} // namespace PluginPages
