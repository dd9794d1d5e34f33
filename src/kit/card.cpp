#include "card.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "kit/ink.h"
#include "kit/look_store.h"
#include "kit/night_area.h"
#include "kit/skins.h"
#include "kit/soft_shadow.h"

namespace {

constexpr qreal radius = 16;

// Whether the card was given its width: until then it has the default width of a new widget,
// which it never shows at, and laying its texts out there is work thrown away (a long text at a
// hundred pixels takes more lines than at any width it is shown at).
bool placed(const QWidget *card)
{
    return card->width() > 0 && card->testAttribute(Qt::WA_Resized);
}

// The card's column, laid out from the top. A box layout's size hint counts a text that wraps
// as one line, and a column aligned to the top keeps to its hint: the hint here is at least the
// height of the content laid out at the card's own width, so nothing that wraps is cut.
class CardColumn final : public QVBoxLayout
{
public:
    using QVBoxLayout::QVBoxLayout;

    QSize sizeHint() const override
    {
        QSize hint = QVBoxLayout::sizeHint();
        const QWidget *card = parentWidget();
        if (card && placed(card) && hasHeightForWidth())
            hint.setHeight(std::max(hint.height(), heightForWidth(card->width())));
        return hint;
    }
};

} // namespace

Card::Card(QWidget *parent)
    : QWidget(parent)
    , m_content(new CardColumn(this))
{
    m_content->setContentsMargins(14, 14, 14, 14);
    m_content->setSpacing(10);
    m_content->setAlignment(Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Ink.lift is clear by night: the shadow shows by day only.
    m_shadow = SoftShadow::cast(
        this, {20, {0, 3}, radius, [this] { return NightArea::resolve(Ink::lift(), this); }});
    restyle();
    connect(&LookStore::shared(), &LookStore::changed, this, &Card::restyle);
}

void Card::add(QWidget *widget)
{
    m_content->addWidget(widget);
}

QSize Card::sizeHint() const
{
    // A layout's own hint takes the height for the width it would like, not the one it has. A
    // card that has its width takes the height there alone: laying its texts out at the hint's
    // width too would be work thrown away.
    if (!placed(this) || !hasHeightForWidth())
        return QWidget::sizeHint();
    const QMargins margins = contentsMargins();
    QSize hint
        = m_content->sizeHint() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    hint.setHeight(std::max(hint.height(), heightForWidth(width())));
    return hint;
}

void Card::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The hint follows the width: a new width asks the page for the height it needs there.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

void Card::restyle()
{
    m_shadow->restyle();
    update();
}

void Card::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(outline, radius, radius);
    painter.fillPath(path, NightArea::resolve(skin.panel, this));
    painter.setPen(QPen(NightArea::resolve(skin.line, this), 1));
    painter.drawPath(path);
}
