#include "kit/divider.h"

#include <QWidget>

#include "kit/skin.h"
#include "kit/tint.h"

namespace Divider {

QWidget *make()
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    Tint::text(line, &Skin::line); // the window role carries the line's colour
    line->setBackgroundRole(QPalette::WindowText);
    return line;
}

} // namespace Divider
