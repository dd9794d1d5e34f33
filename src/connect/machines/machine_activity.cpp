#include "connect/machines/machine_activity.h"
#include "connect/machines/machine_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "connect/accounts/account_parts.h"
#include "core/bidi.h"
#include "core/lang.h"
#include "core/since.h"
#include "core/word.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int chartHeight = 66;
constexpr int mixBarHeight = 5;

using MachineParts::label;

using MachineParts::row;

// The first day and today under the chart, left to right like the chart itself.
QWidget *dateRow(const QList<MachineDetail::Day> &history)
{
    auto *dates = new QWidget;
    dates->setObjectName(u"activity.dates"_s);
    dates->setLayoutDirection(Qt::LeftToRight);
    auto *line = new QHBoxLayout(dates);
    line->setContentsMargins({});
    QLabel *first = label(
        history.isEmpty() ? QString() : history.first().day.right(5), TextStyle::caption2(), &Skin::faint);
    first->setObjectName(u"activity.first"_s);
    line->addWidget(first);
    line->addStretch(1);
    QLabel *today = label(L::t(u"היום"_s, u"today"_s), TextStyle::caption2(), &Skin::faint);
    today->setObjectName(u"activity.today"_s);
    line->addWidget(today);
    for (QLabel *text : {first, today})
        text->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
    return dates;
}

QWidget *mixRow(const MachineDetail::Kind &kind, qint64 top)
{
    auto *made = new QWidget;
    made->setObjectName(u"mix.row"_s);
    auto *column = new QVBoxLayout(made);
    column->setContentsMargins({});
    column->setSpacing(3);
    QHBoxLayout *line = row(column, 6);
    line->addWidget(
        label(Word::of(kind.kind), TextStyle::weighted(TextStyle::caption(), QFont::Medium), &Skin::text));
    line->addStretch(1);
    QLabel *count = label(
        QString::number(kind.n), TextStyle::weighted(TextStyle::caption(), QFont::Bold), &Skin::accent);
    count->setObjectName(u"mix.count"_s);
    line->addWidget(count);
    // The separator belongs by the count: in Hebrew the line must start right to left.
    const QString separated = u"\u00B7 "_s + Since::lasted(kind.avgMs);
    QLabel *lasted = label(AccountParts::hebrew() ? Bidi::mark(true) + separated : separated,
        TextStyle::caption2(), &Skin::faint);
    lasted->setObjectName(u"mix.lasted"_s);
    line->addWidget(lasted);
    column->addWidget(new MixBar(kind.n, top));
    return made;
}

// Bars and capsules narrower than their height still round off without folding over.
void rounded(QPainter &painter, const QRectF &box, qreal radius)
{
    const qreal round = std::min({radius, box.width() / 2, box.height() / 2});
    painter.drawRoundedRect(box, round, round);
}

} // namespace

namespace MachineSections {

QWidget *activity(const QList<MachineDetail::Day> &history, qint64 total)
{
    auto *card = new Card;
    card->setObjectName(u"activity"_s);
    QVBoxLayout *column = card->content();

    QHBoxLayout *head = row(column);
    head->addWidget(label(L::t(u"פעילות"_s, u"Activity"_s), TextStyle::headline(), &Skin::text));
    head->addStretch(1);
    QLabel *count = label(QString::number(total) + u' ' + L::t(u"פעולות ב־14 יום"_s, u"actions in 14 days"_s),
        TextStyle::caption2(), &Skin::faint);
    count->setObjectName(u"activity.count"_s);
    head->addWidget(count);

    if (total == 0) {
        QLabel *quiet = WrittenText::label(L::t(u"שקט. שום דבר לא רץ כאן בשבועיים האחרונים."_s,
                                               u"Quiet. Nothing has run here in two weeks."_s),
            TextStyle::caption(), &Skin::dim);
        quiet->setObjectName(u"activity.quiet"_s);
        column->addWidget(quiet);
        return card;
    }

    auto *bars = new Bars(history);
    bars->setFixedHeight(chartHeight);
    column->addWidget(bars);
    column->addWidget(dateRow(history));
    qint64 failed = 0;
    for (const MachineDetail::Day &day : history)
        failed += day.failed;
    if (failed > 0) {
        QLabel *line = label(
            QString::number(failed) + u' ' + L::t(u"נכשלו"_s, u"failed"_s), TextStyle::caption2(), nullptr);
        Tint::text(line, Ink::pink());
        line->setObjectName(u"activity.failed"_s);
        column->addWidget(line);
    }
    return card;
}

qint64 mixTop(const QList<MachineDetail::Kind> &kinds)
{
    if (kinds.isEmpty() || kinds.first().n < 2)
        return 1;
    return kinds.first().n;
}

QWidget *mix(const QList<MachineDetail::Kind> &kinds)
{
    auto *card = new Card;
    card->setObjectName(u"mix"_s);
    QVBoxLayout *column = card->content();
    column->addWidget(
        label(L::t(u"סוגי עבודה, 30 יום"_s, u"Work mix, 30 days"_s), TextStyle::headline(), &Skin::text));
    const qint64 top = mixTop(kinds);
    for (const MachineDetail::Kind &kind : kinds)
        column->addWidget(mixRow(kind, top));
    return card;
}

} // namespace MachineSections

Bars::Bars(QList<MachineDetail::Day> days, QWidget *parent)
    : QWidget(parent)
    , m_days(std::move(days))
{
    setObjectName(u"activity.bars"_s);
    // Many days must not widen the card: the chart takes the room it is offered.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Tint::repaint(this);
}

qreal Bars::barWidth(qsizetype count, qreal width)
{
    const qreal gaps = count >= 3 ? qreal(count - 1) : 1;
    return std::max(minimum, (width - gap * gaps) / qreal(std::max<qsizetype>(count, 1)));
}

QList<Bars::Segment> Bars::segments(const QList<MachineDetail::Day> &days, const QSizeF &size)
{
    QList<Segment> out;
    if (days.isEmpty())
        return out;
    const qreal height = size.height();
    qint64 highest = days.first().runs;
    for (const MachineDetail::Day &day : days)
        highest = std::max(highest, day.runs);
    const qreal top = highest < 1 ? 1 : qreal(highest);
    const qreal w = barWidth(days.size(), size.width());
    const qreal row = w * qreal(days.size()) + gap * qreal(days.size() - 1);
    // Centred when it fits; past the width, today stays in sight and the oldest days run off
    // the left edge.
    const qreal left = row <= size.width() ? (size.width() - row) / 2 : size.width() - row;
    out.reserve(days.size() * 2);
    for (qsizetype i = 0; i < days.size(); ++i) {
        const MachineDetail::Day &day = days[i];
        const qreal x = left + qreal(i) * (w + gap);
        // In reals: the counts may be anything the service sends, negative or near 2^63.
        const qreal failedHeight = day.failed >= 1 ? std::max(minimum, height * qreal(day.failed) / top) : 0;
        const qreal doneHeight = day.runs < 1
            ? minimum
            : std::max(minimum, height * (qreal(day.runs) - qreal(day.failed)) / top);
        const qreal bottom = height - failedHeight;
        out.append({QRectF(x, bottom - doneHeight, w, doneHeight), day.runs > 0 ? Fill::Done : Fill::Idle});
        if (failedHeight > 0)
            out.append({QRectF(x, bottom, w, failedHeight), Fill::Failed});
    }
    return out;
}

QSize Bars::sizeHint() const
{
    return {300, chartHeight};
}

QSize Bars::minimumSizeHint() const
{
    return {0, chartHeight};
}

void Bars::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    const QColor done = skin.accent.resolve();
    const QColor idle = skin.raised.resolve();
    const QColor failed = Ink::pink().resolve();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Geometry is left to right whatever the interface direction: the painter never mirrors.
    const QRectF shown = rect();
    for (const Segment &segment : segments(m_days, size())) {
        if (!segment.rect.intersects(shown))
            continue;
        painter.setBrush(segment.fill == Fill::Done ? done : segment.fill == Fill::Idle ? idle : failed);
        rounded(painter, segment.rect, radius);
    }
}

MixBar::MixBar(qint64 n, qint64 top, QWidget *parent)
    : QWidget(parent)
    , m_n(n)
    , m_top(top)
{
    setObjectName(u"mix.bar"_s);
    setFixedHeight(mixBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Tint::repaint(this);
}

QRectF MixBar::fill(const QRectF &track, qint64 n, qint64 top)
{
    const qreal share = top > 0 ? std::clamp(qreal(n) / qreal(top), qreal(0), qreal(1)) : 0;
    return {track.left(), track.top(), track.width() * share, track.height()};
}

QSize MixBar::sizeHint() const
{
    return {200, mixBarHeight};
}

QSize MixBar::minimumSizeHint() const
{
    return {0, mixBarHeight};
}

void MixBar::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    painter.setBrush(skin.raised.resolve());
    rounded(painter, track, track.height() / 2);
    QRectF part = fill(track, m_n, m_top);
    if (part.width() <= 0)
        return;
    if (layoutDirection() == Qt::RightToLeft) // from the leading edge
        part.moveRight(track.right());
    painter.setBrush(skin.accent.opacity(0.75).resolve());
    rounded(painter, part, track.height() / 2);
}
