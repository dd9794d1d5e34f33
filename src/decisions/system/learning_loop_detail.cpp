/*
 * Shows the page of one decision system from the replies of a feed. Showing the page, refreshing
 * it or a card's own reload makes the feed load; its changed signal calls render(), which turns
 * the reply into an ordered list of section keys and keeps one slot widget per key. give() then
 * updates the card in a slot or replaces it with one from build(). sections() and build() depend
 * on each other: a key is listed only when the optional fields that build() reads for it are
 * present. Without a valid path there is no feed, and the page shows a failure instead.
 */
#include "decisions/system/learning_loop_detail.h"

#include <QShortcut>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/loop_text.h"
#include "decisions/cards/loop_refresh.h"
#include "decisions/cards/rux_switch_card.h"
#include "decisions/system/loop_affects.h"
#include "decisions/system/loop_effect.h"
#include "decisions/system/loop_history.h"
#include "decisions/system/loop_quality.h"
#include "decisions/system/loop_status_card.h"
#include "decisions/system/rux_analytics_card.h"
#include "decisions/system/rux_improvement_card.h"
#include "decisions/system/rux_meter_card.h"
#include "decisions/system/rux_performance_cards.h"
#include "decisions/system/rux_system_cards.h"
#include "kit/keyed_column.h"
#include "kit/measure_cut.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/title_bar.h"
#include "net/path_segment.h"
#include "net/query_value.h"
#include "net/screen.h"

using namespace Qt::StringLiterals;

namespace learning_loop_detail {

// The dynamic property in which each slot carries its section key; render() writes it, and the
// lookups find a slot by it.
const QString detailSection = u"qv.section"_s;

// The bar shows its title on one line whole, as wide as the text: a title of a megabyte made the
// page half a million pixels wide and measured it at every layout.
constexpr qsizetype titleMost = 80;

QString noSuchName()
{
    return L::t(
        u"אין מערכת בשם הזה."_s, u"No decision system of that name."_s, u"Нет системы с таким именем."_s);
}

// The cards' reload: the action may outlive the page, so it holds the page by a guard.
QCoro::Task<> reloadOf(QPointer<LearningLoopDetail> page)
{
    // The page may already be gone when a card calls this. After reload() has started, the guard
    // is not used again.
    if (!page)
        co_return;
    QCoro::Task<> loading = page->reload();
    co_await std::move(loading);
}

} // namespace learning_loop_detail

LearningLoopDetail::LearningLoopDetail(QString name, QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_screen(new Screen)
    , m_badge(badgeSide())
{
    setObjectName(u"learning-loop"_s);
    // m_feed stays null when the name cannot form a path, so the loading methods and render() test
    // it. The language is fixed here for the life of the page.
    if (const std::optional<QString> feedPath = path(m_name, L::code()))
        m_feed = std::make_unique<Feed<LearningLoopPayload>>(*feedPath, 0);
    m_screen->setTitle(MeasureCut::head(m_name, learning_loop_detail::titleMost));
    if (m_feed)
        m_screen->follow(*m_feed);
    else
        m_screen->setFailure(learning_loop_detail::noSuchName());

    // The first action goes through bump() and raises m_revision; the second loads without raising
    // it.
    m_refresh = loopRefresh(
        m_screen, this, u"learning-loop.refresh"_s, [this] { bump(); },
        [this] { QCoro::connect(load(), this, [] {}); });

    auto *content = new QWidget;
    m_column = new QVBoxLayout;
    m_column->setContentsMargins({});
    m_column->setSpacing(12);
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins({});
    outer->addLayout(m_column);
    // The stretch keeps a short page at the top. It stands in the outer layout so that m_column
    // holds nothing but slots.
    outer->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
    if (m_feed)
        connect(m_feed.get(), &FeedBase::changed, this, &LearningLoopDetail::render);
    render(); // the memo may hold the reply already
}

LearningLoopDetail::~LearningLoopDetail() = default;

std::optional<QString> LearningLoopDetail::path(const QString &name, const QString &language)
{
    // No value here is what the constructor reports as an unknown name.
    const std::optional<QString> segment = pathSegment(name);
    if (!segment)
        return std::nullopt;
    return u"webapi/learning-loops/"_s + *segment + u"?lang="_s + queryValue(language);
}

// The order of the keys is the order on the page. A reply with a system record gets the first
// list, any other the second.
QStringList LearningLoopDetail::sections(const LearningLoopPayload &reply)
{
    QStringList keys;
    const bool purpose = reply.performance && reply.performance->purpose;
    const bool performance = reply.performance.has_value();
    const bool impact = reply.impact.has_value();
    if (reply.system) {
        // This kind has no improvement section. With an impact but no performance or savings it
        // gives switch, about, affects, analytics, meter, stats, timeline.
        const bool system2 = reply.system->kind == u"system2"_s;
        if (purpose)
            keys << u"purpose"_s;
        keys << u"switch"_s;
        if (performance)
            keys << u"performance"_s << u"insights"_s;
        keys << u"about"_s;
        if (impact)
            keys << u"affects"_s << u"analytics"_s;
        keys << u"meter"_s;
        if (reply.savings)
            keys << u"savings"_s;
        keys << u"stats"_s;
        if (!system2)
            keys << u"improvement"_s;
        keys << u"timeline"_s;
        return keys;
    }
    // Without a system record, the switch, meter and improvement sections need their own field in
    // the reply. A reply with none of the optional parts still gives status, stats, stages,
    // quality, context, versions and timeline.
    if (purpose)
        keys << u"purpose"_s;
    keys << u"status"_s;
    if (reply.switchState)
        keys << u"switch"_s;
    if (performance)
        keys << u"performance"_s << u"insights"_s;
    if (reply.meter)
        keys << u"meter"_s;
    keys << u"stats"_s;
    if (reply.improvement)
        keys << u"improvement"_s;
    if (impact)
        keys << u"affects"_s << u"analytics"_s << u"effect"_s << u"effect-log"_s;
    keys << u"stages"_s << u"quality"_s << u"context"_s << u"versions"_s << u"timeline"_s;
    return keys;
}

QString LearningLoopDetail::title(const QString &name, const LearningLoopPayload *reply)
{
    // Until a reply arrives, the name the page was opened with stands in. After that an empty
    // title falls back to the reply's own name.
    if (!reply)
        return name;
    if (reply->loop.title && !reply->loop.title->isEmpty())
        return *reply->loop.title;
    return reply->loop.name;
}

// Numbers the sets by first appearance: through the versions, then the events, then the loop
// itself. Versions with "a", "b", "a" and an event with "c" make "c" number 3.
QString LearningLoopDetail::evaluationSet(const QString &id, const LearningLoopPayload &reply)
{
    QStringList order;
    auto note = [&order](const std::optional<QString> &set) {
        if (set && !order.contains(*set))
            order << *set;
    };
    for (const LearningLoopPayload::Version &version : reply.versions)
        note(version.cohortId);
    for (const LearningLoopPayload::Event &event : reply.events)
        note(event.cohortId);
    note(reply.loop.cohortId);
    const qsizetype at = order.indexOf(id);
    // A set found nowhere in the reply gets the plain wording without a number.
    if (at < 0)
        return L::t(u"קבוצת הערכה"_s, u"Evaluation set"_s, u"Набор оценки"_s);
    const QString number = QString::number(at + 1);
    return L::t(u"קבוצת הערכה "_s + number, u"Evaluation set "_s + number, u"Набор оценки "_s + number);
}

int LearningLoopDetail::badgeSide()
{
    // Scales 28 pixels at a 14-pixel font in proportion, so 21 gives 42. QFontInfo is asked
    // because QFont::pixelSize() is -1 for a font set in points.
    return qRound(28.0 * QFontInfo(TextStyle::subheadline()).pixelSize() / 14.0);
}

QCoro::Task<> LearningLoopDetail::load()
{
    // One load at a time on this path: a call during a running one ends at once.
    if (m_refreshing || !m_feed)
        co_return;
    // The page can be destroyed while the coroutine waits. The guard is a local of the coroutine,
    // so it can be asked afterwards, before any member is touched.
    QPointer self(this);
    m_refreshing = true;
    m_refresh->setEnabled(false);
    // The result is not used here; the feed's changed signal brings it to render().
    QCoro::Task<> loading = m_feed->load();
    co_await std::move(loading);
    if (!self)
        co_return;
    m_refreshing = false;
    m_refresh->setEnabled(true);
}

// Unlike load(), this leaves m_refreshing and the refresh control alone, so a card's reload is not
// turned away while a refresh is running. It touches no member after the wait and needs no guard.
QCoro::Task<> LearningLoopDetail::reload()
{
    if (!m_feed)
        co_return;
    QCoro::Task<> loading = m_feed->load();
    co_await std::move(loading);
}

void LearningLoopDetail::bump()
{
    // Tested before counting, so that an action during a running load does not raise m_revision.
    if (m_refreshing)
        return;
    ++m_revision;
    QCoro::connect(load(), this, [] {});
}

void LearningLoopDetail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Only a show made by the program loads again.
    if (!event->spontaneous())
        QCoro::connect(load(), this, [] {});
}

QStringList LearningLoopDetail::shownSections() const
{
    QStringList keys;
    for (const QWidget *slot : m_slots)
        keys << slot->property(learning_loop_detail::detailSection.toUtf8()).toString();
    return keys;
}

// Null both for a section that is not on the page and for a slot whose card has nothing to draw.
QWidget *LearningLoopDetail::section(const QString &key) const
{
    for (QWidget *slot : m_slots) {
        if (slot->property(learning_loop_detail::detailSection.toUtf8()).toString() == key)
            return slot->layout()->count() ? slot->layout()->itemAt(0)->widget() : nullptr;
    }
    return nullptr;
}

void LearningLoopDetail::render()
{
    const LearningLoopPayload *reply = m_feed ? m_feed->value() : nullptr;
    m_screen->setTitle(MeasureCut::head(title(m_name, reply), learning_loop_detail::titleMost));
    if (!reply) {
        // Forgotten together with the slots. Otherwise a later reply equal to the last one drawn
        // would be taken as shown already, and the page would stay empty.
        m_drawn.reset();
        for (QWidget *slot : std::as_const(m_slots)) {
            m_column->removeWidget(slot);
            slot->deleteLater();
        }
        m_slots.clear();
        return;
    }
    // An empty m_drawn equals no reply, so the first one is always drawn. An equal reply leaves
    // every card as it is.
    if (m_drawn == *reply)
        return;
    m_drawn = *reply;
    // Sections whose cards come with later pages keep their place in the order but draw nothing.
    QStringList keys;
    // A new section needs its key in sections(), in this list and in build(); a key missing here
    // gets no slot.
    for (const QString &key : sections(*reply)) {
        if (key == u"status" || key == u"switch" || key == u"about" || key == u"affects" || key == u"savings"
            || key == u"stats" || key == u"context" || key == u"versions" || key == u"timeline"
            || key == u"effect" || key == u"effect-log" || key == u"stages" || key == u"quality"
            || key == u"purpose" || key == u"performance" || key == u"insights" || key == u"meter"
            || key == u"improvement" || key == u"analytics")
            keys << key;
    }
    const QByteArray property = learning_loop_detail::detailSection.toUtf8();
    m_slots = keyedColumn(
        m_column, m_slots, keys, [&property](QWidget *slot) { return slot->property(property).toString(); },
        [](const QString &key) { return key; },
        [] {
            auto *slot = new QWidget;
            auto *frame = new QVBoxLayout(slot);
            frame->setContentsMargins({});
            return slot;
        },
        [this, &property, reply](QWidget *slot, const QString &key) {
            // A new slot has no key until this line; section() and the next render() find it by
            // this property.
            slot->setProperty(property, key);
            give(slot, key, *reply);
        });
    // A section with nothing to say (no figures) takes no room, not even the gap before it.
    for (QWidget *slot : std::as_const(m_slots)) {
        const QLayoutItem *item = slot->layout()->count() ? slot->layout()->itemAt(0) : nullptr;
        // isHidden() tells whether the card itself was hidden. isVisible() would be false for
        // every card while the page is not on screen yet, and all the slots would be hidden.
        slot->setVisible(item && item->widget() && !item->widget()->isHidden());
    }
}

// A card that keeps state of its own (a running write, open rows) is given the new reply; the
// others are drawn anew.
void LearningLoopDetail::give(QWidget *slot, const QString &key, const LearningLoopPayload &reply)
{
    // Null for a new or empty slot. The casts below then give null as well, and the call goes on
    // to build().
    QWidget *shown = slot->layout()->count() ? slot->layout()->itemAt(0)->widget() : nullptr;
    if (auto *switchCard = qobject_cast<RuxSwitchCard *>(shown); switchCard && key == u"switch") {
        switchCard->setData(reply);
        return;
    }
    if (auto *improvement = qobject_cast<RuxImprovementCard *>(shown); improvement && key == u"improvement") {
        improvement->setData(reply);
        return;
    }
    if (auto *insights = qobject_cast<RuxInsightsCard *>(shown); insights && key == u"insights") {
        // "insights" is listed only together with a performance record, so there is a value to
        // read.
        insights->setPerformance(*reply.performance);
        return;
    }
    if (auto *versions = qobject_cast<LoopVersionsCard *>(shown); versions && key == u"versions") {
        versions->setData(reply);
        return;
    }
    // The old card must leave the layout before the new one is added, since item 0 is taken as the
    // slot's current card. It is hidden because its deletion waits for the event loop.
    if (shown) {
        slot->layout()->removeWidget(shown);
        shown->hide();
        shown->deleteLater();
    }
    // A null result leaves the slot empty, and render() then hides it.
    if (QWidget *made = build(key, reply))
        slot->layout()->addWidget(made);
}

// The optional fields are read here without a test. That holds only for keys that sections()
// listed for this same reply.
QWidget *LearningLoopDetail::build(const QString &key, const LearningLoopPayload &reply)
{
    if (key == u"status")
        return LoopStatus::card(reply.loop);
    if (key == u"switch") {
        QPointer self(this);
        return new RuxSwitchCard(m_name, reply, [self] { return learning_loop_detail::reloadOf(self); });
    }
    if (key == u"about")
        return new RuxAboutCard(*reply.system);
    if (key == u"affects")
        return LoopAffects::section(*reply.impact, m_badge);
    if (key == u"savings")
        return new RuxSavingsCard(*reply.savings);
    // Listed for every reply, with or without figures, so a missing list becomes an empty one.
    if (key == u"stats")
        return new RuxStatsCard(reply.stats.value_or(QList<RuxStat> {}));
    if (key == u"improvement") {
        QPointer self(this);
        return new RuxImprovementCard(m_name, reply, [self] { return learning_loop_detail::reloadOf(self); });
    }
    if (key == u"analytics")
        return new RuxAnalyticsCard(*reply.impact, reply.meter, RuxMeterCard::system2(reply), m_badge);
    if (key == u"meter")
        return new RuxMeterCard(reply);
    if (key == u"purpose")
        return new RuxPurposeCard(*reply.performance->purpose);
    if (key == u"performance")
        return new RuxPerformanceCard(*reply.performance);
    if (key == u"insights")
        return new RuxInsightsCard(*reply.performance);
    if (key == u"effect")
        return LoopEffect::effect(*reply.impact);
    if (key == u"effect-log")
        return LoopEffect::effectLog(*reply.impact);
    if (key == u"stages")
        return LoopEffect::stages(reply.loop, m_badge);
    if (key == u"quality")
        return LoopQuality::card(reply);
    if (key == u"context")
        return LoopHistory::context(reply);
    if (key == u"versions") {
        auto *versions = new LoopVersionsCard;
        // A new card is filled by the same call that later hands it each new reply in give().
        versions->setData(reply);
        return versions;
    }
    if (key == u"timeline")
        return LoopHistory::timeline(reply);
    return nullptr;
}
