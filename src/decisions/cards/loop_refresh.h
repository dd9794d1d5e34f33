#pragma once

#include <functional>

class QString;
class QToolButton;
class QWidget;
class Screen;

// The refresh button in a loop page's bar, named `name`, which runs `pressed`, and the refresh
// key over `page`, which runs `keyed`. The screen's own key is turned off: it would refresh
// nothing here, and the page's key keeps the rule that a load asked for while one runs does
// nothing.
QToolButton *loopRefresh(Screen *screen, QWidget *page, const QString &name, std::function<void()> pressed,
    std::function<void()> keyed);
