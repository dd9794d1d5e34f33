#include "decisions/cards/rux_meter_line.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/device_region.h"
#include "core/lang.h"
#include "core/rux_day.h"
#include "core/rux_kind.h"
#include "decisions/cards/loop_lines.h"
#include "kit/ink.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

namespace rux_meter_line {

const QString dot = u" \u00B7 "_s;

QString grouped(std::optional<qint64> count)
{
    return DeviceRegion::locale().toString(count.value_or(0));
}

} // namespace rux_meter_line

RuxMeterLine::RuxMeterLine(
    std::optional<RuxMeterBrief> meter, std::optional<RuxSavingsBrief> savings, bool system2, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"rux.meter-line"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(4);
    QStringList spoken;
    if (const std::optional<QString> day = dayRow(meter, system2)) {
        QLabel *row = LoopLines::text(*day, TextStyle::semibold(TextStyle::subheadline()), &Skin::text);
        row->setObjectName(u"learning-loops.day-cost"_s);
        column->addWidget(row);
        spoken << *day;
    }
    const QString thirty = thirtyRow(meter, system2);
    column->addWidget(LoopLines::text(thirty, TextStyle::caption(), &Skin::dim));
    spoken << thirty;
    if (const std::optional<QString> saved = savedRow(savings)) {
        column->addWidget(LoopLines::inked(*saved, TextStyle::semibold(TextStyle::caption()), Ink::green()));
        spoken << *saved;
    }
    setAccessibleName(spoken.join(u'\n'));
}

std::optional<QString> RuxMeterLine::dayRow(const std::optional<RuxMeterBrief> &meter, bool system2)
{
    using namespace rux_meter_line;
    if (!meter || !meter->perDay || !meter->perDay->d7)
        return std::nullopt;
    const RuxPerDay &d7 = *meter->perDay->d7;
    const QString amount = RuxKind::dollars(d7.costUsd);
    const QString count = RuxDay::decisions((system2 ? d7.system2Calls : d7.calls).value_or(0));
    return L::t(u"ממוצע ליום: "_s + amount + dot + count + u" החלטות"_s,
        u"Average a day: "_s + amount + dot + count + u" decisions"_s,
        u"В среднем в день: "_s + amount + u" · решений: "_s + count);
}

QString RuxMeterLine::thirtyRow(const std::optional<RuxMeterBrief> &meter, bool system2)
{
    using namespace rux_meter_line;
    if (!meter || !meter->d30)
        return L::t(u"לא קוראת ל-Rux"_s, u"Makes no Rux calls"_s, u"Не вызывает Rux"_s);
    const RuxWindow &d30 = *meter->d30;
    if (system2) {
        const QString amount = RuxKind::dollars(d30.system2CostUsd);
        const QString count = grouped(d30.system2Calls);
        return L::t(u"System 2 ב-30 יום: "_s + amount + dot + count + u" החלטות"_s,
            u"System 2, 30 days: "_s + amount + dot + count + u" decisions"_s,
            u"System 2 за 30 дней: "_s + amount + u" · решений: "_s + count);
    }
    const QString amount = RuxKind::dollars(d30.costUsd);
    const QString count = grouped(d30.calls);
    return L::t(u"Rux ב-30 יום: "_s + amount + dot + count + u" קריאות"_s,
        u"Rux, 30 days: "_s + amount + dot + count + u" calls"_s,
        u"Rux за 30 дней: "_s + amount + u" · вызовов: "_s + count);
}

std::optional<QString> RuxMeterLine::savedRow(const std::optional<RuxSavingsBrief> &savings)
{
    using namespace rux_meter_line;
    if (!savings || !savings->d30)
        return std::nullopt;
    const QString tokens = RuxKind::tokens(savings->d30->savedTokens);
    const QString amount = RuxKind::dollars(savings->d30->savedUsd);
    return L::t(u"נחסך ב-30 יום: "_s + tokens + u" טוקנים · "_s + amount,
        u"Saved, 30 days: "_s + tokens + u" tokens · "_s + amount,
        u"Сэкономлено за 30 дней: "_s + tokens + u" токенов · "_s + amount);
}
