#include "system/marketing/marketing_rows.h"

#include <QVBoxLayout>

MarketingRows::MarketingRows(int spacing, int guess, Key key, Make make, Hash hash, QWidget *parent)
    : LazyColumn(parent)
    , m_key(std::move(key))
    , m_make(std::move(make))
    , m_hash(std::move(hash))
{
    setSpacing(spacing);
    setFirstGuess(guess);
}

void MarketingRows::setCount(int count)
{
    m_count = count;
    reload();
}

int MarketingRows::measureRow(const QWidget *widget, int, int width) const
{
    // A row whose texts do not wrap has no height for a width of its own: without its size hint
    // it would be placed zero high and never drawn.
    const int height = widget->heightForWidth(width);
    return height >= 0 ? height : widget->sizeHint().height();
}

QWidget *MarketingRows::fillRow(int row, QWidget *reused)
{
    QWidget *slot = reused;
    if (!slot) {
        slot = new QWidget(this);
        auto *frame = new QVBoxLayout(slot);
        frame->setContentsMargins({});
        frame->setSpacing(0);
    }
    // Later, not now: the row being replaced may hold the widget whose event asked for it.
    while (QLayoutItem *item = slot->layout()->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Shown at once: the row is measured before the event loop would show it, and a layout leaves
    // hidden children out of its height.
    QWidget *made = m_make(row);
    slot->layout()->addWidget(made);
    made->show();
    return slot;
}
