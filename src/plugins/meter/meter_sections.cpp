/*
 * Turns one plugin's usage payload into the cards of a meter page: the week's totals, the split by
 * agent and by thinking level, the Rux figures, the recent tasks and the before/after efficiency
 * comparison. Small functions first turn optional numbers into text, rows or chart data, and the
 * card builders then wrap those results in labels, pills and rows. Nothing is stored between
 * calls, so a card shows the payload it was built from. Fields may be absent at several depths,
 * and each text function decides whether that reads as 0, as a dash, or leaves the item out.
 */
#include "plugins/meter/meter_sections.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/chat_scope.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "core/plugin_text.h"
#include "core/plural.h"
#include "core/qv_date.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/lazy_rows.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_dot.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "plugins/parts/health_watcher_view_parts.h"
#include "plugins/meter/meter_share_bar.h"
#include "work/tasks/task_detail.h"

using namespace Qt::StringLiterals;

namespace {

// Caps only the rows listed under the share bar. The bar itself is still given the full list of
// agents.
constexpr int meterAgentRows = 8;
// The length given to a day when fromSwitch() decides whether the switch fell inside it.
constexpr double meterDaySeconds = 86400;
// No day of an account costs this much; a wilder figure is drawn at this height so the axis and
// the other days stay readable.
constexpr double meterCostCeiling = 1e6;
constexpr int meterChartHeight = 150;

// Stands for a value that is absent, in usd(), percentText(), minutesText() and tokenText(), which
// keeps it apart from a real zero such as "$0" or "0%".
const QString meterDash = u"\u2014"_s;

using WatcherParts::role;

// An absent count reads as 0 tasks. The Hebrew singular spells the number as a word, so it has no
// %1 to fill.
QString meterTasks(std::optional<qint64> count)
{
    return Plural::text(count.value_or(0), {.one = u"משימה אחת"_s, .other = u"%1 משימות"_s},
        {.one = u"%1 task"_s, .other = u"%1 tasks"_s},
        {.one = u"%1 задача"_s, .few = u"%1 задачи"_s, .many = u"%1 задач"_s});
}

QString meterPlainCount(std::optional<qint64> count)
{
    return QString::number(count.value_or(0));
}

// Gives the bare number where a plural form has to be chosen; meterPlainCount() is for places
// where only the digits are written.
qint64 meterCountOf(std::optional<qint64> count)
{
    return count.value_or(0);
}

QLabel *meterLine(const QString &text, const QFont &font, std::function<Tone()> tone)
{
    return WatcherParts::plain(text, font, std::move(tone));
}

// A figure on one line keeps its natural width: one the service sent absurdly large (a cost of
// 1e300 writes 300 digits) is cut short, so that it cannot push the page wider than its window.
QLabel *meterTag(const QString &text, const QFont &font, std::function<Tone()> tone)
{
    // The limit counts the ellipsis too: 32 characters pass whole, while 33 become the first 31
    // and "…".
    constexpr qsizetype longest = 32;
    const QString shown = text.size() > longest ? text.left(longest - 1) + u'\u2026' : text;
    QLabel *label = WatcherParts::tag(shown, font, std::move(tone));
    // Only a cut figure gets a tooltip, which holds the full text that the label no longer shows.
    if (shown != text)
        label->setToolTip(text);
    return label;
}

QLabel *meterTitle(const QString &text)
{
    QLabel *label = meterLine(text, TextStyle::headline(), role(&Skin::text));
    label->setObjectName(u"meter.section.title"_s);
    return label;
}

// The name serves twice, as the visible title and as the card's accessible name, while the id is
// only the object name. The title is added here, so whatever the caller adds comes below it.
Card *meterSection(const QString &id, const QString &name)
{
    Card *card = WatcherParts::card();
    card->setObjectName(id);
    card->setAccessibleName(name);
    card->add(meterTitle(name));
    return card;
}

// Adapts a plain Tone to the label helpers, which take a function. The tone is captured by copy,
// so the function stays valid after the argument is gone, and it keeps returning that same tone,
// unlike role(), which is given a member of the skin.
std::function<Tone()> meterFixed(const Tone &tone)
{
    return [tone] { return tone; };
}

// The agents' and the levels' share text; the same rule as the bar's.
QString meterShareText(std::optional<double> share)
{
    return MeterShareBar::shareText(share);
}

// One line, its parts read as one by screen readers.
QWidget *meterReadAsOne(QHBoxLayout *layout, const QString &name, const QString &spoken)
{
    // The holder starts without a parent, so the caller has to add it to a card or layout that
    // takes ownership. setLayout() hands it the layout and makes the widgets already in that
    // layout its children.
    auto *holder = new QWidget;
    holder->setObjectName(name);
    holder->setLayout(layout);
    holder->setAccessibleName(spoken);
    return holder;
}

// A cell's amount: what a day or a task cost, too large only when the service sent nonsense.
double meterDrawable(std::optional<double> cost)
{
    // Absent, NaN and infinite costs all become 0, so an infinite one leaves no bar rather than
    // one at the ceiling. Only finite values are capped: 2,500,000 is drawn as 1,000,000.
    if (!cost || !std::isfinite(*cost))
        return 0;
    return std::min(*cost, meterCostCeiling);
}

} // namespace

namespace MeterSections {

// The dots in agents() take their colours from this list by position, the same list the share bar
// offers.
QList<Tone> tones()
{
    return MeterShareBar::tones();
}

// Builds one cell with the figure above its caption. Both texts are joined as "value, label" in
// the cell's accessible name, so the number is not announced without its meaning.
QWidget *stat(const QString &value, const QString &label, const Tone &tone)
{
    auto *cell = new QWidget;
    cell->setObjectName(u"meter.stat"_s);
    cell->setAccessibleName(value + u", "_s + label);
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins({});
    column->setSpacing(2);
    auto *figure = new ClampedText(TextStyle::semibold(TextStyle::title3()), &Skin::text, 1);
    figure->setObjectName(u"meter.stat.value"_s);
    figure->setFixedTone(tone);
    figure->setShrinkLimit(0.7);
    figure->setText(value);
    auto *caption = new ClampedText(TextStyle::caption(), &Skin::dim, 2);
    caption->setObjectName(u"meter.stat.label"_s);
    caption->setText(label);
    column->addWidget(figure);
    column->addWidget(caption);
    // The stretch takes up spare height, which keeps figure and caption at the top when a
    // neighbour in the same row is taller, for instance because its caption wraps.
    column->addStretch(1);
    cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return cell;
}

// Returns 0 for a day that cannot be parsed, which a caller cannot tell from the first day of
// 1970. fromSwitch() needs that difference and therefore parses the day itself.
double epoch(const QString &day)
{
    const std::optional<QDateTime> start = QVDate::parseDay(day);
    return start ? double(start->toSecsSinceEpoch()) : 0;
}

// ---- last 7 days, agents, thinking levels

QList<Figure> weekFigures(const std::optional<MeterSummary> &week)
{
    // A missing week is replaced by a default-made summary, so the grid keeps its full set of
    // cells and the code below needs no second path. The reference points at this local at most
    // until the texts have been made.
    const MeterSummary none;
    const MeterSummary &w = week ? *week : none;
    // The order matters: week() colours these figures by position from its figureTones array. A
    // figure added, removed or moved here needs the same change there, since an index past that
    // array's end would read outside it.
    return {
        {PluginText::usd(w.costUsd),
            L::t(u"שווי API של Claude"_s, u"Claude API value"_s, u"Стоимость API Claude"_s)},
        {PluginText::tokens(w.claudeTokens),
            L::t(u"טוקנים של Claude"_s, u"Claude tokens"_s, u"Токены Claude"_s)},
        {meterPlainCount(w.tasks), L::t(u"משימות עם צריכה"_s, u"Tasks with usage"_s, u"Задач с расходом"_s)},
        {PluginText::usd(w.medianTaskUsd),
            L::t(u"חציון למשימה"_s, u"Median per task"_s, u"Медиана на задачу"_s)},
        {PluginText::usd(w.maxUsd),
            L::t(
                u"עלות בפועל בחשבון Max"_s, u"Real cost on the Max account"_s, u"Реально на аккаунте Max"_s)},
        {PluginText::usd(w.medianTaskMaxUsd),
            L::t(u"חציון למשימה ב-Max"_s, u"Median task on Max"_s, u"Медиана задачи на Max"_s)},
        {Numbers::format("%.1f%%", w.codexQuotaPct.value_or(0)),
            L::t(u"מהמכסה השבועית של Codex"_s, u"of the Codex weekly quota"_s, u"недельной квоты Codex"_s)},
        {PluginText::tokens(w.codexTokens), L::t(u"טוקנים של Codex"_s, u"Codex tokens"_s, u"Токены Codex"_s)},
    };
}

// Both halves cope with a missing day on their own: the amount goes to PluginText::usd() as an
// absent value, and the task count reads as 0.
QString todayLine(const std::optional<MeterSummary> &today)
{
    const QString amount = PluginText::usd(today ? today->costUsd : std::nullopt);
    return L::t(u"היום: "_s, u"Today: "_s, u"Сегодня: "_s) + amount + u" \u00B7 "_s
        + meterTasks(today ? today->tasks : std::nullopt);
}

// Sorts the levels by strength rather than by name. Keys "auto", "high", "low" and "zeta" get
// ranks 5, 2, 0 and 9, so they come out as "low", "high", "auto", "zeta". An absent map gives an
// empty list.
QStringList effortOrder(const std::optional<QMap<QString, MeterSummary::Effort>> &byEffort)
{
    static const QStringList known = {u"low"_s, u"medium"_s, u"high"_s, u"xhigh"_s, u"max"_s, u"auto"_s};
    QStringList levels = byEffort ? byEffort->keys() : QStringList();
    auto rank = [](const QString &level) {
        const qsizetype at = known.indexOf(level);
        // Any rank above the last index of the known list would do; 9 puts unknown levels after
        // "auto", which has 5. If the list ever grows to ten names, this number has to grow with
        // it.
        return at < 0 ? 9 : int(at);
    };
    // The map yields its names in order, so the levels outside the list keep that order.
    std::stable_sort(levels.begin(), levels.end(),
        [&rank](const QString &a, const QString &b) { return rank(a) < rank(b); });
    return levels;
}

// Scales an amount by the week's Max share: 2.50 with a share of 0.4 is written as 1.00 followed
// by " Max". If the week, the amount or the share is missing there is no figure, and callers then
// leave the label out. An amount of 0 still gives one.
std::optional<QString> maxFigure(const std::optional<MeterSummary> &week, std::optional<double> amount)
{
    if (!week || !amount || !week->maxShare)
        return std::nullopt;
    return PluginText::usd(*amount * *week->maxShare) + u" Max"_s;
}

Card *week(const PluginsPayload::Plugin &plugin)
{
    Card *card
        = meterSection(u"meter.week"_s, L::t(u"7 ימים אחרונים"_s, u"Last 7 days"_s, u"Последние 7 дней"_s));
    // One tone for each entry of weekFigures(), in the same order. They are read from the current
    // skin once, while the card is being built.
    const Tone figureTones[] = {Skins::current().accent, Skins::current().text, Skins::current().text,
        Skins::current().text, Ink::green(), Ink::green(), Ink::amber(), Skins::current().text};
    auto *grid = new QGridLayout;
    grid->setContentsMargins({});
    grid->setVerticalSpacing(14);
    grid->setHorizontalSpacing(12);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(1, 10);
    const QList<Figure> figures = weekFigures(plugin.week);
    // Fills the two columns row by row: figure 5 goes to row 2, column 1.
    for (qsizetype k = 0; k < figures.size(); ++k)
        grid->addWidget(stat(figures[k].value, figures[k].label, figureTones[k]), int(k / 2), int(k % 2));
    card->content()->addLayout(grid);
    QLabel *today = meterLine(todayLine(plugin.today), TextStyle::caption(), role(&Skin::dim));
    today->setObjectName(u"meter.week.today"_s);
    card->add(today);
    return card;
}

Card *agents(const PluginsPayload::Plugin &plugin)
{
    Card *card = meterSection(
        u"meter.agents"_s, L::t(u"מי צרך את הטוקנים"_s, u"Who used the tokens"_s, u"Кто потратил токены"_s));
    // A missing week and a missing agent list both become an empty list, which leaves the card
    // with its title and a bar without agents.
    const QList<MeterSummary::Agent> list = plugin.week
        ? plugin.week->agents.value_or(QList<MeterSummary::Agent>())
        : QList<MeterSummary::Agent>();
    card->add(new MeterShareBar(list));
    const QList<Tone> colours = tones();
    // Agents keep the order in which they came, and the row's position picks its colour. An agent
    // beyond the end of the tone list gets the faint tone instead of an index out of range.
    for (qsizetype k = 0; k < std::min<qsizetype>(list.size(), meterAgentRows); ++k) {
        const MeterSummary::Agent &agent = list[k];
        auto *layout = WatcherParts::row(10);
        auto *dot = new ToneDot(8, k < colours.size() ? colours[k] : Skins::current().faint);
        dot->setObjectName(u"meter.agent.dot"_s);
        layout->addWidget(dot, 0, Qt::AlignVCenter);
        const QString name = PluginText::agentName(agent.agent);
        QLabel *nameLabel = meterLine(name, TextStyle::subheadline(), role(&Skin::text));
        nameLabel->setWordWrap(false);
        nameLabel->setMinimumWidth(0);
        // With the Ignored policy and no minimum width, a long name gives way to the figures
        // beside it. Its natural width would otherwise widen the whole row.
        nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(nameLabel, 1);
        layout->addSpacing(8);
        const QString tokens = PluginText::tokens(agent.tokens);
        layout->addWidget(meterTag(tokens, TextStyle::subheadline(), role(&Skin::dim)));
        const QString share = meterShareText(agent.share);
        QLabel *shareLabel
            = meterTag(share, TextStyle::semibold(TextStyle::subheadline()), role(&Skin::text));
        // Each row has a layout of its own, so nothing aligns the shares between rows. The common
        // minimum width with trailing alignment makes them read as a column, as long as the text
        // fits into it.
        shareLabel->setMinimumWidth(44);
        shareLabel->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        layout->addWidget(shareLabel);
        // The object name uses the raw agent id, while the spoken text uses the display name and
        // the figures before any shortening by meterTag().
        card->add(meterReadAsOne(
            layout, u"meter.agent."_s + agent.agent, name + u", "_s + tokens + u", "_s + share));
    }
    return card;
}

Card *efforts(const PluginsPayload::Plugin &plugin)
{
    Card *card = meterSection(u"meter.efforts"_s,
        L::t(u"עלות חציונית לפי רמת חשיבה"_s, u"Median task cost by thinking level"_s,
            u"Медианная цена по уровню мышления"_s));
    const std::optional<QMap<QString, MeterSummary::Effort>> levels
        = plugin.week ? plugin.week->byEffort : std::nullopt;
    // effortOrder() returns nothing for an absent map, so the body runs only when `levels` holds a
    // value and dereferencing it is valid.
    for (const QString &level : effortOrder(levels)) {
        const MeterSummary::Effort effort = levels->value(level);
        auto *layout = WatcherParts::row(8);
        auto *pill = new Pill(level, Skins::current().accent2);
        // Maximum lets the pill shrink but not grow past its natural width; the stretch after the
        // count takes the spare room.
        pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        layout->addWidget(pill, 0, Qt::AlignVCenter);
        const QString count = meterTasks(effort.tasks);
        layout->addWidget(meterTag(count, TextStyle::caption(), role(&Skin::dim)), 0, Qt::AlignVCenter);
        layout->addStretch(1);
        const QString median = PluginText::usd(effort.medianUsd);
        layout->addWidget(meterTag(median, TextStyle::semibold(TextStyle::subheadline()), role(&Skin::text)),
            0, Qt::AlignVCenter);
        QString spoken = level + u", "_s + count + u", "_s + median;
        // The Max figure is shown only when the week has a share. It is added to the spoken text
        // in the same branch, so what is read aloud matches what is seen.
        if (const std::optional<QString> max = maxFigure(plugin.week, effort.medianUsd)) {
            QLabel *maxLabel = meterTag(*max, TextStyle::caption(), meterFixed(Ink::green()));
            maxLabel->setObjectName(u"meter.effort.max"_s);
            layout->addWidget(maxLabel, 0, Qt::AlignVCenter);
            spoken += u", "_s + *max;
        }
        card->add(meterReadAsOne(layout, u"meter.effort."_s + level, spoken));
    }
    return card;
}

// ---- Rux and tasks

QString picksLine(const std::optional<MeterSummary> &week)
{
    // Only the number of picks chooses a plural form; the other two are joined in as digits after
    // it. With 5 picks, 2 changed and 1 fallback the English text is "5 picks, 2 changed the
    // lead's choice, 1 fell back to it". Without a week all three are 0.
    const std::optional<MeterSummary::Picks> picks = week ? week->workerPicks : std::nullopt;
    const QString c = meterPlainCount(picks ? picks->changed : std::nullopt);
    const QString f = meterPlainCount(picks ? picks->fallbacks : std::nullopt);
    const qint64 count = meterCountOf(picks ? picks->picks : std::nullopt);
    return Plural::text(count, {.one = u"בחירה אחת, "_s, .other = u"%1 בחירות, "_s},
               {.one = u"%1 pick, "_s, .other = u"%1 picks, "_s},
               {.one = u"%1 выбор, "_s, .few = u"%1 выбора, "_s, .many = u"%1 выборов, "_s})
        + L::t(c + u" שינו את בחירת הסוכן הראשי, "_s + f + u" נפלו לבחירה שלו"_s,
            c + u" changed the lead's choice, "_s + f + u" fell back to it"_s,
            c + u" изменили выбор ведущего, "_s + f + u" откатились к нему"_s);
}

// The Claude count is always the first item, even when absent, so the line is never empty. The
// others appear only above 0: a task with no sub-agent or Codex tokens and 3 Rux picks gives two
// items, the second being "Rux ×3".
QStringList tokenLine(const MeterTask &task)
{
    QStringList items {
        PluginText::tokens(task.claudeTokens) + u' ' + L::t(u"טוקנים"_s, u"tokens"_s, u"токенов"_s)};
    if (task.subagentTokens.value_or(0) > 0)
        items.append(L::t(u"סוכני משנה "_s, u"sub-agents "_s, u"субагенты "_s)
            + PluginText::tokens(task.subagentTokens));
    if (task.codexTokens.value_or(0) > 0)
        items.append(u"Codex "_s + PluginText::tokens(task.codexTokens));
    // A result above 0 also proves that the optional holds a value, which the dereference below
    // relies on.
    if (task.ruxPicks.value_or(0) > 0)
        items.append(u"Rux \u00D7"_s + QString::number(*task.ruxPicks));
    return items;
}

// Draws on two parts of the payload: the three figures come from `plugin.rux`, the line of builder
// picks from the week's summary. Either may be missing without affecting the other.
Card *rux(const PluginsPayload::Plugin &plugin)
{
    Card *card = meterSection(u"meter.rux"_s, u"Rux"_s);
    const std::optional<MeterRux> &r = plugin.rux;
    auto *figures = WatcherParts::row(18);
    figures->addWidget(
        stat(meterPlainCount(r ? r->calls : std::nullopt),
            L::t(u"קריאות השבוע"_s, u"Calls this week"_s, u"Вызовов за неделю"_s), Skins::current().text),
        1);
    figures->addWidget(stat(PluginText::usd(r ? r->costUsd : std::nullopt),
                           L::t(u"עלות Rux"_s, u"Rux cost"_s, u"Стоимость Rux"_s), Ink::green()),
        1);
    figures->addWidget(stat(PluginText::usd(r ? r->savedUsd : std::nullopt),
                           L::t(u"חיסכון מדווח"_s, u"Reported savings"_s, u"Заявленная экономия"_s),
                           Skins::current().accent2),
        1);
    card->content()->addLayout(figures);
    card->add(Divider::make());
    card->add(meterLine(
        L::t(u"בחירת בונה ל-Opus 5.5"_s, u"Opus 5.5 builder picks"_s, u"Выбор строителя Opus 5.5"_s),
        TextStyle::semibold(TextStyle::subheadline()), role(&Skin::text)));
    QLabel *picks = meterLine(picksLine(plugin.week), TextStyle::caption(), role(&Skin::dim));
    picks->setObjectName(u"meter.rux.picks"_s);
    card->add(picks);
    return card;
}

// Builds only what a task shows; tasks() puts the result inside a button that handles the click.
// The week is passed in because the Max figure applies the week's share to this one task's cost.
QWidget *taskRow(const MeterTask &task, const std::optional<MeterSummary> &week)
{
    auto *row = new QWidget;
    row->setObjectName(u"meter.task.row"_s);
    auto *column = WatcherParts::column(row, 6);
    auto *head = WatcherParts::row(8);
    // Adds to `head` at once, so the order of the calls is the order of the pills. Capturing by
    // reference is fine because the lambda is used only within this function.
    auto pill = [&head](const QString &text, const Tone &tone, const QString &name) {
        auto *made = new Pill(text, tone);
        made->setObjectName(name);
        made->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        head->addWidget(made, 0, Qt::AlignVCenter);
    };
    pill(u"#"_s + QString::number(task.taskId), Skins::current().accent, u"meter.task.id"_s);
    // An empty string is treated like an absent one, since it would otherwise draw a pill with
    // nothing in it. The same goes for the effort below.
    if (task.engine && !task.engine->isEmpty())
        pill(*task.engine, Skins::current().dim, u"meter.task.engine"_s);
    if (task.effort && !task.effort->isEmpty())
        pill(*task.effort, Skins::current().accent2, u"meter.task.effort"_s);
    head->addStretch(1);
    head->addSpacing(4);
    QLabel *cost = meterTag(
        PluginText::usd(task.costUsd), TextStyle::semibold(TextStyle::subheadline()), role(&Skin::text));
    cost->setObjectName(u"meter.task.cost"_s);
    head->addWidget(cost, 0, Qt::AlignVCenter);
    if (const std::optional<QString> max = maxFigure(week, task.costUsd)) {
        QLabel *maxLabel = meterTag(*max, TextStyle::caption(), meterFixed(Ink::green()));
        maxLabel->setObjectName(u"meter.task.max"_s);
        head->addWidget(maxLabel, 0, Qt::AlignVCenter);
    }
    column->addLayout(head);
    StyledLabel *name
        = WatcherParts::rich(task.title.value_or(QString()), TextStyle::subheadline(), role(&Skin::text), 2);
    name->setObjectName(u"meter.task.title"_s);
    column->addWidget(name);
    auto *tokens = WatcherParts::row(12);
    for (const QString &item : tokenLine(task)) {
        QLabel *label = meterTag(item, TextStyle::caption(), role(&Skin::dim));
        label->setObjectName(u"meter.task.tokens"_s);
        tokens->addWidget(label, 0, Qt::AlignVCenter);
    }
    tokens->addStretch(1);
    column->addLayout(tokens);
    return row;
}

Card *tasks(const PluginsPayload::Plugin &plugin)
{
    Card *card
        = meterSection(u"meter.tasks"_s, L::t(u"משימות אחרונות"_s, u"Recent tasks"_s, u"Последние задачи"_s));
    const QList<MeterTask> list = plugin.tasks.value_or(QList<MeterTask>());
    // The empty case returns early with a placeholder, so the row code below can count on at least
    // one task and `list.size() - 1` is a valid index.
    if (list.isEmpty()) {
        auto *empty = new Placeholder(u"gauge.with.dots.needle.0percent"_s,
            L::t(u"עוד אין משימות עם צריכה"_s, u"No tasks with usage yet"_s, u"Пока нет задач с расходом"_s));
        empty->setObjectName(u"meter.tasks.empty"_s);
        card->add(empty);
        return card;
    }
    // A long list makes only the rows near the screen.
    auto *rows = new LazyRows;
    rows->setObjectName(u"meter.tasks.rows"_s);
    rows->setFirstGuess(96);
    QList<LazyRows::Row> made;
    made.reserve(list.size());
    // Copied out of the payload because the row builders below capture it and may run after
    // `plugin` is gone.
    const std::optional<MeterSummary> week = plugin.week;
    for (qsizetype k = 0; k < list.size(); ++k) {
        const MeterTask &task = list[k];
        // The last row is built without a divider, so this flag changes what a row looks like and
        // goes into its hash as well.
        const bool last = k == list.size() - 1;
        const size_t hash = qHashMulti(0, task.taskId, task.title.value_or(QString()),
            task.engine.value_or(QString()), task.effort.value_or(QString()), last);
        // The name is made from the row's position, not the task id. The builder captures task,
        // week and flag by value: it is called when the row is needed, by which time this loop and
        // its references have ended.
        made.append({u"meter.tasks.row."_s + QString::number(k), hash, [task, week, last] {
                         auto *entry = new QWidget;
                         auto *column = WatcherParts::column(entry, 10);
                         auto *link = new WholeButton;
                         const QString id = QString::number(task.taskId);
                         link->setObjectName(u"meter.task."_s + id);
                         link->setFocusPolicy(Qt::StrongFocus);
                         QWidget *label = taskRow(task, week);
                         // The parts only show; the link takes the click over the whole row.
                         label->setAttribute(Qt::WA_TransparentForMouseEvents);
                         auto *inside = WatcherParts::column(link, 0);
                         inside->addWidget(label);
                         link->setAccessibleName(u"#"_s + id + u' ' + task.title.value_or(QString()));
                         // The page stack is looked up at the click rather than when the row is
                         // built, as the new button has no parent yet at that point. Without a
                         // stack the click does nothing, and the detail page is created only when
                         // there is one to push it on.
                         QObject::connect(link, &QAbstractButton::clicked, link, [link, id] {
                             if (PageStack *stack = PageStack::of(link))
                                 stack->push(new TaskDetail(u"p-"_s + id, ChatScope {}, QString()),
                                     TaskDetail::title(), u"task"_s);
                         });
                         column->addWidget(link);
                         if (!last) {
                             QWidget *divider = Divider::make();
                             divider->setObjectName(u"meter.tasks.divider"_s);
                             column->addWidget(divider);
                         }
                         return entry;
                     }});
    }
    rows->setRows(std::move(made));
    rows->setSpacing(10);
    card->add(rows);
    return card;
}

// ---- the money block

QString usd(std::optional<double> value)
{
    // Absent gives a dash, 0 gives "$0", and 0.05 gives "$0.05". From 1 up the text is left to
    // PluginText::usd(). NaN fails both comparisons, so the separate finiteness test is what keeps
    // it away from the two-decimal format.
    if (!value)
        return meterDash;
    if (*value == 0)
        return u"$0"_s;
    if (*value >= 1 || !std::isfinite(*value))
        return PluginText::usd(value);
    return u"$"_s + Numbers::format("%.2f", *value);
}

// An absent price or half of one reads as 0. "%g" drops trailing zeros, so 3 and 15 give "$3 /
// $15" and 0.25 stays "$0.25".
QString per(const std::optional<MeterEfficiency::Price> &price)
{
    const double input = price ? price->input.value_or(0) : 0;
    const double output = price ? price->output.value_or(0) : 0;
    return u"$"_s + Numbers::format("%g", input) + u" / $"_s + Numbers::format("%g", output);
}

// Only the saving decides whether there is a text, since without it there is nothing to conclude.
// The two amounts are written as they come, and a saving of 0.4 ends the line with "−40%".
std::optional<QString> repricing(const std::optional<MeterEfficiency::Reprice> &reprice)
{
    if (!reprice || !reprice->saving)
        return std::nullopt;
    return PluginText::usd(reprice->opusUsd) + u" \u2192 "_s + PluginText::usd(reprice->atSonnetUsd)
        + u"  \u2212"_s + percentText(reprice->saving);
}

QWidget *priceRow(const QString &label, const QString &value, const Tone &tone)
{
    auto *layout = WatcherParts::row(0);
    QLabel *name = meterLine(label, TextStyle::caption(), role(&Skin::text));
    layout->addWidget(name, 1);
    layout->addSpacing(8);
    QLabel *figure = meterTag(value, TextStyle::semibold(TextStyle::caption()), meterFixed(tone));
    figure->setObjectName(u"meter.price.value"_s);
    // Amounts read left to right also in Hebrew.
    figure->setLayoutDirection(Qt::LeftToRight);
    // With the direction fixed to left to right, Qt does not mirror this alignment, so it means
    // the physical right in every language.
    figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(figure);
    return meterReadAsOne(layout, u"meter.price"_s, label + u", "_s + value);
}

QWidget *money(const std::optional<MeterEfficiency> &efficiency)
{
    auto *block = new QWidget;
    block->setObjectName(u"meter.efficiency.money"_s);
    auto *column = WatcherParts::column(block, 8);
    column->addWidget(meterLine(L::t(u"לאן הלך הכסף מאז המעבר"_s, u"Where the money went since the switch"_s,
                                    u"Куда ушли деньги после перехода"_s),
        TextStyle::semibold(TextStyle::subheadline()), role(&Skin::text)));
    // Read through pointers: copies of nested optionals trip the compiler's flow analysis.
    const MeterEfficiency *eff = efficiency ? &*efficiency : nullptr;
    // This pointer and `eff` look into the argument and hold only for this call. The widgets made
    // below receive finished text and tones, not the pointers.
    const MeterEfficiency::Since *since
        = eff && eff->sonnet55SinceSwitch ? &*eff->sonnet55SinceSwitch : nullptr;
    double opus = 0;
    if (eff && eff->after && eff->after->usdByModel)
        opus = eff->after->usdByModel->opus.value_or(0);
    auto *cells = WatcherParts::row(18);
    // The three amounts fall back to 0 and so show "$0" when data is missing, whereas the cache
    // price further down is passed on as absent and shows a dash.
    cells->addWidget(stat(usd(since ? since->usd.value_or(0) : 0.0), u"Sonnet 5.5"_s, Ink::green()), 1);
    cells->addWidget(stat(usd(opus), u"Opus 5.5"_s, Skins::current().accent), 1);
    cells->addWidget(stat(usd(since ? since->savedUsd.value_or(0) : 0.0),
                         L::t(u"נחסך מול Opus"_s, u"Saved vs Opus"_s, u"Экономия vs Opus"_s), Ink::green()),
        1);
    column->addLayout(cells);
    column->addWidget(
        meterLine(L::t(u"מחיר למיליון טוקנים, קלט / פלט"_s, u"Price per million tokens, in / out"_s,
                      u"Цена за миллион токенов, вход / выход"_s),
            TextStyle::caption(), role(&Skin::dim)));
    const MeterEfficiency::Prices *prices = eff && eff->prices ? &*eff->prices : nullptr;
    // A named empty price gives both branches below the same type, so the references bind to the
    // payload's field or to this local without copying. It has to outlive them.
    const std::optional<MeterEfficiency::Price> none;
    const std::optional<MeterEfficiency::Price> &sonnet = prices ? prices->sonnet : none;
    const std::optional<MeterEfficiency::Price> &opusPrice = prices ? prices->opus : none;
    column->addWidget(priceRow(u"Sonnet 5.5"_s, per(sonnet), Ink::green()));
    column->addWidget(priceRow(u"Opus 5.5"_s, per(opusPrice), Skins::current().accent));
    // One figure stands for both models, and it is read from the Opus price.
    column->addWidget(
        priceRow(L::t(u"קריאה מהמטמון, בשניהם"_s, u"Cache read, both"_s, u"Чтение кэша, у обоих"_s),
            usd(opusPrice ? opusPrice->cacheRead : std::nullopt), Skins::current().dim));
    // Caption and row are added together or not at all, depending on whether repricing() has a
    // saving to show.
    if (const std::optional<QString> pair = repricing(eff ? eff->baselineSubagentsAtSonnet : std::nullopt)) {
        QLabel *caption
            = meterLine(L::t(u"עבודת סוכני המשנה של Opus בשבוע שלפני, באותם טוקנים במחיר Sonnet"_s,
                            u"Last week's Opus sub-agent work, same tokens at Sonnet prices"_s,
                            u"Работа субагентов Opus за прошлую неделю по ценам Sonnet"_s),
                TextStyle::caption(), role(&Skin::text));
        caption->setObjectName(u"meter.reprice.caption"_s);
        column->addWidget(caption);
        QWidget *row = priceRow(L::t(u"חיסכון"_s, u"Saving"_s, u"Экономия"_s), *pair, Ink::green());
        // Replaces the general name that priceRow() gave the row, so this one can be told apart
        // from the price rows above.
        row->setObjectName(u"meter.reprice"_s);
        column->addWidget(row);
    }
    return block;
}

// ---- the efficiency comparison

QString percentText(std::optional<double> fraction)
{
    // Takes a fraction, not a percentage: 0.876 gives "88%". Above 0 but below 1 per cent it
    // writes "<1%", because rounding would turn 0.004 into "0%" and make a small share look like
    // none. An exact 0 still gives "0%".
    if (!fraction)
        return meterDash;
    const double x = *fraction * 100;
    if (x > 0 && x < 1)
        return u"<1%"_s;
    return Numbers::format("%.0f%%", x);
}

QString minutesText(std::optional<double> minutes)
{
    if (!minutes)
        return meterDash;
    return Numbers::format("%.1f", *minutes);
}

QString tokenText(std::optional<double> tokens)
{
    if (!tokens)
        return meterDash;
    // Back to the whole count it came as; a count past 64 bits is held at the end of the range.
    constexpr double most = 9.2e18;
    // Converting a double outside the range of qint64 is undefined in C++, so the value is clamped
    // first. The bound 9.2e18 lies just under the type's maximum of about 9.223e18. NaN and
    // infinity have no usable count and become 0.
    const double whole = std::isfinite(*tokens) ? std::clamp(std::round(*tokens), -most, most) : 0;
    return PluginText::tokens(qint64(whole));
}

// True once at least one task has been counted since the switch. rows() uses it to blank the "now"
// column and efficiency() to show the collecting note, so the two change together.
bool afterOpen(const std::optional<MeterEfficiency> &efficiency)
{
    return efficiency && efficiency->after && efficiency->after->tasks.value_or(0) > 0;
}

QList<EfficiencyRow> rows(const std::optional<MeterEfficiency> &efficiency)
{
    const std::optional<MeterEfficiency::Period> before = efficiency ? efficiency->before : std::nullopt;
    // Until afterOpen() holds, the whole period is dropped, so figures sent along with zero tasks
    // do not appear as results. The `before` values are shown regardless.
    const std::optional<MeterEfficiency::Period> after
        = afterOpen(efficiency) ? efficiency->after : std::optional<MeterEfficiency::Period>();
    using Read = std::optional<double> (*)(const MeterEfficiency::Period &);
    // Reads one figure from a period, with an absent period giving an absent value. The readers
    // capture nothing, which is what lets them convert to the plain function pointer type `Read`.
    auto value = [](const std::optional<MeterEfficiency::Period> &period, Read read) {
        return period ? read(*period) : std::nullopt;
    };
    auto usdText = [](std::optional<double> v) { return PluginText::usd(v); };
    struct Measure
    {
        QString title;
        Read read;
        std::function<QString(std::optional<double>)> text;
        bool lowerIsBetter;
        bool points;
        bool judged;
    };
    // The order here is the order of the rows on the card. The three flags at the end of each
    // entry are lowerIsBetter, points and judged: rates count their change in points, so 0.80 to
    // 0.86 is 6 points, and the token row is informative only and not judged.
    const Measure measures[] = {
        {L::t(u"עלות למשימה"_s, u"Cost per task"_s, u"Цена задачи"_s),
            [](const MeterEfficiency::Period &p) { return p.costPerTask; }, usdText, true, false, true},
        {L::t(u"דקות"_s, u"Minutes"_s, u"Минуты"_s),
            [](const MeterEfficiency::Period &p) { return p.minutesPerTask; }, minutesText, true, false,
            true},
        {L::t(u"טוקנים (מידע)"_s, u"Tokens (info)"_s, u"Токены (инфо)"_s),
            [](const MeterEfficiency::Period &p) {
                // The count becomes a double so that it fits the type shared by all rows;
                // tokenText() rounds it back to a whole number.
                return p.tokensPerTask ? std::optional<double>(double(*p.tokensPerTask)) : std::nullopt;
            },
            tokenText, true, false, false},
        {L::t(u"הושלמו"_s, u"Completed"_s, u"Завершено"_s),
            [](const MeterEfficiency::Period &p) { return p.completionRate; }, percentText, false, true,
            true},
        {L::t(u"עברו סקירה בפעם הראשונה"_s, u"Final review, first pass"_s, u"Ревью с первого раза"_s),
            [](const MeterEfficiency::Period &p) { return p.firstPassRate; }, percentText, false, true, true},
        {L::t(u"חלק Sonnet בסוכני המשנה"_s, u"Sonnet share of sub-agents"_s, u"Доля Sonnet в субагентах"_s),
            [](const MeterEfficiency::Period &p) { return p.sonnetSubagentShare; }, percentText, false, true,
            true},
    };
    QList<EfficiencyRow> out;
    // The row is filled by position, in the order EfficiencyRow declares its members. The last
    // three are all bool, so swapping them in the struct would still compile and would silently
    // change how rows are judged.
    for (const Measure &measure : measures)
        out.append({measure.title, value(before, measure.read), value(after, measure.read), measure.text,
            measure.lowerIsBetter, measure.points, measure.judged});
    return out;
}

// The baseline length defaults to 7 days when it, or the whole comparison, is missing. The number
// also picks the grammatical form, with the Hebrew singular leaving the digit out.
QString subtitle(const std::optional<MeterEfficiency> &efficiency)
{
    return Plural::text(efficiency ? efficiency->baselineDays.value_or(7) : 7,
        {.one = u"היום שלפני סוכני המשנה של Sonnet 5.5, מול כל מה שמאז. חציון למשימה."_s,
            .other = u"%1 הימים לפני סוכני המשנה של Sonnet 5.5, מול כל מה שמאז. חציון למשימה."_s},
        {.one = u"The %1 day before the Sonnet 5.5 sub-agents against everything since. Medians per task."_s,
            .other
            = u"The %1 days before the Sonnet 5.5 sub-agents against everything since. Medians per task."_s},
        {.one = u"%1 день до субагентов Sonnet 5.5 против всего, что после. Медианы на задачу."_s,
            .few = u"%1 дня до субагентов Sonnet 5.5 против всего, что после. Медианы на задачу."_s,
            .many = u"%1 дней до субагентов Sonnet 5.5 против всего, что после. Медианы на задачу."_s});
}

// Only the count since the switch needs a plural form; the earlier one follows as bare digits.
// With 3 and 40 the English text ends in "3 tasks since, 40 in the week before".
QString legend(const std::optional<MeterEfficiency> &efficiency)
{
    const qint64 a = efficiency && efficiency->after ? efficiency->after->tasks.value_or(0) : 0;
    const QString b
        = meterPlainCount(efficiency && efficiency->before ? efficiency->before->tasks : std::nullopt);
    return Plural::text(a,
               {.one = u"ירוק: יום המעבר ואילך. משימה אחת מאז, "_s,
                   .other = u"ירוק: יום המעבר ואילך. %1 משימות מאז, "_s},
               {.one = u"Green: the switch day on. %1 task since, "_s,
                   .other = u"Green: the switch day on. %1 tasks since, "_s},
               {.one = u"Зелёный: день перехода и после. %1 задача после, "_s,
                   .few = u"Зелёный: день перехода и после. %1 задачи после, "_s,
                   .many = u"Зелёный: день перехода и после. %1 задач после, "_s})
        + L::t(b + u" בשבוע שלפני"_s, b + u" in the week before"_s, b + u" за неделю до"_s);
}

// A day counts when it ends after the switch, so the day of the switch is included. For a switch
// 36,000 seconds into a day, that day starts later than the limit 50,400 seconds before it, while
// the previous day, 86,400 before, does not. The strict comparison keeps the previous day out when
// the switch falls exactly at a day's start. Without a usable switch time, or with an unreadable
// day, the answer is false.
bool fromSwitch(const QString &day, std::optional<double> cutover)
{
    if (!cutover || !std::isfinite(*cutover))
        return false;
    const std::optional<QDateTime> start = QVDate::parseDay(day);
    return start && double(start->toSecsSinceEpoch()) > *cutover - meterDaySeconds;
}

BarChart::Data chartData(const std::optional<MeterEfficiency> &efficiency)
{
    BarChart::Data data;
    const QList<MeterEfficiency::Day> days = efficiency
        ? efficiency->daily.value_or(QList<MeterEfficiency::Day>())
        : QList<MeterEfficiency::Day>();
    const std::optional<double> cutover = efficiency ? efficiency->cutover : std::nullopt;
    BarChart::Series costs;
    costs.name = u"usd"_s;
    costs.tone = [] { return Skins::current().accent; };
    QList<bool> green;
    green.reserve(days.size());
    data.labels.reserve(days.size());
    costs.values.reserve(days.size());
    // Labels, values and green flags grow together, one entry per day, because the chart matches
    // them by index. The label is the last two characters of the day, so a day ending in "-07" is
    // marked "07".
    for (const MeterEfficiency::Day &day : days) {
        data.labels.append(day.day.right(2));
        costs.values.append(meterDrawable(day.costUsd));
        green.append(fromSwitch(day.day, cutover));
    }
    // The flags are captured by value since the chart asks for tones after this function has
    // returned. The bounds check gives any category without a flag the normal accent tone.
    costs.toneAt = [green](qsizetype category) {
        return category < green.size() && green[category] ? Ink::green() : Skins::current().accent;
    };
    // Appending copies the series, so names, values and tones have to be complete before this
    // line.
    data.stacks.append(costs);
    data.height = meterChartHeight;
    // Marks on whole dollars: "%.0f" would write 0.5 as a second "$0".
    data.minStep = 1;
    data.spoken = L::t(u"עלות ביום"_s, u"Cost per day"_s, u"Цена в день"_s);
    return data;
}

Card *efficiency(const PluginsPayload::Plugin &plugin)
{
    const std::optional<MeterEfficiency> &eff = plugin.efficiency;
    Card *card = meterSection(
        u"meter.efficiency"_s, L::t(u"יעילות המערכת"_s, u"System efficiency"_s, u"Эффективность системы"_s));
    QLabel *sub = meterLine(subtitle(eff), TextStyle::caption(), role(&Skin::dim));
    sub->setObjectName(u"meter.efficiency.subtitle"_s);
    card->add(sub);
    card->add(EfficiencyRow::header());
    for (const EfficiencyRow &row : rows(eff))
        card->add(row.view());
    // Explains the missing "now" values: this is the same condition under which rows() leaves them
    // out.
    if (!afterOpen(eff)) {
        QLabel *note = meterLine(L::t(u"אוסף נתונים: המשימות הראשונות מאז המעבר יופיעו כאן."_s,
                                     u"Collecting: the first tasks since the switch show up here."_s,
                                     u"Сбор данных: первые задачи после перехода появятся здесь."_s),
            TextStyle::caption(), meterFixed(Ink::amber()));
        note->setObjectName(u"meter.efficiency.collecting"_s);
        card->add(note);
    }
    card->add(Divider::make());
    card->add(money(eff));
    card->add(Divider::make());
    card->add(meterLine(L::t(u"עלות ביום, 14 ימים"_s, u"Cost per day, 14 days"_s, u"Цена в день, 14 дней"_s),
        TextStyle::semibold(TextStyle::subheadline()), role(&Skin::text)));
    auto *chart = new BarChart;
    chart->setObjectName(u"meter.efficiency.chart"_s);
    // Writes whole dollars on the axis, and nothing at all for a mark that is not a finite number.
    chart->setTickText([](double value) {
        return std::isfinite(value) ? u"$"_s + Numbers::format("%.0f", value) : QString();
    });
    chart->setData(chartData(eff));
    // Reads the spoken text back from the chart, so it has to come after setData().
    chart->setAccessibleName(chart->data().spoken);
    card->add(chart);
    QLabel *key = meterLine(legend(eff), TextStyle::caption(), role(&Skin::dim));
    key->setObjectName(u"meter.efficiency.legend"_s);
    card->add(key);
    return card;
}

} // namespace MeterSections
