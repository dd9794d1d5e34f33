#include "keyed_column.h"

#include <QLayout>
#include <QWidget>

ColumnBatch::ColumnBatch(QLayout *column)
{
    // The widgets Qt lays out at each child it shows: the column's widget and those around it,
    // each on screen with a layout, up to the window.
    for (QWidget *around = column ? column->parentWidget() : nullptr;
         around && around->isVisible() && around->layout(); around = around->parentWidget()) {
        QLayout *layout = around->layout();
        if (layout->isEnabled()) {
            layout->setEnabled(false);
            m_paused.append(layout);
        }
        if (around->isWindow())
            break;
    }
}

ColumnBatch::~ColumnBatch()
{
    for (const QPointer<QLayout> &layout : std::as_const(m_paused)) {
        if (layout)
            layout->setEnabled(true);
    }
    // From the column outwards, as a single show lays them out: each widget's new size reaches
    // the one around it before that one is laid out.
    for (const QPointer<QLayout> &layout : std::as_const(m_paused)) {
        if (layout && layout->parentWidget() && layout->parentWidget()->isVisible())
            layout->activate();
    }
}
