#include "plugins/plugins_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>

#include <optional>

#include "core/lang.h"
#include "kit/card.h"
#include "kit/keyed_column.h"
#include "kit/on_off_switch.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "net/query_value.h"
#include "net/screen.h"
#include "app/session.h"
#include "plugins/benchmark/benchmark_tracker_view.h"
#include "plugins/motion/motion_qa_view.h"
#include "plugins/plugin_cards.h"
#include "plugins/models/plugin_neighbours.h"
#include "plugins/procedures/procedure_card.h"
#include "plugins/procedures/procedure_rows.h"

using namespace Qt::StringLiterals;

namespace {

const QString switchPrefix = u"webapi/plugins/"_s;
// Up to this many procedure cards are laid out in the hub's own column; a longer list goes into a
// lazy column of its own, where a reload does not measure every card again.
constexpr qsizetype eagerProcedures = 12;

// One switch write: post the new state, then reload the hub's reply while the key stays busy. A
// function of its own rather than a capturing coroutine lambda, so what it needs lives in its
// frame; the reload happens only while the hub's loader lives.
QCoro::Task<> writeSwitch(QString id, bool on, QPointer<FeedBase> feed)
{
    const std::optional<QString> segment = pathSegment(id);
    if (!segment) {
        // "." or ".." would name another path; nothing is sent.
        throw API::Failed(0,
            L::t(u"אי אפשר לשלוח את המזהה של התוסף הזה."_s, u"This switch's id cannot be sent."_s,
                u"Идентификатор этого переключателя нельзя отправить."_s),
            QString());
    }
    QJsonObject body;
    body.insert(u"enabled"_s, on);
    // The reply's content is not used: any successful answer means the write took.
    co_await API::post(switchPrefix + *segment, body);
    if (!feed)
        co_return;
    // A failed reload is the loader's to report; the write itself went through.
    co_await feed->load();
}

} // namespace

// One entry of the hub in drawing order, with everything its widget is drawn from: the widget is
// made anew only when its record changes (a write starting or ending only sets its switch).
struct PluginsView::Row
{
    enum class Kind {
        Reliability,
        MotionQA,
        Watcher,
        Ranker,
        Alive,
        Meter,
        Seat,
        Empty,
        Router,
        Benchmarks,
        Procedures,
        Procedure,
        ProcedureList,
        ModelSystems
    };

    QString key;
    Kind kind = Kind::Empty;
    std::optional<PluginsPayload::Plugin> plugin;
    std::optional<::Procedure> procedure;
    QList<::Procedure> procedures;
    QSet<QString> busyProcedures; // ids whose switch is being written
    std::optional<::ModelSystems> systems;
    bool busy = false;

    bool operator==(const Row &) const = default;
};

// Holds the widget of one row and the row it was drawn from.
class PluginsView::Item : public QWidget
{
public:
    Item()
    {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins({});
        m_layout->setSpacing(0);
    }

    const QString &key() const { return m_key; }
    QWidget *inner() const { return m_inner; }

    template <typename Build> void give(const Row &row, Build build)
    {
        if (m_row && *m_row == row)
            return;
        if (m_row && m_inner && m_row->kind == Row::Kind::ProcedureList && row.kind == m_row->kind) {
            // The procedure cards are drawn anew one by one, only where their procedure changed.
            m_row = row;
            static_cast<ProcedureRows *>(m_inner.data())->show(row.procedures, row.busyProcedures);
            return;
        }
        if (m_row && m_inner && sameButBusy(*m_row, row)) {
            // Only the write started or ended: the switch takes or refuses input in place, and
            // a keyboard user keeps the focus on it.
            for (OnOffSwitch *control : m_inner->findChildren<OnOffSwitch *>())
                control->setBusy(row.busy);
            m_row = row;
            return;
        }
        QPointer<QWidget> old = m_inner;
        // The part of the old card that has the keyboard's focus, by name: its namesake in the
        // new card takes the focus over, so it does not wander to the next card's switch.
        QString focused;
        if (QWidget *focus = QApplication::focusWidget(); old && focus && old->isAncestorOf(focus))
            focused = focus->objectName();
        m_key = row.key;
        m_row = row;
        m_inner = build(row);
        m_layout->addWidget(m_inner);
        // At once, not on the layout's queued call, when the holder is on screen: the old one goes
        // now. A holder not on screen shows it with itself, laid out then at its size.
        if (!m_inner->isVisibleTo(this))
            m_inner->show();
        if (!focused.isEmpty()) {
            if (QWidget *heir = m_inner->findChild<QWidget *>(focused))
                heir->setFocus(Qt::OtherFocusReason);
        }
        if (old) {
            // Later, not now: the old card may be the sender of the turn that led here.
            m_layout->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
    }

private:
    static bool sameButBusy(const Row &shown, Row given)
    {
        given.busy = shown.busy;
        return shown == given;
    }

    QVBoxLayout *m_layout;
    QString m_key;
    std::optional<Row> m_row;
    QPointer<QWidget> m_inner;
};

PluginsView::PluginsView(QWidget *parent)
    : QWidget(parent)
    , m_feed(path(L::code()), 0)
    , m_screen(new Screen(this))
    , m_items(new QVBoxLayout)
{
    setObjectName(u"page.plugins"_s);
    m_screen->setTitle(title());
    m_screen->follow(m_feed);
    m_screen->follow(m_act);
    QPointer<FeedBase> feed(&m_feed);
    m_screen->setRefresh([feed]() -> QCoro::Task<> {
        if (feed)
            co_await feed->load();
    });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);

    auto *intro = new Card;
    intro->setObjectName(u"plugins.intro"_s);
    auto *headline = new QHBoxLayout;
    headline->setSpacing(8);
    headline->addWidget(
        new SymbolView(u"puzzlepiece.extension.fill"_s, 20, [] { return Skins::current().text; }), 0,
        Qt::AlignVCenter);
    headline->addWidget(WrittenText::label(introTitle(),
                            TextStyle::weighted(TextStyle::title3(), QFont::DemiBold), &Skin::text),
        1);
    intro->content()->addLayout(headline);
    intro->add(WrittenText::label(introText(), TextStyle::subheadline(), &Skin::dim));
    column->addWidget(intro);

    auto *sectionHeading = new QWidget;
    auto *headingBox = new QVBoxLayout(sectionHeading);
    headingBox->setContentsMargins(0, 4, 0, 0);
    QLabel *headingLabel = WrittenText::label(heading(), TextStyle::headline(), &Skin::text);
    headingLabel->setObjectName(u"plugins.system"_s);
    headingLabel->setAccessibleName(heading());
    headingBox->addWidget(headingLabel);
    column->addWidget(sectionHeading);

    m_items->setContentsMargins({});
    m_items->setSpacing(12);
    column->addLayout(m_items);
    column->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    connect(&m_feed, &FeedBase::changed, this, &PluginsView::render);
    connect(&m_act, &Act::changed, this, &PluginsView::render);
    // The owner's rows follow who is signed in.
    connect(&Session::shared(), &Session::changed, this, &PluginsView::render);
    render(); // the memo may already hold the reply
}

PluginsView::~PluginsView() = default;

QString PluginsView::title()
{
    return L::t(u"תוספים"_s, u"Plugins"_s, u"Плагины"_s);
}

QString PluginsView::introTitle()
{
    return L::t(u"תוספי מערכת פעילים"_s, u"Active system plugins"_s, u"Активные системные плагины"_s);
}

QString PluginsView::introText()
{
    return L::t(u"תוסף מערכת רץ בתוך כל בקשה שמתאימה לו, בלי שמבקשים. כאן מדליקים ומכבים אותו ורואים מה "
                u"עשה."_s,
        u"A system plugin runs inside every request it fits, without being asked. Switch it here and see "
        u"what it did."_s,
        u"Системный плагин работает в каждом подходящем запросе, без просьбы. Здесь его можно включить или "
        u"выключить и увидеть, что он сделал."_s);
}

QString PluginsView::heading()
{
    return L::t(u"אפליקציות מערכת פעילות"_s, u"Active system apps"_s, u"Активные системные приложения"_s);
}

QString PluginsView::emptyText()
{
    return L::t(u"אין תוספים זמינים"_s, u"No plugins available"_s, u"Нет доступных плагинов"_s);
}

QString PluginsView::path(const QString &language)
{
    // The stored language is one of three codes; a hand-edited value still adds no parameter.
    return u"webapi/plugins?lang="_s + queryValue(language);
}

void PluginsView::flip(bool on)
{
    turn(u"toggle"_s, u"request-reliability"_s, on);
}

void PluginsView::flipWatcher(bool on)
{
    turn(u"watcher"_s, u"system-health-watcher"_s, on);
}

void PluginsView::flipRanker(bool on)
{
    turn(u"ranker"_s, u"rux-code-context"_s, on);
}

void PluginsView::flipAlive(bool on)
{
    turn(u"alive"_s, u"alive-design-prompt"_s, on);
}

void PluginsView::flipSeat(const QString &id, bool on)
{
    turn(u"seat."_s + id, id, on);
}

void PluginsView::flipProcedure(const QString &id, bool on)
{
    turn(u"procedure."_s + id, id, on);
}

void PluginsView::turn(const QString &key, const QString &id, bool on)
{
    QPointer<FeedBase> feed(&m_feed);
    m_act.run(key, [id, on, feed] { return writeSwitch(id, on, feed); });
}

QStringList PluginsView::shownKeys() const
{
    QStringList keys;
    for (const Item *item : m_shown) {
        if (auto *cards = qobject_cast<ProcedureRows *>(item->inner()))
            keys.append(cards->keys());
        else
            keys.append(item->key());
    }
    return keys;
}

QWidget *PluginsView::shown(const QString &key) const
{
    for (const Item *item : m_shown) {
        if (item->key() == key)
            return item->inner();
        if (auto *cards = qobject_cast<ProcedureRows *>(item->inner());
            cards && key.startsWith(u"procedure."_s))
            if (QWidget *card = cards->card(key.mid(10)))
                return card;
    }
    return nullptr;
}

void PluginsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // One load per showing, never a poll.
    QCoro::connect(m_feed.load(), this, [] {});
}

void PluginsView::render()
{
    using Kind = Row::Kind;
    const PluginsPayload *payload = m_feed.value();
    QList<Row> rows;
    const auto add = [&rows](QString key, Kind kind) -> Row & {
        Row row;
        row.key = std::move(key);
        row.kind = kind;
        rows.append(std::move(row));
        return rows.last();
    };
    const auto addPlugin = [&](const std::optional<PluginsPayload::Plugin> &plugin, const QString &key,
                               Kind kind, const QString &switchKey) {
        if (!plugin)
            return;
        Row &row = add(key, kind);
        row.plugin = plugin;
        row.busy = !switchKey.isEmpty() && m_act.isBusy(switchKey);
    };
    if (payload) {
        const std::optional<PluginsPayload::Plugin> reliability = payload->reliability();
        const std::optional<PluginsPayload::Plugin> watcher = payload->watcher();
        const std::optional<PluginsPayload::Plugin> ranker = payload->ranker();
        const std::optional<PluginsPayload::Plugin> alive = payload->alive();
        const std::optional<PluginsPayload::Plugin> meter = payload->meter();
        const QList<PluginsPayload::Plugin> seats = payload->seat();
        addPlugin(reliability, u"reliability"_s, Kind::Reliability, u"toggle"_s);
        addPlugin(payload->motionQA(), u"motion-qa"_s, Kind::MotionQA, QString());
        addPlugin(watcher, u"watcher"_s, Kind::Watcher, u"watcher"_s);
        addPlugin(ranker, u"ranker"_s, Kind::Ranker, u"ranker"_s);
        addPlugin(alive, u"alive"_s, Kind::Alive, u"alive"_s);
        addPlugin(meter, u"meter"_s, Kind::Meter, QString());
        for (const PluginsPayload::Plugin &seat : seats)
            addPlugin(seat, u"plugin."_s + seat.id, Kind::Seat, u"seat."_s + seat.id);
        // The motion-QA row does not count: alone it shows beside this placeholder.
        if (!reliability && !watcher && !ranker && !alive && !meter && seats.isEmpty())
            add(u"empty"_s, Kind::Empty);
    }
    if (Session::shared().isOwner()) {
        add(u"router"_s, Kind::Router);
        add(u"benchmarks"_s, Kind::Benchmarks);
    }
    if (payload && payload->procedures && !payload->procedures->isEmpty()) {
        add(u"procedures"_s, Kind::Procedures);
        if (payload->procedures->size() > eagerProcedures) {
            // A long list in one lazy column: a reload measures and draws anew only the cards whose
            // procedure changed, and only the cards near the screen exist.
            Row &row = add(u"procedure-list"_s, Kind::ProcedureList);
            row.procedures = *payload->procedures;
            for (const ::Procedure &procedure : *payload->procedures)
                if (m_act.isBusy(u"procedure."_s + procedure.id))
                    row.busyProcedures.insert(procedure.id);
        } else {
            for (const ::Procedure &procedure : *payload->procedures) {
                const QString key = u"procedure."_s + procedure.id;
                Row &row = add(key, Kind::Procedure);
                row.procedure = procedure;
                row.busy = m_act.isBusy(key);
            }
        }
    }
    if (payload && payload->modelSystems && !payload->modelSystems->families.isEmpty()) {
        Row &row = add(u"model-systems"_s, Kind::ModelSystems);
        row.systems = payload->modelSystems;
    }

    m_shown = keyedColumn(
        m_items, m_shown, rows, [](Item *item) { return item->key(); },
        [](const Row &row) { return row.key; }, [] { return new Item; },
        [this](Item *item, const Row &row) {
            item->give(row, [this](const Row &given) { return build(given); });
        });
}

QWidget *PluginsView::build(const Row &row)
{
    using Kind = Row::Kind;
    QPointer self(this);
    const auto turn = [&row](QString key, std::function<void(bool)> flip) {
        PluginCards::Switch given;
        given.key = std::move(key);
        given.busy = row.busy;
        given.flip = std::move(flip);
        return given;
    };
    switch (row.kind) {
    case Kind::Reliability:
        return PluginCards::reliability(*row.plugin, turn(u"toggle"_s, [self](bool on) {
            if (self)
                self->flip(on);
        }));
    case Kind::MotionQA:
        return new MotionQARow(*row.plugin);
    case Kind::Watcher:
        return PluginCards::watcher(*row.plugin, turn(u"watcher"_s, [self](bool on) {
            if (self)
                self->flipWatcher(on);
        }));
    case Kind::Ranker:
        return PluginCards::ranker(*row.plugin, turn(u"ranker"_s, [self](bool on) {
            if (self)
                self->flipRanker(on);
        }));
    case Kind::Alive:
        return PluginCards::alive(*row.plugin, turn(u"alive"_s, [self](bool on) {
            if (self)
                self->flipAlive(on);
        }));
    case Kind::Meter:
        return PluginCards::meter(*row.plugin);
    case Kind::Seat: {
        const QString id = row.plugin->id;
        return PluginCards::seat(*row.plugin, turn(u"seat."_s + id, [self, id](bool on) {
            if (self)
                self->flipSeat(id, on);
        }));
    }
    case Kind::Empty: {
        auto *empty = new Placeholder(u"puzzlepiece.extension.fill"_s, emptyText());
        empty->setObjectName(u"plugins.empty"_s);
        return empty;
    }
    case Kind::Router:
        return new RuxRouterPluginRow;
    case Kind::Benchmarks:
        return new BenchmarkTrackerRow;
    case Kind::Procedures: {
        auto *block = new QWidget;
        auto *lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 8, 0, 0);
        lines->setSpacing(4);
        QLabel *section = WrittenText::label(ProcedureText::section(), TextStyle::headline(), &Skin::text);
        section->setObjectName(u"plugins.procedures"_s);
        section->setAccessibleName(ProcedureText::section());
        lines->addWidget(section);
        lines->addWidget(WrittenText::label(ProcedureText::sectionLine(), TextStyle::caption(), &Skin::dim));
        return block;
    }
    case Kind::Procedure: {
        const QString id = row.procedure->id;
        return new ProcedureCard(
            *row.procedure,
            [self, id](bool on) {
                if (self)
                    self->flipProcedure(id, on);
            },
            row.busy);
    }
    case Kind::ProcedureList: {
        auto *cards = new ProcedureRows([self](const QString &id, bool on) {
            if (self)
                self->flipProcedure(id, on);
        });
        cards->show(row.procedures, row.busyProcedures);
        return cards;
    }
    case Kind::ModelSystems:
        return new ModelSystemsSection(*row.systems);
    }
    return new QWidget;
}
