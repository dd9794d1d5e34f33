#include "connect/machines/machine_health.h"
#include "connect/machines/machine_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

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
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int diskBarHeight = 6;

using MachineParts::label;

using MachineParts::toned;

using MachineParts::row;

bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// "120GB free of 500GB", the figures as the agent wrote them. The Hebrew line starts with its
// own direction mark, or the leading figure would turn the whole line left to right.
QString freeSpace(const MachineDetail::Facts &facts)
{
    const QString text = facts.diskFreeGb.value_or(QString()) + u"GB "_s + L::t(u"פנוי מתוך"_s, u"free of"_s)
        + u' ' + facts.diskTotalGb.value_or(QString()) + u"GB"_s;
    return AccountParts::hebrew() ? Bidi::mark(true) + text : text;
}

QWidget *disk(const MachineDetail::Facts &facts, qint64 usedPct)
{
    auto *block = new QWidget;
    block->setObjectName(u"health.disk"_s);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins({});
    column->setSpacing(4);
    QHBoxLayout *head = row(column);
    head->addWidget(label(L::t(u"דיסק"_s, u"Disk"_s), TextStyle::caption(), &Skin::dim));
    head->addStretch(1);
    QLabel *free = label(freeSpace(facts), TextStyle::caption2(), &Skin::faint);
    free->setObjectName(u"health.free"_s);
    head->addWidget(free);
    column->addWidget(MachineSections::diskBar(usedPct));
    return block;
}

QWidget *figures(const MachineDetail::Facts &facts)
{
    auto *cells = new QWidget;
    cells->setObjectName(u"health.figures"_s);
    auto *line = new QHBoxLayout(cells);
    line->setContentsMargins({});
    line->setSpacing(0);
    const auto add = [line](QWidget *cell, const QString &name) {
        cell->setObjectName(name);
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(cell, 1); // equal shares whatever the texts' widths
    };
    if (filled(facts.battery))
        add(MachineSections::figure(*facts.battery + u'%', L::t(u"סוללה"_s, u"Battery"_s),
                MachineSections::batteryTone(*facts.battery)),
            u"health.battery"_s);
    if (filled(facts.load))
        add(MachineSections::figure(*facts.load, L::t(u"עומס"_s, u"Load"_s), Skins::current().accent),
            u"health.load"_s);
    if (facts.uptimeS && *facts.uptimeS >= 1)
        add(MachineSections::figure(
                Since::short_(*facts.uptimeS), L::t(u"פעיל"_s, u"Uptime"_s), Skins::current().accent2),
            u"health.uptime"_s);
    if (filled(facts.power))
        add(MachineSections::figure(Word::of(*facts.power), L::t(u"חשמל"_s, u"Power"_s), Ink::amber()),
            u"health.power"_s);
    if (line->count() == 0) {
        delete cells;
        return nullptr;
    }
    return cells;
}

// Tool names read left to right in every language, so the line keeps that direction.
QWidget *tools(const QStringList &names)
{
    QLabel *line = WrittenText::label(names.join(u" \u00B7 "_s), TextStyle::caption2(), &Skin::faint);
    line->setObjectName(u"health.tools"_s);
    line->setLayoutDirection(Qt::LeftToRight);
    line->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
    return line;
}

} // namespace

namespace MachineSections {

bool showsHealth(const MachineDetail::Device &device)
{
    if (!device.facts)
        return false;
    const MachineDetail::Facts &facts = *device.facts;
    return facts.usedPct() || facts.battery || facts.load || (facts.uptimeS && *facts.uptimeS > 0);
}

QWidget *health(const MachineDetail::Device &device)
{
    auto *card = new Card;
    card->setObjectName(u"health"_s);
    const MachineDetail::Facts facts = device.facts.value_or(MachineDetail::Facts {});
    QVBoxLayout *column = card->content();

    QHBoxLayout *head = row(column);
    head->addWidget(label(L::t(u"מצב המכונה"_s, u"Machine health"_s), TextStyle::headline(), &Skin::text));
    head->addStretch(1);
    if (facts.readAt && *facts.readAt > 0) {
        QLabel *age = label(Since::read(*facts.readAt), TextStyle::caption2(), &Skin::faint);
        age->setObjectName(u"health.read"_s);
        head->addWidget(age);
    }

    if (const std::optional<qint64> used = facts.usedPct())
        column->addWidget(disk(facts, *used));
    if (QWidget *cells = figures(facts))
        column->addWidget(cells);
    if (facts.tools && !facts.tools->isEmpty())
        column->addWidget(tools(*facts.tools));
    return card;
}

QWidget *figure(const QString &value, const QString &label, const Tone &tone)
{
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins({});
    column->setSpacing(2);
    QLabel *shown = toned(value, TextStyle::weighted(TextStyle::subheadline(), QFont::Bold), tone);
    shown->setObjectName(u"figure.value"_s);
    QLabel *named = ::label(label, TextStyle::caption2(), &Skin::dim);
    named->setObjectName(u"figure.label"_s);
    for (QLabel *line : {shown, named}) {
        line->setAlignment(Qt::AlignCenter);
        line->setMinimumWidth(0);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(line);
    }
    return cell;
}

Tone batteryTone(const QString &battery)
{
    // A whole decimal number: an optional sign, then ASCII digits only.
    qsizetype digitsFrom = battery.startsWith(u'+') || battery.startsWith(u'-') ? 1 : 0;
    bool whole = battery.size() > digitsFrom;
    for (qsizetype i = digitsFrom; whole && i < battery.size(); ++i)
        whole = battery[i] >= u'0' && battery[i] <= u'9';
    if (!whole)
        return Ink::green();
    if (battery.startsWith(u'-'))
        return Ink::pink(); // every negative whole number is below 20, however long
    bool fits = false;
    const qint64 level = battery.mid(digitsFrom).toLongLong(&fits);
    return fits && level < 20 ? Ink::pink() : Ink::green(); // too long to fit: far above 20
}

Tone diskTone(qint64 usedPct)
{
    if (usedPct >= 91)
        return Ink::pink();
    if (usedPct >= 76)
        return Ink::amber();
    return Ink::green();
}

ThinBar *diskBar(qint64 usedPct)
{
    auto *bar = new ThinBar([tone = diskTone(usedPct)] { return tone; });
    bar->setObjectName(u"health.bar"_s);
    bar->setFixedHeight(diskBarHeight);
    bar->setTrack([] { return Skins::current().raised; });
    bar->setFraction(double(usedPct) / 100);
    return bar;
}

} // namespace MachineSections
