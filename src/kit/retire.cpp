/*
 * Hides and unparents the widget now, leaving deletion to the event loop.
 */
#include "kit/retire.h"

#include <QWidget>

void retire(QWidget *widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}
