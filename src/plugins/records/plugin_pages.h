#pragma once

#include <functional>

class QString;
class QWidget;

// The pages that later features build for rows the plugins hub places: the features fill these
// at start-up, and a row whose factory is unset opens a plain page that names what it stands for.
namespace PluginPages {

using Factory = std::function<QWidget *()>;

void setRouterPage(Factory factory);
// A new router page, or null while no factory is set.
QWidget *routerPage();

// The page of one decision system, by its name (a procedure's link opens it).
using PageOf = std::function<QWidget *(const QString &name)>;
void setDecisionSystemPage(PageOf factory);
// A new page for `name`, or null while no factory is set.
QWidget *decisionSystemPage(const QString &name);

} // namespace PluginPages
