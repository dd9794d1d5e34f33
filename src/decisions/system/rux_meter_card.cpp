#include "decisions/system/rux_meter_card.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "core/bidi.h"
#include "core/device_region.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/numbers.h"
#include "core/plural.h"
#include "core/rux_day.h"
#include "core/rux_kind.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/system/loop_tiles.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/loop_metric.h"
#include "kit/skins.h"
#include "kit/sparse_labels.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace rux_meter_card {

constexpr int meterChartHeight = 120;

QString meterCount(std::optional<qint64> value)
{
    return Numbers::regionInteger(value.value_or(0), DeviceRegion::locale());
}

QString dayLabel(const QString &day)
{
    const QStringList pieces = day.split(u'-', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? day : pieces.last();
}

QList<LoopMetric *> windowTiles(const RuxMeter &meter, bool system2)
{
    const auto cost = [system2](const std::optional<RuxWindow> &window) -> std::optional<double> {
        if (!window)
            return std::nullopt;
        return system2 ? window->system2CostUsd : window->costUsd;
    };
    const Tone text = Skins::current().text;
    return {
        new LoopMetric(RuxKind::dollars(cost(meter.today)), L::t(u"היום"_s, u"Today"_s, u"Сегодня"_s), text),
        new LoopMetric(RuxKind::dollars(cost(meter.d7)), L::t(u"7 ימים"_s, u"7 days"_s, u"7 дней"_s), text),
        new LoopMetric(
            RuxKind::dollars(cost(meter.d30)), L::t(u"30 יום"_s, u"30 days"_s, u"30 дней"_s), text),
        new LoopMetric(RuxKind::dollars(cost(meter.all)),
            L::t(u"מאז המדידה"_s, u"Since measured"_s, u"С начала учёта"_s), text)};
}

QString callsLine(const std::optional<RuxWindow> &window, bool thirty)
{
    const qint64 callCount = window ? window->calls.value_or(0) : 0;
    const std::optional<qint64> tokenCount = window ? window->inputTokens : std::nullopt;
    const QString calls
        = Plural::text(callCount, meterCount(callCount), {.one = u"קריאה אחת"_s, .other = u"%1 קריאות"_s},
            {.one = u"%1 call"_s, .other = u"%1 calls"_s}, {.other = u"вызовов %1"_s});
    const QString tokens = Plural::text(tokenCount.value_or(0), RuxKind::tokens(tokenCount),
        {.one = u"טוקן אחד"_s, .other = u"%1 טוקנים"_s}, {.one = u"%1 token"_s, .other = u"%1 tokens"_s},
        {.other = u"токенов %1"_s});
    const QString figures = calls + u" · "_s + tokens;
    if (thirty)
        return L::t(u"30 יום: "_s, u"30 days: "_s, u"За 30 дней: "_s) + figures;
    return L::t(u"מאז המדידה: "_s, u"Since measured: "_s, u"С начала учёта: "_s) + figures;
}

} // namespace rux_meter_card

bool RuxMeterCard::system2(const LearningLoopPayload &data)
{
    return data.system && data.system->kind == u"system2"_s;
}

bool RuxMeterCard::usesRux(const LearningLoopPayload &data)
{
    return !(data.system && data.system->usesRux == false);
}

RuxMeterCard::Form RuxMeterCard::form(const LearningLoopPayload &data)
{
    if (!data.meter)
        return Form::None;
    if (system2(data))
        return Form::System2;
    return usesRux(data) ? Form::Rux : Form::None;
}

bool RuxMeterCard::hasAverageDay(const LearningLoopPayload &data)
{
    return data.meter && data.meter->perDay && data.meter->perDay->d7 && (system2(data) || usesRux(data));
}

std::optional<QString> RuxMeterCard::ofTheAverageDay(const LearningLoopPayload &data)
{
    if (!hasAverageDay(data) || system2(data))
        return std::nullopt;
    const RuxPerDay &d7 = *data.meter->perDay->d7;
    if (!d7.system2CostUsd || !(*d7.system2CostUsd > 0))
        return std::nullopt;
    const QString rux = RuxKind::dollars(d7.ruxCostUsd);
    const QString second = RuxKind::dollars(d7.system2CostUsd);
    return L::t(u"מהיום הממוצע: Rux "_s + rux + u" · System 2 "_s + second,
        u"Of the average day: Rux "_s + rux + u" · System 2 "_s + second,
        u"Из среднего дня: Rux "_s + rux + u" · System 2 "_s + second);
}

std::optional<QString> RuxMeterCard::system2Apart(const RuxMeter &meter)
{
    if (!meter.all || !meter.all->system2CostUsd || !(*meter.all->system2CostUsd > 0))
        return std::nullopt;
    const QString month = RuxKind::dollars(meter.d30 ? meter.d30->system2CostUsd : std::nullopt);
    const QString all = RuxKind::dollars(meter.all->system2CostUsd);
    return L::t(u"System 2 (Opus) בנפרד: "_s + month + u" ב-30 יום · "_s + all + u" מאז המדידה"_s,
        u"System 2 (Opus) apart: "_s + month + u" in 30 days · "_s + all + u" since measured"_s,
        u"System 2 (Opus) отдельно: "_s + month + u" за 30 дней · "_s + all + u" с начала учёта"_s);
}

QString RuxMeterCard::sinceLine(const RuxMeter &meter, Form form)
{
    if (meter.since)
        return L::t(u"נמדד מאז "_s, u"Measured since "_s, u"Измеряется с "_s)
            + Bidi::isolated(LoopText::date(meter.since), false);
    if (form == Form::System2)
        return L::t(u"עדיין אין החלטות מדודות."_s, u"No measured decisions yet."_s,
            u"Измеренных решений пока нет."_s);
    return L::t(
        u"עדיין אין קריאות מדודות."_s, u"No measured calls yet."_s, u"Измеренных вызовов пока нет."_s);
}

BarChart::Data RuxMeterCard::dailyCalls(const QList<RuxMeter::Day> &days)
{
    BarChart::Data data;
    BarChart::Series calls {
        L::t(u"קריאות"_s, u"Calls"_s, u"Вызовы"_s), [] { return Skins::current().accent; }, {}};
    QStringList labels;
    for (const RuxMeter::Day &day : days) {
        labels << rux_meter_card::dayLabel(day.day);
        calls.values << double(day.calls.value_or(0));
    }
    data.labels = SparseLabels::thinned(labels);
    data.chosenLabels = true;
    data.stacks = {calls};
    data.minStep = 1;
    data.height = rux_meter_card::meterChartHeight;
    data.spoken = L::t(u"קריאות Rux ב-14 הימים האחרונים"_s, u"Rux calls in the last 14 days"_s,
        u"Вызовы Rux за последние 14 дней"_s);
    return data;
}

bool RuxMeterCard::hasDailyChart(const RuxMeter &meter)
{
    return meter.days && std::any_of(meter.days->cbegin(), meter.days->cend(), [](const RuxMeter::Day &day) {
        return day.calls && *day.calls > 0;
    });
}

RuxMeterCard::RuxMeterCard(const LearningLoopPayload &data, QWidget *parent)
    : QWidget(parent)
{
    using namespace rux_meter_card;
    setObjectName(u"learning-loop.meter"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    auto *card = new Card;
    frame->addWidget(card);
    QVBoxLayout *lines = card->content();
    const bool second = system2(data);
    lines->addWidget(LoopLines::text(second
            ? L::t(u"שימוש ועלות ב-System 2"_s, u"System 2 usage and cost"_s,
                u"Использование и стоимость System 2"_s)
            : L::t(u"שימוש ועלות ב-Rux"_s, u"Rux usage and cost"_s, u"Использование и стоимость Rux"_s),
        TextStyle::headline(), &Skin::text));
    if (hasAverageDay(data)) {
        const RuxPerDays &perDay = *data.meter->perDay;
        const RuxPerDay &d7 = *perDay.d7;
        lines->addWidget(LoopTiles::grid(
            {new LoopMetric(RuxKind::dollars(d7.costUsd),
                 L::t(u"ליום, 7 ימים"_s, u"A day, 7 days"_s, u"В день, 7 дней"_s), Skins::current().accent),
                new LoopMetric(RuxKind::dollars(perDay.d30 ? perDay.d30->costUsd : std::nullopt),
                    L::t(u"ליום, 30 יום"_s, u"A day, 30 days"_s, u"В день, 30 дней"_s),
                    Skins::current().text),
                new LoopMetric(RuxDay::decisions((second ? d7.system2Calls : d7.calls).value_or(0)),
                    L::t(u"החלטות ביום"_s, u"Decisions a day"_s, u"Решений в день"_s),
                    Skins::current().text)},
            120, u"learning-loop.day-cost"_s));
        if (const std::optional<QString> split = ofTheAverageDay(data)) {
            QLabel *line = LoopLines::text(*split, TextStyle::caption(), &Skin::accent2);
            line->setObjectName(u"learning-loop.meter.average-split"_s);
            lines->addWidget(line);
        }
        lines->addWidget(
            LoopLines::text(Plural::text(d7.days.value_or(0),
                                {.one = u"ממוצע על פני היום המדוד היחיד מתוך 7 האחרונים."_s,
                                    .other = u"ממוצע על פני %1 הימים המדודים מתוך 7 האחרונים."_s},
                                {.one = u"Averaged over the %1 measured day of the last 7."_s,
                                    .other = u"Averaged over the %1 measured days of the last 7."_s},
                                {.one = u"Среднее за %1 измеренный день из последних 7."_s,
                                    .few = u"Среднее за %1 измеренных дня из последних 7."_s,
                                    .many = u"Среднее за %1 измеренных дней из последних 7."_s}),
                TextStyle::caption(), &Skin::faint));
        lines->addWidget(Divider::make());
    }
    const Form shown = form(data);
    if (shown == Form::None) {
        QLabel *none
            = LoopLines::text(L::t(u"המערכת הזו לא קוראת ל-Rux, ולכן אין לה עלות Rux."_s,
                                  u"This system makes no Rux calls, so it has no Rux cost."_s,
                                  u"Эта система не вызывает Rux, поэтому у неё нет затрат на Rux."_s),
                TextStyle::subheadline(), &Skin::dim);
        none->setObjectName(u"learning-loop.meter.none"_s);
        lines->addWidget(none);
        return;
    }
    const RuxMeter &meter = *data.meter;
    lines->addWidget(
        LoopTiles::grid(windowTiles(meter, shown == Form::System2), 120, u"learning-loop.meter.windows"_s));
    if (shown == Form::System2) {
        const qint64 today = meter.today ? meter.today->system2Calls.value_or(0) : 0;
        const QString all = meterCount(meter.all ? meter.all->system2Calls : std::nullopt);
        QLabel *line = LoopLines::text(
            Plural::text(today, meterCount(today),
                {.one = u"היום: החלטה אחת · מאז המדידה: "_s, .other = u"היום: %1 החלטות · מאז המדידה: "_s},
                {.one = u"Today: %1 decision · since measured: "_s,
                    .other = u"Today: %1 decisions · since measured: "_s},
                {.other = u"Сегодня решений: %1 · всего: "_s})
                + all,
            TextStyle::subheadline(), &Skin::text);
        line->setObjectName(u"learning-loop.meter.system2-calls"_s);
        lines->addWidget(line);
    } else {
        QLabel *month = LoopLines::text(callsLine(meter.d30, true), TextStyle::subheadline(), &Skin::text);
        month->setObjectName(u"learning-loop.meter.d30"_s);
        lines->addWidget(month);
        lines->addWidget(LoopLines::text(callsLine(meter.all, false), TextStyle::caption(), &Skin::dim));
        if (hasDailyChart(meter)) {
            auto *chart = new BarChart;
            chart->setObjectName(u"learning-loop.meter.chart"_s);
            chart->setData(dailyCalls(*meter.days));
            lines->addWidget(chart);
        }
        if (const std::optional<QString> apart = system2Apart(meter)) {
            QLabel *line = LoopLines::text(*apart, TextStyle::caption(), &Skin::accent2);
            line->setObjectName(u"learning-loop.meter.system2-apart"_s);
            lines->addWidget(line);
        }
        if (meter.costComplete == false) {
            QLabel *line
                = LoopLines::text(L::t(u"חלק מהקריאות לא דיווחו על טוקנים; העלות שלהן לא ידועה."_s,
                                      u"Some calls reported no tokens; their cost is unknown."_s,
                                      u"Часть вызовов не сообщила токены; их стоимость неизвестна."_s),
                    TextStyle::caption(), nullptr);
            Tint::text(line, Ink::amber());
            line->setObjectName(u"learning-loop.meter.incomplete"_s);
            lines->addWidget(line);
        }
    }
    QLabel *since = LoopLines::text(sinceLine(meter, shown), TextStyle::caption(), &Skin::faint);
    since->setObjectName(u"learning-loop.meter.since"_s);
    lines->addWidget(since);
}
