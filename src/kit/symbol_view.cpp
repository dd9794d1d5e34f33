/*
 * Shows a single symbol in a fixed square, resolving its tone against the widget at every paint,
 * so the setters need do no more than store and call update.
 */
#include "symbol_view.h"

#include <QPainter>

#include "kit/night_area.h"
#include "kit/symbols.h"
#include "kit/tint.h"

SymbolView::SymbolView(const QString &name, int size, std::function<Tone()> tone, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
    , m_tone(std::move(tone))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    Tint::repaint(this);
}

void SymbolView::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    update();
}

void SymbolView::setTone(std::function<Tone()> tone)
{
    m_tone = std::move(tone);
    update();
}

QColor SymbolView::color() const
{
    // The tone is called here unchecked, so it must never be an empty function.
    return NightArea::resolve(m_tone(), this);
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Symbols::paint(painter, rect(), m_name, color(), layoutDirection());
}
