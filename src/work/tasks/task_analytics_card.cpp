/*
 * Draws the statistics card of a tasks list from one polled page. When the feed reports a change,
 * render() checks whether the page differs from the one on screen, and rebuild() then throws the
 * drawn card away and lays out a new one. In between, just the toggle and the breakdown below it
 * change in place. The static helpers turn a page into texts and numbers without touching a
 * widget. The breakdown is made from the held page when the reader opens it and deleted after
 * closing; a new motion first stops the one still running.
 */
#include "work/tasks/task_analytics_card.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimeZone>
#include <QVBoxLayout>

#include <array>
#include <cmath>

#include "core/defaults.h"
#include "core/bidi.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "kit/rounded_panel.h"
#include "kit/motion.h"
#include "kit/bar_chart.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_dot.h"
#include "kit/whole_button.h"
#include "net/query_value.h"
#include "kit/spinner.h"
#include "work/tasks/task_analytics_breakdown.h"
#include "work/tasks/task_text.h"

using namespace Qt::StringLiterals;
using AnalyticsText::directed;
using AnalyticsText::label;

namespace {

// In seconds. The feed takes it as its reload interval.
constexpr double analyticsPollEvery = 60;
constexpr int motionMs = 200;
constexpr int chartHeight = 140;

const QString emDash = u"—"_s;

// A missing count reads as "0", unlike a missing rate or cost, which is drawn as a dash.
QString countText(std::optional<qint64> value)
{
    return QString::number(value.value_or(0));
}

// One figure of the card: title, value and detail on the skin's shell, rounded.
class TileView : public RoundedPanel
{
public:
    // The tone arrives as a function and not as a colour, so it is looked up in the current skin
    // when the value is drawn rather than fixed when the tile is made.
    TileView(
        const TaskAnalyticsCard::Tile &tile, std::function<Tone()> tone, const QString &id, QWidget *parent)
        : RoundedPanel([] { return Skins::current().shell; }, 12, parent)
    {
        setObjectName(id);
        // A screen reader hears the tile as one sentence, such as "Today, 12, 9 done, 3 open".
        // Without a detail the second comma goes too.
        setAccessibleName(
            tile.title + u", "_s + tile.value + (tile.detail.isEmpty() ? QString() : u", "_s + tile.detail));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(2);
        column->addWidget(label(tile.title, TextStyle::caption(), &Skin::dim, this));
        auto *value = new FittedLabel(tile.value, 0.7, this);
        value->setFont(TextStyle::weighted(TextStyle::title2(), QFont::Bold));
        // With its width hint ignored, a long figure cannot widen its tile; it has to shrink
        // within the width the grid gives it.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Must follow setFont(), because the height is read from the value's own font. It stays
        // fixed when the text shrinks, so the details of neighbouring tiles begin at the same
        // height.
        value->setFixedHeight(value->fontMetrics().height());
        Tint::text(value, std::move(tone));
        column->addWidget(value);
        // An empty detail still keeps its two lines, so tiles side by side stay level.
        auto *detail
            = label(tile.detail.isEmpty() ? u" "_s : tile.detail, TextStyle::caption2(), &Skin::dim, this);
        detail->setWordWrap(true);
        detail->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        // A minimum and not a fixed height: a detail that wraps onto a third line can still grow.
        detail->setMinimumHeight(2 * detail->fontMetrics().lineSpacing());
        column->addWidget(detail);
        column->addStretch(1);
        // The tile's own texts have no say in its width. Together with the equal column stretch in
        // rebuild() this keeps both columns equally wide.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
};

Tone accent()
{
    return Skins::current().accent;
}

} // namespace

// The zone is encoded because its name can hold characters with a meaning in a query, such as the
// slash and the plus of "Etc/GMT+3".
QString TaskAnalyticsCard::path(const ChatScope &scope, const QString &zone)
{
    return scope.path(u"webapi/tasks/analytics?tz="_s + queryValue(zone));
}

// With 12 now and 10 before, the change is (12 - 10) / 10 = 0.2, shown as "20% more than the week
// before (10)". With 8 now it is "20% fewer".
QString TaskAnalyticsCard::change(std::optional<qint64> current, std::optional<qint64> previous)
{
    // A previous count below 1 cannot be divided by, so a first busy week gets no comparison at
    // all.
    if (!previous || *previous < 1 || !current)
        return {};
    // In doubles from the start: no pair of 64-bit counts overflows it.
    const double p = std::round((double(*current) - double(*previous)) / double(*previous) * 100.0);
    const QString before = QString::number(*previous);
    // Tested after rounding, so close counts read as the same: 1001 against 1000 is 0.1%, which
    // rounds to 0. A tiny drop rounds to minus zero, which also compares equal to 0.
    if (p == 0)
        return L::t(u"כמו בשבוע הקודם ("_s, u"Same as the week before ("_s, u"Как неделей раньше ("_s)
            + before + u')';
    const QString m = QString::number(std::fabs(p), 'f', 0);
    // The direction comes from the counts, since m has already lost its sign.
    if (*current < *previous)
        return L::t(m + u"% פחות מהשבוע הקודם ("_s, m + u"% fewer than the week before ("_s,
                   u"На "_s + m + u"% меньше, чем неделей раньше ("_s)
            + before + u')';
    return L::t(m + u"% יותר מהשבוע הקודם ("_s, m + u"% more than the week before ("_s,
               u"На "_s + m + u"% больше, чем неделей раньше ("_s)
        + before + u')';
}

QString TaskAnalyticsCard::usd(std::optional<double> value)
{
    if (!value)
        return emDash;
    // The form is chosen before rounding: 99.5 keeps its cents as "$99.50", while 240.4 loses them
    // and becomes "$240".
    return u"$"_s + (*value < 100 ? Numbers::format("%.2f", *value) : Numbers::format("%.0f", *value));
}

// The weekly total decides whether there is a line. A missing median does not remove it; usd()
// puts a dash in its place.
QString TaskAnalyticsCard::costLine(const TaskAnalytics &page)
{
    if (!page.cost || !page.cost->usd)
        return {};
    return L::t(
               u"צריכה השבוע: "_s, u"Usage this week at API prices: "_s, u"Расход за неделю по ценам API: "_s)
        + usd(page.cost->usd)
        + L::t(u" לפי מחירון API, חציון למשימה "_s, u", median per task "_s, u", медиана на задачу "_s)
        + usd(page.cost->medianUsd);
}

QList<TaskAnalyticsCard::Tile> TaskAnalyticsCard::tiles(const TaskAnalytics &page)
{
    // A missing window is replaced by a default one, so four tiles come out for a page with no
    // windows as well. rebuild() relies on that and on their order, since it pairs them with tones
    // and names by position.
    const TaskAnalytics::Window today = page.today.value_or(TaskAnalytics::Window {});
    const TaskAnalytics::Window week = page.week.value_or(TaskAnalytics::Window {});
    const TaskAnalytics::Window before = page.previousWeek.value_or(TaskAnalytics::Window {});
    QList<Tile> out;
    out.append({L::t(u"היום"_s, u"Today"_s, u"Сегодня"_s), countText(today.total),
        countText(today.completed) + L::t(u" הושלמו, "_s, u" done, "_s, u" готово, "_s)
            + countText(today.running) + L::t(u" פתוחות"_s, u" open"_s, u" открыто"_s)});
    out.append({L::t(u"השבוע"_s, u"This week"_s, u"За неделю"_s), countText(week.total),
        change(week.total, before.total)});
    out.append({L::t(u"אחוז הצלחה"_s, u"Success rate"_s, u"Успешность"_s),
        week.successPct ? QString::number(*week.successPct) + u'%' : emDash,
        before.successPct ? QString::number(*before.successPct)
                + L::t(u"% בשבוע הקודם"_s, u"% the week before"_s, u"% неделей раньше"_s)
                          : QString()});
    out.append(
        {L::t(u"זמן חציוני"_s, u"Median time"_s, u"Медиана времени"_s), TaskText::duration(week.medianSec),
            before.medianSec ? TaskText::duration(before.medianSec)
                    + L::t(u" בשבוע הקודם"_s, u" the week before"_s, u" неделей раньше"_s)
                             : QString()});
    return out;
}

// The open part is what the total leaves over: 10 tasks with 6 completed and 1 needing attention
// leave 3. With a total of 5, 4 completed and 3 needing attention, the difference is -2 and the
// bar gets 0.
QList<TaskAnalyticsCard::DayBars> TaskAnalyticsCard::chartValues(const QList<TaskAnalytics::Day> &days)
{
    QList<DayBars> out;
    out.reserve(days.size());
    for (const TaskAnalytics::Day &day : days) {
        const double completed = double(day.completed.value_or(0));
        const double attention = double(day.attention.value_or(0));
        // In doubles, so counts near the ends of 64 bits cannot overflow the difference.
        const double open = std::max(0.0, double(day.total.value_or(0)) - completed - attention);
        out.append({day.day, completed, attention, open});
    }
    return out;
}

QStringList TaskAnalyticsCard::dayLabels(const QList<TaskAnalytics::Day> &days)
{
    QStringList out;
    out.reserve(days.size());
    for (qsizetype i = 0; i < days.size(); ++i) {
        // The position gets an empty text instead of being skipped, so the list stays as long as
        // the days and each label sits under its own bar. Of 14 days, positions 1 to 13 in steps
        // of two are labelled, which includes the last day.
        if (i % 2 == 0) {
            out.append(QString());
            continue;
        }
        // Takes the last two characters of the day's text, where the day of the month stands. If
        // they do not read as a number, the label is "0".
        const std::optional<qint64> date = Numbers::decimal(QStringView(days.at(i).day).right(2));
        out.append(QString::number(date.value_or(0)));
    }
    return out;
}

// Creates the feed but leaves polling to showEvent(). The breakdown starts open if the environment
// variable holds exactly "1". The waiting card is made once and kept, while the filled card is
// replaced with each new page.
TaskAnalyticsCard::TaskAnalyticsCard(ChatScope scope, QWidget *parent)
    : QWidget(parent)
    , m_feed(path(scope, QString::fromUtf8(QTimeZone::systemTimeZoneId())), analyticsPollEvery)
    , m_expanded(qEnvironmentVariable("QV_TASKS_ANALYTICS_OPEN") == u"1"_s)
    , m_column(new QVBoxLayout(this))
    , m_waiting(new Card(this))
{
    setObjectName(u"tasks.analytics"_s);
    setAccessibleName(L::t(u"אנליטיקות"_s, u"Analytics"_s, u"Аналитика"_s));
    m_column->setContentsMargins({});
    m_column->setSpacing(0);

    m_waiting->content()->setContentsMargins(14, 18, 14, 18);
    m_waiting->content()->addWidget(new Spinner(24, &accent, m_waiting), 0, Qt::AlignHCenter);
    m_column->addWidget(m_waiting);

    connect(&m_feed, &FeedBase::changed, this, &TaskAnalyticsCard::render);
    render(); // the memo may already hold the page
}

TaskAnalyticsCard::~TaskAnalyticsCard()
{
    // The motion's finished handler reads members of this card, so it is stopped while they still
    // exist.
    if (m_motion)
        m_motion->stop();
}

void TaskAnalyticsCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Polling starts after a failed first load too, so a later poll can still fill the card.
    m_feed.start();
}

void TaskAnalyticsCard::hideEvent(QHideEvent *event)
{
    // The counterpart of start() in showEvent(): a card that is off screen asks for no reloads.
    m_feed.stopWatching();
    QWidget::hideEvent(event);
}

void TaskAnalyticsCard::render()
{
    const TaskAnalytics *page = m_feed.value();
    // While the feed still hands out the page already drawn, nothing is rebuilt, so an open
    // breakdown and a motion under way are left alone.
    if (page && m_feed.erased() != m_shown)
        rebuild();
    // The spinner belongs to the wait for a first page. A reload with a page on screen goes on
    // unseen.
    m_waiting->setVisible(!page && m_feed.loading());
    if (m_filled)
        m_filled->setVisible(page != nullptr);
}

void TaskAnalyticsCard::rebuild()
{
    if (m_motion)
        m_motion->stop();
    // Takes the toggle and the breakdown with it, as they are its children. m_breakdown clears
    // itself, but m_toggle is a plain pointer and must be set again before openBreakdown() or
    // relabelToggle() uses it. On the first page m_filled is null and the delete does nothing.
    delete m_filled;
    // Set before shown() is called, which dereferences it. The page stays held after this method,
    // because the breakdown may be built from it much later.
    m_shown = m_feed.erased();
    const TaskAnalytics &page = shown();
    m_filled = new Card(this);
    m_breakdown = nullptr;
    QVBoxLayout *column = m_filled->content();

    auto *header = new QHBoxLayout;
    header->addWidget(label(
        L::t(u"אנליטיקות"_s, u"Analytics"_s, u"Аналитика"_s), TextStyle::headline(), &Skin::text, m_filled));
    header->addStretch(1);
    header->addWidget(label(L::t(u"7 ימים אחרונים"_s, u"Last 7 days"_s, u"Последние 7 дней"_s),
        TextStyle::caption(), &Skin::dim, m_filled));
    column->addLayout(header);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QList<Tile> figures = tiles(page);
    // Tones, names and the result of tiles() are matched by index. A new or moved tile has to
    // change in all three places and in the loop's count.
    const std::array<std::function<Tone()>, 4> tones {&accent, [] { return Skins::current().text; },
        [] { return Ink::green(); }, [] { return Ink::amber(); }};
    const std::array<QString, 4> ids {u"tasks.analytics.today"_s, u"tasks.analytics.week"_s,
        u"tasks.analytics.success"_s, u"tasks.analytics.median"_s};
    for (int i = 0; i < 4; ++i)
        grid->addWidget(
            new TileView(figures.at(i), tones.at(size_t(i)), ids.at(size_t(i)), m_filled), i / 2, i % 2);
    for (int c = 0; c < 2; ++c) {
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, 10);
    }
    column->addLayout(grid);

    column->addWidget(
        label(L::t(u"משימות ביום, 14 ימים"_s, u"Tasks per day, 14 days"_s, u"Задач в день, 14 дней"_s),
            TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), &Skin::text, m_filled));

    const QList<TaskAnalytics::Day> days = page.days.value_or(QList<TaskAnalytics::Day> {});
    BarChart::Data data;
    data.labels = dayLabels(days);
    data.minStep = 1;
    BarChart::Series completed {u"completed"_s, [] { return Ink::green(); }, {}};
    BarChart::Series attention {u"attention"_s, [] { return Ink::pink(); }, {}};
    BarChart::Series open {u"open"_s, &accent, {}};
    // One pass fills the three series, so value i of each belongs to the same day as label i.
    for (const DayBars &bars : chartValues(days)) {
        completed.values.append(bars.completed);
        attention.values.append(bars.attention);
        open.values.append(bars.open);
    }
    // The series are copied here; values appended to the local ones afterwards would not reach the
    // chart.
    data.stacks = {completed, attention, open};
    auto *chart = new BarChart(m_filled);
    chart->setObjectName(u"tasks.analytics.chart"_s);
    chart->setAccessibleName(L::t(u"משימות ביום"_s, u"Tasks per day"_s, u"Задач в день"_s));
    chart->setFixedHeight(chartHeight);
    chart->setData(std::move(data));
    column->addWidget(chart);

    auto *legend = new QHBoxLayout;
    legend->setSpacing(0);
    // These tones repeat those of the series above and have to change together with them, or the
    // legend would name the wrong bars.
    const std::array<std::pair<std::function<Tone()>, QString>, 3> entries {
        std::pair {std::function<Tone()>([] { return Ink::green(); }),
            L::t(u"הושלמו"_s, u"Completed"_s, u"Завершено"_s)},
        std::pair {std::function<Tone()>([] { return Ink::pink(); }),
            L::t(u"תשומת לב"_s, u"Attention"_s, u"Внимание"_s)},
        std::pair {std::function<Tone()>(&accent), L::t(u"פתוחות"_s, u"Open"_s, u"Открыто"_s)}};
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            legend->addSpacing(12);
        auto *dot = new ToneDot(7, {}, 0, m_filled);
        dot->setToneFrom(entries[i].first);
        legend->addWidget(dot, 0, Qt::AlignVCenter);
        legend->addSpacing(4);
        legend->addWidget(label(entries[i].second, TextStyle::caption2(), &Skin::dim, m_filled));
    }
    legend->addStretch(1);
    column->addLayout(legend);

    if (const QString cost = costLine(page); !cost.isEmpty()) {
        auto *line = label(cost, TextStyle::caption(), &Skin::dim, m_filled);
        line->setObjectName(u"tasks.analytics.cost"_s);
        line->setAccessibleName(cost);
        line->setWordWrap(true);
        column->addWidget(line);
    }

    m_toggle = new WholeButton(m_filled);
    m_toggle->setObjectName(u"tasks.analytics.more"_s);
    m_toggle->setMinimumHeight(44);
    m_toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *inside = new QHBoxLayout(m_toggle);
    inside->setContentsMargins({});
    inside->setSpacing(6);
    inside->addStretch(1);
    // Left empty here; relabelToggle() fills in the text and turns the chevron.
    auto *text = label(
        QString(), TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), &Skin::accent, m_toggle);
    text->setObjectName(u"tasks.analytics.more.text"_s);
    // Text and chevron lie on top of the button. Letting the mouse through sends a click on them
    // to the button itself.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *chevron = new SymbolView(u"chevron.down"_s, TextStyle::caption2().pixelSize(), &accent, m_toggle);
    chevron->setObjectName(u"tasks.analytics.more.symbol"_s);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(text);
    inside->addWidget(chevron, 0, Qt::AlignVCenter);
    inside->addStretch(1);
    column->addWidget(m_toggle);
    connect(m_toggle, &QAbstractButton::clicked, this, &TaskAnalyticsCard::toggle);

    // A reload must not fold up what the reader opened, nor replay the motion, so it opens at
    // once. The toggle has to be in the column by now, since the breakdown is placed by the
    // toggle's position.
    if (m_expanded)
        openBreakdown(false);
    relabelToggle();
    m_column->addWidget(m_filled);
}

void TaskAnalyticsCard::relabelToggle()
{
    if (!m_toggle)
        return;
    const QString text = m_expanded ? L::t(u"פחות"_s, u"Show less"_s, u"Свернуть"_s)
                                    : L::t(u"פירוט נוסף"_s, u"Show more"_s, u"Подробнее"_s);
    // Both children are found by the names rebuild() gives them and used at once, so the names
    // must stay the same in both places.
    m_toggle->findChild<QLabel *>(u"tasks.analytics.more.text"_s)->setText(text);
    m_toggle->findChild<SymbolView *>(u"tasks.analytics.more.symbol"_s)
        ->setName(m_expanded ? u"chevron.up"_s : u"chevron.down"_s);
    m_toggle->setAccessibleName(text);
}

void TaskAnalyticsCard::toggle()
{
    // Flipped before any motion starts: the handler that deletes a closed breakdown reads this
    // flag to learn whether it is still wanted.
    m_expanded = !m_expanded;
    relabelToggle();
    const bool animated = !Motion::reduced() && isVisible();
    if (m_expanded)
        openBreakdown(animated);
    else
        closeBreakdown(animated);
}

void TaskAnalyticsCard::openBreakdown(bool animated)
{
    // A motion stopped before its end does not emit finished(). Stopping a closing one here
    // therefore also cancels the deletion that would have followed it.
    if (m_motion)
        m_motion->stop();
    // A breakdown that was still closing is used again; otherwise a new one goes in just above the
    // toggle.
    if (!m_breakdown) {
        m_breakdown = new TaskAnalyticsBreakdown(shown(), m_filled);
        QVBoxLayout *column = m_filled->content();
        column->insertWidget(column->indexOf(m_toggle), m_breakdown);
    }
    // A stopped motion leaves its last height behind as a limit, which has to be lifted before the
    // breakdown can show in full.
    m_breakdown->setMaximumHeight(QWIDGETSIZE_MAX);
    if (!animated)
        return;
    auto *motion = new QPropertyAnimation(m_breakdown, "maximumHeight", m_breakdown);
    motion->setDuration(motionMs);
    motion->setEasingCurve(QEasingCurve::InOutQuad);
    motion->setStartValue(0);
    motion->setEndValue(std::max(1, m_breakdown->sizeHint().height()));
    // The end height is only a guess for wrapped text: the breakdown takes what it needs after.
    connect(motion, &QPropertyAnimation::finished, m_breakdown,
        [breakdown = m_breakdown] { breakdown->setMaximumHeight(QWIDGETSIZE_MAX); });
    m_motion = motion;
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}

void TaskAnalyticsCard::closeBreakdown(bool animated)
{
    if (m_motion)
        m_motion->stop();
    if (!m_breakdown)
        return;
    if (!animated) {
        // Deleting the widget also clears m_breakdown, so the next opening builds a new one.
        delete m_breakdown.data();
        return;
    }
    auto *motion = new QPropertyAnimation(m_breakdown, "maximumHeight", m_breakdown);
    motion->setDuration(motionMs);
    motion->setEasingCurve(QEasingCurve::InOutQuad);
    // Starts from the height on screen, not the full one, so closing in the middle of an opening
    // does not jump.
    motion->setStartValue(m_breakdown->height());
    motion->setEndValue(0);
    connect(motion, &QPropertyAnimation::finished, m_breakdown, [this, breakdown = m_breakdown] {
        // Opened again meanwhile: that motion has taken over and the breakdown stays.
        if (!m_expanded && breakdown)
            breakdown->deleteLater();
    });
    // The motion deletes itself when it stops. m_motion is a guarded pointer and turns null then,
    // which is what the checks before stop() rely on.
    m_motion = motion;
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}
