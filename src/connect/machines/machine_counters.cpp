/*
 * Reduces a machine record to short texts and lays them out as a row of tiles above a card of
 * label and value rows. counters() drives it: tiles() and facts() pick the texts from the record
 * without touching a widget, then tile() and fact() wrap them one by one. The texts are fixed when
 * the widgets are built, so a newer record needs a new section, while tile colours are resolved at
 * paint time. A record without work or lifetime is read through default-made ones.
 */
#include "connect/machines/machine_counters.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "core/lang.h"
#include "core/since.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

const QString dash = QString(QChar(0x2013));

// An instant cut to whole seconds; one that does not fit counts as none.
qint64 wholeSeconds(double instant)
{
    // Casting a double outside the range of qint64 is undefined, and NaN or infinity has no whole
    // value, so these are turned away first; 9.0e18 lies just under the type's limit of about
    // 9.22e18.
    if (!std::isfinite(instant) || std::fabs(instant) >= 9.0e18)
        return 0;
    return qint64(instant);
}

// A text on one line, centred: it shrinks down to `shrink` of its size to fit the width, and
// only then is cut with an ellipsis. Tones resolve as it paints, so day and night follow.
class ShrinkingLine : public QWidget
{
public:
    ShrinkingLine(const QString &text, const QFont &font, std::function<Tone()> tone, qreal shrink)
        : m_text(text)
        , m_font(font)
        , m_tone(std::move(tone))
        , m_shrink(shrink)
    {
        setAccessibleName(text);
        // Ignored lets the layout give less width than the text asks for, which is when fitted()
        // matters. The height comes from the full-size font, so a tile keeps its height when its
        // value shrinks.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(qCeil(QFontMetricsF(font).height()));
    }

    QString text() const { return m_text; }

    // The font the text takes at `width`.
    QFont fitted(qreal width) const
    {
        const qreal advance = QFontMetricsF(m_font).horizontalAdvance(m_text);
        if (advance <= width || advance <= 0)
            return m_font;
        // For a text 100 wide at 16 pixels with shrink 0.6, a width of 80 gives 12 pixels (12.8
        // rounded down); a width of 40 would ask for 0.4, is held at 0.6 and gives 9, which still
        // overflows and is cut in paintEvent().
        const qreal share = std::max(m_shrink, width / advance);
        QFont font = m_font;
        // QFont reports -1 for a pixel size when it was set in points, so this test picks the unit
        // in use.
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * share))));
        else
            font.setPointSizeF(std::max(1.0, font.pointSizeF() * share));
        return font;
    }

    QSize sizeHint() const override
    {
        return {qCeil(QFontMetricsF(m_font).horizontalAdvance(m_text)) + 2, height()};
    }
    QSize minimumSizeHint() const override { return {10, height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QFont font = fitted(width());
        painter.setFont(font);
        painter.setPen(m_tone().resolve());
        const QString shown = QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignCenter, shown);
    }

private:
    QString m_text;
    QFont m_font;
    std::function<Tone()> m_tone;
    qreal m_shrink;
};

// A tile's ground: the skin's panel with its line drawn just inside the edge.
class TileFrame : public QWidget
{
public:
    TileFrame() { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The pen is 1 wide and centred on the path, so half a unit of inset keeps the whole line
        // inside the widget instead of clipping its outer half.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(path, skin.panel.resolve());
        painter.setPen(QPen(skin.line.resolve(), 1));
        painter.drawPath(path);
    }
};

} // namespace

namespace MachineSections {

QList<Tile> tiles(const MachineDetail &detail)
{
    const MachineDetail::Work work = detail.work.value_or(MachineDetail::Work {});
    const Skin &skin = Skins::current();
    // An absent rate shows the dash in green; 89 is amber and 90 is green.
    const std::optional<qint64> rate = work.successRate;
    return {
        {QString::number(work.today), L::t(u"היום"_s, u"Today"_s), skin.accent},
        {QString::number(work.week), L::t(u"השבוע"_s, u"Week"_s), skin.accent2},
        {rate ? QString::number(*rate) + u'%' : dash, L::t(u"הצליחו"_s, u"Clean"_s),
            rate && *rate < 90 ? Ink::amber() : Ink::green()},
        {work.avgMs > 0 ? Since::lasted(work.avgMs) : dash, L::t(u"ממוצע"_s, u"Average"_s), Ink::amber()},
    };
}

QList<std::pair<QString, QString>> facts(const MachineDetail &detail, qint64 now)
{
    const MachineDetail::Life life = detail.lifetime.value_or(MachineDetail::Life {});
    QList<std::pair<QString, QString>> rows;
    rows.append({L::t(u"סה״כ פעולות"_s, u"Actions all time"_s), QString::number(life.events)});
    // Milliseconds become whole seconds here, the unit of the other span below; 90500 gives 90.
    rows.append({L::t(u"זמן עבודה"_s, u"Time worked"_s), Since::short_(life.busyMs / 1000)});
    // Tests presence, not value: hour 0 still gets its row as 00:00, and 7 reads 07:00.
    if (detail.busiestHour)
        rows.append(
            {L::t(u"השעה העמוסה"_s, u"Busiest hour"_s), QString::asprintf("%02lld:00", *detail.busiestHour)});
    // A fraction of a second after 1970 is no enrolment: the first activity stands in.
    const qint64 enrolled = wholeSeconds(detail.device.enrolledAt.value_or(0));
    // A zero, negative or unusable enrolment falls back to the first activity; if that is below 1
    // too, the row is left out.
    const qint64 start = enrolled > 0 ? enrolled : life.firstTs;
    if (start >= 1)
        rows.append({L::t(u"מחוברת כבר"_s, u"Connected for"_s), Since::short_(now - start)});
    return rows;
}

QWidget *tile(const QString &value, const QString &label, const Tone &tone)
{
    auto *frame = new TileFrame;
    frame->setObjectName(u"counters.tile"_s);
    frame->setAccessibleName(label + u' ' + value);
    frame->setMinimumWidth(10);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(4, 10, 4, 10);
    column->setSpacing(3);
    // The tone is captured by copy, since the reference passed in may be gone by the time the line
    // paints.
    auto *shown = new ShrinkingLine(
        value, TextStyle::weighted(TextStyle::callout(), QFont::Bold), [tone] { return tone; }, 0.6);
    shown->setObjectName(u"counters.tile.value"_s);
    column->addWidget(shown);
    auto *named = new ShrinkingLine(
        label, TextStyle::caption2(), [] { return Skins::current().dim; }, 1.0);
    named->setObjectName(u"counters.tile.label"_s);
    column->addWidget(named);
    return frame;
}

QWidget *fact(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    row->setObjectName(u"counters.fact"_s);
    row->setAccessibleName(label + u' ' + value);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    auto *name = new QLabel(label);
    name->setTextFormat(Qt::PlainText);
    name->setFont(TextStyle::caption());
    Tint::text(name, &Skin::dim);
    layout->addWidget(name, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    auto *shown = new QLabel(value);
    shown->setObjectName(u"counters.fact.value"_s);
    // Left to guess, QLabel would render markup found in a value; plain text shows it literally.
    shown->setTextFormat(Qt::PlainText);
    shown->setFont(TextStyle::weighted(TextStyle::caption(), QFont::Medium));
    Tint::text(shown, &Skin::text);
    layout->addWidget(shown, 0, Qt::AlignVCenter);
    return row;
}

QWidget *counters(const MachineDetail &detail, qint64 now)
{
    auto *section = new QWidget;
    section->setObjectName(u"counters"_s);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins({});
    column->setSpacing(10);

    auto *grid = new QGridLayout;
    grid->setContentsMargins({});
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QList<Tile> four = tiles(detail);
    for (int i = 0; i < four.size(); ++i) {
        grid->addWidget(tile(four[i].value, four[i].label, four[i].tone), 0, i);
        // Equal stretch, with tiles whose own width the layout ignores, keeps the columns equally
        // wide whatever their texts.
        grid->setColumnStretch(i, 1);
    }
    column->addLayout(grid);

    auto *card = new Card;
    card->setObjectName(u"counters.facts"_s);
    for (const auto &[label, value] : facts(detail, now))
        card->add(fact(label, value));
    column->addWidget(card);
    return section;
}

} // namespace MachineSections
