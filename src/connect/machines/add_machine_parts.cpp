#include "connect/machines/add_machine_parts.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "connect/accounts/account_parts.h"
#include "core/lang.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "kit/spinner.h"

using namespace Qt::StringLiterals;

namespace AddMachineParts {

namespace {

constexpr qreal radius = 12;

// A capsule 3 high in a tone that follows the step.
class Bar : public QWidget
{
public:
    explicit Bar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(3);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setLit(bool lit)
    {
        m_lit = lit;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush((m_lit ? Skins::current().accent : Skins::current().line).resolve());
        painter.drawRoundedRect(QRectF(rect()), 1.5, 1.5);
    }

private:
    bool m_lit = false;
};

void paintBox(QPainter &painter, const QRectF &area, const Tone &fill, const std::function<Tone()> &border)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill.resolve());
    painter.drawRoundedRect(area, radius, radius);
    if (border) {
        // Drawn inside the shape: half a pixel in from the edge.
        painter.setPen(QPen(border().resolve(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }
}

} // namespace

Box::Box(std::function<Tone()> fill, std::function<Tone()> border, QWidget *parent)
    : QWidget(parent)
    , m_fill(std::move(fill))
    , m_border(std::move(border))
{
    Tint::repaint(this);
}

void Box::setTones(std::function<Tone()> fill, std::function<Tone()> border)
{
    m_fill = std::move(fill);
    m_border = std::move(border);
    update();
}

void Box::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), m_fill(), m_border);
}

StepHeader::StepHeader(QWidget *parent)
    : QWidget(parent)
{
    const QStringList names {L::t(u"שם ומערכת"_s, u"Name and system"_s, u"Имя и система"_s),
        L::t(u"התקנה"_s, u"Install"_s, u"Установка"_s),
        L::t(u"בדיקת חיבור"_s, u"Connection test"_s, u"Проверка связи"_s)};
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const QString &name : names) {
        auto *step = new QWidget(this);
        auto *column = new QVBoxLayout(step);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto *bar = new Bar(step);
        auto *label = new QLabel(name, step);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(bar);
        column->addWidget(label);
        row->addWidget(step, 1, Qt::AlignVCenter);
        m_bars.append(bar);
        m_labels.append(label);
    }
    setCurrent(0);
}

void StepHeader::setCurrent(int step)
{
    if (step == m_current)
        return;
    m_current = step;
    restyle();
}

void StepHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    restyle();
}

void StepHeader::restyle()
{
    for (int i = 0; i < m_bars.size(); ++i) {
        static_cast<Bar *>(m_bars[i])->setLit(i <= m_current);
        QLabel *label = m_labels[i];
        const bool current = i == m_current;
        QFont font = TextStyle::weighted(TextStyle::caption2(), current ? QFont::DemiBold : QFont::Normal);
        // One line: shrink to 80 % before the text is cut.
        const int room = label->width();
        if (room > 0 && QFontMetrics(font).horizontalAdvance(label->text()) > room) {
            if (font.pixelSize() > 0)
                font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * 0.8))));
            else
                font.setPointSizeF(font.pointSizeF() * 0.8);
        }
        if (label->font() != font)
            label->setFont(font);
        Tint::text(label, current ? &Skin::text : &Skin::faint);
    }
}

PrimaryButton::PrimaryButton(const QString &id, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(id);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    m_spinner = new Spinner(
        14, [] { return Skins::current().shell; }, this);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::text(m_title, &Skin::shell);
    row->addStretch(1);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    Tint::repaint(this);
}

void PrimaryButton::setTitle(const QString &title)
{
    m_title->setText(title);
    setText(title);
    setAccessibleName(title);
}

void PrimaryButton::setBusy(bool busy)
{
    m_spinner->setVisible(busy);
}

QSize PrimaryButton::sizeHint() const
{
    return {m_title->sizeHint().width() + 24 + (m_spinner->isVisible() ? 22 : 0), 46};
}

void PrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Tone accent = Skins::current().accent;
    paintBox(painter, QRectF(rect()), isEnabled() ? accent : accent.opacity(0.35), {});
    if (hasFocus()) {
        painter.setPen(QPen(Skins::current().text.resolve(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}

void PrimaryButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

BoxButton::BoxButton(Arrangement arrangement, int minimumHeight, QWidget *parent)
    : QAbstractButton(parent)
    , m_arrangement(arrangement)
    , m_minimumHeight(minimumHeight)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(m_arrangement == Arrangement::Stacked
            ? TextStyle::subheadline()
            : TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold));
    Tint::repaint(this);
}

void BoxButton::setLook(const QString &symbol, const QString &text, std::function<Tone()> ink,
    std::function<Tone()> fill, std::function<Tone()> border)
{
    m_symbol = symbol;
    m_ink = std::move(ink);
    m_fill = std::move(fill);
    m_border = std::move(border);
    setText(text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize BoxButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int symbol = m_arrangement == Arrangement::Stacked ? 22 : 16;
    const int width = m_arrangement == Arrangement::Stacked
        ? std::max(symbol, metrics.horizontalAdvance(text())) + 24
        : symbol + 8 + metrics.horizontalAdvance(text()) + 24;
    const int height = m_arrangement == Arrangement::Stacked ? symbol + 6 + metrics.height() + 20
                                                             : std::max(symbol, metrics.height()) + 20;
    return {width, std::max(height, m_minimumHeight)};
}

QSize BoxButton::minimumSizeHint() const
{
    return {40, sizeHint().height()};
}

void BoxButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF area(rect());
    paintBox(painter, area, m_fill ? m_fill() : Tone(Qt::transparent, Qt::transparent), m_border);
    const QColor ink = m_ink ? m_ink().resolve() : palette().color(QPalette::ButtonText);
    const QFontMetrics metrics(font());
    painter.setFont(font());
    painter.setPen(ink);
    if (m_arrangement == Arrangement::Stacked) {
        const int symbol = 22;
        const qreal top = (area.height() - (symbol + 6 + metrics.height())) / 2;
        Symbols::paint(painter, QRectF((area.width() - symbol) / 2, top, symbol, symbol), m_symbol, ink,
            layoutDirection());
        const QRectF line(4, top + symbol + 6, area.width() - 8, metrics.height());
        painter.drawText(
            line, Qt::AlignCenter, metrics.elidedText(text(), Qt::ElideRight, int(line.width())));
    } else {
        const int symbol = 16;
        const QFontMetricsF precise(font());
        const qreal room = area.width() - symbol - 32;
        const qreal textWidth = std::min(std::ceil(precise.horizontalAdvance(text())) + 1, room);
        const qreal start = (area.width() - (symbol + 8 + textWidth)) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal symbolX = rtl ? area.width() - start - symbol : start;
        const qreal textX = rtl ? start : start + symbol + 8;
        Symbols::paint(painter, QRectF(symbolX, (area.height() - symbol) / 2, symbol, symbol), m_symbol, ink,
            layoutDirection());
        const QString shown
            = textWidth < room ? text() : metrics.elidedText(text(), Qt::ElideRight, int(room));
        painter.drawText(
            QRectF(textX, 0, textWidth, area.height()), Qt::AlignCenter | Qt::TextDontClip, shown);
    }
    if (hasFocus()) {
        painter.setPen(QPen(Skins::current().accent.resolve(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}

QWidget *symbolLine(const QString &symbol, const QString &text, const QFont &font, std::function<Tone()> tone,
    QLabel **label, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const int size = QFontMetrics(font).height() - 2;
    auto *mark = new SymbolView(symbol, size, tone, line);
    QLabel *words = WrittenText::label(text, font, nullptr, line);
    Tint::text(words, tone);
    row->addWidget(mark, 0, Qt::AlignTop);
    row->addWidget(words, 1);
    if (label)
        *label = words;
    return line;
}

} // namespace AddMachineParts
