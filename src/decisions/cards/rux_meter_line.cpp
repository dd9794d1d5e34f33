/*
 * Builds up to three rows of usage text from optional service figures and stacks them in one
 * widget. The row functions are static and return text only; an absent result means the
 * constructor adds no row. The 30-day row always has text, so the block is never blank. Rows that
 * are shown are also gathered, in the same order, into the accessible name.
 */
#include "decisions/cards/rux_meter_line.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "core/device_region.h"
#include "core/lang.h"
#include "core/plural.h"
#include "core/rux_day.h"
#include "core/rux_kind.h"
#include "decisions/cards/loop_lines.h"
#include "kit/ink.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

namespace rux_meter_line {

const QString dot = u" \u00B7 "_s;

// Groups digits by the device's region, not by the app's language.
QString grouped(qint64 count)
{
    return DeviceRegion::locale().toString(count);
}

} // namespace rux_meter_line

QString RuxMeterLine::decisionsADay(
    std::optional<double> count, const Plural::Forms &he, const Plural::Forms &en, const Plural::Forms &ru)
{
    // RuxDay writes one fraction digit below ten when the figure is not whole; a missing figure
    // reads "Not measured" with the plural words.
    const double x = count.value_or(std::nan(""));
    // The plural form depends on the fraction digits shown, so this must agree with the text
    // RuxDay wrote. 2.5 gives one digit, while 3 and 12.5 give none; a missing count is NaN here,
    // fails the finite test and gives none.
    const int fractionDigits = std::isfinite(x) && x != std::round(x) && x < 10 ? 1 : 0;
    return Plural::decimalText(x, fractionDigits, RuxDay::decisions(count), he, en, ru);
}

RuxMeterLine::RuxMeterLine(
    std::optional<RuxMeterBrief> meter, std::optional<RuxSavingsBrief> savings, bool system2, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"rux.meter-line"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(4);
    // Joined with line breaks at the end, so a row that is not shown is not spoken either.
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
    // The order of the tests matters: each one guards the dereference in the next.
    if (!meter || !meter->perDay || !meter->perDay->d7)
        return std::nullopt;
    const RuxPerDay &d7 = *meter->perDay->d7;
    const QString amount = RuxKind::dollars(d7.costUsd);
    // A missing count inside a present window becomes 0 here, so this row never reads "Not
    // measured". The Russian form puts the noun before the number, so one form fits any count.
    const QString count = decisionsADay((system2 ? d7.system2Calls : d7.calls).value_or(0),
        {.one = u"החלטה אחת"_s, .other = u"%1 החלטות"_s},
        {.one = u"%1 decision"_s, .other = u"%1 decisions"_s}, {.other = u"решений: %1"_s});
    return L::t(u"ממוצע ליום: "_s + amount + dot + count, u"Average a day: "_s + amount + dot + count,
        u"В среднем в день: "_s + amount + u" · "_s + count);
}

QString RuxMeterLine::thirtyRow(const std::optional<RuxMeterBrief> &meter, bool system2)
{
    using namespace rux_meter_line;
    // No meter and no 30-day window read the same. A window that holds a count of 0 does not come
    // here and is written with its zero.
    if (!meter || !meter->d30)
        return L::t(u"לא קוראת ל-Rux"_s, u"Makes no Rux calls"_s, u"Не вызывает Rux"_s);
    const RuxWindow &d30 = *meter->d30;
    // A System 2 system takes both cost and count from its own fields and counts decisions; the
    // branch after this one counts calls.
    if (system2) {
        const QString amount = RuxKind::dollars(d30.system2CostUsd);
        const qint64 calls = d30.system2Calls.value_or(0);
        // The raw count picks the form and the grouped text fills %1, so 1200 takes the plural and
        // reads "1,200 decisions" where the region groups with commas. The Hebrew singular spells
        // out "one" and has no %1.
        const QString count
            = Plural::text(calls, grouped(calls), {.one = u"החלטה אחת"_s, .other = u"%1 החלטות"_s},
                {.one = u"%1 decision"_s, .other = u"%1 decisions"_s}, {.other = u"решений: %1"_s});
        return L::t(u"System 2 ב-30 יום: "_s + amount + dot + count,
            u"System 2, 30 days: "_s + amount + dot + count,
            u"System 2 за 30 дней: "_s + amount + u" · "_s + count);
    }
    const QString amount = RuxKind::dollars(d30.costUsd);
    const qint64 calls = d30.calls.value_or(0);
    const QString count
        = Plural::text(calls, grouped(calls), {.one = u"קריאה אחת"_s, .other = u"%1 קריאות"_s},
            {.one = u"%1 call"_s, .other = u"%1 calls"_s}, {.other = u"вызовов: %1"_s});
    return L::t(u"Rux ב-30 יום: "_s + amount + dot + count, u"Rux, 30 days: "_s + amount + dot + count,
        u"Rux за 30 дней: "_s + amount + u" · "_s + count);
}

std::optional<QString> RuxMeterLine::savedRow(const std::optional<RuxSavingsBrief> &savings)
{
    using namespace rux_meter_line;
    if (!savings || !savings->d30)
        return std::nullopt;
    const std::optional<qint64> saved = savings->d30->savedTokens;
    // The form follows the exact count even when the text is shortened: 1,500,000 can be written
    // 1.5M. Russian needs three forms here because the noun follows the number: 1, 3 and 5 each
    // take a different one.
    const QString tokens = Plural::text(saved.value_or(0), RuxKind::tokens(saved),
        {.one = u"טוקן אחד"_s, .other = u"%1 טוקנים"_s}, {.one = u"%1 token"_s, .other = u"%1 tokens"_s},
        {.one = u"%1 токен"_s, .few = u"%1 токена"_s, .many = u"%1 токенов"_s});
    const QString amount = RuxKind::dollars(savings->d30->savedUsd);
    return L::t(u"נחסך ב-30 יום: "_s + tokens + u" · "_s + amount,
        u"Saved, 30 days: "_s + tokens + u" · "_s + amount,
        u"Сэкономлено за 30 дней: "_s + tokens + u" · "_s + amount);
}
