/*
 * Builds a page of cards from one Benchmark record, once, in the constructor: summary, chart,
 * goals and failures, top to bottom. The helper functions take the record or a part of it and
 * return a finished text, chart data or widget; goalCard calls modelRow for its models, and
 * modelRow calls modelDetail. Missing figures reach BenchText as empty optionals and come back as
 * a dash, 0 or an empty text, while missing lists fall back to empty ones. The page holds its own
 * copy of the record, so newer figures need a new page.
 */
#include "plugins/benchmark/benchmark_detail_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/plural.h"
#include "core/rux_perf.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/figure_grid.h"
#include "kit/ink.h"
#include "kit/lazy_rows.h"
#include "kit/loop_metric.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/sparse_labels.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "net/screen.h"
#include "plugins/benchmark/bench_text.h"
#include "plugins/benchmark/benchmark_tracker_view.h"
#include "plugins/parts/health_watcher_view_parts.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int detailTileWidth = 120;
constexpr int goalTileWidth = 100;
constexpr int detailChartHeight = 150;
// A failure's detail shows two lines; far more text than that is cut before it is laid out.
constexpr int detailCut = 400;

using WatcherParts::role;

// The tone is a pointer to a Skin member, so callers name a role of the skin and not a colour. The
// object name is set only when one is given.
QLabel *detailPlainText(const QString &text, const QFont &font, Tone Skin::*tone, const QString &name = {})
{
    QLabel *label = WatcherParts::plain(text, font, role(tone));
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

Card *detailSection(const QString &id)
{
    Card *card = WatcherParts::card();
    card->setObjectName(id);
    return card;
}

} // namespace

BenchmarkDetailView::BenchmarkDetailView(Benchmark bench, QWidget *parent)
    : QWidget(parent)
    , m_bench(std::move(bench))
    , m_screen(new Screen(this))
{
    setObjectName(u"page.benchmark"_s);
    m_screen->setTitle(m_bench.name());
    auto *content = new QWidget;
    QVBoxLayout *page = WatcherParts::column(content, 12);
    page->addWidget(summary(m_bench));
    // No chart card is made when chartData finds no attempted day; absent daily data counts as an
    // empty list.
    if (const std::optional<BarChart::Data> data
        = chartData(m_bench.daily.value_or(QList<Benchmark::Day>()))) {
        Card *chart = detailSection(u"benchmark.chart"_s);
        chart->add(detailPlainText(L::t(u"הצלחה לפי יום"_s, u"Success by day"_s, u"Успех по дням"_s),
            TextStyle::headline(), &Skin::text));
        chart->add(detailPlainText(L::t(u"14 הימים האחרונים, אחוז הניסיונות שהגיעו לתוצאה."_s,
                                       u"The last 14 days, the share of attempts that reached the result."_s,
                                       u"Последние 14 дней, доля попыток с результатом."_s),
            TextStyle::caption(), &Skin::dim));
        auto *bars = new BarChart;
        bars->setObjectName(u"benchmark.chart.bars"_s);
        // The values are already percentages from 0 to 100, so a tick is rounded and not
        // multiplied: 50 gives 50%.
        bars->setTickText([](double value) { return QString::number(qRound(value)) + u'%'; });
        bars->setData(*data);
        bars->setAccessibleName(data->spoken);
        chart->add(bars);
        page->addWidget(chart);
    }
    // A benchmark may have many goals: only those near the screen are made.
    const QList<Benchmark::Goal> goals = m_bench.goals.value_or(QList<Benchmark::Goal>());
    if (!goals.isEmpty()) {
        auto *cards = new LazyRows;
        cards->setObjectName(u"benchmark.goals"_s);
        cards->setSpacing(12);
        cards->setFirstGuess(260);
        QList<LazyRows::Row> rows;
        for (qsizetype k = 0; k < goals.size(); ++k) {
            const Benchmark::Goal &goal = goals[k];
            // The builder runs when the row is wanted, after this loop is over, so it captures the
            // goal by copy. Mixing the index into the hash keeps two goals with the same id apart:
            // equal id hashes combined with 0 and 1 differ.
            rows.append({u"goal."_s + goal.id, size_t(qHash(goal.id) ^ size_t(k)),
                [goal] { return goalCard(goal); }});
        }
        cards->setRows(std::move(rows));
        page->addWidget(cards);
    }
    // Added even with no failures, since the card then says so.
    page->addWidget(failures(m_bench));
    page->addStretch(1);
    m_screen->setContent(content);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
}

QString BenchmarkDetailView::timedNote(const Benchmark &bench)
{
    // The successes' word agrees with their number, the one it follows.
    const QString timed = BenchText::count(bench.timed);
    const QString level = BenchText::levelNote(bench.level);
    // The timed count is already spliced into the pattern, so only %1, the successes, is left to
    // fill: 1 timed of 1 gives "Time measured on 1 of 1 success." Russian needs no few or many
    // form here, because the genitive after its preposition is the same for 2 and 5.
    return Plural::text(bench.ok.value_or(0), BenchText::count(bench.ok),
               {.one = u"הזמן נמדד על "_s + timed + u" מתוך ההצלחה האחת. "_s,
                   .other = u"הזמן נמדד על "_s + timed + u" מתוך %1 ההצלחות. "_s},
               {.one = u"Time measured on "_s + timed + u" of %1 success. "_s,
                   .other = u"Time measured on "_s + timed + u" of %1 successes. "_s},
               {.one = u"Время измерено на "_s + timed + u" из %1 успеха. "_s,
                   .other = u"Время измерено на "_s + timed + u" из %1 успехов. "_s})
        + level + u"."_s;
}

QString BenchmarkDetailView::costNote(const Benchmark &bench)
{
    // The API total decides whether there is anything to say. With it but without a Max total the
    // sentence still stands, with a dash for Max, and an absent priced count is written as 0.
    if (!bench.apiUsd)
        return L::t(
            u"עוד אין ניסיונות עם מחיר."_s, u"No priced attempts yet."_s, u"Пока нет попыток с ценой."_s);
    const QString api = BenchText::usd(bench.apiUsd);
    const QString max = BenchText::usd(bench.maxUsd);
    const QString priced = Plural::text(bench.priced.value_or(0), BenchText::count(bench.priced),
        {.one = u"ניסיון אחד עם מחיר"_s, .other = u"%1 ניסיונות עם מחיר"_s},
        {.one = u"%1 priced attempt"_s, .other = u"%1 priced attempts"_s},
        {.one = u"%1 попытке с ценой"_s, .other = u"%1 попыткам с ценой"_s});
    // The twentieth is fixed wording and is not worked out from the two totals, which come from
    // the record as they are; if that share changes, the text has to change in all three
    // languages.
    return L::t(u"סה״כ "_s + api + u" לפי מחירי API, "_s + max + u" בפועל בחשבון Max, על "_s + priced
            + u". ב-Max קריאה ל-Claude עולה חלק עשרים מהמחיר ב-API; Rux משולם במלואו."_s,
        u"Total "_s + api + u" at API prices, "_s + max + u" real on the Max account, over "_s + priced
            + u". On Max a Claude call costs a twentieth of its API price; Rux is billed in full."_s,
        u"Всего "_s + api + u" по ценам API, "_s + max + u" реально на Max, по "_s + priced
            + u". На Max вызов Claude стоит двадцатую часть цены API; Rux оплачивается полностью."_s);
}

std::optional<QString> BenchmarkDetailView::stepsLine(const Benchmark &bench)
{
    // Zero attempts are treated like absent steps. Past this check attempts holds a value of at
    // least 1, which the dereference below relies on.
    if (!bench.steps || bench.steps->attempts.value_or(0) < 1)
        return std::nullopt;
    const QString rate = BenchText::percent(bench.steps->successRate);
    const QString time = BenchText::seconds(bench.steps->medianS);
    // Here the Russian noun follows its number directly, so it needs three forms, as for 1, 2 and
    // 5 steps. An absent rate or median leaves the sentence in place with a dash.
    return Plural::text(*bench.steps->attempts, BenchText::count(bench.steps->attempts),
               {.one = u"בנוסף צעד בודד אחד: "_s, .other = u"בנוסף %1 צעדים בודדים: "_s},
               {.one = u"Plus %1 single step: "_s, .other = u"Plus %1 single steps: "_s},
               {.one = u"Плюс %1 отдельный шаг: "_s,
                   .few = u"Плюс %1 отдельных шага: "_s,
                   .many = u"Плюс %1 отдельных шагов: "_s})
        + L::t(rate + u" הצלחה, "_s + time + u" לצעד"_s, rate + u" success, "_s + time + u" a step"_s,
            rate + u" успеха, "_s + time + u" на шаг"_s);
}

std::optional<BarChart::Data> BenchmarkDetailView::chartData(const QList<Benchmark::Day> &days)
{
    // One attempted day is enough for a chart, even if that day has no usable rate; an empty list
    // gives none.
    const bool attempted = std::any_of(
        days.begin(), days.end(), [](const Benchmark::Day &day) { return day.attempts.value_or(0) > 0; });
    if (!attempted)
        return std::nullopt;
    BarChart::Data data;
    BarChart::Series rates;
    rates.name = BenchText::success();
    rates.tone = [] { return Ink::green(); };
    QList<bool> green;
    QStringList labels;
    for (const Benchmark::Day &day : days) {
        labels.append(RuxPerf::dayOf(day.day));
        // An attempted day also needs a finite rate. 5 attempts at 0.92 give a bar of 92; 0
        // attempts give NaN, which keeps the day's place, so labels, values and green each get one
        // entry per day.
        const bool bar = day.attempts.value_or(0) >= 1 && day.successRate && std::isfinite(*day.successRate);
        // A rate outside 0…1 is held to the axis; no bar stands for a day without one.
        rates.values.append(bar ? std::clamp(*day.successRate, 0.0, 1.0) * 100 : qQNaN());
        // Tested on the rate as it came, before the clamp; bar is tested first, as successRate may
        // be empty. The 0.9 is the limit successTone uses, so the bars and the tiles agree on what
        // is green.
        green.append(bar && *day.successRate >= 0.9);
    }
    // Holds its own copy of the flags, because the chart can ask for tones only after this
    // function has returned. An index past the list is amber.
    rates.toneAt
        = [green](qsizetype k) { return k < green.size() && green[k] ? Ink::green() : Ink::amber(); };
    data.labels = SparseLabels::thinned(labels);
    data.chosenLabels = true;
    data.stacks.append(rates);
    data.marks = QList<double> {0, 50, 100};
    data.radius = 3;
    data.height = detailChartHeight;
    // The 14 days are wording: the loop above plots as many days as it is given.
    data.spoken = L::t(u"הצלחה לפי יום, 14 הימים האחרונים"_s, u"Success by day, last 14 days"_s,
        u"Успех по дням, последние 14 дней"_s);
    return data;
}

QWidget *BenchmarkDetailView::summary(const Benchmark &bench)
{
    Card *card = detailSection(u"benchmark.summary"_s);
    if (bench.what && !bench.what->isEmpty())
        card->add(detailPlainText(
            Bidi::isolatedByHebrew(*bench.what), TextStyle::subheadline(), &Skin::text, u"benchmark.what"_s));
    // Either a missing week or a week without a rate leaves this empty, and its tile then shows a
    // dash in the dim tone.
    const std::optional<double> week = bench.week ? bench.week->successRate : std::nullopt;
    const QString median = L::t(u" (חציון)"_s, u" (median)"_s, u" (медиана)"_s);
    // The figures come from the record ready made: the failure rate is not computed as one minus
    // the success rate, and the medians are not derived here.
    auto *grid = new FigureGrid(
        {new LoopMetric(
             BenchText::percent(bench.successRate), BenchText::success(), successTone(bench.successRate)),
            new LoopMetric(BenchText::percent(bench.failureRate), BenchText::failure(), Ink::pink()),
            new LoopMetric(
                BenchText::seconds(bench.medianS), BenchText::time() + median, Skins::current().text),
            new LoopMetric(BenchText::seconds(bench.p90S),
                L::t(u"90% מסתיימים תוך"_s, u"90% finish within"_s, u"90% укладываются в"_s),
                Skins::current().text),
            new LoopMetric(BenchText::count(bench.attempts), BenchText::attempts(), Skins::current().text),
            new LoopMetric(BenchText::percent(week),
                L::t(u"הצלחה ב-7 הימים האחרונים"_s, u"Success, last 7 days"_s, u"Успех за 7 дней"_s),
                successTone(week)),
            new LoopMetric(BenchText::usd(bench.apiPerResult),
                L::t(u"עלות API לתוצאה"_s, u"API cost per result"_s, u"Цена API за результат"_s),
                Skins::current().accent),
            new LoopMetric(BenchText::usd(bench.maxPerResult),
                L::t(u"עלות בפועל ב-Max לתוצאה"_s, u"Real cost on Max per result"_s,
                    u"Реально на Max за результат"_s),
                Ink::green())},
        detailTileWidth, 14, Qt::AlignTop); // a tile fills its column, so its caption wraps as measured
    grid->setObjectName(u"benchmark.tiles"_s);
    card->add(grid);
    // An absent rate is drawn like 0, a bar with no fill; the success tile above shows a dash, so
    // the two cases can still be told apart.
    card->add(new RateBar(bench.successRate.value_or(0)));
    card->add(detailPlainText(timedNote(bench), TextStyle::caption(), &Skin::dim, u"benchmark.timed"_s));
    card->add(detailPlainText(costNote(bench), TextStyle::caption(), &Skin::dim, u"benchmark.cost"_s));
    if (const std::optional<QString> steps = stepsLine(bench))
        card->add(detailPlainText(*steps, TextStyle::caption(), &Skin::dim, u"benchmark.steps"_s));
    return card;
}

QWidget *BenchmarkDetailView::goalCard(const Benchmark::Goal &goal)
{
    Card *card = detailSection(u"benchmark.goal."_s + goal.id);
    auto *head = WatcherParts::row(8);
    head->addWidget(detailPlainText(Bidi::isolatedByHebrew(goal.label.value_or(goal.id)),
                        TextStyle::headline(), &Skin::text, u"benchmark.goal.name"_s),
        1);
    head->addSpacing(8);
    // Same rule as BenchText::levelNote: only the exact text "step" counts as a step, and an
    // absent or unknown level is shown as a result.
    const bool step = goal.level && *goal.level == u"step"_s;
    auto *pill
        = new Pill(step ? L::t(u"צעד"_s, u"Step"_s, u"Шаг"_s) : L::t(u"תוצאה"_s, u"Result"_s, u"Результат"_s),
            step ? Skins::current().accent2 : Skins::current().accent);
    pill->setObjectName(u"benchmark.goal.level"_s);
    // Maximum stops the pill from growing past its size hint, so the spare width goes to the name,
    // which has the stretch.
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    head->addWidget(pill, 0, Qt::AlignTop);
    card->content()->addLayout(head);
    auto *grid = new FigureGrid(
        {new LoopMetric(
             BenchText::percent(goal.successRate), BenchText::success(), successTone(goal.successRate)),
            new LoopMetric(BenchText::seconds(goal.medianS), BenchText::time(), Skins::current().text),
            new LoopMetric(BenchText::count(goal.attempts), BenchText::attempts(), Skins::current().text)},
        goalTileWidth, 12, Qt::AlignTop); // a tile fills its column, so its caption wraps as measured
    card->add(grid);
    card->add(new RateBar(goal.successRate.value_or(0)));
    if (const std::optional<QString> cost = BenchText::costLine(goal.apiPerResult, goal.maxPerResult))
        card->add(detailPlainText(
            *cost, TextStyle::semibold(TextStyle::caption()), &Skin::text, u"benchmark.goal.cost"_s));
    // The date is fixed wording, shown whenever the median is absent; the goal's attempts are not
    // looked at.
    if (!goal.medianS)
        card->add(
            detailPlainText(L::t(u"הזמן עד התוצאה נמדד מ-7 באוקטובר, מכל ניסיון חדש."_s,
                                u"Time to the result is measured from 7 Oct, on every new attempt."_s,
                                u"Время до результата измеряется с 7 октября, на каждой новой попытке."_s),
                TextStyle::caption(), &Skin::dim, u"benchmark.goal.untimed"_s));
    // Below one attempt the line is left out, and the test also guards the dereference that
    // follows. 9 attempts at 0.889 give "Last 7 days: 9 attempts, 88.9% success".
    if (goal.week && goal.week->attempts.value_or(0) >= 1) {
        const QString rate = BenchText::percent(goal.week->successRate);
        const QString attempts = Plural::text(*goal.week->attempts, BenchText::count(goal.week->attempts),
            {.one = u"7 ימים אחרונים: ניסיון אחד, "_s, .other = u"7 ימים אחרונים: %1 ניסיונות, "_s},
            {.one = u"Last 7 days: %1 attempt, "_s, .other = u"Last 7 days: %1 attempts, "_s},
            {.one = u"За 7 дней: %1 попытка, "_s,
                .few = u"За 7 дней: %1 попытки, "_s,
                .many = u"За 7 дней: %1 попыток, "_s});
        card->add(detailPlainText(attempts + rate + L::t(u" הצלחה"_s, u" success"_s, u" успеха"_s),
            TextStyle::caption(), &Skin::dim, u"benchmark.goal.week"_s));
    }
    const QList<Benchmark::ModelRow> models = goal.models.value_or(QList<Benchmark::ModelRow>());
    if (!models.isEmpty()) {
        card->add(Divider::make());
        card->add(detailPlainText(L::t(u"לפי מודל"_s, u"By model"_s, u"По моделям"_s),
            TextStyle::semibold(TextStyle::subheadline()), &Skin::text, u"benchmark.goal.models"_s));
        for (const Benchmark::ModelRow &row : models)
            card->add(modelRow(row));
    }
    return card;
}

QString BenchmarkDetailView::modelDetail(const Benchmark::ModelRow &row)
{
    // In a line of text a missing median is put in words where a tile would show a dash. The cost
    // part depends on the API price alone: without it the separator goes too, so 3 attempts with
    // neither value read "3 attempts · Time not measured yet".
    const QString time = row.medianS ? BenchText::seconds(row.medianS) : BenchText::untimed();
    const QString cost = row.apiPerResult ? u" · "_s + BenchText::usd(row.apiPerResult) + u" API / "_s
            + BenchText::usd(row.maxPerResult) + u" Max"_s
                                          : QString();
    return BenchText::count(row.attempts) + L::t(u" ניסיונות · "_s, u" attempts · "_s, u" попыток · "_s)
        + time + cost;
}

QWidget *BenchmarkDetailView::modelRow(const Benchmark::ModelRow &row)
{
    auto *group = new QWidget;
    group->setObjectName(u"benchmark.model."_s + row.id);
    QVBoxLayout *column = WatcherParts::column(group, 4);
    auto *line = WatcherParts::row(8);
    // The name is isolated as left-to-right whatever the app's language; the id stands in for a
    // missing label.
    const QString name = Bidi::isolated(row.label.value_or(row.id), false);
    StyledLabel *label = WatcherParts::rich(name, TextStyle::subheadline(), role(&Skin::text), 2);
    line->addWidget(label, 1);
    line->addSpacing(8);
    const QString rate = BenchText::percent(row.successRate);
    QLabel *figure = WatcherParts::tag(rate, TextStyle::semibold(TextStyle::subheadline()),
        WatcherParts::fixed(successTone(row.successRate)));
    figure->setObjectName(u"benchmark.model.rate"_s);
    line->addWidget(figure, 0, Qt::AlignTop);
    column->addLayout(line);
    const QString detail = modelDetail(row);
    column->addWidget(detailPlainText(detail, TextStyle::caption(), &Skin::dim, u"benchmark.model.detail"_s));
    column->addWidget(new RateBar(row.successRate.value_or(0)));
    group->setAccessibleName(name + u", "_s + rate + u", "_s + detail);
    return group;
}

QWidget *BenchmarkDetailView::failures(const Benchmark &bench)
{
    Card *card = detailSection(u"benchmark.failures"_s);
    card->add(detailPlainText(L::t(u"הכישלונות האחרונים"_s, u"Latest failures"_s, u"Последние сбои"_s),
        TextStyle::headline(), &Skin::text));
    const QList<Benchmark::Failure> list = bench.failures.value_or(QList<Benchmark::Failure>());
    if (list.isEmpty()) {
        card->add(detailPlainText(L::t(u"אין כישלונות."_s, u"No failures."_s, u"Сбоев нет."_s),
            TextStyle::subheadline(), &Skin::dim, u"benchmark.failures.none"_s));
        return card;
    }
    for (qsizetype k = 0; k < list.size(); ++k) {
        const Benchmark::Failure &failure = list[k];
        auto *group = new QWidget;
        group->setObjectName(u"benchmark.failure"_s);
        // The groups share one object name, so this property is what tells them apart.
        group->setProperty("identity", failure.id());
        QVBoxLayout *column = WatcherParts::column(group, 3);
        auto *line = WatcherParts::row(6);
        line->addWidget(
            new SymbolView(u"xmark.octagon.fill"_s, 12, [] { return Ink::pink(); }), 0, Qt::AlignTop);
        // Cut before isolating: the other way round, the cut could take off the mark that closes
        // the isolate. A missing reason becomes an empty text, and the row is still made.
        const QString why = Bidi::isolatedByHebrew(failure.why.value_or(QString()).left(detailCut));
        line->addWidget(
            detailPlainText(why, TextStyle::subheadline(), &Skin::text, u"benchmark.failure.why"_s), 1);
        column->addLayout(line);
        QStringList parts;
        // Empty parts are dropped so that no separator is left hanging: a goal "Login" without a
        // model, at 14:05 on 7 Oct, gives "Login · 7 Oct · 14:05". An absent time comes back empty
        // from BenchText::when and drops out the same way.
        for (const QString &part : {failure.goal.value_or(QString()), failure.model.value_or(QString()),
                 BenchText::when(failure.at)})
            if (!part.isEmpty())
                parts.append(part);
        const QString caption = Bidi::isolatedByHebrew(parts.join(u" · "_s));
        column->addWidget(
            detailPlainText(caption, TextStyle::caption(), &Skin::dim, u"benchmark.failure.caption"_s));
        QString spoken = why + u", "_s + caption;
        if (failure.detail && !failure.detail->isEmpty()) {
            StyledLabel *detail = WatcherParts::english(
                failure.detail->left(detailCut), TextStyle::caption2(), role(&Skin::faint));
            detail->setObjectName(u"benchmark.failure.detail"_s);
            // Limits what is drawn, not what is spoken: the accessible name takes the detail up to
            // the full cut of 400 characters.
            detail->setMaximumLines(2);
            column->addWidget(detail);
            spoken += u", "_s + failure.detail->left(detailCut);
        }
        group->setAccessibleName(spoken);
        card->add(group);
        // Between groups only: 3 failures get 2 dividers.
        if (k + 1 < list.size())
            card->add(Divider::make());
    }
    return card;
}
