/*
 * Puts the chat page together and turns changes in the store into what the list draws and where it
 * stands. The store's signals lead to sync(), which compares the store's counters with the copies
 * taken last time and asks m_window how to react. The resulting scroll goes to perform(), which
 * redraws the model's rows first and moves the scroll bar after, since a target row must be laid
 * out before its place can be read. Layouts report row positions back to m_hold, and the scroll
 * bar's signals feed m_atEnd and the delegate. The title bar's readout, the banner and the blank
 * page are refreshed along the way.
 */
#include "chat/chat_view.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <QCoroTask>

#include <exception>

#include "core/clock.h"
#include "core/lang.h"
#include "core/open_address.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/title_bar.h"
#include "platform/first_paint.h"
#include "app/session.h"
#include "kit/spinner.h"
#include "app/surface.h"
#include "chat/timeline/bubble_accessible.h"
#include "chat/timeline/bubble_delegate.h"
#include "chat/search/chat_search_sheet.h"
#include "chat/timeline/chat_list_model.h"
#include "chat/store/chat_store.h"
#include "chat/composer/composer_bar.h"
#include "chat/timeline/scroll_phases.h"
#include "chat/timeline/upload_bar.h"
#include "chat/store/upload_meter.h"
#include "chat/store/voice_player.h"

using namespace Qt::StringLiterals;

namespace {

// A gesture freezes the drawn rows for this long at most.
constexpr int thawMs = 4000;

// The line of trouble over the chat, on the skin's panel colour.
class BannerLine final : public QWidget
{
public:
    // Takes the label over by reparenting it. The caller keeps its own pointer and goes on setting
    // the text through it, as sync() does.
    BannerLine(QLabel *text, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"chat.banner"_s);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 8, 14, 8);
        row->setSpacing(6);
        row->addWidget(new SymbolView(
                           u"exclamationmark.circle"_s, 14, [] { return Ink::pink(); }, this),
            0, Qt::AlignTop);
        text->setParent(this);
        text->setFont(TextStyle::caption());
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        // A label aligns plain text by the text's own direction; the banner's line stays by its
        // symbol at the window's leading edge whatever language the service wrote it in.
        text->setAlignment(
            QStyle::visualAlignment(text->layoutDirection(), Qt::AlignLeading) | Qt::AlignVCenter);
        Tint::text(text, Ink::pink());
        row->addWidget(text, 1);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Skins::current().panel.resolve());
    }
};

// A font sized in points reports a pixel size of -1, so the two units are handled apart. A caption
// of 12 px becomes 11, one of 9 px stays at the floor of 9, and one of 10 pt becomes 9.2.
QFont readoutFont()
{
    QFont font = TextStyle::caption();
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(9, font.pixelSize() - 1));
    else
        font.setPointSizeF(font.pointSizeF() * 0.92);
    return font;
}

} // namespace

// The live readout in the title bar: a dot, green while the chat socket is connected, and one
// line of state. The whole of it is one button.
class ChatReadout final : public QAbstractButton
{
public:
    explicit ChatReadout(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(u"chat.readout"_s);
        setFont(readoutFont());
        setCursor(Qt::PointingHandCursor);
        // A click must not move the keyboard focus, so tapping the readout leaves it where the
        // user was writing.
        setFocusPolicy(Qt::NoFocus);
        Tint::repaint(this);
    }

    // Hides QWidget::show() for calls made through this class. redraw() calls it on every pass, so
    // equal values return early and cost neither a new layout of the title bar nor a repaint.
    void show(const QString &text, bool connected, bool accent)
    {
        if (text == this->text() && connected == m_connected && accent == m_accent)
            return;
        m_connected = connected;
        m_accent = accent;
        setText(text);
        setAccessibleName(text);
        // The width hint follows the text, so the title bar's layout has to ask for it again.
        updateGeometry();
        update();
    }

    // Must agree with the space that paintEvent() sets aside for dot and gap. A text 50 wide and
    // 14 high asks for 8 + 6 + 50 + 4 = 68 by 14 + 8 = 22.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {dot + gap + metrics.horizontalAdvance(text()) + 4, std::max(metrics.height(), dot) + 8};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Skin &skin = Skins::current();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Dot and text swap sides in a right-to-left window. At a width of 68 the dot then starts
        // at 60 and the text rectangle loses its rightmost 14 pixels instead of its leftmost.
        const QRect dotRect(rtl ? width() - dot : 0, (height() - dot) / 2, dot, dot);
        painter.setPen(Qt::NoPen);
        painter.setBrush((m_connected ? Ink::green() : Ink::amber()).resolve());
        painter.drawEllipse(dotRect);
        painter.setFont(font());
        painter.setPen((m_accent ? skin.accent : skin.dim).resolve());
        const QRect textRect = rect().adjusted(rtl ? 0 : dot + gap, 0, rtl ? -(dot + gap) : 0, 0);
        painter.drawText(textRect,
            int(Qt::AlignVCenter | QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading)), text());
    }

private:
    static constexpr int dot = 8;
    static constexpr int gap = 6;
    bool m_connected = false;
    bool m_accent = false;
};

// The chat's list: after every layout the screen learns where each drawn row now begins, and a
// row whose content changed is measured again. Long rows far from the view stand at an estimated
// height; when a layout brings some of them near, the list is laid out again at once with those
// measured, so that none is drawn at its estimate.
class ChatListView final : public QListView
{
public:
    // Called at the end of updateGeometries(), so it may run several times within one layout. Both
    // callbacks may be empty, and the view's destructor empties them.
    std::function<void()> laidOut;
    // Whether estimated rows came near in the layout just made.
    std::function<bool()> guessesNear;

    explicit ChatListView(QWidget *parent)
        : QListView(parent)
    { }

    // Runs a layout only if one is pending; otherwise it costs nothing and the present positions
    // stand.
    void layoutNow() { executeDelayedItemsLayout(); }
    // Lets the scroll bar's handler tell a value changed by a running layout from one changed by
    // scrolling.
    bool laying() const { return m_laying; }
    using QListView::rectForIndex;

    // A call that arrives during a layout does one plain pass and leaves the further rounds to the
    // outer call, so the rounds don't nest. With maxRounds at 8, one outer call makes at most nine
    // passes of its own.
    void doItemsLayout() override
    {
        if (m_laying) {
            QListView::doItemsLayout();
            return;
        }
        m_laying = true;
        QListView::doItemsLayout();
        // Each round measures rows for good, so it ends; the bound only guards against a model
        // that keeps changing under it.
        for (int round = 0; round < maxRounds && guessesNear && guessesNear(); ++round)
            QListView::doItemsLayout();
        m_laying = false;
    }

protected:
    void updateGeometries() override
    {
        // The base class goes first because it sets the scroll bar's range and page, and laidOut
        // must see the list as it stands afterwards.
        QListView::updateGeometries();
        if (laidOut)
            laidOut();
    }

    void dataChanged(
        const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) override
    {
        QListView::dataChanged(topLeft, bottomRight, roles);
        // Scheduled rather than run here, so that several changes within one turn of the event
        // loop share a single layout.
        scheduleDelayedItemsLayout();
    }

private:
    static constexpr int maxRounds = 8;
    bool m_laying = false;
};

namespace {

// One value shared by every ChatView in the process, built on first use, so it can be set before a
// view exists.
ChatView::LeadingLink &leadingLink()
{
    static ChatView::LeadingLink make;
    return make;
}

} // namespace

// The inset becomes the view's child and stands directly under the title bar, above the banner. A
// second inset would be placed above the first one.
void ChatView::setTopInset(QWidget *inset)
{
    inset->setParent(this);
    m_column->insertWidget(m_column->indexOf(m_titleBar) + 1, inset);
}

// The constructor reads the link once, so a change reaches only views created afterwards.
void ChatView::setLeadingLink(LeadingLink make)
{
    leadingLink() = std::move(make);
}

// A missing title means the general chat, with a translated title and the leading link; a given
// title makes a project chat and is shown as it is. The ticks are copied from the store here so
// that sends and jumps made before the view existed aren't taken for new ones. A reveal already
// waiting is left to showEvent().
ChatView::ChatView(ChatStore &store, std::optional<QString> title, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_title(std::move(title))
    , m_atEnd(m_hold)
    , m_model(new ChatListModel(store, this))
    , m_bannerText(new QLabel)
    , m_list(new ChatListView(this))
    , m_blank(new QWidget(this))
    , m_animation(new QPropertyAnimation(this))
    , m_sentTick(store.sentTick())
    , m_jumpTick(store.jumpTick())
    , m_revealSeq(store.revealSeq())
{
    setObjectName(m_title ? u"page.project-chat"_s : u"page."_s + Surface(Surface::Chat).rawValue());
    setAccessibleName(objectName());
    m_titleBar = new TitleBar(m_title.value_or(L::t(u"שיחה"_s, u"Chat"_s)), this);
    m_readout = new ChatReadout(m_titleBar);
    connect(m_readout, &QAbstractButton::clicked, this, &ChatView::readoutTapped);
    m_titleBar->addTrailing(m_readout);
    auto *search = new SymbolButton(
        u"magnifyingglass"_s, 16, [] { return Skins::current().accent; }, m_titleBar);
    search->setObjectName(u"chat.search"_s);
    search->setAccessibleName(ChatSearchSheet::buttonLabel());
    search->setToolTip(search->accessibleName());
    search->setFrame({36, 32});
    connect(search, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            ChatSearchSheet::open(this, *m_store);
    });
    m_titleBar->addTrailing(search);
    if (!m_title && leadingLink()) {
        QWidget *link = leadingLink()(m_titleBar);
        m_titleBar->addLeading(link);
        // The link is also the context of the connection, so the lambda can't run on a deleted
        // link.
        const auto follow = [link] { link->setVisible(Session::shared().may(u"projects"_s)); };
        follow();
        connect(&Session::shared(), &Session::changed, link, follow);
    }
    m_banner = new BannerLine(m_bannerText, this);
    m_bannerText->setObjectName(u"chat.banner.text"_s);

    m_list->setObjectName(u"chat.list"_s);
    m_list->setAccessibleName(m_list->objectName());
    BubbleAccessible::install(*m_list);
    m_list->viewport()->setObjectName(u"chat.rows"_s);
    m_list->setModel(m_model);
    m_delegate = new BubbleDelegate(m_list, *m_model, store, m_hold);
    // The delegate only paints and hit-tests; what a row's controls ask for is done here.
    connect(m_delegate, &BubbleDelegate::replyRequested, this, [this](const ChatMessage &target) {
        if (!m_store)
            return;
        m_store->setReplyTo(target);
        m_store->saveComposer();
    });
    connect(m_delegate, &BubbleDelegate::copyRequested, this,
        [](const QString &text) { QGuiApplication::clipboard()->setText(text); });
    connect(m_delegate, &BubbleDelegate::retryRequested, this, [this](const QString &turnId) {
        if (m_store)
            m_store->retry(turnId);
    });
    connect(m_delegate, &BubbleDelegate::resendRequested, this, [this](const QString &turnId) {
        if (m_store)
            m_store->resend(turnId);
    });
    // A lane the reader opens: the list stops following the end, the composer lets the keyboard
    // go, and the lane comes to the top on the next turn; an open lane never rests.
    m_delegate->onExpand = [this](const QString &id) {
        // rangeChanged() pulls the bar to its maximum while the window is at the end, so the end
        // is left first. Otherwise the growth of the opened lane would carry the view down.
        perform(m_window.setAtEnd(false, rows()));
        m_list->setFocus(Qt::OtherFocusReason);
        perform(ChatScroll {id, ChatScroll::Edge::Top, true, 0});
    };
    m_delegate->onPin = [this](const QString &id, bool pinned) {
        if (pinned)
            m_hold.pinned.insert(id);
        else
            m_hold.pinned.remove(id);
    };
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->verticalScrollBar()->setSingleStep(24);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    // Rows stay left to right in a right-to-left window: each message sits at the edge where its
    // own text begins, and the user's own turns keep theirs.
    m_list->setLayoutDirection(Qt::LeftToRight);
    // The page paints the skin's background; the list only draws its rows over it.
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    // Both callbacks capture this view, whose members go before its child widgets do, which is why
    // the destructor clears them.
    m_list->laidOut = [this] { laidOut(); };
    m_list->guessesNear = [this] { return m_delegate->takeGuessesNear(); };
    // The animation drives the scroll bar's own value, so an animated scroll passes through the
    // same valueChanged handler as one made by hand.
    m_animation->setPropertyName("value");
    m_animation->setTargetObject(m_list->verticalScrollBar());
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_hold.scroller = m_list->verticalScrollBar();

    m_phases = new ScrollPhases(m_list);
    // m_atEnd keeps the flag in m_window and reaches it through these functions. Setting it goes
    // through perform(), so the rows are redrawn and any scroll the window asks for is made.
    m_atEnd.flag = [this] { return m_window.atEnd(); };
    m_atEnd.setFlag = [this](bool atEnd) { perform(m_window.setAtEnd(atEnd, rows())); };
    m_atEnd.setMoving = [this](bool moving) { setMoving(moving); };
    m_atEnd.top = [this] { perform(m_window.older(rows())); };
    m_atEnd.scene = [this] {
        return ScrollHitch::Scene {m_title ? u"project chat"_s : u"chat"_s,
            m_store ? int(m_store->lanes().size()) : 0, int(m_window.shown(rows()).size())};
    };
    connect(m_phases, &ScrollPhases::changed, this, [this](ScrollPhase from, ScrollPhase to) {
        const QScrollBar *bar = m_list->verticalScrollBar();
        // The two numbers are the distance from the top and the distance left to the end: a value
        // of 300 with a maximum of 1000 gives 300 and 700.
        m_atEnd.phaseChanged(from, to, {double(bar->value()), double(bar->maximum() - bar->value())});
    });
    QScrollBar *bar = m_list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        m_atEnd.offsetChanged(value);
        m_delegate->settle();
        // Rows that came near at their estimate are measured before the list is drawn; within a
        // layout, the layout does it.
        if (!m_list->laying() && m_delegate->takeGuessesNear())
            m_list->doItemsLayout();
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this](int, int maximum) { rangeChanged(maximum); });
    // rangeChanged() leaves a running animation alone, so rows that grow meanwhile leave its
    // target short. If the target was 1000 and the maximum is now 1040, this last step goes to
    // 1040.
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        if (m_window.atEnd())
            rangeChanged(m_list->verticalScrollBar()->maximum());
    });

    auto *spinner = new Spinner(24, [] { return Skins::current().accent; });
    spinner->setAccessibleName(L::t(u"טוען…"_s, u"Loading…"_s));
    m_loading = new QWidget;
    m_loading->setObjectName(u"chat.loading"_s);
    m_loading->setAccessibleName(spinner->accessibleName());
    auto *spinnerColumn = new QVBoxLayout(m_loading);
    spinnerColumn->setContentsMargins(0, 40, 0, 40);
    spinnerColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    m_empty
        = new Placeholder(u"bubble.left.and.bubble.right"_s, L::t(u"עוד אין הודעות"_s, u"No messages yet"_s));
    m_empty->setObjectName(u"chat.empty"_s);
    m_empty->setAccessibleName(m_empty->objectName());
    auto *blankColumn = new QVBoxLayout(m_blank);
    blankColumn->setContentsMargins(12, 12, 12, 0);
    blankColumn->setSpacing(0);
    blankColumn->addWidget(m_loading);
    blankColumn->addWidget(m_empty);
    blankColumn->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    // Kept for setTopInset(), which inserts into this layout later.
    m_column = column;
    column->addWidget(m_banner);
    column->addWidget(m_list, 1);
    // The list and the blank page have the same stretch and share one place; redraw() shows
    // exactly one of them.
    column->addWidget(m_blank, 1);
    m_composer = new ComposerBar(store, this);
    column->addWidget(m_composer);
    // The composer taking the keyboard is the moment the list keeps its end in view, if it was
    // there; the slash menu opening above it does the same.
    connect(m_composer, &ComposerBar::writingChanged, this, [this](bool writing) {
        if (!writing)
            return;
        // The window is told of the keyboard before it is asked for the scroll, so the second call
        // can rely on what the first one noted.
        m_window.keyboardComing();
        perform(m_window.keyboardShown());
    });
    connect(m_composer, &ComposerBar::menuOpenChanged, this, [this] { perform(m_window.menuToggled()); });

    // Started by setMoving() and stopped when the gesture ends. If a gesture outlasts it, the
    // window thaws anyway and the held-back rows are drawn.
    m_thaw.setSingleShot(true);
    m_thaw.setInterval(thawMs);
    connect(&m_thaw, &QTimer::timeout, this, [this] {
        m_window.thaw();
        redraw();
    });
    // Repeats each second, but only while the model has uploads; redraw() starts and stops it.
    m_uploadTick.setInterval(1000);
    connect(&m_uploadTick, &QTimer::timeout, this, &ChatView::uploadsMoved);
    connect(&UploadMeter::shared(), &UploadMeter::changed, this, &ChatView::uploadsMoved);

    m_list->viewport()->installEventFilter(this);
    connect(&store, &ChatStore::changed, this, &ChatView::sync);
    connect(&store, &ChatStore::rowsChanged, this, &ChatView::sync);
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                return;
            // The window's first activation comes before its first paint, and the shell opens
            // the chat at start-up already: going back to the service waits for that paint.
            if (FirstPaint::holding())
                FirstPaint::after(this, [this] { reopen(); });
            else
                reopen();
        });
    }
    connect(&VoicePlayer::shared(), &VoicePlayer::changed, this, &ChatView::voiceChanged);
    m_voiceActive = VoicePlayer::shared().active();
    Tint::repaint(this);
    // Balanced by viewerLeft() in the destructor.
    store.viewerCame();
    // What the store already holds becomes the baseline for sync(), so existing rows, messages and
    // lanes aren't announced as new when the first pass fills in the page.
    m_lanes = store.lanes();
    m_rowCount = store.rows().size();
    m_messageCount = store.messages().size();
    sync();
}

// The child widgets are deleted by the base destructor, after this class's own members are gone,
// so whatever could call back is cut off here.
ChatView::~ChatView()
{
    // The list's signals must not reach a half-destroyed screen.
    m_list->laidOut = nullptr;
    m_list->guessesNear = nullptr;
    m_animation->stop();
    if (m_store)
        m_store->viewerLeft();
}

QListView *ChatView::list() const
{
    return m_list;
}

// Returns an empty set once the store is gone, so callers can pass the result on without a test of
// their own.
ChatRows ChatView::rows() const
{
    if (!m_store)
        return {};
    return {m_store->rows(), m_store->rowKeys()};
}

QString ChatView::readout() const
{
    if (!m_store)
        return {};
    return readoutOf(
        m_window.unseen(), m_store->queuedCount(), m_store->networkAvailable(), m_store->connected());
}

// The first matching state wins: unseen messages, then queued ones, then the connection. With 3
// unseen and 2 queued it reads "↓ 3 new"; with none unseen, "2 waiting"; with neither, a network
// but no connection reads "Syncing". Without a network it says "Offline" whatever the connection
// flag holds.
QString ChatView::readoutOf(int unseen, int queued, bool networkAvailable, bool connected)
{
    if (unseen >= 1)
        return u"↓ "_s + QString::number(unseen) + L::t(u" הודעות חדשות"_s, u" new"_s, u" новых"_s);
    if (queued >= 1)
        return QString::number(queued) + u' ' + L::t(u"ממתינות"_s, u"waiting"_s, u"ожидают"_s);
    if (networkAvailable && connected)
        return L::t(u"מחובר"_s, u"Live"_s);
    if (networkAvailable)
        return L::t(u"מסנכרן"_s, u"Syncing"_s);
    return L::t(u"ללא חיבור"_s, u"Offline"_s, u"Нет сети"_s);
}

// Only passes the wish to the store. The scroll for a jump is made in sync(), when the store's
// jumpTick differs from the copy kept here.
void ChatView::readoutTapped()
{
    if (m_store && m_window.jumpWanted())
        m_store->jumpToNewest();
}

void ChatView::sync()
{
    if (!m_store || m_syncing)
        return;
    // A reaction may change the store (a reveal request answered), which announces it again.
    m_syncing = true;
    const ChatRows all = rows();
    std::optional<ChatScroll> scroll;
    // Later reactions replace earlier ones, but an empty answer leaves the scroll already chosen.
    // If a new message and a sent turn both ask for a scroll in one pass, the sent turn's is made.
    const auto take = [&scroll](std::optional<ChatScroll> next) {
        if (next)
            scroll = std::move(next);
    };

    // The row count is settled before the other reactions, which work on the same rows and need
    // the window's range to match them.
    if (all.size() != m_rowCount) {
        m_window.rowCountChanged(m_rowCount, all);
        m_rowCount = all.size();
    }
    const qsizetype messages = m_store->messages().size();
    if (messages != m_messageCount) {
        bool revealed = false;
        // The window reports through the last argument whether this change answered a waiting
        // reveal request. The request is then cleared so that it isn't answered twice.
        take(m_window.messageCountChanged(m_messageCount, messages, all, m_store->revealSeq(), revealed));
        m_messageCount = messages;
        if (revealed)
            m_store->clearReveal();
    }
    if (m_store->lanes() != m_lanes) {
        m_lanes = m_store->lanes();
        take(m_window.lanesChanged());
    }
    if (m_store->sentTick() != m_sentTick) {
        m_sentTick = m_store->sentTick();
        take(m_window.sent(all));
    }
    if (m_store->jumpTick() != m_jumpTick) {
        m_jumpTick = m_store->jumpTick();
        take(m_window.jumped(all));
    }
    if (m_store->revealSeq() != m_revealSeq) {
        m_revealSeq = m_store->revealSeq();
        bool revealed = false;
        // Zero stands for no request. If the window can't answer one yet, it stays in the store
        // and is offered again when the message count changes.
        if (m_revealSeq > 0) {
            std::optional<ChatScroll> next = m_window.reveal(all, m_revealSeq);
            revealed = next.has_value();
            take(std::move(next));
        }
        if (revealed) {
            m_store->clearReveal();
            m_revealSeq = 0;
        }
    }

    const QString &banner = m_store->banner();
    m_bannerText->setText(banner);
    m_banner->setVisible(!banner.isEmpty());
    // Messages that arrive while the page is visible count as read. This happens under the guard,
    // so a signal caused by it doesn't start a second pass.
    if (isVisible() && m_store->unread() != 0)
        m_store->setUnread(0);
    // Lowered before perform(), so a store change that happens during the redraw or scroll is
    // synced in the normal way.
    m_syncing = false;
    // Called even without a scroll, because the redraw inside it is what brings the new rows, the
    // readout and the blank page up to date.
    perform(std::move(scroll));
}

void ChatView::redraw()
{
    if (!m_store)
        return;
    const ChatRows all = rows();
    const ChatWindow::Span span = m_window.span(all);
    // A span that begins above zero means there are rows before the drawn ones. With no rows at
    // all, that flag is false whatever the span says.
    m_model->setShown(m_window.shown(all), !all.isEmpty() && span.lo > 0, m_window.floor().has_value());

    // The paging buttons are widgets of their own in their rows.
    for (const char *id : {ChatListModel::earlierId, ChatListModel::newerId}) {
        const int row = m_model->rowOf(QString::fromLatin1(id));
        if (row < 0)
            continue;
        const QModelIndex index = m_model->index(row);
        // redraw() runs often, so a button already in its row is kept rather than built anew,
        // which could replace it in the middle of a click.
        if (m_list->indexWidget(index))
            continue;
        const bool earlier = qstrcmp(id, ChatListModel::earlierId) == 0;
        auto *holder = new QWidget;
        // The list is forced to left to right, so the holder takes the application's direction
        // back for its button.
        holder->setLayoutDirection(QGuiApplication::layoutDirection());
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, earlier ? 0 : 2, 0, earlier ? 2 : 0);
        auto *button = new QPushButton(
            Symbols::icon(earlier ? u"chevron.up"_s : u"chevron.down"_s, Skins::current().accent.resolve()),
            index.data().toString(), holder);
        button->setObjectName(earlier ? u"chat.earlier"_s : u"chat.newer"_s);
        button->setFont(TextStyle::caption());
        button->setCursor(Qt::PointingHandCursor);
        // The rows are read at the click, not captured here, since they may have changed since the
        // button was made.
        connect(button, &QPushButton::clicked, this,
            [this, earlier] { perform(earlier ? m_window.older(rows()) : m_window.newer(rows())); });
        line->addWidget(button, 0, Qt::AlignHCenter);
        // The list owns the holder from here on and deletes it along with its row.
        m_list->setIndexWidget(index, holder);
    }

    const bool blank = all.isEmpty();
    m_loading->setVisible(blank && m_store->loading());
    m_empty->setVisible(blank && !m_store->loading());
    m_blank->setVisible(blank);
    m_list->setVisible(!blank);
    m_list->viewport()->setProperty("qv.blank", blank);
    m_readout->show(readout(), m_store->connected(), m_window.unseen() > 0);

    // Rows no longer drawn keep no place in the hold.
    const QStringList &drawn = m_model->ids();
    // keys() returns a copy, so rowGone() may remove entries from the hold while the loop runs.
    for (const QString &id : m_hold.tops.keys()) {
        if (!drawn.contains(id))
            m_hold.rowGone(id);
    }
    if (m_model->hasUploads()) {
        // Starting an active timer would begin its interval again, and redraws coming faster than
        // once a second would then keep the tick from firing.
        if (!m_uploadTick.isActive())
            m_uploadTick.start();
    } else {
        m_uploadTick.stop();
    }
}

// The common way from a window decision to the screen. The hold learns whether the list follows
// its end before the redraw, because the layout that the redraw causes reports row positions to
// it.
void ChatView::perform(std::optional<ChatScroll> scroll)
{
    m_hold.following = m_window.atEnd();
    redraw();
    if (!scroll)
        return;
    // A deferred scroll keeps its own copy and runs when control returns to the event loop. It is
    // dropped if the view is destroyed first.
    if (scroll->later)
        QTimer::singleShot(0, this, [this, scroll = *scroll] { scrollNow(scroll); });
    else
        scrollNow(*scroll);
}

void ChatView::scrollNow(const ChatScroll &scroll)
{
    // Positions are read below, so a layout still pending must be done first or they would belong
    // to the earlier rows.
    m_list->layoutNow();
    const int row = m_model->rowOf(scroll.id);
    // The row may no longer be drawn, above all when the scroll was deferred; then nothing moves.
    if (row < 0)
        return;
    QScrollBar *bar = m_list->verticalScrollBar();
    // The rectangle is relative to the viewport, so adding it to the bar's value gives a place in
    // the whole list. With the bar at 500 and a row from 600 to 699 in a viewport 400 high, Top
    // gives 1100 and Bottom gives 500 + 700 - 400 = 800.
    const QRect rect = m_list->visualRect(m_model->index(row));
    const int viewport = m_list->viewport()->height();
    int target = bar->value();
    switch (scroll.edge) {
    case ChatScroll::Edge::Top:
        target += rect.top();
        break;
    case ChatScroll::Edge::Bottom:
        target += rect.bottom() + 1 - viewport;
        break;
    case ChatScroll::Edge::Nearest:
        // A row wholly in view causes no move. A row taller than the viewport is brought to its
        // top, not its end: from 50 to 549 in a viewport of 400, the smaller of 50 and 150 is
        // taken, so its beginning stays visible.
        if (rect.top() < 0)
            target += rect.top();
        else if (rect.bottom() >= viewport)
            target += std::min(rect.top(), rect.bottom() + 1 - viewport);
        break;
    }
    target = std::clamp(target, bar->minimum(), bar->maximum());
    // A running animation would overwrite the new position with its next step, so it is stopped on
    // the direct path too.
    m_animation->stop();
    // A hidden page has nobody to watch the movement, so it goes straight to the target.
    if (scroll.animateMs <= 0 || !isVisible()) {
        bar->setValue(target);
        return;
    }
    m_animation->setDuration(scroll.animateMs);
    m_animation->setStartValue(bar->value());
    m_animation->setEndValue(target);
    m_animation->start();
}

// Each call stops the old countdown, and a moving list starts a full one. The window is told
// before the redraw, since redraw() asks it which rows to show.
void ChatView::setMoving(bool moving)
{
    m_thaw.stop();
    m_window.setMoving(moving, rows());
    if (moving)
        m_thaw.start();
    redraw();
}

void ChatView::laidOut()
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const ChatListModel::Kind kind = m_model->kind(row);
        if (kind != ChatListModel::Kind::Message && kind != ChatListModel::Kind::Lane)
            continue;
        // These positions are in the list's content, not the viewport, so scrolling alone doesn't
        // change them and a difference means that the rows above have changed height.
        m_hold.rowMoved(m_model->ids().at(row), m_list->rectForIndex(m_model->index(row)).top());
    }
    m_delegate->settle();
}

void ChatView::rangeChanged(int maximum)
{
    // While the list follows, growth keeps the end in view; a list being read is the hold's.
    if (m_window.atEnd() && m_animation->state() != QAbstractAnimation::Running)
        m_list->verticalScrollBar()->setValue(maximum);
}

// Only rows in view are refreshed. When the rows end above the bottom edge, nothing is found there
// and the model's last row closes the range: with 6 rows that is row 5.
void ChatView::uploadsMoved()
{
    if (!m_list->isVisible())
        return;
    const QModelIndex first = m_list->indexAt(QPoint(0, 0));
    const QModelIndex last = m_list->indexAt(QPoint(0, m_list->viewport()->height() - 1));
    if (!first.isValid())
        return;
    m_model->uploadsMoved(first.row(), last.isValid() ? last.row() : m_model->rowCount() - 1);
}

void ChatView::voiceChanged()
{
    const VoicePlayer &player = VoicePlayer::shared();
    const QString active = player.active();
    if (active == m_voiceActive)
        return; // a change of phase, rate or position
    // Noted before the checks below, so a voice that belongs to another chat is also remembered
    // and later signals about it return early.
    m_voiceActive = active;
    if (active.isEmpty() || !m_store || !(player.activeScope() == m_store->scope()))
        return;
    // A file plays as a message of its own: the row that shows the file is the one to see.
    const QString row = m_delegate->rowPlaying(active);
    // Without a row known to be playing it, a reader away from the end isn't moved. At the end,
    // the window is given the voice's own id instead.
    if (row.isEmpty() && !m_window.atEnd())
        return;
    perform(m_window.voiceStarted(row.isEmpty() ? active : row));
}

void ChatView::reopen()
{
    if (!m_store)
        return;
    // The lambda captures nothing and takes the store as a parameter, because parameters are
    // copied into the coroutine's frame, while captures would go with the lambda object at the
    // first suspension.
    const auto reopened = [](QPointer<ChatStore> store) -> QCoro::Task<> {
        try {
            co_await store->open();
        } catch (const std::exception &) {
            // the store shows its own trouble
        }
    };
    // Runs after a failed open as well, since the exception is swallowed above. The store is
    // tested again because it may have gone during the wait, and the callback is dropped if the
    // view has.
    QCoro::connect(reopened(m_store), this, [this] {
        if (m_store)
            perform(m_window.activated(rows(), m_store->revealSeq()));
    });
}

bool ChatView::eventFilter(QObject *watched, QEvent *event)
{
    // Rows wrap to the width: a narrower list must measure them again before it paints, or
    // the longer texts would spill over the rows below for a moment.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        // Run at once instead of scheduled, because a scheduled layout could come after the paint.
        // A change of height alone leaves the wrapping as it is and is passed over.
        if (resize->size().width() != resize->oldSize().width())
            m_list->doItemsLayout();
    }
    return QWidget::eventFilter(watched, event);
}

void ChatView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_store)
        return;
    m_store->setUnread(0);
    // Nobody waits for the refresh: the page appears with the rows at hand, and later changes
    // arrive through the store's signals and sync().
    QCoro::connect(m_store->refresh(), this, [] {});
    bool revealed = false;
    std::optional<ChatScroll> scroll = m_window.appeared(rows(), m_store->revealSeq(), revealed);
    if (revealed) {
        m_store->clearReveal();
        // Kept in step with the cleared request, so the next sync() sees no difference and doesn't
        // react to it again.
        m_revealSeq = 0;
    }
    perform(std::move(scroll));
}

void ChatView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        // A title given by the caller isn't translated here, so only the general chat's own title
        // is set again.
        if (!m_title)
            m_titleBar->setTitle(L::t(u"שיחה"_s, u"Chat"_s));
        if (m_store)
            m_readout->show(readout(), m_store->connected(), m_window.unseen() > 0);
    }
}

void ChatView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}
