/*
 * Draws the Center page from two sources: an insights feed that is polled and a usage object that
 * is read on its own. Showing the page starts appear(), which awaits the feed, then the usage, and
 * only then starts the poll; m_showing numbers the showings so that an outdated one stops at its
 * next check. A change in the feed leads to render(), which empties the column and builds the
 * cards again when the page itself differs, while renderUsage() swaps the usage card alone. Fix
 * buttons and chips end in repair(), whose sheet reloads the feed when it finishes. The coroutines
 * hold a QPointer to the page and test it after each wait, since the page may be destroyed
 * meanwhile.
 */
#include "center/center_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "core/decode/lenient.h"
#include "core/defaults.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "core/word.h"
#include "kit/lazy_rows.h"
#include "kit/measure_cut.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/sparkline.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/thin_bar.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "net/screen.h"
#include "net/session_link.h"
#include "center/center_pulse.h"
#include "center/center_repair.h"
#include "center/center_text.h"
#include "center/center_usage.h"

using namespace Qt::StringLiterals;

namespace CenterText {

std::optional<qint64> wholePercent(double value)
{
    // NaN has no whole part to cut to, so it leaves before the truncation; infinities do go on to
    // it.
    if (std::isnan(value))
        return std::nullopt;
    return Lenient::truncated(value);
}

// A change of -3.7 is cut to -3 and becomes "-3%"; 5.9 becomes "5%" with no plus sign, since the
// arrow that keyFigures() puts beside it tells the direction.
std::optional<QString> delta(std::optional<double> deltaPct)
{
    if (!deltaPct || *deltaPct == 0)
        return std::nullopt;
    const std::optional<qint64> whole = wholePercent(*deltaPct);
    if (!whole)
        return std::nullopt;
    return figure(Numbers::format("%lld", static_cast<long long>(*whole)) + u"%"_s);
}

// With 300 points and most = 120 there are 60 buckets of 5 points, and each gives two, so 120 are
// drawn.
QList<double> drawnPoints(const QList<double> &points, qsizetype most)
{
    // At least 2, so that there is one bucket or more and the divisions below never divide by
    // zero.
    most = std::max<qsizetype>(most, 2);
    if (points.size() <= most)
        return points;
    // An odd limit rounds down: 121 also gives 60 buckets and 120 points.
    const qsizetype buckets = most / 2;
    QList<double> out;
    out.reserve(buckets * 2);
    for (qsizetype bucket = 0; bucket < buckets; ++bucket) {
        // Multiplying before dividing spreads the remainder over the buckets: of 130 points in 60
        // buckets, bucket 0 takes indexes 0 and 1, bucket 5 takes 10 to 12. As there are more
        // points than twice the buckets, none has fewer than two, so `from` is a valid index.
        const qsizetype from = points.size() * bucket / buckets;
        const qsizetype to = points.size() * (bucket + 1) / buckets;
        qsizetype low = from;
        qsizetype high = from;
        // The strict comparisons keep the first of equal values. In a flat bucket low and high
        // stay the same index and the point is added twice, which keeps the count at two a bucket.
        for (qsizetype i = from + 1; i < to; ++i) {
            if (points.at(i) < points.at(low))
                low = i;
            if (points.at(i) > points.at(high))
                high = i;
        }
        // The smaller index goes first: a bucket of 4, 9, 1 has its low at 2 and its high at 1,
        // and gives 9, then 1.
        out.append(points.at(std::min(low, high)));
        out.append(points.at(std::max(low, high)));
    }
    return out;
}

} // namespace CenterText

namespace center_view {

// The interface language of the last page the service sent.
const QString copyLanguageKey = u"qv.center.lang"_s;

// The service writes the page's labels in the account's language: a copy kept from another
// language (a switch while the service was out of reach) is dropped, so that the page says the
// service cannot be reached in the interface's language rather than draw the other one's labels.
QString insightsPathInThisLanguage()
{
    // The key is written only after a successful fetch (see the settled handler in the
    // constructor), so until one succeeds in the new language each new page removes the copy
    // again.
    if (Defaults::text(copyLanguageKey) != L::code())
        ProjectCache::remove(OverviewView::insightsPath(), SessionLink::shared().currentUser());
    return OverviewView::insightsPath();
}

// A card's text is read, not searched: a text of megabytes would take seconds to wrap, so only
// its beginning shows.
QString readable(const QString &text)
{
    return Graphemes::shortened(text, 4000);
}

QLabel *wrapped(const QString &text, const QFont &font, Tone Skin::*tone)
{
    QLabel *label = WrittenText::label(readable(text), font, tone);
    label->setWordWrap(true);
    return label;
}

// The widest a fix's label is drawn: the capsule sits beside nothing, but a label of the
// service's may be of any length and must neither widen the page nor be measured whole.
constexpr int fixLabelWidest = 320;

// The insight's fix: a wrench and its label on an amber capsule.
class FixButton : public QPushButton
{
public:
    explicit FixButton(const QString &label)
    {
        // The font has to be set before the text, because the cut below measures with font().
        setFont(TextStyle::weighted(TextStyle::caption(), QFont::Bold));
        // Cut once to what its one line shows, so no hint or paint shapes more of it.
        setText(QFontMetrics(font()).elidedText(
            MeasureCut::shown(label, font(), fixLabelWidest, 1), Qt::ElideRight, fixLabelWidest));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(36);
        // With a fixed policy the layout gives the button exactly its sizeHint(), in which the
        // whole cut label fits.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        Tint::repaint(this);
    }
    // The 24 is the 12 of padding on both sides, the 18 the 13 wide icon and a gap of 5;
    // paintEvent() uses the same numbers, so they change together. A label 60 wide gives a button
    // 102 wide.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 24 + 18, std::max(36, metrics.height() + 16)};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Tone &amber = Ink::amber();
        // The outline is 1 wide and centred on its path, so half a unit of inset keeps it whole
        // inside the widget. At a height of 36 the box is 35 high and the radius 17.5, which makes
        // the ends half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(amber.opacity(0.45).resolve(), 1));
        painter.setBrush(amber.opacity(0.16).resolve());
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const QRect inner = rect().adjusted(12, 0, -12, 0);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRect icon = QStyle::alignedRect(
            layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter, QSize(13, 13), inner);
        Symbols::paint(painter, icon, u"wrench.and.screwdriver.fill"_s, amber.resolve(), layoutDirection());
        // The icon sits at the leading edge, on the right in a right-to-left layout, so its 18
        // comes off that side of the text's box.
        const QRect words = rtl ? inner.adjusted(0, 0, -18, 0) : inner.adjusted(18, 0, 0, 0);
        painter.setPen(amber.resolve());
        painter.setFont(font());
        painter.drawText(words, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
    }
};

QLabel *heading(const QString &text)
{
    QLabel *label = WrittenText::label(text, TextStyle::headline(), &Skin::text);
    label->setContentsMargins(0, 4, 0, 0);
    return label;
}

} // namespace center_view

// Members are initialised in the order the header declares them: the feed gets its path first, so
// a copy in another language is gone before the feed exists, and m_column needs m_content, whose
// layout it is.
OverviewView::OverviewView(QWidget *parent)
    : QWidget(parent)
    , m_feed(center_view::insightsPathInThisLanguage(), pollEvery)
    , m_screen(new Screen(this))
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
{
    setObjectName(u"page.overview"_s);
    m_screen->setTitle(title());
    // A page on screen stays when the service cannot be reached, with that said above it, also
    // when the device's copy stands in for it; any other failure takes the page's place.
    m_feed.setKeepsContentOnFailure(true);
    // The edge proxy's own failure is the service out of reach too.
    m_feed.setRefusalWords([](const API::Failed &refusal) -> std::optional<QString> {
        // render() recognises this failure by comparing it with Say::cannotReach(), so the words
        // given here and those compared there have to stay the same.
        if (refusal.unreachable())
            return Say::cannotReach();
        return std::nullopt;
    });
    m_screen->follow(m_feed);
    m_screen->setRefresh([this] { return refresh(); });
    m_column->setContentsMargins({});
    m_column->setSpacing(12);
    m_screen->setContent(m_content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_screen);
    connect(&m_feed, &FeedBase::changed, this, &OverviewView::render);
    // A fetch that failed leaves the key alone, as the stored copy is then still the one of the
    // earlier language. The comparison spares a write at each poll.
    connect(&m_feed, &FeedBase::settled, this, [](bool fetched) {
        if (fetched && Defaults::text(center_view::copyLanguageKey) != L::code())
            Defaults::set(center_view::copyLanguageKey, L::code());
    });
    // Draws the page once without waiting for changed(): with no value in the feed yet, the column
    // still gets a pulse card and the stretch that renderUsage() relies on.
    render();
}

// The sheet is a child of the window, not of this page, and can outlive it. Its finished handler
// uses m_feed, a member that is destroyed before QObject's own destructor would drop the
// connection, so the connection is cut here first.
OverviewView::~OverviewView()
{
    if (m_sheet)
        m_sheet->disconnect(this);
}

QString OverviewView::title()
{
    return L::t(u"מרכז"_s, u"Center"_s);
}

QString OverviewView::insightsPath()
{
    return u"webapi/insights"_s;
}

QString OverviewView::usagePath()
{
    return u"webapi/usage"_s;
}

void OverviewView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing takes a new number and hands it to its coroutine, which is not awaited here, so
    // the event returns while the loads are still under way.
    QCoro::connect(appear(++m_showing), this, [] {});
}

void OverviewView::hideEvent(QHideEvent *event)
{
    ++m_showing; // the showing in flight starts no poll
    m_feed.stopWatching();
    QWidget::hideEvent(event);
}

// A page shown, hidden and shown again has counted to 3: the first coroutine, started with 1,
// finds another number after its wait and stops, so only the latest showing goes on to watch().
QCoro::Task<> OverviewView::appear(int showing)
{
    QPointer self(this);
    co_await m_feed.load();
    // self is tested first, since reading m_showing of a destroyed page would already be an error.
    if (!self || showing != m_showing)
        co_return;
    co_await loadUsage();
    if (!self || showing != m_showing)
        co_return;
    if (isVisible())
        m_feed.watch();
}

QCoro::Task<> OverviewView::loadUsage()
{
    QPointer self(this);
    // The answer waits in a local variable because the page may be gone when the request returns;
    // m_usage is written only after self is checked. The old card stays in sight until then, and
    // of two overlapping reads the last to finish wins.
    QJsonObject usage;
    try {
        usage = co_await API::raw(usagePath(), "GET", 25);
    } catch (const std::exception &) {
        usage = {}; // the card goes; the page says nothing
    }
    if (!self)
        co_return;
    m_usage = usage;
    renderUsage();
}

// Unlike appear(), this takes no account of m_showing and neither starts nor stops the poll.
QCoro::Task<> OverviewView::refresh()
{
    QPointer self(this);
    co_await m_feed.load();
    if (!self)
        co_return;
    co_await loadUsage();
}

void OverviewView::repair(const RepairTarget &target)
{
    // One sheet at a time. The QPointer turns null when the sheet is destroyed, not when it is
    // merely closed, so opening the next one depends on the closed sheet being deleted.
    if (m_sheet)
        return;
    // The sheet takes the target by value: the reference belongs to the closure of the tapped
    // button, which a render() under the open sheet can destroy.
    m_sheet = new RepairSheet(target, window());
    // The repair changed what the page shows: one reload, and only of the insights.
    connect(m_sheet, &QDialog::finished, this, [this] { QCoro::connect(m_feed.load(), this, [] {}); });
    // open() returns at once, unlike exec(), so polls and redraws of the page go on behind the
    // sheet.
    m_sheet->open();
}

void OverviewView::render()
{
    // This comes before the early return, because a failure can come or go while the page stays
    // the same.
    m_screen->setKeepsContentOnFailure(m_feed.value() && m_feed.failure() == Say::cannotReach());
    // The feed says changed() also when only its loading or failure changed, which the screen
    // shows: the cards are made again only for another page.
    if (m_rendered && *m_rendered == m_feed.erased())
        return;
    m_rendered = m_feed.erased();
    // takeAt() hands over the layout item but not its widget, so both are disposed of; the stretch
    // has an item without a widget. The usage card is in the column too and goes with the rest, to
    // be made again by renderUsage() below.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const InsightsFeed *page = m_feed.value();
    // Stands in while the feed has no page, so the pulse card is always the first in the column.
    const Pulse empty;
    m_pulse = new PulseCard(page ? page->pulse : empty);
    m_column->addWidget(m_pulse);
    if (page) {
        if (!page->kpis.isEmpty())
            m_column->addWidget(keyFigureRows(page->kpis));
        if (page->activity && !page->activity->series.isEmpty())
            m_column->addWidget(activityCard(*page->activity, page->rangeDays));
        if (!page->insights.isEmpty()) {
            m_column->addWidget(center_view::heading(L::t(u"מה שווה תשומת לב"_s, u"Worth your attention"_s)));
            // Only the cards near the visible part are made: a reply may hold thousands.
            auto *insights = new LazyRows;
            insights->setObjectName(u"center.insights"_s);
            insights->setSpacing(m_column->spacing());
            QList<LazyRows::Row> rows;
            rows.reserve(page->insights.size());
            for (const Insight &insight : page->insights) {
                // An absent summary or evidence hashes like an empty one, and insightCard() leaves
                // out both alike.
                const size_t hash = qHashMulti(0, insight.title, insight.summary.value_or(QString()),
                    insight.evidence.value_or(QString()), insight.priority.value_or(QString()),
                    insight.fix ? insight.fix->label : QString());
                // The insight is captured by value: the card may be made much later, when scrolled
                // near, and by then another reply may have replaced the page that `insight` refers
                // to.
                rows.append(
                    {u"insight:"_s + insight.id, hash, [this, insight] { return insightCard(insight); }});
            }
            insights->setRows(std::move(rows));
            m_column->addWidget(insights);
        }
        if (page->evolution && !page->evolution->tracks.isEmpty()) {
            m_column->addWidget(
                center_view::heading(L::t(u"איפה המערכת מתפתחת"_s, u"Where the system is growing"_s)));
            m_column->addWidget(growthCard(*page->evolution));
        }
    }
    // The stretch has to be in place before renderUsage() runs, since that counts back from the
    // end of the column.
    m_column->addStretch(1);
    renderUsage();
}

// The usage card, last before the stretch; the insights' cards stay as they are.
void OverviewView::renderUsage()
{
    // After render() has emptied the column this can still point to the old card, whose deletion
    // waits for the event loop; removing it and asking for its deletion a second time then change
    // nothing.
    if (m_usageCard) {
        m_column->removeWidget(m_usageCard);
        // Out of the layout the card is still a child of m_content and would stay painted at its
        // old place until it is deleted.
        m_usageCard->hide();
        m_usageCard->deleteLater();
    }
    if (m_usage.isEmpty())
        return;
    m_usageCard = new UsageCard(m_usage);
    // With three cards and the stretch the count is 4, so the card goes in at index 3 and pushes
    // the stretch to 4.
    m_column->insertWidget(m_column->count() - 1, m_usageCard);
}

// Two figures a row; the rows near the visible part are made as they come.
QWidget *OverviewView::keyFigureRows(const QList<KPI> &kpis)
{
    auto *rows = new LazyRows;
    rows->setObjectName(u"center.kpis"_s);
    rows->setSpacing(10);
    QList<LazyRows::Row> pairs;
    // Rounded up for an odd count: five figures make three rows, and mid() gives the last row the
    // one figure that is left. A pair is thus never empty, and first() below has something to
    // return.
    pairs.reserve((kpis.size() + 1) / 2);
    for (qsizetype i = 0; i < kpis.size(); i += 2) {
        const QList<KPI> pair = kpis.mid(i, 2);
        size_t hash = 0;
        // The hash so far is the seed of the next one, so the same two figures in the other order
        // give another result.
        for (const KPI &kpi : pair)
            hash = qHashMulti(hash, kpi.label, kpi.display(), kpi.deltaPct.has_value());
        pairs.append({u"kpis:"_s + pair.first().id, hash, [this, pair] { return keyFigures(pair); }});
    }
    rows->setRows(std::move(pairs));
    return rows;
}

QWidget *OverviewView::keyFigures(const QList<KPI> &kpis)
{
    auto *grid = new QWidget;
    grid->setObjectName(u"center.kpis.row"_s);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins({});
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);
    for (qsizetype i = 0; i < kpis.size(); ++i) {
        const KPI &kpi = kpis.at(i);
        auto *card = new Card;
        card->setObjectName(u"center.kpi."_s + kpi.id);
        // Only a figure that has a value is put through figure(); otherwise display() is shown as
        // it is, without the left-to-right isolate.
        auto *value = WrittenText::label(kpi.value ? CenterText::figure(kpi.display()) : kpi.display(),
            TextStyle::weighted(TextStyle::title2(), QFont::Bold), &Skin::accent);
        value->setObjectName(u"center.kpi.value."_s + kpi.id);
        card->add(value);
        auto *label = center_view::wrapped(kpi.label, TextStyle::caption(), &Skin::dim);
        // Room for two lines and 2 to spare, 32 at a line spacing of 15; what wraps beyond that is
        // cut off, so that a long label cannot stretch its card.
        label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 2 + 2);
        card->add(label);
        // delta() gives text only when deltaPct holds a number other than 0, so it can be read
        // unchecked here, and "not up" means a fall.
        if (const std::optional<QString> delta = CenterText::delta(kpi.deltaPct)) {
            const bool up = *kpi.deltaPct > 0;
            const Tone tone = up ? Ink::green() : Ink::pink();
            auto *line = new QWidget;
            line->setObjectName(u"center.kpi.delta."_s + kpi.id);
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins({});
            row->setSpacing(3);
            auto *arrow = new SymbolView(
                up ? u"arrow.up.right"_s : u"arrow.down.right"_s, 11, [tone] { return tone; });
            arrow->setObjectName(up ? u"center.kpi.up"_s : u"center.kpi.down"_s);
            row->addWidget(arrow);
            auto *text = WrittenText::label(*delta, TextStyle::caption2());
            text->setObjectName(u"center.kpi.deltaText."_s + kpi.id);
            Tint::text(text, tone);
            row->addWidget(text);
            row->addStretch(1);
            card->add(line);
        }
        layout->addWidget(card, int(i / 2), int(i % 2));
    }
    // Equal stretches give both columns the same share, also when the second is empty, so a lone
    // last figure does not spread over the whole width.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    return grid;
}

QWidget *OverviewView::activityCard(const InsightsFeed::Activity &activity, qint64 rangeDays)
{
    auto *card = new Card;
    card->setObjectName(u"center.activity"_s);
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins({});
    row->addWidget(WrittenText::label(L::t(u"פעילות"_s, u"Activity"_s), TextStyle::headline(), &Skin::text));
    row->addStretch(1);
    if (activity.trend && activity.trend->changePct) {
        // wholePercent() is used rather than delta(), which drops a change of 0: here a trend of 0
        // still gets its pill, with "0%".
        const std::optional<qint64> change = CenterText::wholePercent(*activity.trend->changePct);
        if (change) {
            auto *pill = new Pill(Word::of(activity.trend->direction) + u" "_s
                    + CenterText::figure(Numbers::format("%lld", static_cast<long long>(*change)) + u"%"_s),
                activity.trend->direction == u"up" ? Ink::green() : Ink::amber());
            pill->setObjectName(u"center.activity.trend"_s);
            row->addWidget(pill);
        }
    }
    card->add(head);
    auto *line = new Sparkline;
    line->setObjectName(u"center.activity.sparkline"_s);
    line->setFixedHeight(54);
    line->setLayoutDirection(Qt::LeftToRight);
    QList<double> points;
    points.reserve(activity.series.size());
    for (const auto &point : activity.series)
        points.append(double(point.turns));
    line->setPoints(CenterText::drawnPoints(points));
    card->add(line);
    // The total and the days are the service's own numbers, not counted from the points, so
    // thinning the line does not alter them.
    auto *summary = WrittenText::label(Numbers::format("%lld", static_cast<long long>(activity.totalTurns))
            + u" "_s + L::t(u"תורות"_s, u"turns"_s) + u" · "_s
            + Numbers::format("%lld", static_cast<long long>(rangeDays)) + u" "_s
            + L::t(u"ימים"_s, u"days"_s),
        TextStyle::caption2(), &Skin::faint);
    summary->setObjectName(u"center.activity.summary"_s);
    card->add(summary);
    return card;
}

QWidget *OverviewView::insightCard(const Insight &insight)
{
    auto *card = new Card;
    card->setObjectName(u"center.insight."_s + insight.id);
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins({});
    row->addWidget(center_view::wrapped(insight.title,
                       TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), &Skin::text),
        1, Qt::AlignTop);
    if (insight.priority) {
        // The colour is chosen by the service's own word and not by what Word::of gives for
        // display. Priorities other than "high" share the skin's accent.
        const QString priority = *insight.priority;
        auto *pill
            = new Pill(Word::of(priority), priority == u"high" ? Ink::pink() : Skins::current().accent);
        row->addWidget(pill, 0, Qt::AlignTop);
    }
    card->add(head);
    if (insight.summary && !insight.summary->isEmpty())
        card->add(center_view::wrapped(*insight.summary, TextStyle::caption(), &Skin::dim));
    if (insight.evidence && !insight.evidence->isEmpty())
        card->add(center_view::wrapped(*insight.evidence, TextStyle::caption2(), &Skin::faint));
    // A target is taken to imply that insight.fix is set, as its label is read below without a
    // check. An empty label falls back to the page's own word.
    if (const std::optional<RepairTarget> target = RepairTarget::of(insight)) {
        const QString label
            = insight.fix->label.isEmpty() ? L::t(u"תקן"_s, u"Fix"_s, u"Исправить"_s) : insight.fix->label;
        auto *button = new center_view::FixButton(label);
        button->setObjectName(u"center.fix."_s + insight.id);
        button->setAccessibleName(button->objectName());
        // The target is copied into the closure, because the optional ends with this block while
        // the button lives on.
        connect(button, &QPushButton::clicked, this, [this, target = *target] { repair(target); });
        // The button keeps its own width, so a row with a stretch after it holds it at the leading
        // edge.
        auto *place = new QWidget;
        auto *line = new QHBoxLayout(place);
        line->setContentsMargins(0, 4, 0, 0);
        line->addWidget(button);
        line->addStretch(1);
        card->add(place);
    }
    return card;
}

QWidget *OverviewView::growthCard(const InsightsFeed::Evolution &evolution)
{
    auto *card = new Card;
    card->setObjectName(u"center.growth"_s);
    auto *tracks = new LazyRows;
    tracks->setSpacing(card->content()->spacing());
    QList<LazyRows::Row> rows;
    rows.reserve(evolution.tracks.size());
    for (const auto &track : evolution.tracks) {
        // Captured by value for the same reason as the insights: the row may be made after the
        // feed has moved on to another page.
        rows.append({u"track:"_s + track.id, qHashMulti(0, track.name, track.score.has_value()),
            [this, track] { return trackBlock(track); }});
    }
    tracks->setRows(std::move(rows));
    card->add(tracks);
    return card;
}

QWidget *OverviewView::trackBlock(const InsightsFeed::Evolution::Track &track)
{
    {
        auto *block = new QWidget;
        block->setObjectName(u"center.track."_s + track.id);
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins({});
        column->setSpacing(3);
        auto *head = new QWidget;
        auto *row = new QHBoxLayout(head);
        row->setContentsMargins({});
        row->addWidget(WrittenText::label(track.name, TextStyle::caption(), &Skin::text));
        row->addStretch(1);
        if (const std::optional<RepairTarget> target = RepairTarget::of(track)) {
            auto *chip = new FixChip([this, target = *target] { repair(target); });
            chip->setObjectName(u"center.track.fix."_s + track.id);
            chip->setAccessibleName(chip->objectName());
            row->addWidget(chip);
        }
        // A local copy that the closures below take by value; the widgets keep those closures
        // after this call has returned.
        const std::optional<qint64> score = track.score;
        auto *scoreText = WrittenText::label(
            CenterScore::text(score), TextStyle::weighted(TextStyle::caption(), QFont::Bold));
        scoreText->setObjectName(u"center.track.score."_s + track.id);
        Tint::text(scoreText, [score] { return CenterScore::tone(score); });
        row->addWidget(scoreText);
        column->addWidget(head);
        // Without a score the text and its tone are still asked for, with an empty optional; only
        // the bar is left out, as it needs a number for its fraction.
        if (score) {
            auto *bar = new ThinBar([score] { return CenterScore::tone(score); });
            bar->setFraction(CenterScore::fraction(*score));
            column->addWidget(bar);
        }
        return block;
    }
}
