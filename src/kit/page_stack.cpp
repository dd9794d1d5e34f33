#include "kit/night_area.h"
#include "kit/page_stack.h"

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/lang.h"
#include "kit/look_store.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

// The bar over a pushed page: back at the leading end, the page's title in the middle.
class BackBar : public QWidget
{
public:
    BackBar(const QString &id, const QString &backText, const QString &title, QWidget *parent)
        : QWidget(parent)
        , back(new QToolButton(this))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 14, 2);
        back->setObjectName(id + u".back"_s);
        back->setAccessibleName(id + u".back"_s);
        back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        back->setAutoRaise(true);
        back->setCursor(Qt::PointingHandCursor);
        back->setText(backText);
        back->setFont(TextStyle::body());
        Tint::text(back, &Skin::accent);
        auto reicon = [this] {
            back->setIcon(QIcon(Symbols::pixmap(u"chevron.backward"_s, 32,
                NightArea::resolve(Skins::current().accent, this), 1.0, back->layoutDirection())));
        };
        reicon();
        connect(&LookStore::shared(), &LookStore::changed, back, reicon);
        Tint::repaint(this);
        row->addWidget(back, 0, Qt::AlignLeading | Qt::AlignVCenter);
        row->addStretch(1);
        // Centred on the bar, not on what the back button leaves of it: an equal stretch on
        // either side would shift a title by the width of the back text.
        m_heading = new QLabel(this);
        m_heading->setObjectName(id + u".title"_s);
        m_heading->setFont(TextStyle::weighted(TextStyle::body(), QFont::DemiBold));
        m_heading->setAlignment(Qt::AlignCenter);
        m_heading->setTextFormat(Qt::PlainText);
        Tint::text(m_heading, &Skin::text);
        setTitle(title);
    }

    void setTitle(const QString &title)
    {
        m_title = title;
        m_heading->setAccessibleName(title);
        m_heading->setText(title);
        m_heading->setVisible(!title.isEmpty());
        placeHeading();
    }

    QToolButton *back;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), NightArea::resolve(Skins::current().shell, this));
    }
    void resizeEvent(QResizeEvent *) override { placeHeading(); }
    void showEvent(QShowEvent *) override { placeHeading(); }

private:
    void placeHeading()
    {
        // Kept clear of the back button, whichever end it stands at.
        const int room = std::max(0, width() - 2 * (back->width() + 16));
        const QFontMetrics metrics(m_heading->font());
        // A title wider than its room ends in an ellipsis rather than being cut at both sides.
        const QString shown = metrics.horizontalAdvance(m_title) > room
            ? metrics.elidedText(m_title, Qt::ElideRight, room)
            : m_title;
        m_heading->setText(shown);
        m_heading->setToolTip(shown == m_title ? QString() : m_title);
        const int textWidth = std::min(room, m_heading->sizeHint().width());
        m_heading->setGeometry((width() - textWidth) / 2, 0, textWidth, height());
    }

    QString m_title;
    QLabel *m_heading;
};

} // namespace

PageStack::PageStack(QWidget *root, QString rootTitle, QString id, QWidget *parent)
    : QWidget(parent)
    , m_id(std::move(id))
    , m_stack(new QStackedWidget(this))
    , m_root(root)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->addWidget(m_stack);
    root->setParent(m_stack);
    m_stack->addWidget(root);
    m_entries.append({root, root, std::move(rootTitle), nullptr});
}

int PageStack::depth() const
{
    return int(m_entries.size()) - 1;
}

QWidget *PageStack::current() const
{
    return m_entries.last().page;
}

QString PageStack::title() const
{
    return m_entries.last().title;
}

void PageStack::push(QWidget *page, QString title, QString pageId, Bar shows)
{
    // A stack that is itself a page of another stack (a page that keeps a stack of its own for
    // the sidebar, opened from a catalogue) hands its pages on to that one: one bar leads back
    // at every depth.
    if (depth() == 0 && !isWindow()) {
        if (PageStack *outer = PageStack::of(this)) {
            outer->push(page, std::move(title), std::move(pageId), shows);
            return;
        }
    }
    auto *frame = new QWidget(m_stack);
    if (!pageId.isEmpty())
        frame->setObjectName(m_id + u".pushed."_s + pageId);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins({});
    column->setSpacing(0);
    const QString below = m_entries.last().title;
    auto *bar = new BackBar(m_id, below.isEmpty() ? L::t(u"חזרה"_s, u"Back"_s, u"Назад"_s) : below,
        shows == Bar::Titled ? title : QString(), frame);
    column->addWidget(bar);
    bar->setVisible(shows != Bar::None);
    page->setParent(frame);
    column->addWidget(page, 1);
    // The button that asks is inside the frame that goes; the frame is deleted later, so its
    // click handling finishes first.
    connect(bar->back, &QToolButton::clicked, this, &PageStack::pop);
    m_stack->addWidget(frame);
    m_entries.append({page, frame, std::move(title), bar, shows});
    m_stack->setCurrentWidget(frame);
    page->show();
    Q_EMIT currentChanged();
}

void PageStack::setTitle(QWidget *page, QString title)
{
    for (Entry &entry : m_entries) {
        if (entry.page != page)
            continue;
        if (entry.bar && entry.shows == Bar::Titled)
            static_cast<BackBar *>(entry.bar)->setTitle(title);
        entry.title = std::move(title);
        return;
    }
}

void PageStack::pop()
{
    if (depth() == 0)
        return;
    removeTop();
    m_stack->setCurrentWidget(m_entries.last().frame);
    Q_EMIT currentChanged();
}

void PageStack::popToRoot()
{
    if (depth() == 0)
        return;
    while (depth() > 0)
        removeTop();
    m_stack->setCurrentWidget(m_root);
    Q_EMIT currentChanged();
}

void PageStack::removeTop()
{
    QWidget *frame = m_entries.takeLast().frame;
    m_stack->removeWidget(frame);
    frame->hide();
    frame->deleteLater();
}

PageStack *PageStack::of(const QWidget *widget)
{
    for (QWidget *at = widget ? widget->parentWidget() : nullptr; at; at = at->parentWidget()) {
        if (auto *stack = qobject_cast<PageStack *>(at))
            return stack;
    }
    return nullptr;
}
