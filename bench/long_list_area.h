#pragma once

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

// A long list as a page stacks it: blocks one above the other over a stretch, in a scroll area
// that gives them its width. The blocks are stacked first, then the area is shown at its size
// with its first events handled, so a measured step starts from a settled window.
class LongListArea
{
public:
    LongListArea()
        : m_column(new QWidget(&m_area)) // the area's viewport takes it once shown
        , m_stack(new QVBoxLayout(m_column))
    {
        m_area.setWidgetResizable(true);
    }

    // The window the blocks stand in, for a block that wants its page.
    QScrollArea &area() { return m_area; }
    QScrollBar *bar() const { return m_area.verticalScrollBar(); }

    void stack(QWidget *block) { m_stack->addWidget(block); }
    void show(QSize size)
    {
        m_stack->addStretch(1);
        m_area.setWidget(m_column);
        m_area.resize(size);
        m_area.show();
        QCoreApplication::processEvents();
    }

private:
    QScrollArea m_area;
    QWidget *m_column;
    QVBoxLayout *m_stack;
};
