/*
 * Turns an impact record and an optional meter into a card with figure tiles on top and one row
 * per affected place below. The constructor filters the places first and stops, hidden, when none
 * is left; otherwise it fills the tiles and hands the list to LazyRows, whose callback builds a
 * single row on request. Automation rows describe their own runs and failures, while rows of the
 * other kinds repeat the system's per-day figures. All input is read during construction, so new
 * data needs a new card.
 */
#include "decisions/system/rux_analytics_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/device_region.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/numbers.h"
#include "core/plural.h"
#include "core/rux_day.h"
#include "core/rux_kind.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/cards/rux_meter_line.h"
#include "decisions/cards/symbol_disc.h"
#include "decisions/system/loop_tiles.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/lazy_rows.h"
#include "kit/loop_metric.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace rux_analytics_card {

QString kindSymbol(const QString &kind)
{
    if (kind == u"machine")
        return u"iphone"_s;
    if (kind == u"plugin")
        return u"puzzlepiece.extension"_s;
    if (kind == u"process")
        return u"gearshape.2"_s;
    if (kind == u"procedure")
        return u"list.bullet.clipboard"_s;
    // Of the kinds that targets() lets through, only automation gets here. A kind added there
    // takes this symbol too until it has a test of its own above.
    return u"clock.arrow.circlepath"_s;
}

// The tile and the rows both take their number from here, so they agree on which count applies. A
// missing record and a missing count both come out as nullopt, which keeps "no data" apart from 0.
std::optional<double> perDayCalls(const std::optional<RuxPerDay> &perDay, bool system2)
{
    if (!perDay)
        return std::nullopt;
    return system2 ? perDay->system2Calls : perDay->calls;
}

// The per-day figures belong to the system that feeds the place, not to the place itself, so every
// row that is not an automation shows the same figures line.
QWidget *targetRow(
    const RuxImpact::Affect &affect, const std::optional<RuxPerDay> &perDay, bool system2, int badge)
{
    auto *row = new QWidget;
    // The kind is part of the name, so a plugin and a process with the same id still get different
    // names.
    row->setObjectName(u"learning-loop.analytics."_s + affect.kind + u'.' + affect.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(12);
    layout->addWidget(new SymbolDisc(
                          kindSymbol(affect.kind), QFontInfo(TextStyle::subheadline()).pixelSize(),
                          [] { return Skins::current().accent; }, badge),
        0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    // Collects the row's texts in the order shown and becomes its accessible name at the end. A
    // line added to the row has to be added here too, or it is missing from that name.
    QStringList spoken;
    const QString name = LoopText::autoDirection(affect.title.value_or(affect.id));
    column->addWidget(LoopLines::text(name, TextStyle::semibold(TextStyle::subheadline()), &Skin::text));
    spoken << name;
    const QFont caption = TextStyle::caption();
    if (affect.kind == u"automation") {
        // An automation that does not say whether it is enabled is shown as off.
        const bool on = affect.enabled.value_or(false);
        const QString word
            = on ? L::t(u"פעילה"_s, u"On"_s, u"Вкл."_s) : L::t(u"כבויה"_s, u"Off"_s, u"Выкл."_s);
        QLabel *state = LoopLines::text(word, TextStyle::semibold(caption), on ? nullptr : &Skin::dim);
        if (on)
            Tint::text(state, Ink::green());
        column->addWidget(state);
        spoken << word;
        const RuxAnalyticsCard::RunLine run = RuxAnalyticsCard::runLine(affect);
        QLabel *runLabel = LoopLines::text(run.text, caption, run.amber ? nullptr : &Skin::dim);
        if (run.amber)
            Tint::text(runLabel, Ink::amber());
        runLabel->setObjectName(u"learning-loop.analytics.run"_s);
        column->addWidget(runLabel);
        spoken << run.text;
        if (affect.nextRunAt && !affect.nextRunAt->isEmpty()) {
            // The date is isolated so that its digits and separators keep their own order inside
            // the right-to-left Hebrew sentence.
            const QString next = L::t(u"ההרצה הבאה: "_s, u"Next run: "_s, u"Следующий запуск: "_s)
                + Bidi::isolated(LoopText::date(affect.nextRunAt), false);
            column->addWidget(LoopLines::text(next, caption, &Skin::dim));
            spoken << next;
        }
        if (const std::optional<QString> failures = RuxAnalyticsCard::failuresLine(affect)) {
            QLabel *line = LoopLines::text(*failures, TextStyle::semibold(caption), nullptr);
            Tint::text(line, Ink::amber());
            line->setObjectName(u"learning-loop.analytics.failures"_s);
            column->addWidget(line);
            spoken << *failures;
        }
    } else {
        // Each form ends with its own separator, so the cost can follow directly: 12 decisions
        // give "12 decisions a day · ", then the cost, then " a day". Russian puts the number
        // after the noun, so one form fits all counts.
        const QString decisions = RuxMeterLine::decisionsADay(perDayCalls(perDay, system2),
            {.one = u"החלטה אחת ביום · "_s, .other = u"%1 החלטות ביום · "_s},
            {.one = u"%1 decision a day · "_s, .other = u"%1 decisions a day · "_s},
            {.other = u"Решений в день: %1 · "_s});
        const QString cost = RuxKind::dollars(perDay ? perDay->costUsd : std::nullopt);
        const QString line = decisions + cost + L::t(u" ליום"_s, u" a day"_s, u" в день"_s);
        QLabel *label = LoopLines::text(line, caption, &Skin::dim);
        label->setObjectName(u"learning-loop.analytics.figures"_s);
        column->addWidget(label);
        spoken << line;
    }
    layout->addLayout(column, 1);
    row->setAccessibleName(spoken.join(u", "_s));
    return row;
}

} // namespace rux_analytics_card

QList<RuxImpact::Affect> RuxAnalyticsCard::targets(const RuxImpact &impact)
{
    QList<RuxImpact::Affect> out;
    for (const RuxImpact::Affect &affect : impact.affects) {
        // Other kinds are dropped here, so the card stays hidden when an impact holds nothing but
        // those. Order and repeated entries are kept as they came.
        if (affect.kind == u"machine" || affect.kind == u"plugin" || affect.kind == u"process"
            || affect.kind == u"procedure" || affect.kind == u"automation")
            out << affect;
    }
    return out;
}

QString RuxAnalyticsCard::outcome(const std::optional<QString> &status)
{
    if (!status)
        return LoopText::unknown();
    if (*status == u"ok")
        return L::t(u"הצליחה"_s, u"succeeded"_s, u"успешно"_s);
    if (*status == u"error")
        return L::t(u"נכשלה"_s, u"failed"_s, u"ошибка"_s);
    if (*status == u"blocked")
        return L::t(u"נחסמה"_s, u"blocked"_s, u"заблокирован"_s);
    // A status word without a translation is shown as received, so a new one from the service
    // stays visible.
    return *status;
}

RuxAnalyticsCard::RunLine RuxAnalyticsCard::runLine(const RuxImpact::Affect &automation)
{
    // A recorded run takes precedence over the source, so a cron automation with a run date shows
    // that run and not its schedule. The status "error" gives "failed" in amber. An absent status
    // is amber as well, since an empty optional never equals "ok", and its word is the unknown
    // text.
    if (automation.lastRunAt && !automation.lastRunAt->isEmpty())
        return {L::t(u"הרצה אחרונה: "_s, u"Last run: "_s, u"Последний запуск: "_s)
                + Bidi::isolated(LoopText::date(automation.lastRunAt), false) + u" · "_s
                + outcome(automation.lastStatus),
            automation.lastStatus != u"ok"_s};
    // Reached only without a run date. The schedule stands in for the missing run, and the line is
    // not amber because nothing has been reported as failed.
    if (automation.source == u"cron"_s)
        return {L::t(u"רצה מ-cron: "_s, u"Runs from cron: "_s, u"Запускается из cron: "_s)
                + Bidi::isolated(automation.schedule.value_or(QString()), false),
            false};
    return {L::t(u"עוד לא רצה דרך המתזמן"_s, u"Has not run through the scheduler yet"_s,
                u"Ещё не запускалась планировщиком"_s),
        false};
}

std::optional<QString> RuxAnalyticsCard::failuresLine(const RuxImpact::Affect &automation)
{
    // Absent, zero and negative counts all give no line, so the caller needs no check of its own
    // before showing the result.
    if (!automation.failures || *automation.failures < 1)
        return std::nullopt;
    return Plural::text(*automation.failures, {.one = u"כשלון אחד ברצף"_s, .other = u"%1 כשלונות ברצף"_s},
        {.one = u"%1 failure in a row"_s, .other = u"%1 failures in a row"_s},
        {.other = u"Неудач подряд: %1"_s});
}

QString RuxAnalyticsCard::decisions7d(const std::optional<RuxMeter> &meter, bool system2)
{
    if (!meter || !meter->d7)
        return LoopText::unknown();
    const std::optional<qint64> calls = system2 ? meter->d7->system2Calls : meter->d7->calls;
    // A missing window has already returned the unknown text. Within a window that is there, a
    // missing count reads as 0.
    return Numbers::regionInteger(calls.value_or(0), DeviceRegion::locale());
}

RuxAnalyticsCard::RuxAnalyticsCard(
    const RuxImpact &impact, const std::optional<RuxMeter> &meter, bool system2, int badge, QWidget *parent)
    : QWidget(parent)
{
    using namespace rux_analytics_card;
    setObjectName(u"learning-loop.analytics"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    const QList<RuxImpact::Affect> places = targets(impact);
    // The explicit hide() keeps the widget hidden when its parent is shown later, and a layout
    // then gives it no room. No card is built in this case.
    if (places.isEmpty()) {
        hide();
        return;
    }
    auto *card = new Card;
    frame->addWidget(card);
    QVBoxLayout *lines = card->content();
    lines->addWidget(LoopLines::text(L::t(u"על מה היא משפיעה, במספרים"_s, u"What it affects, in numbers"_s,
                                         u"На что она влияет, в цифрах"_s),
        TextStyle::headline(), &Skin::text));
    lines->addWidget(
        LoopLines::text(L::t(u"כל מה שהמערכת מזינה, עם הנתונים שלה מ-7 הימים האחרונים."_s,
                            u"Everything the system feeds, with its own data from the last 7 days."_s,
                            u"Всё, что питает система, с её данными за последние 7 дней."_s),
            TextStyle::caption(), &Skin::dim));
    // A missing meter, a missing per-day part and a missing 7-day entry all end as one nullopt, so
    // the tiles and rows below test a single optional.
    const std::optional<RuxPerDay> perDay = meter && meter->perDay ? meter->perDay->d7 : std::nullopt;
    QList<LoopMetric *> tiles {
        new LoopMetric(decisions7d(meter, system2),
            L::t(u"החלטות, 7 ימים"_s, u"Decisions, 7 days"_s, u"Решений, 7 дней"_s), Skins::current().accent),
        new LoopMetric(RuxDay::decisions(perDayCalls(perDay, system2)),
            L::t(u"החלטות ביום"_s, u"Decisions a day"_s, u"Решений в день"_s), Skins::current().text),
        new LoopMetric(RuxKind::dollars(perDay ? perDay->costUsd : std::nullopt),
            L::t(u"עלות ליום"_s, u"Cost a day"_s, u"Затраты в день"_s), Skins::current().text)};
    // The fourth tile appears only for a saving above zero; an absent, zero or negative amount
    // leaves three tiles.
    if (perDay && perDay->savedUsd && *perDay->savedUsd > 0)
        tiles << new LoopMetric(RuxKind::dollars(perDay->savedUsd),
            L::t(u"נחסך ביום"_s, u"Saved a day"_s, u"Экономия в день"_s), Ink::green());
    lines->addWidget(LoopTiles::grid(tiles, 120, u"learning-loop.analytics.tiles"_s));
    // A system may feed thousands: only the rows in sight are made, each under its divider.
    auto held = std::make_shared<const QList<RuxImpact::Affect>>(places);
    auto *rows = new LazyRows;
    rows->setObjectName(u"learning-loop.analytics-rows"_s);
    rows->setFirstGuess(64);
    // The list is fixed for the life of the card, so a row's position can serve as its key and its
    // hash. Two entries with the same kind and id still get separate keys.
    QList<LazyRows::Row> keys;
    keys.reserve(held->size());
    for (int row = 0; row < int(held->size()); ++row)
        keys.append({QString::number(row), qHash(row), {}});
    // The callback runs after the constructor has returned, so it owns what it needs: a share of
    // the list and copies of the figures. It must not capture the constructor's references or
    // locals by reference.
    rows->setRows(std::move(keys), [held, perDay, system2, badge](int row) {
        auto *block = new QWidget;
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins({});
        column->setSpacing(8);
        // The divider stands above its row, so the first one separates the rows from the tiles.
        column->addWidget(Divider::make());
        column->addWidget(targetRow(held->at(row), perDay, system2, badge));
        return block;
    });
    lines->addWidget(rows);
}
