#include "chat/chat_page.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <QCoroTask>

#include "core/lang.h"
#include "core/open_address.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/title_bar.h"
#include "app/splash_view.h"
#include "app/surface.h"
#include "chat/chat_list_model.h"
#include "chat/chat_store.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int sidePadding = 12;
constexpr int rowTop = 6;
constexpr int rowBottom = 6;
constexpr int authorGap = 2;
// How far above the end the reader may be and still count as at the end.
constexpr int endSlack = 24;

QFont authorFont()
{
    return TextStyle::weighted(TextStyle::caption(), QFont::DemiBold);
}

QFont messageFont()
{
    return TextStyle::body();
}

Qt::LayoutDirection resolved(Qt::LayoutDirection direction, Qt::LayoutDirection fallback)
{
    return direction == Qt::LayoutDirectionAuto ? fallback : direction;
}

// Aligned to the edge where the text itself begins, not where the interface begins: a Hebrew
// line sits on the right in an English window too.
Qt::Alignment ownEdge(Qt::LayoutDirection direction)
{
    return QStyle::visualAlignment(direction, Qt::AlignLeading);
}

// One message: the author over the text, both at the edge where the text begins. The kit's
// directed text draws the text (styles, links, pipe tables, each run of lines in its own
// direction); one instance that is never shown serves every row.
class MessageDelegate final : public QStyledItemDelegate
{
public:
    explicit MessageDelegate(QListView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
        m_text.setFont(messageFont());
        m_text.setAttribute(Qt::WA_DontShowOnScreen);
        // Heights are asked for every row whenever the list lays out; measuring each text again
        // at the same width would be wasted work.
        connect(view->model(), &QAbstractItemModel::modelReset, this, [this] { m_heights.clear(); });
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int width = textWidth(m_view->viewport()->width());
        const QString id = index.data(ChatListModel::IdRole).toString();
        const QString text = index.data(Qt::DisplayRole).toString();
        const auto found = m_heights.constFind(id);
        if (found != m_heights.cend() && found->width == width && found->text == text)
            return {width + 2 * sidePadding, found->height};
        const int textHeight = laidOut(text, width);
        const int height = rowTop + QFontMetrics(authorFont()).height() + (textHeight > 0 ? authorGap : 0)
            + textHeight + rowBottom;
        m_heights.insert(id, {text, width, height});
        return {width + 2 * sidePadding, height};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Skin &skin = Skins::current();
        const Qt::LayoutDirection direction = resolved(
            index.data(ChatListModel::DirectionRole).value<Qt::LayoutDirection>(), m_view->layoutDirection());
        const QRect content = option.rect.adjusted(sidePadding, rowTop, -sidePadding, -rowBottom);

        painter->save();
        painter->setClipRect(option.rect);
        const QFont font = authorFont();
        const QFontMetrics metrics(font);
        const bool mine = index.data(ChatListModel::MessageRoleRole).toString() == u"user"_s;
        painter->setFont(font);
        painter->setPen((mine ? skin.accent : skin.dim).resolve());
        painter->drawText(authorRect(content), int(ownEdge(direction) | Qt::AlignVCenter),
            metrics.elidedText(
                index.data(ChatListModel::AuthorRole).toString(), Qt::ElideRight, content.width()));
        painter->restore();

        if (laidOut(index.data().toString(), content.width()) > 0) {
            // Rendered through a pixmap: rendered straight into the list's painter, the text
            // lands off by the list's own offset in the window.
            const qreal ratio = painter->device()->devicePixelRatioF();
            QPixmap text((QSizeF(m_text.size()) * ratio).toSize());
            text.setDevicePixelRatio(ratio);
            text.fill(Qt::transparent);
            m_text.render(&text, {}, {}, QWidget::DrawChildren);
            painter->drawPixmap(textOrigin(content), text);
        }
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *click = static_cast<QMouseEvent *>(event);
        if (click->button() != Qt::LeftButton)
            return false;
        const QRect content = option.rect.adjusted(sidePadding, rowTop, -sidePadding, -rowBottom);
        laidOut(index.data().toString(), content.width());
        const QUrl link = m_text.linkAt(click->position() - QPointF(textOrigin(content)));
        return !link.isEmpty() && openAddress(link);
    }

private:
    struct Measured
    {
        QString text;
        int width = 0;
        int height = 0;
    };

    static int textWidth(int rowWidth) { return std::max(40, rowWidth - 2 * sidePadding); }
    static QRect authorRect(const QRect &content)
    {
        return {content.left(), content.top(), content.width(), QFontMetrics(authorFont()).height()};
    }
    static QPoint textOrigin(const QRect &content)
    {
        return authorRect(content).bottomLeft() + QPoint(0, 1 + authorGap);
    }

    // Readies the renderer for this text at this width; its height, 0 for an empty text.
    int laidOut(const QString &text, int width) const
    {
        if (m_text.raw() != text)
            m_text.setRaw(text);
        if (text.trimmed().isEmpty())
            return 0;
        const int height = m_text.heightForWidth(width);
        if (m_text.size() != QSize(width, height))
            m_text.resize(width, height);
        return height;
    }

    QListView *m_view;
    mutable DirectedText m_text;
    mutable QHash<QString, Measured> m_heights;
};

// The line of trouble over the chat, on the skin's panel colour.
class BannerLine final : public QWidget
{
public:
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

} // namespace

ChatPage::ChatPage(ChatStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_model(new ChatListModel(store, this))
    , m_bannerText(new QLabel)
    , m_list(new QListView(this))
    , m_blank(new QWidget(this))
    , m_jumpTick(store.jumpTick())
{
    setObjectName(u"page."_s + Surface(Surface::Chat).rawValue());
    setAccessibleName(objectName());
    m_banner = new BannerLine(m_bannerText, this);
    m_bannerText->setObjectName(u"chat.banner.text"_s);

    m_list->setObjectName(u"chat.list"_s);
    m_list->setAccessibleName(m_list->objectName());
    m_list->setModel(m_model);
    m_list->setItemDelegate(new MessageDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->verticalScrollBar()->setSingleStep(24);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    // The page paints the skin's background; the list only draws its rows over it.
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);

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
    blankColumn->setContentsMargins(sidePadding, 12, sidePadding, 0);
    blankColumn->setSpacing(0);
    blankColumn->addWidget(m_loading);
    blankColumn->addWidget(m_empty);
    blankColumn->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(0);
    column->addWidget(new TitleBar(Surface(Surface::Chat).title(), this));
    column->addWidget(m_banner);
    column->addWidget(m_list, 1);
    column->addWidget(m_blank, 1);

    m_list->viewport()->installEventFilter(this);
    QScrollBar *bar = m_list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ChatPage::scrolled);
    connect(bar, &QScrollBar::rangeChanged, this, [this](int, int maximum) { rangeChanged(maximum); });
    connect(&store, &ChatStore::changed, this, &ChatPage::render);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ChatPage::render);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ChatPage::render);
    Tint::repaint(this);
    render();
}

void ChatPage::render()
{
    if (!m_store)
        return;
    const QString &banner = m_store->banner();
    m_bannerText->setText(banner);
    m_banner->setVisible(!banner.isEmpty());

    const bool empty = m_model->rowCount() == 0;
    m_loading->setVisible(empty && m_store->loading());
    m_empty->setVisible(empty && !m_store->loading());
    m_blank->setVisible(empty);
    m_list->setVisible(!empty);
    if (empty)
        m_pinned = true; // the first messages to come open at the newest

    if (m_store->jumpTick() != m_jumpTick) {
        m_jumpTick = m_store->jumpTick();
        jumpToEnd();
    }
    if (isVisible() && m_store->unread() != 0)
        m_store->setUnread(0);
}

void ChatPage::jumpToEnd()
{
    m_pinned = true;
    QScopedValueRollback adjusting(m_adjusting, true);
    m_list->scrollToBottom();
}

void ChatPage::scrolled(int value)
{
    if (!m_adjusting)
        m_pinned = value >= m_list->verticalScrollBar()->maximum() - endSlack;
}

void ChatPage::rangeChanged(int maximum)
{
    if (!m_pinned)
        return;
    QScopedValueRollback adjusting(m_adjusting, true);
    m_list->verticalScrollBar()->setValue(maximum);
}

bool ChatPage::eventFilter(QObject *watched, QEvent *event)
{
    // Rows wrap to the width: a narrower list must measure them again before it paints, or
    // the longer texts would spill over the rows below for a moment.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->size().width() != resize->oldSize().width())
            m_list->doItemsLayout();
    }
    return QWidget::eventFilter(watched, event);
}

void ChatPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    render();
    if (m_store)
        QCoro::connect(m_store->refresh(), this, [] {});
}

void ChatPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}
