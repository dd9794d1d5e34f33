/*
 * Turns a list of connections into numbered rows and draws a card for each row shown, with buttons
 * to open its app's sheet and to disconnect it. setConnections() stores the rows, and render()
 * throws the old cards away and builds new ones, so a card holds no state that must survive. Busy
 * state lives in the Act: showBusy() reads it back by connection id when the Act changes and after
 * each render. A disconnect runs as a task under that id, and the rows change only when
 * setConnections() is called again.
 */
#include "connect/apps/connected_section.h"

#include <QHBoxLayout>
#include <QHash>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/text_style.h"
#include "kit/tone_button.h"
#include "kit/tint.h"
#include "net/act.h"
#include "net/api.h"
#include "net/app_icon.h"
#include "kit/spinner.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int rowIconSize = 34;
constexpr int symbolSize = 20;
constexpr int spinnerSize = 14;
const QSize buttonFrame(30, 30);

// One connection's card. Its buttons only say what was pressed; the section decides.
class ConnectionCard : public Card
{
public:
    // Keeps a copy of the id and nothing else of the row. m_open is made in the body and not in
    // the initializer list, because its symbol depends on whether the connection is live.
    ConnectionCard(const ConnectedSection::Row &row, QWidget *parent)
        : Card(parent)
        , m_id(row.connection.id)
        , m_remove(new SymbolButton(u"minus.circle"_s, symbolSize, [] { return Ink::red(); }))
        , m_spinner(new Spinner(spinnerSize, [] { return Skins::current().faint; }))
    {
        setObjectName(u"apps.connected.row"_s);
        setProperty("connectionId", m_id);
        const bool live = ConnectedSection::isLive(row.connection);

        auto *line = new QHBoxLayout;
        line->setSpacing(10);
        line->addWidget(
            new AppIcon(ConnectedSection::iconSlug(row.connection), rowIconSize), 0, Qt::AlignVCenter);

        auto *text = new QVBoxLayout;
        text->setSpacing(1);
        // One line cut short with an ellipsis: a name of any length neither widens the page nor is
        // laid out whole. At the interface's leading edge whatever the name's own script, like the
        // state under it, and read in its own direction.
        auto *title = new ClampedText(TextStyle::subheadline(), &Skin::text, 1);
        title->setObjectName(u"apps.connected.title"_s);
        title->setOwnDirection(true);
        // Cut to what a line can hold before the label measures it: its hint shapes what it is given.
        title->setText(MeasureCut::head(ConnectedSection::title(row)));
        auto *state = new QLabel(live
                ? L::t(u"מחובר ופעיל"_s, u"Connected and active"_s, u"Подключено и активно"_s)
                : L::t(u"צריך חיבור מחדש"_s, u"Reconnect required"_s, u"Требуется переподключение"_s));
        state->setObjectName(u"apps.connected.state"_s);
        state->setFont(TextStyle::caption2());
        Tint::text(state, live ? Ink::green() : Ink::amber());
        text->addWidget(title);
        text->addWidget(state);
        line->addLayout(text, 1);
        line->addSpacing(4);

        m_open = new SymbolButton(live ? u"plus.circle"_s : u"arrow.clockwise.circle"_s, symbolSize,
            [] { return Skins::current().accent; });
        m_open->setObjectName(u"apps.connected.open"_s);
        m_open->setFrame(buttonFrame);
        m_open->setAccessibleName(live ? L::t(u"הוסף חשבון"_s, u"Add an account"_s, u"Добавить аккаунт"_s)
                                       : L::t(u"חבר מחדש"_s, u"Reconnect"_s, u"Переподключить"_s));
        line->addWidget(m_open, 0, Qt::AlignVCenter);

        m_remove->setObjectName(u"apps.connected.disconnect"_s);
        m_remove->setFrame(buttonFrame);
        m_remove->setAccessibleName(L::t(u"נתק"_s, u"Disconnect"_s, u"Отключить"_s));
        m_spinner->setObjectName(u"apps.connected.spinner"_s);
        // The spinner takes the button's place without moving the rest of the row.
        auto *slot = new QWidget;
        // The spinner is smaller than the button, 14 against 30, so without a fixed size the slot
        // would shrink when they swap.
        slot->setFixedSize(buttonFrame);
        auto *stack = new QHBoxLayout(slot);
        stack->setContentsMargins({});
        stack->addWidget(m_remove, 0, Qt::AlignCenter);
        stack->addWidget(m_spinner, 0, Qt::AlignCenter);
        m_spinner->hide();
        line->addWidget(slot, 0, Qt::AlignVCenter);

        content()->addLayout(line);
    }

    SymbolButton *open() const { return m_open; }
    SymbolButton *remove() const { return m_remove; }
    const QString &id() const { return m_id; }

    // Shows one of the two widgets in the slot. With the button hidden, the same row can't be
    // disconnected again while the first request runs.
    void setBusy(bool busy)
    {
        m_remove->setVisible(!busy);
        m_spinner->setVisible(busy);
    }

private:
    QString m_id;
    SymbolButton *m_open = nullptr;
    SymbolButton *m_remove;
    Spinner *m_spinner;
};

// The write itself: a function of its own rather than a capturing coroutine lambda, so what it
// needs is copied into its frame and outlives the section if the page goes meanwhile.
QCoro::Task<> disconnectWork(
    QString id, QPointer<ConnectedSection> section, std::function<QCoro::Task<>()> reload)
{
    QJsonObject body;
    body.insert(u"id"_s, id);
    // The reply's content is not read: any successful answer means the connection is gone.
    co_await API::post(u"webapi/composio/disconnect"_s, body);
    // The section may have been deleted during the request, which leaves the pointer null. A post
    // that throws never gets here, so a failed disconnect neither signals nor reloads.
    if (!section)
        co_return;
    Q_EMIT section->disconnected();
    // `reload` is the frame's own copy, so it can still run if a slot of the signal above deleted
    // the section.
    if (reload)
        co_await reload();
}

} // namespace

// Builds the fixed parts once; only the cards are remade later. Without an Act the section still
// lists connections, but shows none as busy and ignores the disconnect button. The closing
// render() shows the placeholder until rows arrive.
ConnectedSection::ConnectedSection(Act *act, QWidget *parent)
    : QWidget(parent)
    , m_act(act)
    , m_count(new QLabel(this))
    , m_empty(new Placeholder(u"square.grid.2x2"_s,
          L::t(u"אין עדיין חיבורים."_s, u"No apps connected yet."_s, u"Пока нет подключённых приложений."_s),
          L::t(u"בחר אחת מלמטה כדי להתחיל."_s, u"Choose one below to get started."_s,
              u"Выберите одно ниже, чтобы начать."_s),
          this))
    , m_list(new QWidget(this))
    , m_listColumn(new QVBoxLayout(m_list))
    , m_more(new ToneButton(
          {QString(), false, [] { return Skins::current().accent; }, TextStyle::caption(), 24, 10}, this))
{
    setObjectName(u"apps.connected"_s);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(
        L::t(u"האפליקציות המחוברות שלך"_s, u"Your connected apps"_s, u"Ваши подключённые приложения"_s),
        this);
    title->setFont(TextStyle::headline());
    Tint::text(title, &Skin::text);
    m_count->setObjectName(u"apps.connected.count"_s);
    m_count->setFont(TextStyle::caption());
    Tint::text(m_count, &Skin::faint);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_count);

    m_empty->setObjectName(u"apps.connected.empty"_s);
    m_listColumn->setContentsMargins({});
    m_listColumn->setSpacing(10);

    m_more->setObjectName(u"apps.connected.more"_s);
    connect(m_more, &QAbstractButton::clicked, this, [this] { setShowsEvery(!m_every); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(10);
    column->addLayout(header);
    column->addWidget(m_empty);
    column->addWidget(m_list);
    column->addWidget(m_more, 0, Qt::AlignLeading);

    if (m_act)
        connect(m_act, &Act::changed, this, &ConnectedSection::showBusy);
    render();
}

// Replaces the whole list but keeps m_every, so a reload does not fold a list the user has
// unfolded.
void ConnectedSection::setConnections(const QList<Connection> &connections)
{
    m_rows = rowsOf(connections);
    render();
}

void ConnectedSection::setShowsEvery(bool every)
{
    if (m_every == every)
        return;
    m_every = every;
    render();
}

// Works in two passes, because a row's number depends on the final size of its group: the first
// counts, the second numbers. Toolkits gmail, slack, gmail have sizes 2 and 1 and get the numbers
// 1, 0, 2. A number is only a position in this list, so once the first gmail is gone the other
// gets 0.
QList<ConnectedSection::Row> ConnectedSection::rowsOf(const QList<Connection> &connections)
{
    QHash<QString, int> sizes;
    QList<Row> rows;
    rows.reserve(connections.size());
    for (const Connection &connection : connections) {
        // Skipped before counting, so a dropped connection does not turn a lone neighbour into one
        // of two accounts. The id is what a disconnect sends and what the Act tracks.
        if (connection.id.isEmpty())
            continue;
        rows.append(Row {connection, 0});
        // This key must match the one in the second pass, or the size looked up there belongs to
        // another group.
        ++sizes[connection.toolkit.value_or(connection.app.value_or(QString()))];
    }
    QHash<QString, int> seen;
    for (Row &row : rows) {
        const QString key = row.connection.toolkit.value_or(row.connection.app.value_or(QString()));
        const int position = ++seen[key];
        row.number = sizes.value(key) > 1 ? position : 0;
    }
    return rows;
}

// Number 2 of Gmail becomes "Gmail · Account 2"; number 0 leaves the plain name.
QString ConnectedSection::title(const Row &row)
{
    const QString name = displayName(row.connection);
    if (row.number == 0)
        return name;
    return name + L::t(u" · חשבון "_s, u" · Account "_s, u" · Аккаунт "_s) + QString::number(row.number);
}

CatalogApp ConnectedSection::targetOf(const Connection &connection)
{
    CatalogApp app;
    app.slug = iconSlug(connection);
    app.name = connection.name.value_or(app.slug);
    app.logo = connection.logo;
    return app;
}

// Prefers the toolkit, as the grouping does, and ends at the id, which rowsOf() has checked is not
// empty. value_or() steps in only for an absent value: a toolkit that is present but empty is used
// as it is.
QString ConnectedSection::iconSlug(const Connection &connection)
{
    return connection.toolkit.value_or(connection.app.value_or(connection.id));
}

// Tries the app before the toolkit, the reverse of iconSlug(), so the text on a card can differ
// from the slug behind its icon.
QString ConnectedSection::displayName(const Connection &connection)
{
    return connection.name.value_or(connection.app.value_or(connection.toolkit.value_or(connection.id)));
}

bool ConnectedSection::isLive(const Connection &connection)
{
    return isActiveStatus(connection.status);
}

// Clears the column first, so it can run after any change. With 12 rows and folding on, it builds
// 8 cards and the button reads "Show all 12"; with exactly 8 it builds them all and hides the
// button.
void ConnectedSection::render()
{
    const qsizetype total = m_rows.size();
    m_count->setText(total > 0 ? QString::number(total) : QString());
    m_count->setVisible(total > 0);
    m_empty->setVisible(total == 0);

    // Only the rows shown are built: a folded list of hundreds costs eight cards.
    while (QLayoutItem *item = m_listColumn->takeAt(0)) {
        // Deleting the layout item alone would leave the card alive as a child of m_list.
        delete item->widget();
        delete item;
    }
    const qsizetype shown = m_every || total <= folded ? total : folded;
    for (qsizetype at = 0; at < shown; ++at) {
        auto *card = new ConnectionCard(m_rows.at(at), m_list);
        // Copied into the click handler, which then does not depend on m_rows, replaced by each
        // setConnections().
        const Connection connection = m_rows.at(at).connection;
        connect(card->open(), &QAbstractButton::clicked, this,
            [this, connection] { Q_EMIT reconnect(targetOf(connection)); });
        const QString id = connection.id;
        connect(card->remove(), &QAbstractButton::clicked, this, [this, id] { disconnect(id); });
        m_listColumn->addWidget(card);
    }
    m_list->setVisible(shown > 0);

    m_more->setVisible(total > folded);
    m_more->setText(m_every
            ? L::t(u"הצג פחות"_s, u"Show fewer"_s, u"Показать меньше"_s)
            : L::t(u"הצג את כל "_s, u"Show all "_s, u"Показать все "_s) + QString::number(total));
    // New cards start with the button showing, so the spinner of a disconnect still in progress
    // has to be put back.
    showBusy();
}

void ConnectedSection::showBusy()
{
    for (int at = 0; at < m_listColumn->count(); ++at) {
        // The cast holds because render() puts nothing but ConnectionCard widgets into this
        // column.
        if (auto *card = static_cast<ConnectionCard *>(m_listColumn->itemAt(at)->widget()))
            card->setBusy(m_act && m_act->isBusy(card->id()));
    }
}

// The lambda takes copies and not `this`, since the section may be deleted before the work is
// done. It is a plain function, not a coroutine: its captures are copied into the frame of
// disconnectWork(), which does not need the lambda afterwards. A reload set later applies to later
// disconnects only.
void ConnectedSection::disconnect(const QString &id)
{
    if (!m_act)
        return;
    QPointer<ConnectedSection> self(this);
    std::function<QCoro::Task<>()> reload = m_reload;
    m_act->run(id, [id, self, reload] { return disconnectWork(id, self, reload); });
}
