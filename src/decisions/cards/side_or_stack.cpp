/*
 * Shows two widgets side by side when their natural widths fit and stacked when they do not. Each
 * resize compares the new width with a fresh measurement, and the layout is rebuilt only when the
 * answer changes. The current arrangement is not stored separately but read from the layout's
 * direction.
 */
#include "decisions/cards/side_or_stack.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

SideOrStack::SideOrStack(QWidget *first, QWidget *second, Spacing spacing, QWidget *parent)
    : QWidget(parent)
    , m_first(first)
    , m_second(second)
    , m_spacing(spacing)
{
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins({});
    m_layout->setSpacing(m_spacing.stacked);
    m_layout->addWidget(first);
    m_layout->addWidget(second);
}

bool SideOrStack::stacked() const
{
    return m_layout->direction() == QBoxLayout::TopToBottom;
}

int SideOrStack::sideBySideWidth() const
{
    // With widths of 200 and 100, side 8 and gap 16, the limit is 324: at 323 the widgets stack.
    return naturalWidth(m_first) + m_spacing.side + m_spacing.gap + naturalWidth(m_second);
}

int SideOrStack::naturalWidth(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        int widest = 0;
        // Measures the longest written line, because the size hint of a wrapping label can be
        // narrower. Lines of 80 and 120 pixels give 120.
        for (const QString &line : label->text().split(u'\n'))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        const QMargins margins = label->contentsMargins();
        return widest + margins.left() + margins.right() + 2 * label->margin() + 1;
    }
    const QLayout *layout = widget->layout();
    if (!layout)
        return widget->sizeHint().width();
    // A layout that is not a horizontal box is measured as a column, by its widest child.
    const auto *box = qobject_cast<const QBoxLayout *>(layout);
    const bool across
        = box && (box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft);
    int sum = 0;
    int widest = 0;
    int shown = 0;
    for (int i = 0; i < layout->count(); ++i) {
        const QWidget *child = layout->itemAt(i)->widget();
        // isHidden is true only for an explicitly hidden child, so the measurement also works
        // before the window is shown.
        if (!child || child->isHidden())
            continue;
        const int width = naturalWidth(child);
        sum += width;
        widest = std::max(widest, width);
        ++shown;
    }
    const QMargins margins = layout->contentsMargins();
    // Three shown children of 50 with spacing 8 give 150 + 16 = 166 across, but 50 in a column.
    const int spacing = across && shown > 1 ? layout->spacing() * (shown - 1) : 0;
    return (across ? sum + spacing : widest) + margins.left() + margins.right();
}

void SideOrStack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void SideOrStack::arrange(int width)
{
    const bool side = width >= sideBySideWidth();
    if (side == !stacked())
        return;
    // Removed and added again in place: a box layout keeps each item's alignment and stretch.
    m_layout->removeWidget(m_first);
    m_layout->removeWidget(m_second);
    // What remains is the gap and stretch of an earlier side arrangement. takeAt hands over
    // ownership, so they are deleted here.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    if (side) {
        m_layout->setDirection(QBoxLayout::LeftToRight);
        m_layout->setSpacing(m_spacing.side);
        // Split gives both widgets equal stretch; otherwise the stretch between them takes the
        // spare width and pushes them to opposite ends.
        if (m_spacing.split) {
            m_layout->addWidget(m_first, 1, m_spacing.sideAlign);
            m_layout->addSpacing(m_spacing.gap);
            m_layout->addWidget(m_second, 1, m_spacing.sideAlign);
        } else {
            m_layout->addWidget(m_first, 0, m_spacing.sideAlign);
            m_layout->addSpacing(m_spacing.gap);
            m_layout->addStretch(1);
            m_layout->addWidget(m_second, 0, m_spacing.sideAlign);
        }
    } else {
        m_layout->setDirection(QBoxLayout::TopToBottom);
        m_layout->setSpacing(m_spacing.stacked);
        m_layout->addWidget(m_first);
        m_layout->addWidget(m_second);
    }
}
