/*
 * Shows the vault page: a lock page until the store is unlocked, then a list of items with search,
 * kind chips and an add menu. The store owns the items, the lock and the errors, while the view
 * adds the search text and the chosen kind; render() derives the visible state from both, and runs
 * on the store's changed() and on each edit of either. Showing the page or pressing the unlock
 * button starts a coroutine whose outcome is read back from the store's fields. The items that
 * pass the filter go to a lazy column of reusable rows, where a click is resolved by item id and
 * opens the detail page.
 */
#include "system/vault/vault_view.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTask>

#include "kit/capsule_chip.h"
#include "kit/ink.h"
#include "kit/lazy_column.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/title_bar.h"
#include "kit/tone_button.h"
#include "net/screen.h"
#include "system/vault/vault_detail.h"
#include "system/vault/vault_editor.h"
#include "system/vault/vault_filter.h"
#include "system/vault/vault_store.h"
#include "system/vault/vault_text.h"

using namespace Qt::StringLiterals;

namespace vault_view {

// Where a row's texts start: 14 of left margin, 36 of tile and 12 of spacing make 62, so the
// divider lines up with the title. Changing any of those in VaultRow means changing this too.
constexpr int rowDividerIndent = 62;

// The kind's symbol on its tint at 0.15, 36 by 36.
class KindTile : public QWidget
{
public:
    explicit KindTile(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(36, 36);
    }
    void setKind(VaultKind kind)
    {
        m_kind = kind;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Resolved at each paint and not kept beside the kind, so a repaint uses the colour that
        // applies at that moment.
        const QColor tint = Vault::tint(m_kind).resolve();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 9, 9);
        painter.fillPath(path, Tone::faded(tint, 0.15));
        // An 18 by 18 symbol in a 36 by 36 tile leaves 9 on each side; it is centred only while
        // the fixed size stays 36.
        Symbols::paint(painter, QRectF(9, 9, 18, 18), Vault::symbol(m_kind), tint, layoutDirection());
    }

private:
    VaultKind m_kind = VaultKind::Note;
};

// One listed item: tile, title with the primary pill, subtitle, chevron; a divider under it
// unless it is the last.
class VaultRow : public QAbstractButton
{
public:
    explicit VaultRow(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 11, 14, 11);
        row->setSpacing(12);
        m_tile = new KindTile(this);
        row->addWidget(m_tile);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *head = new QHBoxLayout;
        head->setSpacing(6);
        m_title = new QLabel(this);
        m_title->setFont(QFont(TextStyle::weighted(TextStyle::body(), QFont::Medium)));
        // Titles are the item's own text. A QLabel left to detect the format could read a title
        // with tags in it as rich text; plain text shows it as typed.
        m_title->setTextFormat(Qt::PlainText);
        Tint::text(m_title, &Skin::text);
        // A label without word wrap otherwise asks for the full width of its text as its minimum,
        // so a long title would push the whole row wider than the card.
        m_title->setMinimumWidth(1);
        head->addWidget(m_title);
        m_pill = new Pill(VaultText::primary(), Ink::gold(), this);
        head->addWidget(m_pill);
        head->addStretch();
        texts->addLayout(head);
        m_subtitle = new QLabel(this);
        m_subtitle->setFont(TextStyle::caption());
        m_subtitle->setTextFormat(Qt::PlainText);
        Tint::text(m_subtitle, &Skin::dim);
        texts->addWidget(m_subtitle);
        row->addLayout(texts, 1);
        row->addSpacing(8);
        row->addWidget(new SymbolView(
            u"chevron.forward"_s, 12, [] { return Skins::current().faint; }, this));
    }

    // Runs for new rows and for reused ones alike, so everything that depends on the item is set
    // on each call, also when the value is empty or false. A part set only under a condition would
    // keep showing the previous item.
    void fill(const VaultItem &item, bool last)
    {
        m_id = item.id;
        m_last = last;
        setObjectName(u"vault.item."_s + item.id);
        setAccessibleName(item.title);
        m_tile->setKind(item.shownKind());
        m_title->setText(item.title);
        // An item with no primary value at all counts as not primary.
        m_pill->setVisible(item.primary.value_or(false));
        const QString subtitle = item.subtitle();
        // With no subtitle the kind's title takes its place, so the second line is not left blank
        // by an empty subtitle.
        m_subtitle->setText(subtitle.isEmpty() ? Vault::title(item.shownKind()) : subtitle);
        // A subtitle in another script than the page's still starts at the page's leading edge.
        m_subtitle->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
            | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        update();
    }
    const QString &id() const { return m_id; }
    bool isLast() const { return m_last; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (underMouse() || isDown())
            painter.fillRect(rect(), Tone::faded(Skins::current().line.resolve(), 0.35));
        if (!m_last) {
            const int y = height() - 1;
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            // The indent is on the tile's side, which is the right one in a right-to-left layout.
            // In a row 400 wide the line runs from 62 to 400 left to right, and from 0 to 338
            // right to left.
            const int from = rtl ? 0 : rowDividerIndent;
            const int to = rtl ? width() - rowDividerIndent : width();
            painter.fillRect(QRect(from, y, to - from, 1), Skins::current().line.resolve());
        }
    }

private:
    KindTile *m_tile;
    QLabel *m_title;
    Pill *m_pill;
    QLabel *m_subtitle;
    QString m_id;
    bool m_last = false;
};

} // namespace vault_view

// The list card's rows: only those near the visible part exist.
class VaultRows : public LazyColumn
{
public:
    using Open = std::function<void(const VaultItem &)>;
    VaultRows(Open open, QWidget *parent)
        : LazyColumn(parent)
        , m_open(std::move(open))
    {
        // 58 is the tile's 36 plus the row's margins of 11 above and 11 below.
        setFirstGuess(58);
    }
    void setItems(const QList<VaultItem> &items)
    {
        // The list has to be replaced before reload(), since rowCount(), rowKey() and fillRow()
        // all read m_items.
        m_items = items;
        reload();
    }

protected:
    int rowCount() const override { return int(m_items.size()); }
    QString rowKey(int row) const override { return m_items[row].id; }
    size_t rowHash(int row) const override
    {
        return qHash(m_items[row].title) ^ size_t(row + 1 == rowCount());
    }
    // Builds a row when there is none to reuse, then fills it either way. The click is connected
    // only on creation, so a row reused many times still has a single connection.
    QWidget *fillRow(int row, QWidget *reused) override
    {
        // The cast needs no check because this column creates no other type of row.
        auto *view = static_cast<vault_view::VaultRow *>(reused);
        if (!view) {
            view = new vault_view::VaultRow(this);
            connect(view, &QAbstractButton::clicked, this, [this, view] {
                // Looks the item up by the id the row has now, not by the index it was created
                // for, since the same widget may have been filled with another item since. If the
                // id is no longer in the list, the click does nothing.
                for (const VaultItem &item : m_items) {
                    if (item.id == view->id()) {
                        m_open(item);
                        return;
                    }
                }
            });
        }
        view->fill(m_items[row], row + 1 == rowCount());
        return view;
    }

private:
    Open m_open;
    QList<VaultItem> m_items;
};

namespace vault_view {

// The filled, rounded frame of the search box and the list card.
class Panel : public QWidget
{
public:
    Panel(int radius, bool border, QWidget *parent)
        : QWidget(parent)
        , m_radius(radius)
        , m_border(border)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Half a pixel inwards puts the centre of the 1 wide border line inside the widget; on the
        // bare edge its outer half would be clipped.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        painter.fillPath(path, Skins::current().panel.resolve());
        if (m_border) {
            painter.setPen(QPen(Skins::current().line.resolve(), 1));
            painter.drawPath(path);
        }
    }

private:
    int m_radius;
    bool m_border;
};

// The pull to refresh; the store is passed by value, so the coroutine holds its own pointer.
QCoro::Task<> refreshNow(QPointer<VaultStore> store)
{
    // The page may be gone by the time the refresh is asked for; then there is nothing to load and
    // the coroutine ends at once.
    if (store)
        co_await store->load();
}

// Holds the unlock and its answer; fire-and-forget, so it catches at its top.
QCoro::Task<> unlockNow(QPointer<VaultStore> store, QPointer<QWidget> host)
{
    // Both are guarded pointers, so a destroyed page reads as null here and no prompt is started.
    if (!store || !host)
        co_return;
    try {
        co_await store->unlock(host);
    } catch (...) {
        // unlock() reports through the store's fields; nothing else can be said here.
    }
}

} // namespace vault_view

using namespace vault_view;

QString VaultView::title()
{
    return VaultText::vault();
}

// Builds everything first and calls render() last, because render() writes to widgets that
// makeLockPage() and makeContent() create. The store is a child of the view and goes away with it.
VaultView::VaultView(QWidget *parent)
    : QWidget(parent)
    , m_store(new VaultStore(this))
{
    setObjectName(u"vault.page"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_screen = new Screen(this);
    m_screen->setTitle(title());
    column->addWidget(m_screen);

    m_add = new QToolButton(this);
    m_add->setObjectName(u"vault.add"_s);
    m_add->setAccessibleName(u"vault.add"_s);
    m_add->setAutoRaise(true);
    m_add->setIcon(Symbols::icon(u"plus.circle.fill"_s, Skins::current().accent.resolve()));
    m_add->setIconSize(QSize(22, 22));
    // A press opens the menu directly, as the button has no action of its own: the kind must be
    // chosen before there is anything to edit.
    m_add->setPopupMode(QToolButton::InstantPopup);
    m_add->setStyleSheet(u"QToolButton::menu-indicator { image: none; }"_s);
    // setMenu() does not take ownership, so the button is made the menu's parent here to have it
    // deleted along with the button.
    auto *menu = new QMenu(m_add);
    for (VaultKind kind : Vault::allKinds()) {
        QAction *action = menu->addAction(
            Symbols::icon(Vault::symbol(kind), Vault::tint(kind).resolve()), Vault::title(kind));
        action->setObjectName(u"vault.add."_s + Vault::rawValue(kind));
        connect(action, &QAction::triggered, this, [this, kind] { startAdding(kind); });
    }
    m_add->setMenu(menu);
    m_screen->bar()->addTrailing(m_add);

    m_pages = new QStackedWidget;
    // The order of the two pages is relied on by render(): index 0 is the lock page, index 1 the
    // content.
    m_pages->addWidget(makeLockPage());
    m_pages->addWidget(makeContent());
    m_screen->setContent(m_pages);
    // The callback holds a guarded pointer instead of the view, so it stays harmless if it is
    // called after the store is destroyed.
    m_screen->setRefresh([store = QPointer<VaultStore>(m_store)] { return refreshNow(store); });

    connect(m_store, &VaultStore::changed, this, &VaultView::render);
    render();
}

VaultView::~VaultView() = default;

// Returned without a parent; adding it to the stacked widget gives it one. Only the error label is
// kept in a field, since the other texts are set once here.
QWidget *VaultView::makeLockPage()
{
    auto *page = new QWidget;
    page->setObjectName(u"vault.lock"_s);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(14);
    column->setContentsMargins(0, 40, 0, 40);
    column->addStretch();
    auto *shield = new SymbolView(
        u"lock.shield.fill"_s, 54, [] { return Skins::current().accent; }, page);
    column->addWidget(shield, 0, Qt::AlignHCenter);
    auto *locked = new QLabel(VaultText::locked(), page);
    locked->setFont(TextStyle::semibold(TextStyle::title3()));
    locked->setAlignment(Qt::AlignCenter);
    Tint::text(locked, &Skin::text);
    column->addWidget(locked);
    auto *line = new QLabel(VaultText::lockedLine(), page);
    line->setFont(TextStyle::subheadline());
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setContentsMargins(32, 0, 32, 0);
    Tint::text(line, &Skin::dim);
    column->addWidget(line);
    // Left empty here: render() fills it from the store's authError() and hides it while that is
    // empty, so no blank line remains between the text and the button.
    m_authError = new QLabel(page);
    m_authError->setObjectName(u"vault.auth-error"_s);
    m_authError->setFont(TextStyle::caption());
    m_authError->setAlignment(Qt::AlignCenter);
    m_authError->setWordWrap(true);
    m_authError->setTextFormat(Qt::PlainText);
    m_authError->setContentsMargins(32, 0, 32, 0);
    Tint::text(m_authError, Ink::pink());
    column->addWidget(m_authError);
    auto *unlock = new ToneButton(
        {u"lock.open.fill"_s, true, [] { return Skins::current().accent; }, TextStyle::headline(), 44, 26},
        page);
    unlock->setText(VaultText::unlock());
    unlock->setObjectName(u"vault.unlock"_s);
    unlock->setAccessibleName(VaultText::unlock());
    connect(unlock, &QAbstractButton::clicked, this, &VaultView::startUnlock);
    column->addWidget(unlock, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

// Builds the search box, the chips, the placeholder, the card with the rows and the footer. The
// placeholder and the card share one place in the column, and render() shows exactly one of them.
QWidget *VaultView::makeContent()
{
    auto *content = new QWidget;
    content->setObjectName(u"vault.content"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *searchBox = new Panel(12, false, content);
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(12, 10, 12, 10);
    searchRow->setSpacing(8);
    searchRow->addWidget(new SymbolView(
        u"magnifyingglass"_s, 16, [] { return Skins::current().faint; }, searchBox));
    m_search = new QLineEdit(searchBox);
    m_search->setObjectName(u"vault.search"_s);
    m_search->setAccessibleName(VaultText::search());
    m_search->setPlaceholderText(VaultText::search());
    m_search->setFrame(false);
    m_search->setAttribute(Qt::WA_InputMethodEnabled, true);
    m_search->setStyleSheet(u"background: transparent;"_s);
    Tint::text(m_search, &Skin::text);
    // Also fires when the text is changed by code, so clearing the field through the button takes
    // the same path as typing.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text;
        render();
    });
    searchRow->addWidget(m_search, 1);
    m_clear = new SymbolButton(
        u"xmark.circle.fill"_s, 16, [] { return Skins::current().faint; }, searchBox);
    m_clear->setObjectName(u"vault.search.clear"_s);
    m_clear->setFrame(QSize(22, 22));
    // Clearing the field emits textChanged, which empties m_query and renders, and that render
    // hides this button again.
    connect(m_clear, &QAbstractButton::clicked, m_search, &QLineEdit::clear);
    searchRow->addWidget(m_clear);
    column->addWidget(searchBox);

    auto *chipScroll = new QScrollArea(content);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidgetResizable(true);
    chipScroll->viewport()->setAutoFillBackground(false);
    auto *chipRow = new QWidget;
    chipRow->setAutoFillBackground(false);
    auto *chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    // Chips are made without a label; render() gives them their name and count. The filter is
    // captured by value, since the handler runs long after this function's locals are gone.
    const auto addChip = [&](const QString &id, std::optional<VaultKind> kind) {
        auto *chip = new CapsuleChip({}, 6, chipRow);
        chip->setCheckable(true);
        chip->setObjectName(id);
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { setFilter(kind); });
        chips->addWidget(chip);
        m_chips.append(chip);
    };
    // The chip for everything comes first and the kinds follow in the order of Vault::allKinds().
    // render() finds a chip's kind by that position, so a chip added in front or between would
    // shift the names, counts and filters against each other.
    addChip(u"vault.filter.all"_s, std::nullopt);
    for (VaultKind kind : Vault::allKinds())
        addChip(u"vault.filter."_s + Vault::rawValue(kind), kind);
    chips->addStretch();
    chipScroll->setWidget(chipRow);
    chipScroll->setFixedHeight(chipRow->sizeHint().height() + 2);
    column->addWidget(chipScroll);

    m_state = new Placeholder(u"lock.open"_s, QString(), QString(), content);
    m_state->setObjectName(u"vault.state"_s);
    column->addWidget(m_state);
    m_card = new Panel(16, true, content);
    m_card->setObjectName(u"vault.list"_s);
    auto *cardColumn = new QVBoxLayout(m_card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    m_rows = new VaultRows([this](const VaultItem &item) { openItem(item); }, m_card);
    cardColumn->addWidget(m_rows);
    column->addWidget(m_card);

    auto *footer = new QWidget(content);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 6, 0, 0);
    footerRow->setSpacing(4);
    footerRow->addStretch();
    footerRow->addWidget(new SymbolView(
        u"lock.fill"_s, 11, [] { return Skins::current().faint; }, footer));
    auto *encrypted = new QLabel(VaultText::encrypted(), footer);
    encrypted->setFont(TextStyle::caption());
    Tint::text(encrypted, &Skin::faint);
    footerRow->addWidget(encrypted);
    footerRow->addStretch();
    column->addWidget(footer);
    column->addStretch();
    return content;
}

// Brings every changing widget in line with the store, the filter and the query. It may be called
// at any time after construction and keeps no memory of the last state, so a caller changes a
// field and calls it without saying what changed.
void VaultView::render()
{
    const VaultStore &store = *m_store;
    m_add->setVisible(store.unlocked());
    m_pages->setCurrentIndex(store.unlocked() ? 1 : 0);
    m_authError->setText(store.authError());
    m_authError->setVisible(!store.authError().isEmpty());
    m_clear->setVisible(!m_query.isEmpty());

    // Counted over all the store's items, not over m_shown, so the numbers on the chips do not
    // move while the user types or picks a kind.
    const VaultFilter::Counts counts = VaultFilter::counts(store.items());
    for (int i = 0; i < m_chips.size(); ++i) {
        // Index 0 stands for no filter, and the kinds are shifted by one: chip 2 is
        // Vault::allKinds()[1].
        const std::optional<VaultKind> kind
            = i == 0 ? std::nullopt : std::optional<VaultKind>(Vault::allKinds()[i - 1]);
        const QString name = kind ? Vault::plural(*kind) : VaultText::all();
        const int count = kind ? counts.of(*kind) : counts.all;
        CapsuleChip::Look look {{}, {}, name, QString::number(count)};
        // A count that changes keeps its chip: only its look is new.
        m_chips[i]->setLook(look);
        m_chips[i]->setAccessibleName(name + u' ' + QString::number(count));
        // A checkable button flips itself when clicked, so clicking the active chip would leave it
        // unchecked. Setting the state from m_filter on each render puts it back and unchecks the
        // chip that was active before.
        m_chips[i]->setChecked(i == 0 ? !m_filter : m_filter && *m_filter == Vault::allKinds()[i - 1]);
    }

    // Kept in a field even when the branches below decide not to show it.
    m_shown = VaultFilter::shown(store.items(), m_filter, m_query);
    bool list = false;
    // The order of the cases is their priority. Loading wins over an earlier failure, so a retry
    // does not keep showing the old error, and a failure wins over items still held. Emptiness is
    // asked of the store before the filtered list: with 5 items and a search that fits none, the
    // page says that nothing matches, not that the vault is empty.
    if (store.loading()) {
        m_state->setIcon(u"lock.rotation"_s);
        m_state->setTitle(VaultText::loading());
        m_state->setDetail({});
    } else if (!store.failure().isEmpty()) {
        m_state->setIcon(u"exclamationmark.triangle"_s);
        m_state->setTitle(store.failure());
        m_state->setDetail({});
    } else if (store.items().isEmpty()) {
        m_state->setIcon(u"lock.open"_s);
        m_state->setTitle(VaultText::empty());
        m_state->setDetail(VaultText::emptyLine());
    } else if (!m_shown.isEmpty()) {
        list = true;
    } else {
        m_state->setIcon(u"magnifyingglass"_s);
        m_state->setTitle(VaultText::noMatch());
        m_state->setDetail({});
    }
    m_state->setVisible(!list);
    m_card->setVisible(list);
    // While the placeholder is up the rows get an empty list, so that the hidden card does not
    // keep the previous items.
    m_rows->setItems(list ? m_shown : QList<VaultItem>());
}

void VaultView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown anew by the app, not brought back by the window system: ask at once.
    if (!event->spontaneous())
        startUnlock();
}

// Used by both the unlock button and showEvent(). The returned task is dropped on purpose: the
// coroutine runs on without it, and render() shows the result once the store reports a change.
void VaultView::startUnlock()
{
    // The prompt belongs to the page, under its title: the sidebar and the rest of the window
    // stay usable while it asks.
    unlockNow(m_store, m_pages);
}

// An empty kind means all items. Picking the kind that is already set changes nothing but still
// renders, which restores the check mark the click took off.
void VaultView::setFilter(std::optional<VaultKind> kind)
{
    m_filter = kind;
    render();
}

// Needs a PageStack around the view; without one a click on a row has no effect.
void VaultView::openItem(const VaultItem &item)
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    auto *page = new VaultDetail(*m_store, item, {});
    // Guarded pointers, because the close callback is kept by the page and can run when the stack
    // or the page itself is already being taken down.
    QPointer<PageStack> into(stack);
    QPointer<VaultDetail> pushed(page);
    // Pops only while this page is the one on top. A second call, or one that comes after another
    // page was pushed, therefore cannot remove a page that is not its own.
    page->setClose([into, pushed] {
        if (into && pushed && into->current() == pushed)
            into->pop();
    });
    stack->push(page, item.title, u"vault.item"_s);
}

// Reached from the add menu, whose button render() shows only while the store is unlocked.
void VaultView::startAdding(VaultKind kind)
{
    // The parent is the window and not this view, so the sheet belongs to the whole window. open()
    // returns at once, and a saved item reaches the list through the store's changed().
    auto *sheet = new VaultEditor(*m_store, kind, std::nullopt, {}, window());
    sheet->open();
}
