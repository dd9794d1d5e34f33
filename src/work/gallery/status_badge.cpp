/*
 * Turns a status word into a small painted mark. The constructor picks the symbol and the
 * accessible name, and an empty symbol then stands for "no mark" in the rest of the widget: it
 * hides, asks for no size and paints nothing. The static paint tests the word afresh, so a view
 * can draw the mark without building a widget.
 */
#include "work/gallery/status_badge.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/symbols.h"

StatusBadge::StatusBadge(const QString &status, QWidget *parent)
    : QWidget(parent)
    , m_status(status)
{
    setObjectName(QStringLiteral("gallery.status"));
    QString label;
    if (status == QLatin1String("approved")) {
        m_symbol = QStringLiteral("checkmark.circle.fill");
        label = L::t(QStringLiteral("אושר"), QStringLiteral("Approved"), QStringLiteral("Одобрено"));
    } else if (status == QLatin1String("rejected")) {
        m_symbol = QStringLiteral("xmark.circle.fill");
        label = L::t(QStringLiteral("נדחה"), QStringLiteral("Rejected"), QStringLiteral("Отклонено"));
    }
    setAccessibleName(label);
    // The badge takes no mouse events, so a press on it reaches what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!marks()) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setVisible(false);
        return;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(3);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 102));
    setGraphicsEffect(shadow);
}

QSize StatusBadge::sizeHint() const
{
    if (!marks())
        return {0, 0};
    // The 18-pixel disc with a margin of 6 on each side makes a square of 30, matching the offset
    // paintEvent draws at.
    return {symbolSize + 2 * margin, symbolSize + 2 * margin};
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    if (!marks())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(margin, margin, symbolSize, symbolSize), m_status);
}

void StatusBadge::paint(QPainter &painter, const QRectF &disc, const QString &status)
{
    const bool approved = status == QLatin1String("approved");
    if (!approved && status != QLatin1String("rejected"))
        return;
    painter.save();
    // Two layers: white beneath shows through the mark cut out of the coloured disc.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Two pixels smaller all round, so that no white rim shows at the coloured disc's edge.
    painter.drawEllipse(disc.adjusted(2, 2, -2, -2));
    const Tone &fill = approved ? Ink::green() : Ink::pink();
    Symbols::paint(painter, disc,
        approved ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"),
        fill.resolve());
    painter.restore();
}
