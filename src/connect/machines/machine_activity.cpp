#include "connect/machines/machine_activity.h"
#include "connect/machines/machine_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "connect/accounts/account_parts.h"
#include "core/bidi.h"
#include "core/lang.h"
#include "core/since.h"
#include "core/word.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/thin_bar.h"
#include "kit/tint.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int chartHeight = 66;
constexpr int mixBarHeight = 5;
constexpr double runsGap = 3;
constexpr double runsLeast = 2;
constexpr double runsRadius = 2;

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
    column->addWidget(MachineSections::mixBar(kind.n, top));
    return made;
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

    auto *bars = new BarChart;
    bars->setObjectName(u"activity.bars"_s);
    // Many days must not widen the card: the chart takes the room it is offered.
    bars->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bars->setFixedHeight(chartHeight);
    bars->setData(runsChart(history));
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

ThinBar *mixBar(qint64 n, qint64 top)
{
    auto *bar = new ThinBar([] { return Skins::current().accent.opacity(0.75); });
    bar->setObjectName(u"mix.bar"_s);
    bar->setFixedHeight(mixBarHeight);
    bar->setTrack([] { return Skins::current().raised; });
    bar->setFraction(top > 0 ? double(n) / double(top) : 0);
    return bar;
}

BarChart::Data runsChart(const QList<MachineDetail::Day> &days)
{
    constexpr double absent = std::numeric_limits<double>::quiet_NaN();
    BarChart::Data data;
    data.axis = false;
    data.gap = runsGap;
    data.radius = runsRadius;
    data.labels = QStringList(days.size());
    qint64 busiest = days.isEmpty() ? 0 : days.first().runs;
    for (const MachineDetail::Day &day : days)
        busiest = std::max(busiest, day.runs);
    data.top = double(busiest);
    BarChart::Series failed {u"failed"_s, [] { return Ink::pink(); }, {}, runsLeast};
    BarChart::Series done {u"done"_s, [] { return Skins::current().accent; }, {}, runsLeast, true};
    BarChart::Series idle {u"idle"_s, [] { return Skins::current().raised; }, {}, runsLeast, true};
    for (const MachineDetail::Day &day : days) {
        // In reals: the counts may be anything the service sends, negative or near 2^63.
        const bool ran = day.runs > 0;
        failed.values.append(double(day.failed));
        done.values.append(ran ? std::max(double(day.runs) - double(day.failed), 0.0) : absent);
        idle.values.append(ran ? absent : 0.0);
    }
    data.stacks = {failed, done, idle};
    return data;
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
