/*
 * Shows the decision systems page from one feed reply. A load changes the feed, which runs
 * render(): it drops the parts drawn from the old page, keeps the lasting ones, then calls place()
 * for the sections and renderLoops() for the main list. Decisions on suggestions change m_busy,
 * m_hidden and m_failures, and place() redraws them from m_drawn without a new reply. Loads run
 * one at a time under m_refreshing; a request meanwhile sets a flag that sends run() round again.
 * Lazily made cards are found again by key and take new records through give().
 */
#include "decisions/learning_loops_view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGridLayout>
#include <QJsonObject>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroSignal>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/bidi.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/rux_kind.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/cards/guide_card.h"
#include "decisions/cards/loop_refresh.h"
#include "decisions/loop_row.h"
#include "decisions/loops_hero.h"
#include "decisions/records/rux_flip.h"
#include "decisions/records/rux_system_action.h"
#include "decisions/models/fine_tunes_row.h"
#include "decisions/models/fine_tunes_view.h"
#include "decisions/records/fine_tune_text.h"
#include "decisions/models/local_model_card.h"
#include "decisions/models/local_model_detail.h"
#include "decisions/models/rux_manual_view.h"
#include "decisions/rux_code_system_card.h"
#include "decisions/store/rux_store_view.h"
#include "decisions/store/store_install_card.h"
#include "decisions/suggestion_card.h"
#include "kit/card.h"
#include "kit/figure_grid.h"
#include "kit/ink.h"
#include "kit/lazy_rows.h"
#include "kit/loop_metric.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/title_bar.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "net/query_value.h"
#include "net/screen.h"
#include "app/segmented_picker.h"
#include "app/session.h"
#include "plugins/models/plugin_neighbours.h"

using namespace Qt::StringLiterals;

namespace learning_loops_view {

// Held in a coroutine's frame: a type of a named namespace.
enum class DecisionOutcome { Done, Unauthorized, Refused };

Tone toneOf(LearningLoopsView::Tile::Shade shade)
{
    using Shade = LearningLoopsView::Tile::Shade;
    // Text breaks out instead of returning, so the return below the switch also covers a value
    // outside the enumeration.
    switch (shade) {
    case Shade::Accent:
        return Skins::current().accent;
    case Shade::Green:
        return Ink::green();
    case Shade::Amber:
        return Ink::amber();
    case Shade::Text:
        break;
    }
    return Skins::current().text;
}

QString count(const std::optional<qint64> &value)
{
    // A missing figure reads as unknown while a real zero reads as "0", so the two stay apart.
    return value ? QString::number(*value) : LoopText::unknown();
}

// The round icons of the hero: 28 at the standard subheadline, growing with it.
int badgeSide()
{
    // The side is twice the font's pixel size: 14 gives 28, 21 gives 42. QFontInfo reports the
    // size of the font really in use, also when the font was set in points.
    return qRound(28.0 * QFontInfo(TextStyle::subheadline()).pixelSize() / 14.0);
}

// Rows of `column` stand in sight without their cards: the column is still to place them.
bool awaitingCards(const LazyRows *column)
{
    // Null is accepted, since not every list has a second column; a hidden or empty column waits
    // for nothing.
    if (!column || !column->isVisible() || column->rows().isEmpty())
        return false;
    const QAbstractScrollArea *area = nullptr;
    // The nearest scroll area above the column decides what is in sight; without one, the whole
    // window does.
    for (const QWidget *at = column->parentWidget(); at && !area; at = at->parentWidget())
        area = qobject_cast<const QAbstractScrollArea *>(at);
    const QWidget *view = area ? area->viewport() : column->window();
    // The view's rectangle is moved into the column's own coordinates and cut to the column. A
    // view 600 high whose top lies 200 below the column's top covers the column's pixels 200 to
    // 799.
    const QRect sight = QRect(column->mapFrom(view, QPoint(0, 0)), view->size()).intersected(column->rect());
    if (sight.isEmpty())
        return false;
    const QList<LazyRows::Row> &rows = column->rows();
    for (int row = 0; row < rows.size(); ++row) {
        const QRect at = column->rowRect(row);
        if (at.top() > sight.bottom())
            break;
        // Every row in sight, not the first alone: rows below it may still wait for their cards.
        if (at.intersects(sight) && column->made(rows.at(row).key) == nullptr)
            return true;
    }
    return false;
}

// The places of `places` in `all` in the order `sort` asks for (LearningLoopsView::priced's),
// without a copy of any record: a page may list thousands.
QList<qsizetype> pricedPlaces(const QList<LearningLoop> &all, QList<qsizetype> places, const QString &sort)
{
    // Any word but the two orders leaves the places as they came, which is the service's order.
    const bool high = sort == u"high";
    if (!high && sort != u"low")
        return places;
    // Each cost is read once and paired with its place, so the sort compares plain numbers and
    // does not go back to the records.
    QList<std::pair<double, qsizetype>> order;
    order.reserve(places.size());
    for (const qsizetype place : std::as_const(places))
        order.append({LearningLoopsView::costADay(all.at(place)), place});
    // Stable, so systems of equal cost keep the order they came in. Costs 0.2, 0.5, 0.2 at places
    // 0, 1, 2 give 1, 0, 2 for "high" and 0, 2, 1 for "low". The comparison needs a strict order,
    // which holds because costADay() turns not-a-number into zero.
    std::stable_sort(order.begin(), order.end(),
        [high](const auto &a, const auto &b) { return high ? a.first > b.first : a.first < b.first; });
    for (qsizetype at = 0; at < order.size(); ++at)
        places[at] = order.at(at).second;
    return places;
}

// The places 0 to size - 1 in order, the starting point for a sort of the whole list.
QList<qsizetype> everyPlace(const QList<LearningLoop> &all)
{
    QList<qsizetype> places(all.size());
    std::iota(places.begin(), places.end(), qsizetype(0));
    return places;
}

// The places of the code systems with a project (or without one).
QList<qsizetype> codePlaces(const LearningLoopsPayload &page, bool inProjects)
{
    QList<qsizetype> places;
    if (!page.codeSystems)
        return places;
    // Comparing has_value() with `inProjects` puts each code system in exactly one of the two
    // lists. The presence of a project decides, not its content.
    for (qsizetype at = 0; at < page.codeSystems->size(); ++at) {
        if (page.codeSystems->at(at).project.has_value() == inProjects)
            places.append(at);
    }
    return places;
}

QString sortLabel()
{
    return L::t(u"מיון המערכות המותקנות לפי מחיר ליום"_s, u"Sort installed systems by cost a day"_s,
        u"Сортировка установленных систем по цене в день"_s);
}

} // namespace learning_loops_view

// Builds the frame without sending a request; the first load comes from showEvent(). The language
// is fixed in the feed's path here. render() is connected last and then called by hand, because a
// page held from before brings no change for this new connection to hear.
LearningLoopsView::LearningLoopsView(QWidget *parent)
    : QWidget(parent)
    , m_feed(path(L::code()))
    , m_screen(new Screen)
    , m_badge(learning_loops_view::badgeSide())
{
    setObjectName(u"learning-loops"_s);
    m_sort = Defaults::text(sortKey());
    m_feed.setKeepsContentOnFailure(true);
    m_screen->setKeepsContentOnFailure(true);
    m_screen->setTitle(title());
    m_screen->follow(m_feed);

    // The two callbacks differ while a load runs: reload() queues one more behind it, load()
    // returns at once and leaves it at that.
    m_refresh = loopRefresh(
        m_screen, this, u"learning-loops.refresh"_s, [this] { reload(); },
        [this] { QCoro::connect(load(), this, [] {}); });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);
    // m_sections may hold the parts named in m_keys and nothing else: place() compares its count
    // with the number of keys, so an extra item would have the layout refilled on every call. The
    // main list therefore stands below it, in `column`.
    m_sections = new QVBoxLayout;
    m_sections->setContentsMargins({});
    m_sections->setSpacing(12);
    m_list = new LazyRows;
    m_list->setObjectName(u"learning-loops.list"_s);
    m_list->setSpacing(12);
    column->addLayout(m_sections);
    column->addWidget(m_list);
    column->addStretch(1);
    m_screen->setContent(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_screen);
    connect(&m_feed, &FeedBase::changed, this, &LearningLoopsView::render);
    render(); // the memo may hold the page already
}

LearningLoopsView::~LearningLoopsView() = default;

QString LearningLoopsView::title()
{
    return L::t(u"מערכות החלטות"_s, u"Decision Systems"_s, u"Системы решений"_s);
}

QString LearningLoopsView::path(const QString &language)
{
    return u"webapi/learning-loops?lang="_s + queryValue(language);
}

QString LearningLoopsView::sortKey()
{
    return u"rux.sort.price"_s;
}

double LearningLoopsView::costADay(const LearningLoop &loop)
{
    // Each optional is checked before the next one is read. A gap at any step counts as zero, so a
    // system without a figure sorts among those that cost nothing.
    if (!loop.meter || !loop.meter->perDay || !loop.meter->perDay->d7 || !loop.meter->perDay->d7->costUsd)
        return 0;
    const double cost = *loop.meter->perDay->d7->costUsd;
    // Not a number has no place in an order: it counts as no cost.
    return std::isnan(cost) ? 0 : cost;
}

QList<LearningLoop> LearningLoopsView::priced(QList<LearningLoop> loops, const QString &sort)
{
    if (sort != u"high" && sort != u"low")
        return loops;
    // The places are worked out while the records are still whole; only then are the records moved
    // out. Each place occurs once, so no record is moved twice. The list came by value, so the
    // caller's own stays as it was.
    const QList<qsizetype> places
        = learning_loops_view::pricedPlaces(loops, learning_loops_view::everyPlace(loops), sort);
    QList<LearningLoop> out;
    out.reserve(loops.size());
    for (const qsizetype place : places)
        out.append(std::move(loops[place]));
    return out;
}

// Names the parts in the order they stand on the page. Every key put in here needs a branch in
// buildSection(), since place() uses the part it gets without a null check. The conditions here
// are also what lets buildSection() read optionals such as page.store and page.summary directly,
// so the two must change together.
QStringList LearningLoopsView::sections(
    const LearningLoopsPayload &page, bool owner, const QSet<QString> &hidden)
{
    QStringList keys {u"hero"_s};
    if (owner && page.finetunes && page.finetunes->models.value_or(0) > 0)
        keys << u"finetunes"_s;
    if (owner && page.manual)
        keys << u"manual"_s;
    if (page.store && page.store->count.value_or(0) > 0)
        keys << u"store"_s;
    if (page.system2)
        keys << u"system2"_s;
    if (page.summary)
        keys << u"summary"_s;
    if (page.localModels && !page.localModels->isEmpty())
        keys << u"local-models"_s;
    // Asked without copying the lists: a page may list thousands.
    const auto anyCode = [&page](bool inProjects) {
        return page.codeSystems
            && std::any_of(page.codeSystems->cbegin(), page.codeSystems->cend(),
                [inProjects](
                    const LearningLoop &system) { return system.project.has_value() == inProjects; });
    };
    // The section goes with its last visible suggestion: if the page lists one and its id is in
    // `hidden`, the key is left out and place() removes the part.
    if (page.suggestions
        && std::any_of(page.suggestions->cbegin(), page.suggestions->cend(),
            [&hidden](const LearningLoopsPayload::Suggestion &one) { return !hidden.contains(one.id); }))
        keys << u"suggestions"_s;
    keys << u"sort"_s;
    // Two sources share this section, code systems without a project and the store's installs;
    // either one alone is enough to show it.
    if (anyCode(false) || (page.storeInstalls && !page.storeInstalls->isEmpty()))
        keys << u"installs"_s;
    if (anyCode(true))
        keys << u"projects"_s;
    if (page.system2Systems && !page.system2Systems->isEmpty())
        keys << u"system2-systems"_s;
    // The router row's key has the same "system." form that shownKeys() gives the loops, which is
    // why shown() looks among the sections first.
    keys << u"systems"_s << u"system.rux-router"_s;
    if (page.loops.isEmpty())
        keys << u"empty"_s;
    return keys;
}

QList<LearningLoopsPayload::Suggestion> LearningLoopsView::visibleSuggestions(
    const LearningLoopsPayload &page, const QSet<QString> &hidden)
{
    QList<LearningLoopsPayload::Suggestion> out;
    if (!page.suggestions)
        return out;
    // Nothing hidden: the page's own list, shared rather than copied.
    if (hidden.isEmpty())
        return *page.suggestions;
    for (const LearningLoopsPayload::Suggestion &suggestion : *page.suggestions) {
        if (!hidden.contains(suggestion.id))
            out.append(suggestion);
    }
    return out;
}

// Splits by the same test as codePlaces(), but returns the records themselves instead of their
// places.
QList<LearningLoop> LearningLoopsView::codeSystems(const LearningLoopsPayload &page, bool inProjects)
{
    QList<LearningLoop> out;
    if (!page.codeSystems)
        return out;
    for (const LearningLoop &system : *page.codeSystems) {
        if (system.project.has_value() == inProjects)
            out.append(system);
    }
    return out;
}

QString LearningLoopsView::source(const std::optional<QString> &word)
{
    // An empty optional compares unequal to any string, so a missing word needs no check of its
    // own and ends, like an unknown one, at the last line.
    if (word == u"owner")
        return L::t(u"ביקשת"_s, u"You asked"_s, u"Вы попросили"_s);
    if (word == u"router")
        return L::t(u"זוהה על ידי הנתב"_s, u"Spotted by the router"_s, u"Замечено маршрутизатором"_s);
    if (word == u"davivoravar")
        return L::t(u"מ-shipwithrux"_s, u"From shipwithrux"_s, u"Из shipwithrux"_s);
    return L::t(u"הוצע על ידי Palivondra"_s, u"Suggested by Palivondra"_s, u"Предложено Palivondra"_s);
}

Tone LearningLoopsView::sourceTone(const std::optional<QString> &word)
{
    return word == u"owner" ? Ink::green() : Skins::current().accent2;
}

QString LearningLoopsView::failureLine(const QString &reason)
{
    // The Hebrew text opens with a right-to-left mark because its first word is in Latin letters,
    // which would otherwise set the direction of the whole line.
    if (reason == u"already_building")
        return L::t(u"\u200FPalivondra כבר בונה את זה"_s, u"Palivondra is already building this"_s,
            u"Palivondra уже строит это"_s);
    if (reason == u"chat_unavailable")
        return L::t(u"הצ'אט לא זמין כרגע, נסה שוב בעוד רגע"_s,
            u"Chat is unavailable right now, try again in a moment"_s,
            u"Чат сейчас недоступен, попробуйте чуть позже"_s);
    // An empty reason is what decision() passes when the failure named none. A reason that is
    // neither empty nor one of the two above is shown in its own words.
    if (reason.isEmpty())
        return L::t(u"לא הצלחתי, נסה שוב"_s, u"That did not go through, try again"_s,
            u"Не получилось, попробуйте ещё раз"_s);
    return Bidi::isolatedByHebrew(reason);
}

std::optional<QString> LearningLoopsView::suggestionPath(const QString &id)
{
    const std::optional<QString> segment = pathSegment(id);
    if (!segment)
        return std::nullopt;
    return u"webapi/learning-loops/suggestions/"_s + *segment;
}

QList<LearningLoopsView::Tile> LearningLoopsView::tiles(const LearningLoopsPayload::Summary &summary)
{
    using learning_loops_view::count;
    using Shade = Tile::Shade;
    QList<Tile> out;
    out << Tile {count(summary.active), L::t(u"משתפרות"_s, u"Improving"_s, u"Улучшаются"_s), Shade::Accent};
    out << Tile {count(summary.monitoring), L::t(u"יציבות"_s, u"Stable"_s, u"Стабильные"_s), Shade::Green};
    out << Tile {count(summary.totalDecisions), L::t(u"החלטות"_s, u"Decisions"_s, u"Решения"_s), Shade::Text};
    QString total;
    if (summary.allCostUsd) {
        // Only an explicit false marks the sum as a lower bound, with the sign before the amount;
        // a missing flag leaves the amount plain. Without allCostUsd the tile falls back to
        // totalCostUsd and never carries the sign.
        const bool lowerBound = summary.allCostComplete == false;
        total = (lowerBound ? u"\u2265 "_s : QString()) + RuxKind::dollars(summary.allCostUsd);
    } else {
        total = RuxKind::dollars(summary.totalCostUsd);
    }
    out << Tile {total, L::t(u"עלות מצטברת"_s, u"Total cost"_s, u"Общие затраты"_s), Shade::Text};
    if (summary.costDayUsd) {
        out << Tile {RuxKind::dollars(summary.costDayUsd),
            L::t(u"עלות ממוצעת ליום"_s, u"Average cost a day"_s, u"Средняя стоимость в день"_s),
            Shade::Accent};
    }
    // All three tiles hang on ruxCost30d: without it, savedUsd30d and off are not shown even if
    // they came. One system off is enough to turn the last tile amber; zero or unknown keeps the
    // text tone.
    if (summary.ruxCost30d) {
        out << Tile {RuxKind::dollars(summary.ruxCost30d),
            L::t(u"Rux ב-30 יום"_s, u"Rux, 30 days"_s, u"Rux за 30 дней"_s), Shade::Text};
        out << Tile {RuxKind::dollars(summary.savedUsd30d),
            L::t(u"נחסך ב-30 יום"_s, u"Saved, 30 days"_s, u"Сэкономлено за 30 дней"_s), Shade::Green};
        out << Tile {count(summary.off), L::t(u"מערכות כבויות"_s, u"Systems off"_s, u"Выключено систем"_s),
            summary.off.value_or(0) >= 1 ? Shade::Amber : Shade::Text};
    }
    return out;
}

QWidget *LearningLoopsView::header(const QString &title, qint64 count, const Tone &tone)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);
    QLabel *text = LoopLines::text(title, TextStyle::headline(), &Skin::text);
    text->setWordWrap(false);
    layout->addWidget(text, 0, Qt::AlignVCenter);
    QString spoken = title;
    // An empty list gets its title alone, with no pill. The number is repeated in the accessible
    // name, so the title "Rux systems" with a count of 3 is spoken as "Rux systems, 3".
    if (count >= 1) {
        auto *pill = new Pill(QString::number(count), tone);
        layout->addWidget(pill, 0, Qt::AlignVCenter);
        spoken += u", "_s + QString::number(count);
    }
    layout->addStretch(1);
    row->setAccessibleName(spoken);
    return row;
}

bool LearningLoopsView::drawing() const
{
    // Before the first page there is nothing to draw, so the answer is no. After it, only rows in
    // sight count: cards further down are not made until they come near, and counting them would
    // keep the answer at yes.
    if (!m_drawn)
        return false;
    if (learning_loops_view::awaitingCards(m_list))
        return true;
    for (const Listed &listed : m_listed) {
        if (learning_loops_view::awaitingCards(listed.cards)
            || learning_loops_view::awaitingCards(listed.more))
            return true;
    }
    return false;
}

QStringList LearningLoopsView::shownKeys() const
{
    QStringList keys = m_keys;
    keys.reserve(keys.size() + m_order.size());
    // Every loop gets a key, in the sorted order, whether or not its card has been made; shown()
    // may therefore return null for a key from this list.
    for (const LearningLoop &loop : m_order)
        keys << u"system."_s + loop.name;
    return keys;
}

QWidget *LearningLoopsView::shown(const QString &key) const
{
    if (m_keys.contains(key))
        return m_parts.value(key);
    // mid(7) cuts off the seven characters of "system.", so "system.alpha" looks for the row
    // "alpha". A row whose card is not made yet gives null.
    if (key.startsWith(u"system."))
        return qobject_cast<LoopRow *>(m_list->made(key.mid(7)));
    return nullptr;
}

QList<LoopRow *> LearningLoopsView::rows() const
{
    QList<LoopRow *> out;
    for (const QString &key : m_list->keys()) {
        if (auto *row = qobject_cast<LoopRow *>(m_list->made(key)))
            out.append(row);
    }
    return out;
}

QCoro::Task<> LearningLoopsView::load()
{
    // A load already running is enough here, so nothing is queued; reload() and follow() are the
    // ways to get one more after it.
    if (m_refreshing)
        co_return;
    // The failure lines go before the request is sent, and place() takes them off the cards at
    // once instead of when the reply comes.
    if (!m_failures.isEmpty()) {
        m_failures.clear();
        place();
    }
    QCoro::Task<> running = run();
    co_await std::move(running);
}

QCoro::Task<> LearningLoopsView::run()
{
    // The page can be destroyed while a load is awaited, so no member may be touched after a
    // co_await until `self` has been checked. A QCoro task starts running at the call, so
    // m_refreshing is already set when the caller gets control back.
    QPointer self(this);
    m_refreshing = true;
    m_refresh->setEnabled(false);
    do {
        // A load asked for by the button or a switch is a fresh one: it forgets the failures.
        if (m_again && !m_failures.isEmpty()) {
            // m_again is still false in the first round, since reload() sets it only while a load
            // runs; load() has done the clearing by then. A round asked for by follow() alone
            // leaves the failures of other suggestions standing.
            m_failures.clear();
            place();
        }
        // Both flags are cleared before the load starts, so a request that comes during it
        // survives to the test at the loop's end. Several requests during one load still add only
        // one round.
        m_again = false;
        m_followUp = false;
        QCoro::Task<> loading = m_feed.load();
        co_await std::move(loading);
        if (!self)
            co_return;
        // After a page came, a suggestion hidden by a decision stays hidden only while its
        // decision is on its way; a failed load tells nothing of what the service lists.
        if (m_feed.failure().isEmpty() && !m_hidden.isEmpty()) {
            // With a and b hidden and only b busy, b stays hidden and a comes back if the page
            // still lists it. The suggestions were last placed with the larger set, so a smaller
            // one needs place() again.
            const QSet<QString> kept = m_hidden & m_busy;
            if (kept != m_hidden) {
                m_hidden = kept;
                place();
            }
        }
    } while (m_again || m_followUp);
    // The flag falls before loadsEnded goes out, so whoever the signal wakes finds the page idle
    // and can start a load of its own.
    m_refreshing = false;
    m_refresh->setEnabled(true);
    // The frame's lines above the content come and go with a load, which moves the list without
    // moving it in its column: its rows are placed again once the frame has settled.
    QTimer::singleShot(0, m_list, [list = m_list] { list->remeasure(); });
    Q_EMIT loadsEnded();
}

void LearningLoopsView::reload()
{
    if (m_refreshing) {
        // The running load may have been sent before the write it should show.
        m_again = true;
        return;
    }
    // When idle this goes through load(), so the failure lines are cleared here just as run()
    // clears them for a queued round.
    QCoro::connect(load(), this, [] {});
}

QCoro::Task<> LearningLoopsView::follow()
{
    if (m_refreshing) {
        // The running load may have been sent before the decision: one more follows it, and
        // this waits for both.
        m_followUp = true;
        co_await qCoro(this, &LearningLoopsView::loadsEnded);
        co_return;
    }
    // Calls run() directly and not load(), which would wipe the failure lines of the other
    // suggestions.
    QCoro::Task<> running = run();
    co_await std::move(running);
}

// Starts one decision and shows its effect before the service answers. The id is marked busy
// first, so a second press for it is ignored and place() draws the card as busy. A dismissed
// suggestion leaves the list at once; decision() brings it back if the write does not go through.
void LearningLoopsView::decide(const QString &id, const QString &action)
{
    if (m_busy.contains(id))
        return;
    m_busy.insert(id);
    m_failures.remove(id);
    if (action == u"dismiss")
        m_hidden.insert(id);
    place();
    QCoro::connect(decision(id, action), this, [] {});
}

// Takes its strings by value because the coroutine goes on after decide() has returned, when
// references to the caller's strings might no longer hold.
QCoro::Task<> LearningLoopsView::decision(QString id, QString action)
{
    QPointer self(this);
    using Outcome = learning_loops_view::DecisionOutcome;
    Outcome outcome = Outcome::Done;
    QString reason;
    if (const std::optional<QString> path = suggestionPath(id)) {
        // The handlers only note the outcome. C++ allows no co_await inside a catch handler, and
        // the page may not be touched before `self` is checked, so both the reload and the redraw
        // wait until after the try.
        try {
            QCoro::Task<QJsonObject> sending
                = API::post(*path, QJsonObject {{u"action"_s, action}, {u"lang"_s, L::code()}});
            co_await std::move(sending);
        } catch (const API::Unauthorized &) {
            outcome = Outcome::Unauthorized;
        } catch (const API::Failed &failed) {
            outcome = Outcome::Refused;
            reason = failed.reason;
        } catch (...) {
            // No connection, a timeout, an unreadable reply: the generic line.
            outcome = Outcome::Refused;
        }
    } else {
        // An id that cannot be one segment of the path is never sent.
        outcome = Outcome::Refused;
    }
    if (!self)
        co_return;
    switch (outcome) {
    case Outcome::Unauthorized:
        // The session signs out; nothing to say.
        m_hidden.remove(id);
        m_busy.remove(id);
        place();
        co_return;
    case Outcome::Refused:
        // A refused dismissal returns to the list right away, still marked busy; its failure line
        // follows after the reload.
        m_hidden.remove(id);
        place();
        break;
    case Outcome::Done:
        break;
    }
    // Both a write that went through and a refused one are followed by a load. The id stays in
    // m_busy meanwhile, so run() keeps a dismissed suggestion hidden even if the reply of an
    // earlier load still lists it.
    QCoro::Task<> reloading = follow();
    co_await std::move(reloading);
    if (!self)
        co_return;
    // Written only after the reload, because a round asked for by reload() clears m_failures and
    // would take the line away before it was read.
    if (outcome == Outcome::Refused)
        m_failures.insert(id, failureLine(reason));
    // Only the busy mark goes here. After a dismissal that went through, the id stays in m_hidden
    // until the next successful load drops it.
    m_busy.remove(id);
    place();
}

void LearningLoopsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing asks for a load, so coming back to the page refreshes it; load() declines if
    // one is already running.
    QCoro::connect(load(), this, [] {});
}

void LearningLoopsView::pick(const QString &sort)
{
    // No request is needed: the order is stored for later and applied to the page already drawn.
    // place() sorts the listed sections and renderLoops() the main list, so leaving out either
    // call would leave that part in the old order.
    m_sort = sort;
    Defaults::set(sortKey(), sort);
    place();
    renderLoops();
}

// Takes over `page`, which has no parent yet. Outside a PageStack there is nowhere to push it, so
// it is deleted here.
void LearningLoopsView::openPage(QWidget *page, const QString &title, const QString &id)
{
    PageStack *stack = PageStack::of(this);
    if (!stack) {
        delete page;
        return;
    }
    stack->push(page, title, id, PageStack::Bar::BackOnly); // each of these pages heads itself
}

SuggestionCard *LearningLoopsView::suggestionCard(const QString &id) const
{
    const auto found = m_listed.constFind(u"suggestions"_s);
    if (found == m_listed.cend())
        return nullptr;
    return qobject_cast<SuggestionCard *>(found->cards->made(id));
}

RuxCodeSystemCard *LearningLoopsView::codeSystemCard(const QString &name) const
{
    // The lists are searched in this order, so a name made in two of them gives the card from the
    // earlier one. Null means that no card of that name is made yet, not that the system is
    // missing.
    for (const QString &key : {u"installs"_s, u"projects"_s, u"system2-systems"_s}) {
        const auto found = m_listed.constFind(key);
        if (found == m_listed.cend())
            continue;
        if (auto *card = qobject_cast<RuxCodeSystemCard *>(found->cards->made(name)))
            return card;
    }
    return nullptr;
}

// Builds only the frame of a list; fill() adds the header at the top and the rows. The entry in
// m_listed has to exist before fill() runs, because fill() passes over a key it does not find
// there.
QWidget *LearningLoopsView::listedSection(const QString &key)
{
    static const QHash<QString, QString> names {{u"suggestions"_s, u"learning-loops.suggestions"_s},
        {u"installs"_s, u"learning-loops.store-installs"_s}, {u"projects"_s, u"learning-loops.in-projects"_s},
        {u"system2-systems"_s, u"learning-loops.system2"_s}};
    auto *section = new QWidget;
    section->setObjectName(names.value(key));
    Listed listed;
    listed.outer = new QVBoxLayout(section);
    listed.outer->setContentsMargins({});
    listed.outer->setSpacing(12);
    listed.cards = new LazyRows;
    listed.cards->setSpacing(12);
    listed.outer->addWidget(listed.cards);
    // Store installs are shown by a card type of their own, so they get a second column under the
    // code systems instead of being mixed into the first.
    if (key == u"installs") {
        listed.more = new LazyRows;
        listed.more->setSpacing(12);
        listed.outer->addWidget(listed.more);
    }
    m_listed.insert(key, listed);
    return section;
}

SuggestionCard *LearningLoopsView::makeSuggestionCard(const LearningLoopsPayload::Suggestion &suggestion)
{
    // The callback holds a guarded pointer, so a press that arrives after the page is gone does
    // nothing.
    QPointer self(this);
    return new SuggestionCard(suggestion, [self](const QString &id, const QString &action) {
        if (self)
            self->decide(id, action);
    });
}

RuxCodeSystemCard *LearningLoopsView::makeSystemCard(const QString &list, const LearningLoop &system)
{
    return new RuxCodeSystemCard(system, switchOf(list, system.name));
}

RuxFlip *LearningLoopsView::switchOf(const QString &list, const QString &name)
{
    // The newline parts list from name. A system called "alpha" in both "installs" and "projects"
    // therefore gets two switches, while a card made anew in the same list gets its old switch
    // back, along with any write under way.
    const QString key = list + u'\n' + name;
    if (RuxFlip *flip = m_switches.value(key))
        return flip;
    // The page's child: the write's end and the reload after it do not depend on the card.
    RuxFlip *flip = RuxFlip::list(
        name, [](bool on) { return RuxSystemAction::switchWrite(on); }, [this] { reload(); }, this);
    m_switches.insert(key, flip);
    return flip;
}

void LearningLoopsView::watchHeight(QWidget *card)
{
    card->installEventFilter(this);
}

// Watches the cards for LayoutRequest, which Qt sends when a layout has become invalid, for
// example after a text grew by a line. Without this a card could change height while its column
// kept the old place for the rows below. The event is always passed on, so the card still lays
// itself out.
bool LearningLoopsView::eventFilter(QObject *watched, QEvent *event)
{
    static constexpr const char *remeasureDue = "qv.remeasureDue";
    // A card lives in its holder, in the column; its column places rows by measured heights only.
    QObject *holder = event->type() == QEvent::LayoutRequest ? watched->parent() : nullptr;
    if (auto *rows = holder ? qobject_cast<LazyRows *>(holder->parent()) : nullptr) {
        // Measured again on the next turn, once the card has laid itself out; a burst of changes
        // is measured once.
        if (!rows->property(remeasureDue).toBool()) {
            // The mark sits on the column itself, so each column is measured on its own account.
            // It is taken off before remeasure(), so a change that the measuring itself causes can
            // queue another turn.
            rows->setProperty(remeasureDue, true);
            QTimer::singleShot(0, rows, [rows] {
                rows->setProperty(remeasureDue, false);
                rows->remeasure();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Gives one list its systems in sorted order. `places` are indexes into `all`, so the two have to
// come from the same list. The system's name is the row's key, by which the next call finds the
// card again.
void LearningLoopsView::fillSystems(
    const QString &list, LazyRows *rows, const QList<LearningLoop> &all, const QList<qsizetype> &places)
{
    QList<LazyRows::Row> out;
    out.reserve(places.size());
    for (const qsizetype place : places) {
        const LearningLoop &system = all.at(place);
        // A card made already keeps its widget (its switch, a change on its way) and takes the row.
        if (auto *card = qobject_cast<RuxCodeSystemCard *>(rows->made(system.name)))
            card->give(system);
        out.append({system.name, 0, {}});
    }
    // One maker for all the rows: the page's list is shared by it, not copied into each row.
    rows->setRows(std::move(out), [this, list, all, places](int row) {
        // `row` counts the sorted rows and places.at(row) is the record behind it: with places 2,
        // 0 the first row shows record 2.
        const LearningLoop &system = all.at(places.at(row));
        RuxCodeSystemCard *card = makeSystemCard(list, system);
        card->give(system);
        watchHeight(card);
        return card;
    });
}

// Brings one list up to date, and place() calls it for every key on every pass. Cards already made
// are updated where they are, setRows() then gets the new order, and the header is built anew
// because its count may have changed. Keys without a list return at once.
void LearningLoopsView::fill(const QString &key, const LearningLoopsPayload &page)
{
    if (!m_listed.contains(key))
        return;
    Listed &listed = m_listed[key];
    QWidget *head = nullptr;
    using namespace learning_loops_view;
    if (key == u"suggestions") {
        const QList<LearningLoopsPayload::Suggestion> all = visibleSuggestions(page, m_hidden);
        head = header(L::t(u"הצעות למערכות חדשות"_s, u"Suggested systems"_s, u"Предложенные системы"_s),
            all.size(), Ink::amber());
        LazyRows *rows = listed.cards;
        QList<LazyRows::Row> out;
        out.reserve(all.size());
        for (qsizetype at = 0; at < all.size(); ++at) {
            const LearningLoopsPayload::Suggestion &suggestion = all.at(at);
            if (auto *card = qobject_cast<SuggestionCard *>(rows->made(suggestion.id)))
                card->give(suggestion, m_busy.contains(suggestion.id), m_failures.value(suggestion.id));
            out.append({suggestion.id, 0, {}});
        }
        rows->setRows(std::move(out), [this, all](int at) {
            const LearningLoopsPayload::Suggestion &suggestion = all.at(at);
            SuggestionCard *card = makeSuggestionCard(suggestion);
            // The busy mark and the failure are read when the card is made, not when the rows were
            // set, so a card that comes into sight later shows the state of that moment.
            card->give(suggestion, m_busy.contains(suggestion.id), m_failures.value(suggestion.id));
            watchHeight(card);
            return card;
        });
    } else if (key == u"installs") {
        const QList<LearningLoop> code = page.codeSystems.value_or(QList<LearningLoop> {});
        const QList<qsizetype> places = pricedPlaces(code, codePlaces(page, false), m_sort);
        const QList<LearningLoopsPayload::Suggestion> allInstalls
            = page.storeInstalls.value_or(QList<LearningLoopsPayload::Suggestion> {});
        // The count covers both columns: 2 code systems and 3 store installs give 5.
        head = header(L::t(u"הותקנו מהחנות"_s, u"Installed from the store"_s, u"Установлено из магазина"_s),
            places.size() + allInstalls.size(), Ink::green());
        fillSystems(key, listed.cards, code, places);
        // The price order applies to the code systems only; the store's installs keep the order of
        // the page.
        LazyRows *rows = listed.more;
        QList<LazyRows::Row> out;
        out.reserve(allInstalls.size());
        for (qsizetype at = 0; at < allInstalls.size(); ++at) {
            const LearningLoopsPayload::Suggestion &install = allInstalls.at(at);
            if (auto *card = qobject_cast<StoreInstallCard *>(rows->made(install.id)))
                card->give(install);
            out.append({install.id, 0, {}});
        }
        rows->setRows(std::move(out), [this, allInstalls](int at) {
            auto *card = new StoreInstallCard(allInstalls.at(at));
            card->give(allInstalls.at(at));
            watchHeight(card);
            return card;
        });
    } else if (key == u"projects") {
        const QList<LearningLoop> code = page.codeSystems.value_or(QList<LearningLoop> {});
        const QList<qsizetype> places = pricedPlaces(code, codePlaces(page, true), m_sort);
        head = header(L::t(u"מערכות Rux בתוך פרויקטים"_s, u"Rux systems inside projects"_s,
                          u"Системы Rux внутри проектов"_s),
            places.size(), Skins::current().accent2);
        fillSystems(key, listed.cards, code, places);
    } else if (key == u"system2-systems") {
        const QList<LearningLoop> systems = page.system2Systems.value_or(QList<LearningLoop> {});
        const QList<qsizetype> places = pricedPlaces(systems, everyPlace(systems), m_sort);
        head = header(
            L::t(u"מערכות החלטות System 2"_s, u"System 2 decision systems"_s, u"Системы решений System 2"_s),
            places.size(), Skins::current().accent);
        fillSystems(key, listed.cards, systems, places);
    }
    if (!head)
        return;
    head->setObjectName(u"learning-loops."_s + key + u".header"_s);
    if (listed.header) {
        // replaceWidget() returns the old layout item, which then belongs to the caller, hence the
        // delete. The old header itself is still a child of the section, so it is hidden at once
        // to keep it from showing beside the new one until it is destroyed.
        delete listed.outer->replaceWidget(listed.header, head);
        listed.header->hide();
        listed.header->deleteLater();
    } else {
        listed.outer->insertWidget(0, head);
    }
    listed.header = head;
}

// Builds the widget for a key that sections() has listed for this same page; that is what allows
// reading the optionals with * here. A part that render() counts as lasting is built once and
// kept, so page data read here would go stale in it: such data belongs in fill(). The other parts
// are built anew for each changed page.
QWidget *LearningLoopsView::buildSection(const QString &key, const LearningLoopsPayload &page)
{
    using namespace learning_loops_view;
    if (key == u"hero")
        return new LoopsHero(m_badge);
    if (key == u"finetunes") {
        const LearningLoopsPayload::FineTunes &counts = *page.finetunes;
        auto *row = new FineTunesRow(counts.models.value_or(0), counts.serving.value_or(0),
            counts.outcomeOrPublic.value_or(0), m_badge);
        row->setObjectName(u"learning-loops.finetunes"_s);
        connect(row, &QAbstractButton::clicked, this,
            [this] { openPage(new FineTunesView, FineTuneText::title(), u"finetunes"_s); });
        return row;
    }
    if (key == u"manual") {
        auto *card = new GuideCard(
            {u"book.closed.fill"_s, [] { return Skins::current().accent2; }, GuideCard::manualTitle(),
                GuideCard::manualBadge(), GuideCard::manualDetail(*page.manual)},
            m_badge);
        card->setObjectName(u"learning-loops.manual"_s);
        connect(card, &QAbstractButton::clicked, this,
            [this] { openPage(new RuxManualView, RuxManualView::title(), u"rux-manual"_s); });
        return card;
    }
    if (key == u"store") {
        auto *card
            = new GuideCard({u"bag.fill"_s, [] { return Skins::current().accent; }, GuideCard::storeTitle(),
                                QString(), GuideCard::storeDetail(*page.store)},
                m_badge);
        card->setObjectName(u"learning-loops.store"_s);
        connect(card, &QAbstractButton::clicked, this,
            [this] { openPage(new RuxStoreView, RuxStoreView::title(), u"rux-store"_s); });
        return card;
    }
    if (key == u"suggestions" || key == u"installs" || key == u"projects" || key == u"system2-systems")
        return listedSection(key);
    if (key == u"system2")
        return new System2Panel(*page.system2);
    if (key == u"summary") {
        QList<QWidget *> tiles;
        for (const Tile &tile : LearningLoopsView::tiles(*page.summary))
            tiles << new LoopMetric(tile.value, tile.label, toneOf(tile.shade));
        auto *card = new Card;
        card->setObjectName(u"learning-loops.summary"_s);
        card->add(new FigureGrid(std::move(tiles), 140, 18, Qt::AlignTop));
        return card;
    }
    if (key == u"local-models") {
        auto *section = new QWidget;
        section->setObjectName(u"learning-loops.local-models"_s);
        auto *column = new QVBoxLayout(section);
        column->setContentsMargins({});
        column->setSpacing(12);
        column->addWidget(
            header(L::t(u"מודל החלטות מקומי"_s, u"Local decision model"_s, u"Локальная модель решений"_s),
                page.localModels->size(), Ink::green()));
        // A card is made only when its row comes near sight.
        auto *models = new LazyRows;
        models->setSpacing(12);
        // The row makers share this list, as copying a QList does not copy its records until one
        // side is changed. They run later, when `page` may be gone, so they must not refer to it.
        const QList<LocalModel> all = *page.localModels;
        QList<LazyRows::Row> out;
        out.reserve(all.size());
        for (qsizetype at = 0; at < all.size(); ++at) {
            out.append({all.at(at).name, 0, [this, all, at] {
                            const LocalModel &model = all.at(at);
                            auto *card = new LocalModelCard(model);
                            card->setObjectName(u"learning-loops.local-model."_s + model.name);
                            connect(card, &QAbstractButton::clicked, this, [this, model] {
                                openPage(new LocalModelDetail(model), LocalModelCard::title(model),
                                    u"local-model"_s);
                            });
                            return card;
                        }});
        }
        // This column has no entry in m_listed, so fill() does not update it; a changed page
        // replaces the whole section instead.
        models->setRows(std::move(out));
        column->addWidget(models);
        return section;
    }
    if (key == u"sort") {
        auto *card = new Card;
        card->setObjectName(u"learning-loops.sort-card"_s);
        auto *label = new QHBoxLayout;
        label->setSpacing(6);
        label->addWidget(
            new SymbolView(u"arrow.up.arrow.down"_s, QFontMetrics(TextStyle::subheadline()).height(),
                [] { return Skins::current().text; }),
            0, Qt::AlignTop);
        label->addWidget(
            LoopLines::text(sortLabel(), TextStyle::semibold(TextStyle::subheadline()), &Skin::text), 1);
        card->content()->addLayout(label);
        // The values are the very words that pricedPlaces() compares with, and the empty one
        // stands for the order of the page. A new order needs its word in both places.
        m_picker = new SegmentedPicker({{QString(), L::t(u"רגיל"_s, u"Default"_s, u"Обычно"_s)},
                                           {u"high"_s, L::t(u"מהיקר"_s, u"Highest"_s, u"Дороже"_s)},
                                           {u"low"_s, L::t(u"מהזול"_s, u"Lowest"_s, u"Дешевле"_s)}},
            u"learning-loops.sort"_s);
        m_picker->setAccessibleName(L::t(u"מיון"_s, u"Sort"_s, u"Сортировка"_s));
        // Any stored value but the two orders reads as the service's order, and shows so.
        m_picker->setValue(m_sort == u"high" || m_sort == u"low" ? m_sort : QString());
        // Connected after setValue(), so showing the stored order cannot come back as a pick and
        // store it again.
        connect(m_picker, &SegmentedPicker::picked, this, &LearningLoopsView::pick);
        card->add(m_picker);
        return card;
    }
    if (key == u"systems") {
        QWidget *row = header(L::t(u"מערכות Rux"_s, u"Rux systems"_s, u"Системы Rux"_s), page.loops.size(),
            Skins::current().accent);
        row->setObjectName(u"learning-loops.systems"_s);
        return row;
    }
    if (key == u"system.rux-router")
        return new RuxRouterPluginRow;
    if (key == u"empty") {
        auto *empty = new Placeholder(u"bolt.circle"_s,
            L::t(u"עדיין אין מערכות RUX"_s, u"No Rux systems yet"_s, u"Систем Rux пока нет"_s),
            L::t(u"\u200FPalivondra יציע כאן מערכת כשיזהה עבודה שחוזרת על עצמה."_s,
                u"Palivondra will suggest a system here when it spots work that repeats."_s,
                u"Palivondra предложит здесь систему, когда заметит повторяющуюся работу."_s));
        empty->setObjectName(u"learning-loops.empty"_s);
        return empty;
    }
    return nullptr;
}

void LearningLoopsView::render()
{
    const LearningLoopsPayload *page = m_feed.value();
    if (!page) {
        // Nothing before the first page: the frame shows the spinner or the failure.
        return;
    }
    // An equal page is not drawn again, so a refresh that brought nothing new leaves the widgets
    // as they are.
    if (m_drawn && *m_drawn == *page)
        return;
    // The hero, the sort card, the router row and the lists (whose cards keep their switches and
    // decisions) last; the rest is drawn from the page anew.
    static const QStringList lasting {u"hero"_s, u"sort"_s, u"system.rux-router"_s, u"suggestions"_s,
        u"installs"_s, u"projects"_s, u"system2-systems"_s};
    // Only the parts go here, while m_keys keeps their names. place() still notices, because the
    // layout now holds fewer items than there are keys, and it builds the missing parts again.
    for (auto it = m_parts.begin(); it != m_parts.end();) {
        if (lasting.contains(it.key())) {
            ++it;
            continue;
        }
        m_sections->removeWidget(*it);
        (*it)->hide();
        (*it)->deleteLater();
        it = m_parts.erase(it);
    }
    // place() and renderLoops() both read m_drawn, so it has to be set before them.
    m_drawn = *page;
    place();
    renderLoops();
}

// Makes the sections match m_drawn and the present state of hidden, busy and failed suggestions.
// Parts no longer listed go, missing ones are built, and each list is filled. It sends nothing and
// may be called at any time; before the first page it does nothing.
void LearningLoopsView::place()
{
    if (!m_drawn)
        return;
    const LearningLoopsPayload &page = *m_drawn;
    const QStringList keys = sections(page, Session::shared().isOwner(), m_hidden);
    for (auto it = m_parts.begin(); it != m_parts.end();) {
        if (keys.contains(it.key())) {
            ++it;
            continue;
        }
        // The widget is destroyed on a later turn, not here: this can run from the callback of a
        // card inside the very part that goes, as when the last suggestion is dismissed.
        m_sections->removeWidget(*it);
        (*it)->hide();
        (*it)->deleteLater();
        // m_picker and the entry in m_listed point into the part that goes, so they are dropped
        // along with it.
        if (it.key() == u"sort")
            m_picker = nullptr;
        m_listed.remove(it.key());
        it = m_parts.erase(it);
    }
    // Equal keys are not enough. When only the summary changed, render() has taken its part out
    // while the keys stay the same; the lower count then has the layout refilled so that the new
    // part lands in its place.
    const bool same = keys == m_keys && m_sections->count() == keys.size();
    // Each part shown in a page on screen has Qt lay out the whole page at once, in the page's old
    // height: a dozen full layouts in one turn, and every list squeezed into a few pixels makes
    // the cards of its first rows as if they stood in sight. The page is put away while its parts
    // are placed and shown again after the last, so it is laid out once, in its new height.
    QWidget *content = m_sections->parentWidget();
    QPointer<QWidget> focused;
    const bool batch = !same && content && content->isVisible();
    if (!same) {
        // Deletes the layout items alone; the widgets stay children of the content and are added
        // again below in the new order.
        while (m_sections->count() > 0)
            delete m_sections->takeAt(0);
    }
    if (batch) {
        // Hiding the content takes the keyboard focus from a widget inside it, so that widget is
        // remembered and gets the focus back once the page is shown again.
        if (QWidget *focus = QApplication::focusWidget(); focus && content->isAncestorOf(focus))
            focused = focus;
        content->hide();
    }
    for (const QString &key : keys) {
        QWidget *part = m_parts.value(key);
        if (!part) {
            part = buildSection(key, page);
            m_parts.insert(key, part);
        }
        // Runs even when no part moved, since the order, the hidden ids, the busy marks and the
        // failures can change while the keys do not. It comes after buildSection(), which enters a
        // new list in m_listed.
        fill(key, page);
        if (!same) {
            m_sections->addWidget(part);
            part->show();
        }
    }
    m_keys = keys;
    if (batch) {
        content->show();
        if (focused)
            focused->setFocus(Qt::OtherFocusReason);
    }
}

void LearningLoopsView::renderLoops()
{
    if (!m_drawn)
        return;
    // The row maker below reads m_order by index long after this call, so m_order must not change
    // without a new setRows(): otherwise a card made later could show another system than its
    // row's key names.
    m_order = priced(m_drawn->loops, m_sort);
    // A card is made only when its row comes near sight; a card made already keeps its widget
    // (its switch, a change on its way) and takes its new record.
    QList<LazyRows::Row> out;
    out.reserve(m_order.size());
    for (qsizetype at = 0; at < m_order.size(); ++at) {
        const LearningLoop &loop = m_order.at(at);
        if (auto *row = qobject_cast<LoopRow *>(m_list->made(loop.name)))
            row->give(loop);
        // The rows are given anew whenever the order changes, so a row's place names its system.
        out.append({loop.name, 0, {}});
    }
    m_list->setRows(std::move(out), [this](int at) {
        // The word "systems" keeps these switches apart from those of a system with the same name
        // in the listed sections.
        auto *row = new LoopRow(m_order.at(at), switchOf(u"systems"_s, m_order.at(at).name));
        watchHeight(row);
        return row;
    });
}
