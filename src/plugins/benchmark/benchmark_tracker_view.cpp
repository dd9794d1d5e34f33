/*
 * Loads the list of benchmarks and shows it as cards, each opening a detail page.
 * BenchmarkTrackerRow pushes BenchmarkTrackerView; the view owns the feed, whose changed signal
 * leads to render, which compares the reply with m_shown and rebuilds the header card and the lazy
 * rows when they differ. A row builds a BenchmarkCard inside a button, and a click pushes
 * BenchmarkDetailView with the record captured for that row, with no further request. RateBar and
 * successTone also serve the detail page, so both pages mark rates alike.
 */
#include "plugins/benchmark/benchmark_tracker_view.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/bidi.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/figure_grid.h"
#include "kit/ink.h"
#include "kit/lazy_rows.h"
#include "kit/loop_metric.h"
#include "kit/page_stack.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/whole_button.h"
#include "net/query_value.h"
#include "net/screen.h"
#include "net/shown_load.h"
#include "plugins/benchmark/bench_text.h"
#include "plugins/benchmark/benchmark_detail_view.h"
#include "plugins/parts/health_watcher_view_parts.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double badgePoints = 34;
constexpr double subheadlinePoints = 15;
constexpr int trackerTileWidth = 120;

QString benchTrackerTitle()
{
    return u"Benchmark Tracker"_s;
}

// The benchmark's badge: its symbol on a raised circle.
QWidget *benchBadgeOf(const std::optional<QString> &icon)
{
    const int side = BenchmarkCard::badge();
    auto *circle = new RoundedPanel([] { return Skins::current().raised; }, side / 2.0);
    circle->setFixedSize(side, side);
    auto *inside = new QVBoxLayout(circle);
    inside->setContentsMargins({});
    // Half the badge, but at least 12: a badge of 34 gets 17, while the smallest badge, 17, would
    // get 9 and is given 12.
    const int symbol = std::max(12, int(std::lround(side * 0.5)));
    inside->addWidget(new SymbolView(icon.value_or(u"gauge.with.dots.needle.33percent"_s), symbol,
                          [] { return Skins::current().accent; }),
        0, Qt::AlignCenter);
    circle->setAccessibleName(QString());
    return circle;
}

QWidget *benchChevron()
{
    return new SymbolView(u"chevron.forward"_s, 12, [] { return Skins::current().dim; });
}

} // namespace

RateBar::RateBar(double rate, QWidget *parent)
    : ThinBar([] { return Ink::green(); }, parent)
{
    setObjectName(u"benchmarks.rate"_s);
    setLeftToRight(true);
    setTrack([] { return Ink::pink().opacity(0.35); });
    const bool some = std::isfinite(rate) && rate > 0;
    // The least width applies only to a positive rate; set for 0 as well, it could show a speck of
    // green where nothing succeeded. NaN and negative rates count as 0, and 1.2 fills the bar like
    // 1.
    setLeast(some ? stub : 0);
    setFraction(some ? std::min(rate, 1.0) : 0);
    setFixedHeight(6);
    setAccessibleName(QString());
}

double RateBar::filled(double rate, double width)
{
    if (!std::isfinite(rate) || rate <= 0)
        return 0;
    // The constructor's rule expressed as a width: with 200 to fill and a stub below 100, 0.5
    // gives 100, 1.5 gives 200, and a positive rate whose share is narrower than stub gives stub.
    // The two have to change together.
    return std::max(width * std::min(rate, 1.0), stub);
}

Tone successTone(std::optional<double> rate)
{
    // No rate is not a bad rate, so it gets the dim tone and not amber. The limit itself is
    // included: 0.9 is green, 0.899 amber.
    if (!rate)
        return Skins::current().dim;
    return *rate >= 0.9 ? Ink::green() : Ink::amber();
}

BenchmarkTrackerRow::BenchmarkTrackerRow(QWidget *parent)
    : PluginPageRow(u"benchmarks"_s, u"gauge.with.dots.needle.67percent"_s, &Skin::accent, title(),
        L::t(
            u"אחוז הצלחה, כישלונות, זמן ועלות עד התוצאה: \u2066Computer use · Browser use · Phone use\u2069"_s,
            u"Computer, browser and phone use: success rate, failures, time and cost to the result"_s,
            u"Computer, browser и phone use: успех, сбои, время и цена результата"_s),
        parent)
{
    setObjectName(u"plugins.benchmarks"_s);
}

QString BenchmarkTrackerRow::title()
{
    return benchTrackerTitle();
}

void BenchmarkTrackerRow::open()
{
    if (PageStack *stack = PageStack::of(this))
        stack->push(new BenchmarkTrackerView, title(), pageId(), PageStack::Bar::BackOnly);
}

int BenchmarkCard::badge()
{
    // Scales with the size the app gives its subheadline text.
    const double scale = TextStyle::subheadline().pixelSize() > 0
        ? TextStyle::subheadline().pixelSize() / subheadlinePoints
        : QFontMetricsF(TextStyle::subheadline()).height() / QFontMetricsF(QFont()).height();
    // A subheadline of 15 pixels gives 34 and one of 18 gives 41, from 40.8. The lower bound keeps
    // the badge at 17 for text under half the usual size. A font set in points reports no pixel
    // size, so for it the scale compares line heights with the default font.
    return int(std::lround(badgePoints * std::max(0.5, scale)));
}

BenchmarkCard::BenchmarkCard(const Benchmark &bench, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"benchmarks.card."_s + bench.id);
    Card *card = WatcherParts::card();
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(card);

    auto *head = WatcherParts::row(12);
    head->addWidget(benchBadgeOf(bench.icon), 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(3);
    QLabel *name = WatcherParts::plain(
        Bidi::isolated(bench.name(), false), TextStyle::headline(), WatcherParts::role(&Skin::text));
    name->setObjectName(u"benchmarks.card.title"_s);
    names->addWidget(name);
    QLabel *level = WatcherParts::plain(
        BenchText::levelNote(bench.level), TextStyle::caption(), WatcherParts::role(&Skin::dim));
    level->setObjectName(u"benchmarks.card.level"_s);
    names->addWidget(level);
    head->addLayout(names, 1);
    head->addSpacing(8);
    head->addWidget(benchChevron(), 0, Qt::AlignVCenter);
    card->content()->addLayout(head);

    // An absent count is treated as 0. The card then ends with this one line; tiles, bar and cost
    // are made only past the return.
    if (bench.attempts.value_or(0) == 0) {
        QLabel *none = WatcherParts::plain(L::t(u"עוד אין ניסיונות. כל ריצה חדשה תיספר כאן."_s,
                                               u"No attempts yet. Every new run is counted here."_s,
                                               u"Попыток пока нет. Каждый новый запуск появится здесь."_s),
            TextStyle::subheadline(), WatcherParts::role(&Skin::dim));
        none->setObjectName(u"benchmarks.card.none"_s);
        card->add(none);
        return;
    }
    const QString median = L::t(u" (חציון)"_s, u" (median)"_s, u" (медиана)"_s);
    auto *grid = new FigureGrid(
        {new LoopMetric(
             BenchText::percent(bench.successRate), BenchText::success(), successTone(bench.successRate)),
            new LoopMetric(BenchText::percent(bench.failureRate), BenchText::failure(), Ink::pink()),
            new LoopMetric(
                BenchText::seconds(bench.medianS), BenchText::time() + median, Skins::current().text),
            new LoopMetric(BenchText::count(bench.attempts), BenchText::attempts(), Skins::current().text)},
        trackerTileWidth, 14, Qt::AlignTop); // a tile fills its column, so its caption wraps as measured
    grid->setObjectName(u"benchmarks.card.tiles"_s);
    card->add(grid);
    card->add(new RateBar(bench.successRate.value_or(0)));
    if (const std::optional<QString> cost = BenchText::costLine(bench.apiPerResult, bench.maxPerResult)) {
        QLabel *line = WatcherParts::plain(*cost, TextStyle::caption(), WatcherParts::role(&Skin::dim));
        line->setObjectName(u"benchmarks.card.cost"_s);
        card->add(line);
    }
}

BenchmarkTrackerView::BenchmarkTrackerView(QWidget *parent)
    : QWidget(parent)
    , m_feed(path(L::code()), 0)
    , m_screen(new Screen(this))
{
    setObjectName(u"page.benchmarks"_s);
    m_screen->setTitle(benchTrackerTitle());
    m_screen->setKeepsContentOnFailure(true);
    m_screen->follow(m_feed);
    loadWhileShown(this, m_feed);
    // The screen is a child widget and is deleted after the view's own members, so its handler can
    // still exist when the feed is gone; the QPointer is null by then and the handler loads
    // nothing.
    QPointer<FeedBase> feed(&m_feed);
    m_screen->setRefresh([feed]() -> QCoro::Task<> {
        if (feed)
            co_await feed->load();
    });
    auto *content = new QWidget;
    m_column = WatcherParts::column(content, 12);
    // The stretch stays last: render inserts the header at 0 and the cards at 1, ahead of it, so a
    // short list keeps to the top.
    m_column->addStretch(1);
    m_screen->setContent(content);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
    connect(&m_feed, &FeedBase::changed, this, &BenchmarkTrackerView::render);
    render(); // the memo may already hold the reply
}

QString BenchmarkTrackerView::path(const QString &language)
{
    return u"webapi/plugins/benchmarks?lang="_s + queryValue(language);
}

QCoro::Task<> BenchmarkTrackerView::reload()
{
    return m_feed.load();
}

void BenchmarkTrackerView::render()
{
    const BenchmarkPayload *payload = m_feed.value();
    // With no reply there is nothing to draw, and an equal one must not rebuild the cards under
    // the user; in both cases what is on screen stays.
    if (!payload || (m_shown && *m_shown == *payload))
        return;
    m_shown = *payload;
    // Deleting a widget also takes it out of its layout, so the new header and cards can go in at
    // 0 and 1 with no old ones left beside them.
    delete m_hero;
    delete m_cards;

    Card *hero = WatcherParts::card();
    hero->setObjectName(u"benchmarks.hero"_s);
    hero->add(WatcherParts::label(u"puzzlepiece.extension.fill"_s,
        L::t(u"תוסף מערכת"_s, u"System plugin"_s, u"Системный плагин"_s),
        TextStyle::semibold(TextStyle::caption()), Skins::current().accent));
    QLabel *summary = WatcherParts::plain(Bidi::isolatedByHebrew(payload->summary.value_or(QString())),
        TextStyle::subheadline(), WatcherParts::role(&Skin::text));
    summary->setObjectName(u"benchmarks.hero.summary"_s);
    hero->add(summary);
    if (payload->generatedAt) {
        QLabel *updated = WatcherParts::plain(
            L::t(u"עודכן "_s, u"Updated "_s, u"Обновлено "_s) + BenchText::when(payload->generatedAt),
            TextStyle::caption(), WatcherParts::role(&Skin::faint));
        updated->setObjectName(u"benchmarks.hero.updated"_s);
        hero->add(updated);
    }
    m_hero = hero;
    m_column->insertWidget(0, hero);

    // Only the cards near the screen are made: a reply may hold hundreds of benchmarks.
    m_cards = new LazyRows;
    m_cards->setObjectName(u"benchmarks.cards"_s);
    m_cards->setSpacing(12);
    m_cards->setFirstGuess(180);
    QList<LazyRows::Row> rows;
    const QList<Benchmark> benches = payload->benchmarks.value_or(QList<Benchmark>());
    rows.reserve(benches.size());
    for (qsizetype k = 0; k < benches.size(); ++k) {
        const Benchmark &bench = benches[k];
        // Covers the name and the facts that decide which parts the card has: whether there are
        // attempts, whether there is a price, and the level. Attempts going from 12 to 13 leave
        // the hash as it was; going from 0 to 1 changes it, as the tiles then replace the single
        // line.
        const size_t hash = qHashMulti(0, bench.id, bench.name(), bench.attempts.value_or(0) != 0,
            bench.apiPerResult.has_value(), bench.level.value_or(QString()));
        // The key is the index, so records with the same id still get different keys. The builder
        // copies the record, as it may run long after this function, when the payload it came from
        // has been replaced.
        rows.append({u"benchmarks.row."_s + QString::number(k), hash, [bench] {
                         auto *link = new WholeButton;
                         link->setObjectName(u"benchmarks.open."_s + bench.id);
                         link->setAccessibleName(bench.name());
                         link->setFocusPolicy(Qt::StrongFocus);
                         auto *inside = WatcherParts::column(link, 0);
                         auto *card = new BenchmarkCard(bench);
                         // The card only shows; the link takes the click.
                         card->setAttribute(Qt::WA_TransparentForMouseEvents);
                         inside->addWidget(card);
                         // The link is the connection's context, so the connection ends with it.
                         // The page gets its own copy of the record and keeps showing it when a
                         // later reply rebuilds this list.
                         QObject::connect(link, &QAbstractButton::clicked, link, [link, bench] {
                             if (PageStack *stack = PageStack::of(link))
                                 stack->push(new BenchmarkDetailView(bench), bench.name(), u"benchmark"_s,
                                     PageStack::Bar::BackOnly);
                         });
                         return link;
                     }});
    }
    m_cards->setRows(std::move(rows));
    m_column->insertWidget(1, m_cards);
}
