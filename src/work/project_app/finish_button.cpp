/*
 * Draws and sizes a button whose text, symbol and colours follow from whether the list it holds
 * has a finished day. A click runs the action given at construction; setList swaps the list and
 * refreshes the accessible name, the size hint and the picture together. sizeHint and paintEvent
 * measure with the same font metrics and constants, so a change to the layout in one needs the
 * same change in the other.
 */
#include "work/project_app/finish_button.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int minHeight = 50;
constexpr qreal finishRadius = 14;
constexpr int padX = 16;
constexpr int gap = 8;

} // namespace

FinishButton::FinishButton(ProjectChecklist list, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_list(std::move(list))
    , m_action(std::move(action))
{
    setObjectName(u"project.app.finish"_s);
    setFont(TextStyle::headline());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // label() reads m_list, which the initialiser list has already filled. The name is a stored
    // copy, so setList has to set it again.
    setAccessibleName(label());
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may hand this button a new list, and a new action, from inside it.
        const std::function<void()> action = m_action;
        if (action)
            action();
    });
    Tint::repaint(this);
}

void FinishButton::setList(ProjectChecklist list)
{
    // An equal list costs no new layout pass and no repaint.
    if (list == m_list)
        return;
    m_list = std::move(list);
    setAccessibleName(label());
    updateGeometry();
    update();
}

QString FinishButton::label() const
{
    if (saved())
        return L::t(u"עדכון הסיום"_s, u"Update the log"_s, u"Обновить запись"_s);
    return m_list.finishLabel();
}

QSize FinishButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int symbol = int(std::round(metrics.height()));
    // With a font 20 high and text 100 wide: 100 + 20 + 8 + 32 = 160. The height stays at 50 until
    // the symbol is taller than 34.
    const int width = int(std::ceil(metrics.horizontalAdvance(label()))) + symbol + gap + 2 * padX;
    return {width, std::max(minHeight, symbol + 2 * gap)};
}

QSize FinishButton::minimumSizeHint() const
{
    // Leaves out the text and the symbol, so a layout may squeeze the button below its label;
    // paintEvent then elides.
    return {2 * padX + gap, minHeight};
}

void FinishButton::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    const QColor fill = saved() ? skin.frost.opacity(0.08).resolve() : Ink::green().resolve();
    const QColor ink = saved() ? skin.text.resolve() : Ink::onAccent().resolve();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), finishRadius, finishRadius);
    painter.fillPath(ground, isDown() ? fill.darker(112) : fill);

    // Symbol then text, centred as one group; the symbol leads in either direction.
    const QString text = label();
    const QFontMetricsF metrics(font());
    const qreal symbol = std::round(metrics.height());
    // Held at zero, because a narrow button would make the room for text negative.
    const qreal room = std::max<qreal>(0, width() - 2 * padX - symbol - gap);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
    const qreal textWidth = std::min(room, metrics.horizontalAdvance(shown));
    const qreal group = symbol + gap + textWidth;
    // At width 300 with a symbol of 20 and text of 100 the group is 128 and starts at 86. Left to
    // right, the symbol is at 86 and the text at 114; right to left, the text is at 86 and the
    // symbol at 194.
    const qreal start = (width() - group) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal middle = height() / 2.0;
    const QRectF mark(rtl ? width() - start - symbol : start, middle - symbol / 2, symbol, symbol);
    const QRectF words(rtl ? start : start + symbol + gap, 0, textWidth, height());
    Symbols::paint(painter, mark, saved() ? u"square.and.pencil"_s : u"flag.checkered"_s, ink);
    painter.setPen(ink);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(layoutDirection());
    painter.drawText(words, shown, option);
}

void FinishButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // Both hints are measured from the font, and the direction decides which side the symbol
    // takes.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        updateGeometry();
        update();
    }
}
