/*
 * Wraps a card in a widget that sets the card's geometry itself and keeps the last few heights
 * measured for it. The heights are dropped when the card asks for a new layout or when a subclass
 * says its content changed. On top of this, the system card keeps a switch at the bottom and a
 * replaceable link part above it.
 */
#include "decisions/measured_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "decisions/cards/rux_switch_card.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/whole_button.h"

using namespace Qt::StringLiterals;

MeasuredCard::MeasuredCard(QWidget *parent)
    : QWidget(parent)
    , m_card(new Card(this))
{
    // Maximum makes the size hint the upper limit, so spare height in the column does not stretch
    // the row.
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
    // Four widths are kept and the oldest goes first: after 300, 400, 500 and 600, asking for 700
    // drops 300.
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
        // The heights go before updateGeometry(), so that the layout pass it leads to measures
        // afresh.
        m_heights.clear();
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void MeasuredCard::forgetHeights()
{
    m_heights.clear();
}

SystemCard::SystemCard(const QString &name, bool enabled, RuxFlip *flip, QWidget *parent)
    : MeasuredCard(parent)
    , m_switch(new RuxListSwitch(name, enabled, flip))
{
    card()->add(Divider::make());
    card()->add(m_switch);
}

void SystemCard::showLink(QWidget *link, bool enabled)
{
    if (m_link) {
        // replaceWidget() hands back the old layout item, which the caller must delete. The old
        // widget itself remains a child, so it is hidden at once and deleted later, when a handler
        // still running in it has returned.
        delete card()->content()->replaceWidget(m_link, link);
        m_link->hide();
        m_link->deleteLater();
        m_switch->setListed(enabled);
    } else {
        // The first link goes above the divider and the switch; the switch already got its state
        // in the constructor.
        card()->content()->insertWidget(0, link);
    }
    m_link = link;
    // Dropped here directly, as the card's layout request arrives only with a later event.
    forgetHeights();
}

QVBoxLayout *SystemCard::linkLines(WholeButton *button, QLabel *title)
{
    auto *inside = new QWidget;
    // The lines only show; the button around them takes the click.
    inside->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *wrap = new QVBoxLayout(button);
    wrap->setContentsMargins({});
    wrap->addWidget(inside);
    auto *lines = new QVBoxLayout(inside);
    lines->setContentsMargins({});
    lines->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(title, 1, Qt::AlignTop);
    head->addWidget(new SymbolView(u"chevron.forward"_s, QFontMetrics(TextStyle::caption()).height(),
                        [] { return Skins::current().dim; }),
        0, Qt::AlignTop);
    lines->addLayout(head);
    return lines;
}
