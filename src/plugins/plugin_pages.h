#pragma once

#include <functional>

class QWidget;

// The pages that later features build for rows the plugins hub places: the features fill these
// at start-up, and a row whose factory is unset opens a plain page that names what it stands for.
namespace PluginPages {

using Factory = std::function<QWidget *()>;

void setRouterPage(Factory factory);
// A new router page, or null while no factory is set.
QWidget *routerPage();

} // namespace PluginPages
