#include "work/projects/project_notifications_view.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/markup.h"
#include "kit/lazy_column.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/screen.h"
#include "work/records/project_chat_link.h"
#include "work/projects/project_inbox.h"

using namespace Qt::StringLiterals;

namespace project_notifications_view_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

constexpr int padTop = 6; // above the title and below the message
constexpr int padSide = 14;
constexpr int titleGap = 6; // between the title and the message
constexpr int messageLines = 3;

QCoro::Task<> refreshInbox(ProjectInbox *inbox)
{
    co_await inbox->refresh();
}

// Each text runs in its own direction and starts at its own leading edge, as the project cards
// draw their titles; a text without letters follows the page.
Qt::LayoutDirection directionOf(const QString &text, Qt::LayoutDirection page)
{
    const std::optional<bool> lean = Bidi::lean(text);
    if (!lean)
        return page;
    return *lean ? Qt::RightToLeft : Qt::LeftToRight;
}

// Lays `text` out at `width`, at most `limit` lines (none: all), the last kept line elided when
// the text runs on; answers the height.
qreal layOut(QTextLayout &layout, QString text, const QFont &font, Qt::LayoutDirection direction, int width,
    std::optional<int> limit)
{
    // Line feeds break lines only as line separators inside one paragraph.
    text.replace(u'\n', QChar::LineSeparator);
    // Aligned by hand: a layout's leading edge ignores its text direction.
    QTextOption option((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const auto fill = [&](const QString &shown) {
        layout.clearLayout();
        layout.setText(shown);
        layout.setFont(font);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        int lines = 0;
        int cut = -1;
        while (!limit || lines < *limit) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            ++lines;
            // Asking for a line past the limit would leave it in the layout; look at the end instead.
            if (limit && lines == *limit && line.textStart() + line.textLength() < shown.size())
                cut = line.textStart() + line.textLength();
        }
        layout.endLayout();
        return std::pair {y, cut};
    };
    auto [height, cut] = fill(text);
    if (cut < 0 || !limit)
        return height;
    // Runs on past the limit: the last line takes the rest of the text, elided to fit.
    const QTextLine last = layout.lineAt(*limit - 1);
    QString rest = text.mid(last.textStart());
    rest.replace(QChar::LineSeparator, u' ');
    const QString shown = text.left(last.textStart())
        + QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, width);
    return fill(shown).first;
}

} // namespace

// A row's two texts laid out at one width.
struct Laid
{
    int width = -1;
    int height = 0;
    qreal titleHeight = 0;
    std::unique_ptr<QTextLayout> title;
    std::unique_ptr<QTextLayout> message;
};

namespace {

Laid layOutRow(const QString &title, const QString &message, int width, Qt::LayoutDirection page)
{
    Laid made;
    made.width = width;
    const int room = std::max(1, width - 2 * padSide);
    made.title = std::make_unique<QTextLayout>();
    made.titleHeight
        = layOut(*made.title, title, TextStyle::headline(), directionOf(title, page), room, std::nullopt);
    qreal height = padTop + made.titleHeight + padTop;
    if (!message.isEmpty()) {
        made.message = std::make_unique<QTextLayout>();
        height += titleGap
            + layOut(*made.message, message, TextStyle::subheadline(), directionOf(message, page), room,
                messageLines);
    }
    made.height = int(std::ceil(height));
    return made;
}

} // namespace

// One unread project on screen: its title over its last message, drawn in place.
class NotificationRow : public QAbstractButton
{
public:
    explicit NotificationRow(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        Tint::repaint(this);
    }

    qint64 id() const { return m_id; }
    const QString &title() const { return m_title; }

    void setContent(qint64 id, const QString &title, const QString &message)
    {
        // A spare lost its name when it was set aside, also one that comes back to the same row.
        if (id != m_id || objectName().isEmpty())
            setObjectName(u"project.notification."_s + QString::number(id));
        if (id == m_id && title == m_title && message == m_message)
            return;
        m_id = id;
        m_title = title;
        m_message = message;
        setAccessibleName(m_message.isEmpty() ? m_title : m_title + u"\n"_s + m_message);
        m_laid.reset();
        update();
    }
    void setDivider(bool divider)
    {
        if (divider == m_divider)
            return;
        m_divider = divider;
        update();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
            m_laid.reset();
        QAbstractButton::changeEvent(event);
    }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QAbstractButton::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const Skin &skin = Skins::current();
        if (isDown() || underMouse() || hasFocus()) {
            QColor wash = skin.accent.resolve();
            wash.setAlphaF(isDown() ? 0.16f : 0.08f);
            painter.fillRect(rect(), wash);
        }
        if (!m_laid || m_laid->width != width())
            m_laid = std::make_unique<Laid>(layOutRow(m_title, m_message, width(), layoutDirection()));
        painter.setPen(skin.text.resolve());
        m_laid->title->draw(&painter, QPointF(padSide, padTop));
        if (m_laid->message) {
            painter.setPen(skin.dim.resolve());
            m_laid->message->draw(&painter, QPointF(padSide, padTop + m_laid->titleHeight + titleGap));
        }
        if (m_divider)
            painter.fillRect(QRectF(padSide, height() - 1, width() - 2 * padSide, 1), skin.line.resolve());
    }

private:
    qint64 m_id = 0;
    QString m_title;
    QString m_message; // plain characters, markup taken out
    bool m_divider = false;
    std::unique_ptr<Laid> m_laid;
};

} // namespace project_notifications_view_file

using namespace project_notifications_view_file;

// The unread projects on one panel. Every row is measured, but only those in and near the
// visible part get a widget, reused as the page scrolls: five hundred unread projects open as
// fast as twenty.
class ProjectNotificationsView::Body : public LazyColumn
{
public:
    explicit Body(QWidget *parent)
        : LazyColumn(parent)
    {
        setObjectName(u"project.notifications.list"_s);
        setPadding(panelPad, panelPad);
        // Not fixed: a fixed height would be the size hint at whatever width the list had last.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        Tint::repaint(this);
    }

    void setProjects(const QList<ProjectRow> &projects)
    {
        QHash<qint64, Entry> before;
        before.reserve(m_entries.size());
        for (Entry &entry : m_entries)
            before.insert(entry.id, std::move(entry));
        QList<Entry> entries;
        entries.reserve(projects.size());
        bool same = projects.size() == m_entries.size();
        for (qsizetype at = 0; at < projects.size(); ++at) {
            const ProjectRow &project = projects.at(at);
            const QString raw = project.lastMessage ? project.lastMessage->text : QString();
            auto kept = before.find(project.id);
            if (kept != before.end() && kept->title == project.title && kept->raw == raw) {
                entries.append(std::move(*kept));
                same = same && m_order.value(at) == project.id;
                continue;
            }
            same = false;
            // Markup is read once per message, not at every layout.
            entries.append({project.id, project.title, raw, Markup::attributed(raw).text.trimmed(), {}});
        }
        m_entries = std::move(entries);
        m_order.clear();
        for (const Entry &entry : std::as_const(m_entries))
            m_order.append(entry.id);
        setVisible(!m_entries.isEmpty());
        if (same)
            return;
        updateGeometry();
        reload();
    }

    void onOpen(std::function<void(qint64, QString)> open) { m_open = std::move(open); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        int total = 2 * panelPad;
        for (const Entry &entry : m_entries)
            total += measured(entry, width);
        return total;
    }
    QSize sizeHint() const override
    {
        const int width = this->width() > 0 ? this->width() : 360;
        return {width, heightForWidth(width)};
    }

protected:
    int rowCount() const override { return int(m_entries.size()); }
    QString rowKey(int row) const override { return QString::number(m_entries.at(row).id); }
    size_t rowHash(int row) const override
    {
        const Entry &entry = m_entries.at(row);
        return qHashMulti(0, entry.title, entry.message);
    }
    // The texts are laid out for every row, so no row's height is ever a guess.
    int estimateRow(int row, int width) const override
    {
        return width > 0 ? measured(m_entries.at(row), width) : -1;
    }
    int measureRow(const QWidget *, int row, int width) const override
    {
        return measured(m_entries.at(row), width);
    }
    QWidget *fillRow(int row, QWidget *reused) override
    {
        auto *shown = static_cast<NotificationRow *>(reused);
        if (!shown) {
            shown = new NotificationRow(this);
            connect(shown, &QAbstractButton::clicked, this,
                [this, shown] { m_open(shown->id(), shown->title()); });
        }
        const Entry &entry = m_entries.at(row);
        shown->setContent(entry.id, entry.title, entry.message);
        shown->setDivider(row + 1 < m_entries.size());
        return shown;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, Skins::current().panel.resolve());
    }

private:
    static constexpr int panelPad = 4; // above the first row and below the last

    struct Entry
    {
        qint64 id = 0;
        QString title;
        QString raw;
        QString message;
        // Heights by width: a layout asks at a few widths (with and without the scroll bar).
        mutable QHash<int, int> heights;
    };

    int measured(const Entry &entry, int width) const
    {
        const auto found = entry.heights.constFind(width);
        if (found != entry.heights.cend())
            return *found;
        if (entry.heights.size() >= 4)
            entry.heights.clear();
        const int height = layOutRow(entry.title, entry.message, width, layoutDirection()).height;
        entry.heights.insert(width, height);
        return height;
    }

    QList<Entry> m_entries;
    QList<qint64> m_order;
    std::function<void(qint64, QString)> m_open;
};

ProjectNotificationsView::ProjectNotificationsView(ProjectInbox &inbox, QWidget *parent)
    : QWidget(parent)
    , m_inbox(inbox)
    , m_body(nullptr)
{
    setObjectName(u"project.notifications"_s);
    setWindowTitle(title());

    m_screen = new Screen(this);
    // The page stack's bar carries the title; the screen's own bar keeps only its refresh.
    m_screen->setKeepsContentOnFailure(true);
    m_screen->setRefresh([inbox = &m_inbox] { return refreshInbox(inbox); });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);
    m_empty = new Placeholder(u"bell.slash"_s, emptyText(), QString(), content);
    m_empty->setObjectName(u"project.notifications.empty"_s);
    m_empty->setAccessibleName(emptyText());
    column->addWidget(m_empty);
    m_body = new Body(content);
    m_body->onOpen(
        [this](qint64 id, const QString &title) { ProjectChatLink::open(this, id, title, std::nullopt); });
    column->addWidget(m_body);
    m_screen->setContent(content);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins({});
    page->addWidget(m_screen);

    connect(&m_inbox, &ProjectInbox::changed, this, &ProjectNotificationsView::render);
    render();
}

QString ProjectNotificationsView::title()
{
    return L::t(u"הודעות בפרויקטים"_s, u"Project messages"_s, u"Сообщения проектов"_s);
}

QString ProjectNotificationsView::emptyText()
{
    return L::t(
        u"אין הודעות חדשות בפרויקטים"_s, u"No new project messages"_s, u"Нет новых сообщений проектов"_s);
}

void ProjectNotificationsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // the window coming back from the minimised state is no new visit
    QCoro::connect(m_inbox.refresh(), this, [](bool) {});
}

void ProjectNotificationsView::render()
{
    const QList<ProjectRow> unread = m_inbox.unreadProjects();
    m_screen->setFailure(m_inbox.failure());
    m_empty->setVisible(unread.isEmpty() && m_inbox.failure().isEmpty());
    m_body->setProjects(unread);
}
