/*
 * Builds the console page and drives its loading. The constructor lays the sections out once, and
 * after that only their contents change: a change of the overview feed runs render(), and a new
 * metrics reply runs renderLanding(). Showing the page starts two coroutines, one for the
 * overview, metrics and workspaces in turn and one for the usage. They carry the number of their
 * showing and compare it with m_showing between steps, so a hide or a new show ends the older
 * ones. Environment variables can preset a section to jump to or a page to push on top.
 */
#include "system/admin/admin_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/plural.h"
#include "core/word.h"
#include "kit/lazy_rows.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_dot.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "net/screen.h"
#include "system/admin/plan_usage_section.h"
#include "system/admin/workspace_member_view.h"
#include "system/admin/workspaces_section.h"
#include "system/calls/calls_view.h"

using namespace Qt::StringLiterals;

namespace admin_view {

QLabel *text(const QString &shown, const QFont &font, Tone Skin::*tone)
{
    // A row's line, never megabytes of it: a label measures all it holds.
    constexpr qsizetype most = 1000;
    // At 1000 UTF-16 units or fewer the text is shown whole. With 1001 it becomes the first 1000
    // and an ellipsis, or the first 999 if unit 999 is a high surrogate, since cutting there would
    // leave half a character.
    const bool cut = shown.size() > most;
    auto *label
        = new QLabel(cut ? shown.left(shown.at(most - 1).isHighSurrogate() ? most - 1 : most) + u'…' : shown);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    // A null tone leaves the label untinted for the caller to colour, as figure() does with a tone
    // it holds by value.
    if (tone)
        Tint::text(label, tone);
    return label;
}

QLabel *heading(const QString &shown, const QString &id)
{
    QLabel *label = WrittenText::label(shown, TextStyle::headline(), &Skin::text);
    label->setObjectName(id);
    return label;
}

void clear(QLayout *layout)
{
    // takeAt() hands the item over, so it must be deleted here. Its widget is a separate object
    // and goes through deleteLater(), which keeps it alive until control is back in the event
    // loop. Only widgets held directly by the layout are reached: a nested layout would go without
    // its widgets.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

// The label of a connection: its name, else its app, else its toolkit, else its id. A name sent
// empty (or blank) is no name: a row must say which connection it is.
QString connectionLabel(const Connection &connection)
{
    // The first label with something besides spaces wins, and it is returned as sent, untrimmed.
    // With name "  " and app "mail" the row says "mail".
    for (const std::optional<QString> &label : {connection.name, connection.app, connection.toolkit}) {
        if (label && !label->trimmed().isEmpty())
            return *label;
    }
    return connection.id;
}

// A row's key from its parts, made in one allocation.
QString joined(std::initializer_list<QStringView> parts)
{
    // The sizes are summed first so that the appends below fit the reserved space: "seat:",
    // "u_noa", "/" and "noa" make 5 + 5 + 1 + 3 = 14.
    qsizetype size = 0;
    for (const QStringView part : parts)
        size += part.size();
    QString key;
    key.reserve(size);
    for (const QStringView part : parts)
        key.append(part);
    return key;
}

} // namespace admin_view

using namespace admin_view;

AdminView::AdminView(QWidget *parent)
    : QWidget(parent)
    , m_feed(u"webapi/admin/overview"_s, 0)
    , m_spaces(u"webapi/admin/workspaces"_s, 0)
    , m_usage(u"webapi/admin/usage"_s, 0)
    , m_openCalls(qEnvironmentVariable("QV_ADMIN_PAGE") == u"calls")
    , m_screen(new Screen(this))
{
    setObjectName(u"page.admin"_s);
    // A variable that is set but empty still counts: m_openMember then holds an empty string,
    // which is not the same as holding nothing.
    if (qEnvironmentVariableIsSet("QV_ADMIN_MEMBER"))
        m_openMember = qEnvironmentVariable("QV_ADMIN_MEMBER");
    const QString page = qEnvironmentVariable("QV_ADMIN_PAGE");
    // These two values only scroll within this page. The third, "calls", was read in the
    // initialiser list and waits for showEvent(), since it pushes a page and needs a page stack.
    if (page == u"workspaces")
        m_screen->setJump(u"admin.workspaces"_s);
    else if (page == u"people")
        m_screen->setJump(u"admin.usage.people"_s);

    m_screen->setTitle(title());
    m_screen->follow(m_feed);
    m_screen->setRefresh([this] { return refresh(); });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);
    column->addWidget(new PlanUsageSection(m_usage));
    m_section = new WorkspacesSection(m_spaces);
    connect(m_section, &WorkspacesSection::memberOpened, this, &AdminView::pushMember);
    column->addWidget(m_section);

    // The slot keeps the landing card's place between workspaces and seats. renderLanding() can
    // then empty and refill it without knowing its position in the column.
    m_landingSlot = new QWidget;
    m_landingSlot->setObjectName(u"admin.landing"_s);
    m_landingColumn = new QVBoxLayout(m_landingSlot);
    m_landingColumn->setContentsMargins({});
    column->addWidget(m_landingSlot);

    column->addWidget(heading(L::t(u"מושבים"_s, u"Seats"_s), u"admin.seats"_s));
    // Seats and connections may run to thousands: only the rows near the visible part are made.
    m_seats = new LazyRows;
    m_seats->setObjectName(u"admin.seats.rows"_s);
    m_seats->setSpacing(8);
    column->addWidget(m_seats);

    column->addSpacing(4);
    m_connectionsHeading = heading(L::t(u"חיבורים"_s, u"Connections"_s), u"admin.connections"_s);
    column->addWidget(m_connectionsHeading);
    m_connections = new Card;
    m_connections->setObjectName(u"admin.connections.card"_s);
    m_connectionRows = new LazyRows;
    m_connectionRows->setObjectName(u"admin.connections.rows"_s);
    // The card sees the whole list as one child, so its own spacing would not fall between the
    // connections. The list takes over the same value.
    m_connectionRows->setSpacing(m_connections->content()->spacing());
    m_connections->add(m_connectionRows);
    column->addWidget(m_connections);
    column->addStretch(1);
    m_screen->setContent(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_screen);

    // Both renders also run once by hand, so that headings, cards and lists agree with the data
    // held now, before any change is signalled.
    connect(&m_feed, &FeedBase::changed, this, &AdminView::render);
    render();
    renderLanding();
}

AdminView::~AdminView() = default;

QString AdminView::title()
{
    return L::t(u"ניהול"_s, u"Admin"_s, u"Администрирование"_s);
}

// The value goes in with a null tone because text() takes a role of the skin, while the caller
// here gives a ready tone.
QWidget *AdminView::figure(const QString &value, const QString &label, const Tone &tone)
{
    auto *box = new QWidget;
    box->setObjectName(u"admin.figure"_s);
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins({});
    stack->setSpacing(2);
    QLabel *top = text(value, TextStyle::weighted(TextStyle::headline(), QFont::Bold), nullptr);
    top->setObjectName(u"admin.figure.value"_s);
    Tint::text(top, tone);
    top->setAlignment(Qt::AlignHCenter);
    QLabel *under = text(label, TextStyle::caption2(), &Skin::dim);
    under->setObjectName(u"admin.figure.label"_s);
    under->setAlignment(Qt::AlignHCenter);
    stack->addWidget(top);
    stack->addWidget(under);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return box;
}

// Overlapping calls are settled by ticket: the last to start wins, not the last to answer. If a
// showing starts one load and a refresh a second, a late reply to the first is dropped and the
// second's figures stay.
QCoro::Task<> AdminView::loadMetrics()
{
    const NewestStamp::Ticket ticket = m_metricsLoads.next();
    QPointer<AdminView> self(this);
    QJsonObject reply;
    try {
        reply = co_await API::raw(u"webapi/admin/metrics"_s, "GET", 25);
    } catch (...) {
        // No failure of the metrics is shown: the landing card simply goes.
        reply = {};
    }
    // The view may have been destroyed during the wait. The pointer is tested first, because
    // m_metricsLoads is itself part of the view.
    if (!self || !m_metricsLoads.isNewest(ticket))
        co_return;
    // A failed load lands here too, with an empty object, so it replaces figures that an earlier
    // load had brought.
    m_metrics = reply;
    renderLanding();
}

// Unlike the tasks of a showing, a refresh does not look at m_showing: once begun it goes through
// its four loads even if the page is hidden, and stops early only when the view is destroyed.
QCoro::Task<> AdminView::refresh()
{
    QPointer<AdminView> self(this);
    co_await m_feed.load();
    if (!self)
        co_return;
    co_await m_usage.load();
    if (!self)
        co_return;
    co_await loadMetrics();
    if (!self)
        co_return;
    co_await m_spaces.load();
}

// The number is compared after each wait but the last, which has no step after it. A hide during a
// load does not cancel that load; it only keeps the next one from starting.
QCoro::Task<> AdminView::overviewThenRest(quint64 showing)
{
    QPointer<AdminView> self(this);
    co_await m_feed.load();
    if (!self || m_showing != showing)
        co_return;
    co_await loadMetrics();
    if (!self || m_showing != showing)
        co_return;
    co_await m_spaces.load();
}

// Usage has a task of its own so that a slow overview does not hold it back.
QCoro::Task<> AdminView::usageTask(quint64 showing)
{
    QPointer<AdminView> self(this);
    if (!self || m_showing != showing)
        co_return;
    co_await m_usage.load();
}

void AdminView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The count rises on show and on hide. A task started at 1 finds 2 after a hide and 3 after
    // the next show, so it can't take a later showing for its own.
    const quint64 showing = ++m_showing;
    QCoro::connect(overviewThenRest(showing), this, [] {});
    QCoro::connect(usageTask(showing), this, [] {});
    // The preset page is pushed once. pushCalls() raises m_callsPushed only after it has found a
    // stack, so a show without one leaves the preset for the next show.
    if (m_openCalls && !m_callsPushed)
        pushCalls();
    // The stack is looked for before the flag is raised, because pushMember() returns silently
    // without one and the preset would be lost. The variable gives only a scope, hence the empty
    // name.
    if (m_openMember && !m_memberPushed && PageStack::of(this)) {
        m_memberPushed = true;
        pushMember(*m_openMember, QString());
    }
}

void AdminView::hideEvent(QHideEvent *event)
{
    ++m_showing;
    QWidget::hideEvent(event);
}

void AdminView::pushCalls()
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    m_callsPushed = true;
    auto *calls = new CallsView;
    // Once the calls page is gone the preset no longer stands. Naming this view as the context
    // drops the connection if the view is destroyed first.
    connect(calls, &QObject::destroyed, this, [this] { m_openCalls = false; });
    stack->push(calls, CallsView::title(), u"admin.calls"_s, PageStack::Bar::BackOnly);
}

void AdminView::pushMember(const QString &scope, const QString &name)
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    auto *member = new WorkspaceMemberView(scope, name);
    stack->push(member, member->who(), u"admin.member"_s);
}

QString AdminView::seatScope(const QString &scope)
{
    // The service's key for the seat, named as one: a bare "u_noa" read as a slip of the page.
    if (scope.isEmpty())
        return QString();
    // The isolation keeps a Latin key from changing the order of the right-to-left words before
    // it.
    return L::t(u"מרחב החשבון: "_s, u"Account scope: "_s, u"Область аккаунта: "_s) + Bidi::isolated(scope);
}

// Hebrew writes one run in words, without a digit. Russian needs three forms: 21 запуск, 3
// запуска, 5 запусков.
QString AdminView::seatRuns(qint64 runs)
{
    return Plural::text(runs, {.one = u"הרצה אחת"_s, .other = u"%1 הרצות"_s},
        {.one = u"%1 run"_s, .other = u"%1 runs"_s},
        {.one = u"%1 запуск"_s, .few = u"%1 запуска"_s, .many = u"%1 запусков"_s});
}

QWidget *AdminView::seatRow(const Overview::Seat &seat)
{
    auto *card = new Card;
    card->setObjectName(u"admin.seat"_s);
    auto *rowBox = new QWidget;
    // The direction is fixed, so the names stay on the left and the role and runs on the right in
    // a right-to-left interface too.
    rowBox->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(rowBox);
    row->setContentsMargins({});
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel *name
        = text(seat.username, TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), &Skin::text);
    name->setObjectName(u"admin.seat.name"_s);
    QLabel *scope = text(seatScope(seat.accountScope), TextStyle::caption2(), &Skin::faint);
    scope->setObjectName(u"admin.seat.scope"_s);
    names->addWidget(name);
    names->addWidget(scope);
    row->addLayout(names);
    row->addStretch(1);
    // The comparison is with the role as the service sends it; the translated word is only for
    // show. Roles other than "owner" get the accent.
    auto *role
        = new Pill(Word::of(seat.role), seat.role == u"owner" ? Ink::green() : Skins::current().accent);
    role->setObjectName(u"admin.seat.role"_s);
    row->addWidget(role, 0, Qt::AlignVCenter);
    QLabel *runs
        = text(seatRuns(seat.totalRuns), TextStyle::weighted(TextStyle::caption(), QFont::Bold), &Skin::dim);
    runs->setObjectName(u"admin.seat.runs"_s);
    row->addWidget(runs, 0, Qt::AlignVCenter);
    card->add(rowBox);
    return card;
}

// Called by the list's maker when a row is needed. The dot and the word at the end both come from
// the same status, so they can't disagree.
QWidget *AdminView::connectionRow(const Connection &connection)
{
    auto *rowBox = new QWidget;
    rowBox->setObjectName(u"admin.connection"_s);
    rowBox->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(rowBox);
    row->setContentsMargins({});
    row->setSpacing(8);
    row->addWidget(new ToneDot(7, Ink::state(connection.status)), 0, Qt::AlignVCenter);
    QLabel *label = text(connectionLabel(connection), TextStyle::caption(), &Skin::text);
    label->setObjectName(u"admin.connection.label"_s);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    QLabel *status = text(Word::of(connection.status), TextStyle::caption2(), &Skin::faint);
    status->setObjectName(u"admin.connection.status"_s);
    row->addWidget(status, 0, Qt::AlignVCenter);
    return rowBox;
}

void AdminView::render()
{
    const Overview *overview = m_feed.value();
    // A reply may list tens of thousands of seats and connections: each row holds its key and
    // hash alone, and one maker per list reads the reply's own list, shared, not copied.
    QList<LazyRows::Row> seats;
    // Without an overview the list is empty, and setRows() below then takes away rows left from
    // before. The maker holds this list itself, not a pointer into the feed, so it can still make
    // rows after the feed's value is replaced.
    const QList<Overview::Seat> allSeats = overview ? overview->seats : QList<Overview::Seat> {};
    seats.reserve(allSeats.size());
    for (const Overview::Seat &seat : allSeats)
        seats.append({joined({u"seat:", seat.accountScope, u"/", seat.username}), qHash(seat), {}});
    m_seats->setRows(std::move(seats), [this, allSeats](int row) { return seatRow(allSeats.at(row)); });

    const bool anyConnection = overview && !overview->connections.isEmpty();
    // Heading and card are shown or hidden together, so no title stands over an empty card.
    m_connectionsHeading->setVisible(anyConnection);
    m_connections->setVisible(anyConnection);
    QList<LazyRows::Row> connections;
    const QList<Connection> allConnections = anyConnection ? overview->connections : QList<Connection> {};
    connections.reserve(allConnections.size());
    // The hash covers just what connectionRow() draws, the label and the status. Anything more
    // drawn there must be added to the hash, or a change in it would leave the row's hash as it
    // was.
    for (const Connection &connection : allConnections) {
        connections.append({joined({u"connection:", connection.id}),
            qHashMulti(0, connectionLabel(connection), connection.status), {}});
    }
    m_connectionRows->setRows(std::move(connections),
        [this, allConnections](int row) { return connectionRow(allConnections.at(row)); });
}

void AdminView::renderLanding()
{
    // The old card goes first, whatever the new metrics say, so repeated calls don't stack cards.
    clear(m_landingColumn);
    const std::optional<AdminLanding> landing = AdminLanding::of(m_metrics);
    // A hidden slot takes no room in the column, not even the spacing around it.
    m_landingSlot->setVisible(landing.has_value());
    if (!landing)
        return;
    auto *card = new Card;
    card->setObjectName(u"admin.landing.card"_s);
    card->add(heading(L::t(u"דף הנחיתה"_s, u"Landing page"_s), u"admin.landing.heading"_s));
    auto *figures = new QWidget;
    // Keeps people, views and leads in this order from the left in every language.
    figures->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(figures);
    row->setContentsMargins({});
    row->addWidget(
        figure(QString::number(landing->people), L::t(u"אנשים"_s, u"People"_s), Skins::current().accent));
    row->addWidget(
        figure(QString::number(landing->views), L::t(u"צפיות"_s, u"Views"_s), Skins::current().accent2));
    row->addWidget(figure(QString::number(landing->leads), L::t(u"לידים"_s, u"Leads"_s), Ink::green()));
    card->add(figures);
    m_landingColumn->addWidget(card);
}
