/*
 * Draws the system's score as a ring and lists its components with their own scores. PulseCard
 * builds the head at once from the Pulse it is given, then hands LazyRows one factory per
 * component, so componentLine() runs only when a line is wanted. A component with a repair target
 * gets a FixChip, whose click goes through repair() to a RepairSheet. The CenterScore functions
 * keep colours and texts alike for the ring and the lines.
 */
#include "center/center_pulse.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "core/lang.h"
#include "core/numbers.h"
#include "kit/lazy_rows.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_dot.h"
#include "kit/written_text.h"
#include "center/center_repair.h"
#include "center/center_text.h"

using namespace Qt::StringLiterals;

namespace CenterScore {

Tone tone(std::optional<qint64> score)
{
    if (!score)
        return Skins::current().faint;
    // Bounds are inclusive and tested from the top: 75 is green, 74 and 45 are amber, 44 is pink.
    // The score is not clamped here, so 130 is green too.
    if (*score >= 75)
        return Ink::green();
    if (*score >= 45)
        return Ink::amber();
    return Ink::pink();
}

double fraction(qint64 score)
{
    // 62 gives 0.62, 130 fills the whole ring and −5 none of it.
    return double(std::clamp<qint64>(score, 0, 100)) / 100.0;
}

QString notMeasured()
{
    return L::t(u"טרם נמדד"_s, u"Not measured"_s, u"Нет данных"_s);
}

QString text(std::optional<qint64> score)
{
    // An absent score is not the same as 0, which is written as a figure.
    return score ? Numbers::format("%lld", static_cast<long long>(*score)) : notMeasured();
}

} // namespace CenterScore

FixChip::FixChip(std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(L::t(u"תקן"_s, u"Fix"_s, u"Исправить"_s));
    setFont(TextStyle::weighted(TextStyle::caption2(), QFont::Bold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The lambda owns the action for as long as the chip lives. An empty function is allowed and
    // makes a click do nothing; calling it would throw.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    Tint::repaint(this);
}

QSize FixChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The text is centred, so this leaves 9 on each side and 4 above and below. The fixed size
    // policy makes layouts keep to this size.
    return {metrics.horizontalAdvance(text()) + 18, metrics.height() + 8};
}

void FixChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tone &amber = Ink::amber();
    // Half a pixel inwards keeps the 1-wide outline inside the widget. A chip of 60 by 22 gives a
    // box of 59 by 21 with radius 10.5, a full capsule.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(amber.opacity(0.45).resolve(), 1));
    painter.setBrush(amber.opacity(0.16).resolve());
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(amber.resolve());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

PulseRing::PulseRing(qint64 score, QWidget *parent)
    : QWidget(parent)
    , m_score(score)
{
    setFixedSize(74, 74);
    Tint::repaint(this);
}

void PulseRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 7 wide and centred on its path, so half of it, 3.5, comes off each side. The 74
    // square leaves a circle of 67 whose stroke just reaches the edges.
    const QRectF box = QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Skins::current().line.resolve(), 7));
    painter.drawEllipse(box);
    const double share = CenterScore::fraction(m_score);
    // A score of 0 or below shows the bare track.
    if (share > 0) {
        // A score of 25 spans −1440, a quarter turn clockwise from 1440, which is twelve o'clock.
        QPen arc(CenterScore::tone(m_score).resolve(), 7, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(arc);
        // Qt counts angles anticlockwise from three o'clock in sixteenths of a degree.
        painter.drawArc(box, 90 * 16, -int(std::lround(share * 360 * 16)));
    }
    painter.setPen(Skins::current().text.resolve());
    painter.setFont(TextStyle::weighted(TextStyle::title3(), QFont::Bold));
    painter.drawText(rect(), Qt::AlignCenter, Numbers::format("%lld", static_cast<long long>(m_score)));
}

PulseCard::PulseCard(const Pulse &pulse, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"center.pulse"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins({});
    auto *card = new Card;
    outer->addWidget(card);

    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins({});
    row->setSpacing(14);
    auto *ring = new PulseRing(pulse.score);
    ring->setObjectName(u"center.pulse.ring"_s);
    row->addWidget(ring);
    auto *words = new QVBoxLayout;
    words->setSpacing(4);
    auto *title
        = WrittenText::label(pulse.label.isEmpty() ? L::t(u"דופק המערכת"_s, u"System pulse"_s) : pulse.label,
            TextStyle::headline(), &Skin::text);
    title->setObjectName(u"center.pulse.title"_s);
    words->addWidget(title);
    // Missing coverage drops the line altogether instead of showing 0%.
    if (pulse.coveragePct) {
        auto *coverage = WrittenText::label(
            CenterText::figure(Numbers::format("%lld", static_cast<long long>(*pulse.coveragePct)) + u"%"_s)
                + u" "_s + L::t(u"כיסוי"_s, u"coverage"_s),
            TextStyle::caption2(), &Skin::faint);
        coverage->setObjectName(u"center.pulse.coverage"_s);
        words->addWidget(coverage);
    }
    row->addLayout(words);
    row->addStretch(1);
    card->add(head);

    if (pulse.components.isEmpty())
        return;
    card->add(Divider::make());
    // Only the lines near the visible part are made: a reply may name thousands of components.
    auto *lines = new LazyRows;
    lines->setObjectName(u"center.components"_s);
    lines->setSpacing(card->content()->spacing());
    QList<LazyRows::Row> rows;
    rows.reserve(pulse.components.size());
    for (const Pulse::Component &component : pulse.components) {
        // The factory captures the component by value: it may run long after this constructor,
        // when the pulse passed in by reference is gone.
        rows.append(
            {u"component:"_s + component.id, qHashMulti(0, component.name, component.score.has_value()),
                [this, component] { return componentLine(component); }});
    }
    lines->setRows(std::move(rows));
    card->add(lines);
}

QWidget *PulseCard::componentLine(const Pulse::Component &component)
{
    auto *line = new QWidget;
    line->setObjectName(u"center.component."_s + component.id);
    auto *parts = new QHBoxLayout(line);
    parts->setContentsMargins({});
    parts->setSpacing(8);
    parts->addWidget(new ToneDot(7, CenterScore::tone(component.score)), 0, Qt::AlignVCenter);
    auto *name = WrittenText::label(component.name, TextStyle::caption(), &Skin::dim);
    parts->addWidget(name);
    parts->addStretch(1);
    // The chip goes in before the score, so the scores line up at the end of the lines with or
    // without one.
    if (const std::optional<RepairTarget> target = RepairTarget::of(component)) {
        // Copies the target out of the optional, which lives only as long as this if statement.
        auto *chip = new FixChip([this, target = *target] { repair(target); });
        chip->setObjectName(u"center.pulse.fix."_s + component.id);
        chip->setAccessibleName(chip->objectName());
        parts->addWidget(chip);
    }
    auto *score = WrittenText::label(CenterScore::text(component.score),
        TextStyle::weighted(TextStyle::caption(), QFont::Medium), &Skin::text);
    score->setObjectName(u"center.component.score."_s + component.id);
    parts->addWidget(score);
    return line;
}

void PulseCard::repair(const RepairTarget &target)
{
    // One sheet at a time. The sheet deletes itself when closed, which resets this QPointer to
    // null and lets the chips work again.
    if (m_sheet)
        return;
    // The window is the parent, not the card, so an open sheet survives the card being replaced.
    m_sheet = new RepairSheet(target, window());
    m_sheet->open();
}
