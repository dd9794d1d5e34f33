/*
 * Paints a rounded card whose colours drift with time, beneath a tile and two white labels that
 * are child widgets. A timer asks for repaints; each paint takes the time from m_hold, which phase
 * turns into a position between 0 and 1 and band into the two ends of the gradient. Showing the
 * card or a change in the motion settings leaves it to m_hold whether the timer runs, and hiding
 * the card stops it directly.
 */
#include "welcome/palivondra_apps_card.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

#include "core/lang.h"
#include "kit/motion.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "welcome/operator_sphere.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double corner = 22;

// The widget owns its effect and holds one at a time, so setting another on it later deletes this
// shadow.
void shadowed(QWidget *widget)
{
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setColor(QColor(0, 0, 0, 64));
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 1);
    widget->setGraphicsEffect(shadow);
}

QLabel *whiteText(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label->setStyleSheet(u"color: white; background: transparent;"_s);
    // At most two lines: the label is never taller than two of them.
    label->setMaximumHeight(int(std::ceil(QFontMetricsF(font).lineSpacing() * 2)) + 1);
    shadowed(label);
    return label;
}

} // namespace

// The two texts are read once, here; a later change of language does not reach the labels of a
// card already built.
PalivondraAppsCard::PalivondraAppsCard(QWidget *parent)
    : PalivondraAppsCard(name(), line(), 112, parent)
{ }

// m_hold is handed the timer itself, so m_frames must stay declared before it: members are built
// in the order of their declaration and destroyed in reverse.
PalivondraAppsCard::PalivondraAppsCard(
    const QString &title, const QString &subtitle, int minHeight, QWidget *parent)
    : QWidget(parent)
    , m_hold(*this, m_frames, OperatorSphere::now)
{
    setObjectName(u"store.card"_s);
    setAccessibleName(title + u". "_s + subtitle);
    setMinimumHeight(minHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    auto *tile = new SymbolView(
        u"sparkles"_s, 22, [] { return Tone(Qt::white, Qt::white); }, this);
    tile->setFixedSize(44, 44);
    shadowed(tile);
    auto *titleLabel = whiteText(title, TextStyle::weighted(TextStyle::title3(), QFont::Bold), this);
    titleLabel->setObjectName(u"store.card.title"_s);
    auto *subtitleLabel = whiteText(subtitle, TextStyle::footnote(), this);
    subtitleLabel->setObjectName(u"store.card.subtitle"_s);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);

    m_frames.setInterval(33);
    // While motion goes on, a tick only repaints. Once it has settled, the tick skips the repaint
    // and lets m_hold decide about the timer.
    connect(&m_frames, &QTimer::timeout, this, [this] {
        if (Motion::settled())
            m_hold.follow();
        else
            update();
    });
    connect(&Motion::changes(), &Motion::Changes::changed, this, [this] {
        m_hold.follow();
        update();
    });
}

QString PalivondraAppsCard::name()
{
    return L::t(u"אפליקציות Palivondra"_s, u"Palivondra Apps"_s, u"Приложения Palivondra"_s);
}

QString PalivondraAppsCard::line()
{
    return L::t(u"כל האפליקציות שנבנו על Palivondra, במקום אחד."_s,
        u"Every app built on Palivondra, in one place."_s, u"Все приложения на Palivondra в одном месте."_s);
}

// A cosine, so the drift slows down at both ends instead of bouncing. With a period of 14, t = 0
// gives 0, 3.5 gives 0.5, 7 gives 1 and 14 is back at 0. The remainder keeps the angle small for a
// clock that counts hundreds of millions of seconds. A time that is not finite gives the resting
// 0.5.
double PalivondraAppsCard::phase(double t, bool reduceMotion)
{
    if (reduceMotion || !std::isfinite(t))
        return 0.5;
    return (1 - std::cos(2 * std::numbers::pi * std::fmod(t, period) / period)) / 2;
}

// At p = 0 the band runs from (-0.25, 0.05) to (0.95, 0.95), at p = 1 from (0.30, 0.25) to (1.50,
// 0.75): it slides sideways by travel and flattens a little. Ends outside 0 to 1 are expected and
// lie beyond the card's edges. Right to left only x is mirrored, so -0.25 becomes 1.25.
std::pair<QPointF, QPointF> PalivondraAppsCard::band(double p, Qt::LayoutDirection direction)
{
    QPointF start(travel * p - 0.25, 0.05 + 0.2 * p);
    QPointF end(travel * p + 0.95, 0.95 - 0.2 * p);
    if (direction == Qt::RightToLeft) {
        start.setX(1 - start.x());
        end.setX(1 - end.x());
    }
    return {start, end};
}

PalivondraAppsCard::~PalivondraAppsCard() = default;

double PalivondraAppsCard::time() const
{
    return m_hold.time();
}

void PalivondraAppsCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_hold.follow();
}

void PalivondraAppsCard::hideEvent(QHideEvent *event)
{
    m_frames.stop();
    QWidget::hideEvent(event);
}

void PalivondraAppsCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, corner, corner);
    painter.setClipPath(shape);

    const auto [from, to] = band(phase(time(), Motion::reduced()), layoutDirection());
    auto at = [&](QPointF unit) {
        return QPointF(box.left() + unit.x() * box.width(), box.top() + unit.y() * box.height());
    };
    // The first and last colours are the same, and a gradient continues its end colours past its
    // ends, so both sides of the band match. Seven colours sit at steps of a sixth, the fourth at
    // 0.5; the 7 and the 6 below change with the list.
    static const QColor colours[] = {QColor::fromRgbF(1.0, 0.373, 0.427), QColor::fromRgbF(1.0, 0.765, 0.443),
        QColor::fromRgbF(1.0, 0.886, 0.349), QColor::fromRgbF(0.31, 0.82, 0.773),
        QColor::fromRgbF(0.357, 0.553, 0.937), QColor::fromRgbF(0.651, 0.424, 1.0),
        QColor::fromRgbF(1.0, 0.373, 0.427)};
    QLinearGradient bandFill(at(from), at(to));
    for (int i = 0; i < 7; ++i)
        bandFill.setColorAt(i / 6.0, colours[i]);
    painter.fillPath(shape, bandFill);

    // A light glint from the leading top corner, gone by the centre and clear beyond it.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QLinearGradient sheen(rtl ? box.topRight() : box.topLeft(), box.center());
    sheen.setColorAt(0, QColor(255, 255, 255, 46));
    sheen.setColorAt(1, Qt::transparent);
    painter.fillPath(shape, sheen);

    // Laid over the colours to darken them behind the white text: nothing at the top, about 36%
    // black at 45% of the height and 48% at the bottom.
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.45, QColor(0, 0, 0, 92));
    shade.setColorAt(1, QColor(0, 0, 0, 122));
    painter.fillPath(shape, shade);

    QPainterPath tile;
    // The tile's backing is painted here because children are drawn after their parent, which puts
    // the symbol on top. It follows the place the layout gave the symbol; a second SymbolView in
    // this card would make it uncertain which one is found.
    const QWidget *icon = findChild<SymbolView *>();
    if (icon) {
        tile.addRoundedRect(QRectF(icon->geometry()), 13, 13);
        painter.fillPath(tile, QColor(255, 255, 255, 56));
    }

    painter.setPen(QPen(QColor(255, 255, 255, 56), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}
