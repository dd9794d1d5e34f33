#include "decisions/system/rux_performance_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/bidi.h"
#include "core/device_region.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/numbers.h"
#include "core/plural.h"
#include "core/rux_kind.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/cards/symbol_disc.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/lazy_rows.h"
#include "kit/measure_cut.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/sparse_labels.h"
#include "kit/text_style.h"
#include "kit/thin_bar.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace rux_performance_cards {

constexpr int kpiChartHeight = 140;
constexpr double kpiBarRadius = 3;
constexpr double mixLeast = 4;
// A figure's name, note and insight wrap to as many lines as they need, at each width the page's
// layouts try: one longer than a short paragraph shows its beginning instead of pages of lines.
constexpr qsizetype kpiNameShown = 400;
constexpr qsizetype kpiNoteShown = 600;

// Rows known by their place: each card is made anew for a new reply.
QList<LazyRows::Row> byPlace(qsizetype count)
{
    QList<LazyRows::Row> rows;
    rows.reserve(count);
    for (int row = 0; row < int(count); ++row)
        rows.append({QString::number(row), qHash(row), {}});
    return rows;
}

bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The card as the one child of its holder, so the holder carries the card's name.
Card *framedCard(QWidget *holder, const QString &id)
{
    holder->setObjectName(id);
    auto *frame = new QVBoxLayout(holder);
    frame->setContentsMargins({});
    auto *card = new Card;
    frame->addWidget(card);
    return card;
}

QWidget *purposeRow(
    const QString &symbol, const QString &title, const QString &text, const QString &id, int badge)
{
    auto *row = new QWidget;
    row->setObjectName(id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(12);
    layout->addWidget(new SymbolDisc(
                          symbol, QFontInfo(TextStyle::subheadline()).pixelSize(),
                          [] { return Skins::current().accent; }, badge),
        0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(LoopLines::text(title, TextStyle::semibold(TextStyle::caption()), &Skin::dim));
    const QString shown = LoopText::autoDirection(text);
    column->addWidget(LoopLines::text(shown, TextStyle::subheadline(), &Skin::text));
    layout->addLayout(column, 1);
    row->setAccessibleName(title + u", "_s + shown);
    return row;
}

// A key of the chart's legend: a dot in the week's colour and its name.
QWidget *weekKey(const QString &name, std::function<Tone()> tone)
{
    auto *key = new QWidget;
    auto *layout = new QHBoxLayout(key);
    layout->setContentsMargins({});
    layout->setSpacing(4);
    auto *dot = new ThinBar(tone);
    dot->setFixedSize(8, 8);
    dot->setFraction(1);
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    QLabel *label = LoopLines::text(name, TextStyle::caption2(), &Skin::dim);
    label->setWordWrap(false);
    layout->addWidget(label);
    return key;
}

QString lastWeekWord()
{
    return L::t(u"שבוע שעבר"_s, u"Last week"_s, u"Прошлая неделя"_s);
}

QString thisWeekWord()
{
    return L::t(u"השבוע"_s, u"This week"_s, u"Эта неделя"_s);
}

} // namespace rux_performance_cards

// ---- purpose

RuxPurposeCard::RuxPurposeCard(const RuxPerformance::Purpose &purpose, QWidget *parent)
    : QWidget(parent)
{
    using namespace rux_performance_cards;
    Card *card = framedCard(this, u"learning-loop.purpose"_s);
    QVBoxLayout *lines = card->content();
    lines->addWidget(LoopLines::text(
        L::t(u"בשביל מה האפליקציה הזו"_s, u"What this app is for"_s, u"Для чего это приложение"_s),
        TextStyle::headline(), &Skin::text));
    const int badge = badgeSide();
    if (filled(purpose.whatFor))
        lines->addWidget(
            purposeRow(u"target"_s, L::t(u"בשביל מה היא"_s, u"What it is for"_s, u"Для чего она"_s),
                *purpose.whatFor, u"learning-loop.purpose.what-for"_s, badge));
    if (filled(purpose.systemEffect))
        lines->addWidget(purposeRow(u"point.3.connected.trianglepath.dotted"_s,
            L::t(u"איך היא משפיעה על המערכת"_s, u"How it affects the system"_s,
                u"Как она влияет на систему"_s),
            *purpose.systemEffect, u"learning-loop.purpose.system"_s, badge));
    if (filled(purpose.performanceEffect))
        lines->addWidget(purposeRow(u"chart.line.uptrend.xyaxis"_s,
            L::t(u"איך ההחלטות שלה משפיעות על הביצועים"_s, u"How its decisions affect performance"_s,
                u"Как её решения влияют на результаты"_s),
            *purpose.performanceEffect, u"learning-loop.purpose.performance"_s, badge));
    if (purpose.by) {
        QLabel *by = LoopLines::text(byline(purpose.by, purpose.at), TextStyle::caption(), &Skin::faint);
        by->setObjectName(u"learning-loop.purpose.byline"_s);
        lines->addWidget(by);
    }
}

QString RuxPurposeCard::byline(const std::optional<QString> &model, const std::optional<QString> &at)
{
    const QString name = Bidi::isolated(RuxPerf::model(model), false);
    const QString when = Bidi::isolated(LoopText::date(at), false);
    return L::t(u"נכתב על ידי "_s, u"Written by "_s, u"Написано "_s) + name + u" · "_s + when;
}

int RuxPurposeCard::badgeSide()
{
    return qRound(30.0 * QFontInfo(TextStyle::subheadline()).pixelSize() / 14.0);
}

// ---- sparkle line

RuxSparkleLine::RuxSparkleLine(
    const QString &text, const std::optional<QString> &was, const std::optional<QString> &at, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    QLabel *sign = LoopLines::text(QString(QChar(0x2728)), TextStyle::subheadline(), &Skin::text);
    sign->setWordWrap(false);
    row->addWidget(sign, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(
        LoopLines::text(LoopText::autoDirection(MeasureCut::head(text, rux_performance_cards::kpiNoteShown)),
            TextStyle::subheadline(), &Skin::text));
    if (const std::optional<QString> line = history(was, at)) {
        QLabel *label = LoopLines::text(*line, TextStyle::caption(), &Skin::dim);
        label->setObjectName(u"learning-loop.insight-history"_s);
        column->addWidget(label);
    }
    row->addLayout(column, 1);
    setAccessibleName(L::t(u"תובנה: "_s, u"Insight: "_s, u"Вывод: "_s) + text);
    Tint::repaint(this);
}

std::optional<QString> RuxSparkleLine::history(
    const std::optional<QString> &was, const std::optional<QString> &at)
{
    if (!was || was->isEmpty())
        return std::nullopt;
    const QString when = Bidi::isolated(LoopText::date(at), false);
    const QString figure = Bidi::isolated(*was, false);
    return L::t(u"נכתב ב-"_s + when + u", כשהערך היה "_s + figure,
        u"Written "_s + when + u", when the figure was "_s + *was,
        u"Написано "_s + when + u", когда значение было "_s + *was);
}

void RuxSparkleLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tone gold = Ink::gold();
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, gold.opacity(0.09).resolve());
    painter.setPen(QPen(gold.opacity(0.28).resolve(), 1));
    painter.drawPath(path);
}

// ---- performance

RuxPerformanceCard::RuxPerformanceCard(const RuxPerformance &performance, QWidget *parent)
    : QWidget(parent)
{
    using namespace rux_performance_cards;
    setObjectName(u"learning-loop.performance"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    const QList<RuxPerformance::KPI> kpis = performance.kpis.value_or(QList<RuxPerformance::KPI> {});
    const QList<RuxPerformance::Mix> mix = performance.mix.value_or(QList<RuxPerformance::Mix> {});
    if (kpis.isEmpty() && mix.isEmpty()) {
        hide();
        return;
    }
    auto *card = new Card;
    frame->addWidget(card);
    QVBoxLayout *lines = card->content();
    lines->addWidget(LoopLines::text(L::t(u"איך זה השפיע על הביצועים"_s, u"How it affected performance"_s,
                                         u"Как это повлияло на результаты"_s),
        TextStyle::headline(), &Skin::text));
    lines->addWidget(LoopLines::text(L::t(u"השבוע מול השבוע שעבר, ממה שנמדד בפועל."_s,
                                         u"This week against last week, from what was actually measured."_s,
                                         u"Эта неделя против прошлой, по реальным замерам."_s),
        TextStyle::caption(), &Skin::dim));
    // Hundreds of figures stay cheap: only the first ones get a chart.
    // and only the figures in sight are made.
    auto held = std::make_shared<const QList<RuxPerformance::KPI>>(kpis);
    auto *figures = new LazyRows;
    figures->setObjectName(u"learning-loop.kpi-rows"_s);
    figures->setFirstGuess(90);
    figures->setRows(rux_performance_cards::byPlace(held->size()), [held](int row) {
        auto *block = new QWidget;
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins({});
        column->setSpacing(8);
        column->addWidget(Divider::make());
        column->addWidget(tile(held->at(row)));
        return block;
    });
    lines->addWidget(figures);
    if (!mix.isEmpty()) {
        lines->addWidget(Divider::make());
        lines->addWidget(mixChart(mix));
    }
}

RuxPerf::Figure RuxPerformanceCard::figureOf(const RuxPerformance::KPI &kpi)
{
    return {kpi.id, kpi.good, kpi.unit, kpi.prev, kpi.delta, kpi.of};
}

bool RuxPerformanceCard::hasChart(const RuxPerformance::KPI &kpi)
{
    if (!kpi.series || kpi.series->size() < 8)
        return false;
    return std::any_of(kpi.series->cbegin(), kpi.series->cend(),
        [](const RuxPerformance::Point &point) { return std::isfinite(point.value) && point.value > 0; });
}

bool RuxPerformanceCard::lastWeek(qsizetype p, qsizetype n)
{
    return p < n - 7;
}

BarChart::Data RuxPerformanceCard::chartData(const RuxPerformance::KPI &kpi)
{
    using namespace rux_performance_cards;
    BarChart::Data data;
    const QList<RuxPerformance::Point> points = kpi.series.value_or(QList<RuxPerformance::Point> {});
    const qsizetype n = points.size();
    const bool saved = kpi.id == u"saved"_s;
    BarChart::Series series {kpi.label.value_or(kpi.id), [] { return Skins::current().accent; }, {}};
    QStringList labels;
    for (const RuxPerformance::Point &point : points) {
        labels << RuxPerf::dayOf(point.day);
        series.values << point.value;
    }
    series.toneAt = [n, saved](qsizetype p) {
        if (lastWeek(p, n))
            return Skins::current().faint.opacity(0.7);
        return saved ? Ink::green() : Skins::current().accent;
    };
    data.labels = SparseLabels::thinned(labels);
    data.chosenLabels = true;
    data.stacks = {series};
    data.radius = kpiBarRadius;
    data.height = kpiChartHeight;
    data.spoken = kpi.label.value_or(kpi.id)
        + L::t(u", 14 הימים האחרונים"_s, u", last 14 days"_s, u", последние 14 дней"_s);
    return data;
}

QString RuxPerformanceCard::tick(const RuxPerformance::KPI &kpi, double value)
{
    if (!std::isfinite(value))
        return {};
    if (kpi.unit == u"usd"_s)
        return RuxKind::dollars(value);
    if (std::fabs(value) >= 9.0e18)
        return {};
    if (std::trunc(value) != value)
        return Numbers::regionFixed(value, 1, DeviceRegion::locale()).value_or(QString());
    return Numbers::compact(qint64(value), DeviceRegion::locale());
}

QString RuxPerformanceCard::mixFigures(const RuxPerformance::Mix &mix)
{
    const QLocale region = DeviceRegion::locale();
    const double share = std::isfinite(mix.share) ? mix.share : 0;
    return Bidi::isolated(Numbers::regionInteger(mix.count, region) + u" · "_s
            + Numbers::regionPercent(share * 100, 0, region).value_or(QString()),
        false);
}

std::optional<QString> RuxPerformanceCard::verifiedLine(const RuxPerformance::KPI &kpi)
{
    if (kpi.id != u"accuracy"_s || !kpi.verified)
        return std::nullopt;
    const QString count = Numbers::regionInteger(*kpi.verified, DeviceRegion::locale());
    return Plural::text(*kpi.verified, count,
        {.one = u"מתוך החלטה אחת שהתוצאה שלה נבדקה"_s, .other = u"מתוך %1 החלטות שהתוצאה שלהן נבדקה"_s},
        {.one = u"Of %1 decision whose outcome was checked"_s,
            .other = u"Of %1 decisions whose outcome was checked"_s},
        {.one = u"Из %1 решения с проверенным итогом"_s, .other = u"Из %1 решений с проверенным итогом"_s});
}

QWidget *RuxPerformanceCard::tile(const RuxPerformance::KPI &kpi)
{
    using namespace rux_performance_cards;
    auto *tile = new QWidget;
    tile->setObjectName(u"learning-loop.kpi."_s + kpi.id);
    auto *lines = new QVBoxLayout(tile);
    lines->setContentsMargins({});
    lines->setSpacing(6);
    const RuxPerf::Figure figure = figureOf(kpi);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    QLabel *name
        = LoopLines::text(LoopText::autoDirection(MeasureCut::head(kpi.label.value_or(kpi.id), kpiNameShown)),
            TextStyle::semibold(TextStyle::subheadline()), &Skin::text);
    name->setObjectName(u"learning-loop.kpi-name"_s);
    header->addWidget(name, 1);
    QLabel *value = LoopLines::text(
        RuxPerf::value(figure, kpi.value), TextStyle::semibold(TextStyle::title3()), &Skin::text);
    value->setWordWrap(false);
    value->setObjectName(u"learning-loop.kpi-value"_s);
    header->addWidget(value, 0, Qt::AlignTrailing);
    lines->addLayout(header);
    if (const std::optional<QString> change = RuxPerf::change(figure)) {
        const RuxPerf::Shade shade = RuxPerf::tone(figure);
        QLabel *line = LoopLines::text(*change, TextStyle::semibold(TextStyle::caption()), nullptr);
        Tint::text(line, [shade] {
            return shade == RuxPerf::Shade::Green ? Ink::green()
                : shade == RuxPerf::Shade::Amber  ? Ink::amber()
                                                  : Skins::current().dim;
        });
        line->setObjectName(u"learning-loop.kpi-change"_s);
        lines->addWidget(line);
    }
    if (const std::optional<QString> verified = verifiedLine(kpi)) {
        QLabel *line = LoopLines::text(*verified, TextStyle::caption(), &Skin::dim);
        line->setObjectName(u"learning-loop.kpi-verified"_s);
        lines->addWidget(line);
    }
    if (filled(kpi.hint))
        lines->addWidget(LoopLines::text(LoopText::autoDirection(MeasureCut::head(*kpi.hint, kpiNoteShown)),
            TextStyle::caption(), &Skin::dim));
    if (hasChart(kpi))
        lines->addWidget(chart(kpi));
    if (filled(kpi.insight)) {
        auto *insight = new RuxSparkleLine(*kpi.insight, kpi.insightWas, kpi.insightAt);
        insight->setObjectName(u"learning-loop.insight."_s + kpi.id);
        lines->addWidget(insight);
    }
    return tile;
}

QWidget *RuxPerformanceCard::chart(const RuxPerformance::KPI &kpi)
{
    using namespace rux_performance_cards;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins({});
    column->setSpacing(4);
    auto *legend = new QHBoxLayout;
    legend->setSpacing(10);
    const bool saved = kpi.id == u"saved"_s;
    legend->addWidget(weekKey(lastWeekWord(), [] { return Skins::current().faint.opacity(0.7); }));
    legend->addWidget(
        weekKey(thisWeekWord(), [saved] { return saved ? Ink::green() : Skins::current().accent; }));
    legend->addStretch(1);
    column->addLayout(legend);
    auto *bars = new BarChart;
    bars->setObjectName(u"learning-loop.chart."_s + kpi.id);
    bars->setData(chartData(kpi));
    bars->setTickText([kpi](double value) { return tick(kpi, value); });
    column->addWidget(bars);
    return box;
}

QWidget *RuxPerformanceCard::mixChart(const QList<RuxPerformance::Mix> &mix)
{
    auto *section = new QWidget;
    section->setObjectName(u"learning-loop.mix"_s);
    auto *lines = new QVBoxLayout(section);
    lines->setContentsMargins({});
    lines->setSpacing(6);
    lines->addWidget(LoopLines::text(L::t(u"מה היא מחליטה"_s, u"What it decides"_s, u"Что она решает"_s),
        TextStyle::semibold(TextStyle::subheadline()), &Skin::text));
    lines->addWidget(LoopLines::text(
        L::t(u"ההחלטות שלה לפי בחירה, מאז שעלתה לאוויר."_s, u"Its decisions by choice, since it went live."_s,
            u"Её решения по вариантам с момента запуска."_s),
        TextStyle::caption(), &Skin::dim));
    // Choices may run to thousands: only the ones in sight are made.
    auto held = std::make_shared<const QList<RuxPerformance::Mix>>(mix);
    auto *entries = new LazyRows;
    entries->setObjectName(u"learning-loop.mix-rows"_s);
    entries->setSpacing(6);
    entries->setFirstGuess(30);
    entries->setRows(rux_performance_cards::byPlace(held->size()), [held](int place) {
        const RuxPerformance::Mix &entry = held->at(place);
        auto *block = new QWidget;
        block->setObjectName(u"learning-loop.mix-entry"_s);
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins({});
        column->setSpacing(3);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        const QString label = Bidi::isolated(entry.label, false);
        QLabel *name = LoopLines::text(label, TextStyle::monospaced(TextStyle::caption()), &Skin::text);
        name->setWordWrap(false);
        row->addWidget(name);
        row->addStretch(1);
        const QString figures = mixFigures(entry);
        QLabel *counts = LoopLines::text(figures, TextStyle::caption(), &Skin::dim);
        counts->setWordWrap(false);
        row->addWidget(counts);
        column->addLayout(row);
        auto *bar = new ThinBar([] { return Skins::current().accent2; });
        bar->setObjectName(u"learning-loop.mix-bar"_s);
        bar->setTrack([] { return Skins::current().raised; });
        bar->setFixedHeight(6);
        bar->setLeftToRight(true);
        bar->setLeast(rux_performance_cards::mixLeast);
        bar->setFraction(entry.share);
        column->addWidget(bar);
        block->setAccessibleName(label + u", "_s + figures);
        return block;
    });
    lines->addWidget(entries);
    return section;
}

// ---- insights

RuxInsightsCard::RuxInsightsCard(const RuxPerformance &performance, QWidget *parent)
    : QWidget(parent)
    , m_performance(performance)
{
    setObjectName(u"learning-loop.insights"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    render();
}

void RuxInsightsCard::setPerformance(const RuxPerformance &performance)
{
    if (performance == m_performance)
        return;
    m_performance = performance;
    render();
}

void RuxInsightsCard::setShowEarlier(bool show)
{
    if (show == m_showEarlier)
        return;
    m_showEarlier = show;
    render();
}

void RuxInsightsCard::render()
{
    using namespace rux_performance_cards;
    if (m_body) {
        layout()->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater(); // the disclosure button that asked may be inside
    }
    auto *card = new Card;
    m_body = card;
    layout()->addWidget(card);
    QVBoxLayout *lines = card->content();
    const std::optional<RuxPerformance::Insights> &insights = m_performance.insights;
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(LoopLines::text(QString(QChar(0x2728)) + u' '
                              + L::t(u"התובנות של השבוע"_s, u"This week's insights"_s, u"Выводы недели"_s),
                          TextStyle::headline(), &Skin::text),
        1);
    if (insights && insights->week) {
        auto *pill = new Pill(Bidi::isolated(*insights->week, false), Ink::gold());
        pill->setObjectName(u"learning-loop.insights.week"_s);
        header->addWidget(pill, 0, Qt::AlignVCenter);
    }
    lines->addLayout(header);
    if (insights && filled(insights->summary)) {
        QLabel *summary = LoopLines::text(
            LoopText::autoDirection(*insights->summary), TextStyle::subheadline(), &Skin::text);
        summary->setObjectName(u"learning-loop.insights.summary"_s);
        summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(summary);
        QLabel *by = LoopLines::text(
            RuxPurposeCard::byline(insights->model, insights->at), TextStyle::caption(), &Skin::faint);
        by->setObjectName(u"learning-loop.insights.byline"_s);
        lines->addWidget(by);
        const QList<RuxPerformance::Insights::Earlier> earlier
            = insights->earlier.value_or(QList<RuxPerformance::Insights::Earlier> {});
        if (!earlier.isEmpty()) {
            auto *toggle = new QToolButton;
            toggle->setObjectName(u"learning-loop.insights.earlier"_s);
            toggle->setText(L::t(u"שבועות קודמים"_s, u"Earlier weeks"_s, u"Прошлые недели"_s));
            toggle->setAccessibleName(toggle->text());
            toggle->setCheckable(true);
            toggle->setChecked(m_showEarlier);
            toggle->setAutoRaise(true);
            toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            toggle->setArrowType(m_showEarlier             ? Qt::DownArrow
                    : layoutDirection() == Qt::RightToLeft ? Qt::LeftArrow
                                                           : Qt::RightArrow);
            toggle->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::Medium));
            Tint::text(toggle, &Skin::accent);
            QPointer<RuxInsightsCard> self(this);
            connect(toggle, &QToolButton::clicked, this, [self] {
                if (self)
                    self->setShowEarlier(!self->showsEarlier());
            });
            lines->addWidget(toggle, 0, Qt::AlignLeading);
            if (m_showEarlier) {
                auto *weeks = new QWidget;
                weeks->setObjectName(u"learning-loop.insights.weeks"_s);
                auto *column = new QVBoxLayout(weeks);
                column->setContentsMargins(0, 6, 0, 0);
                column->setSpacing(10);
                for (const RuxPerformance::Insights::Earlier &week : earlier) {
                    auto *one = new QVBoxLayout;
                    one->setSpacing(2);
                    one->addWidget(LoopLines::text(Bidi::isolated(week.week.value_or(QString()), false),
                        TextStyle::semibold(TextStyle::caption()), &Skin::dim));
                    one->addWidget(LoopLines::text(LoopText::autoDirection(week.summary.value_or(QString())),
                        TextStyle::caption(), &Skin::text));
                    column->addLayout(one);
                }
                lines->addWidget(weeks);
            }
        }
    } else {
        QLabel *none = LoopLines::text(
            L::t(u"התובנות הראשונות עוד לא נכתבו."_s, u"The first insights are not written yet."_s,
                u"Первые выводы ещё не написаны."_s),
            TextStyle::subheadline(), &Skin::dim);
        none->setObjectName(u"learning-loop.insights.none"_s);
        lines->addWidget(none);
    }
    if (m_performance.nextAt) {
        QLabel *next
            = LoopLines::text(L::t(u"סיכום חדש בכל שבוע. הבא: "_s, u"A new summary every week. Next: "_s,
                                  u"Новая сводка каждую неделю. Следующая: "_s)
                    + Bidi::isolated(LoopText::date(m_performance.nextAt), false),
                TextStyle::caption(), &Skin::faint);
        next->setObjectName(u"learning-loop.insights.next"_s);
        lines->addWidget(next);
    }
}
