#include "decisions/system/loop_rows.h"

#include <QVBoxLayout>

#include "kit/divider.h"

LoopRows::LoopRows(int count, Key key, Make make, Hash hash, QWidget *parent)
    : LazyColumn(parent)
    , m_count(count)
    , m_key(std::move(key))
    , m_make(std::move(make))
    , m_hash(std::move(hash))
{
    setFirstGuess(64);
    reload();
}

int LoopRows::measureRow(const QWidget *widget, int, int width) const
{
    const int height = widget->heightForWidth(width);
    return height >= 0 ? height : widget->sizeHint().height();
}

namespace {

constexpr const char *loopRowShown = "loopRowShown";

} // namespace

void LoopRows::changed(int row)
{
    ++m_versions[rowKey(row)];
    refresh(row, row);
}

QWidget *LoopRows::fillRow(int row, QWidget *reused)
{
    const QString key = rowKey(row);
    const QString shown = key + u'\n' + QString::number(m_versions.value(key));
    // The slot made this row as it stands: placed again (a scroll, a row above grown), it keeps it.
    if (reused && reused->layout()->count() > 0 && reused->property(loopRowShown).toString() == shown)
        return reused;
    QWidget *slot = reused;
    if (!slot) {
        slot = new QWidget(this);
        auto *frame = new QVBoxLayout(slot);
        frame->setContentsMargins({});
        frame->setSpacing(8);
    }
    // Later, not now: the row being replaced may be the button whose click asked for it.
    while (QLayoutItem *item = slot->layout()->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Shown at once: the row is measured before the event loop would show them, and a layout
    // leaves hidden children out of its height.
    for (QWidget *part : {m_make(row), Divider::make()}) {
        slot->layout()->addWidget(part);
        part->show();
    }
    slot->setProperty(loopRowShown, shown);
    return slot;
}
