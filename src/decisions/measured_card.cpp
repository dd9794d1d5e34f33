#include "decisions/measured_card.h"

#include <QEvent>
#include <QResizeEvent>

#include "kit/card.h"

MeasuredCard::MeasuredCard(QWidget *parent)
    : QWidget(parent)
    , m_card(new Card(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_card->installEventFilter(this);
}

int MeasuredCard::heightForWidth(int width) const
{
    // A layout pass asks at a few widths (the least, the given one): each is kept.
    for (const auto &[at, height] : m_heights) {
        if (at == width)
            return height;
    }
    const int height = m_card->heightForWidth(width);
    if (m_heights.size() >= 4)
        m_heights.removeFirst();
    m_heights.append({width, height});
    return height;
}

QSize MeasuredCard::sizeHint() const
{
    return m_card->sizeHint();
}

QSize MeasuredCard::minimumSizeHint() const
{
    return m_card->minimumSizeHint();
}

void MeasuredCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_card->setGeometry(rect());
}

bool MeasuredCard::eventFilter(QObject *watched, QEvent *event)
{
    // A part of the card changed its size (a new record, a failure line, a font).
    if (watched == m_card && event->type() == QEvent::LayoutRequest) {
        m_heights.clear();
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}
