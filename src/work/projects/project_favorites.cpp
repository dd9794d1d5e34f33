/*
 * Keeps the current user's favourite projects as one ordered list of ids and draws the widgets
 * that change and show it. The list lives in Defaults under a key made from the user, and is read
 * again at each use. toggle() and move() both end in save(), which writes first and then emits
 * changed(). Stars and the favourites page listen to that signal and read the store afresh. The
 * page joins the ids with the rows of the projects feed; a click on a row opens the project, and a
 * drag ends in move().
 */
#include "work/projects/project_favorites.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/tint.h"
#include "net/screen.h"
#include "net/session_link.h"
#include "work/projects/project_card.h"
#include "work/detail/project_detail.h"

using namespace Qt::StringLiterals;

namespace project_favorites_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

// The button is 44 px square and its symbol 18, centred, which leaves 13 px of clickable room on
// each side. The padding is the star's distance from its row's corner.
constexpr int starSide = 44;
constexpr int starSymbol = 18;
constexpr int starPadding = 4;

// The glyph: a 20 px flag with a 12 px star on its top-right corner, moved 6 right and 5 up, and
// room around both for the star's shadow.
constexpr int flagSide = 20;
constexpr int glyphStarSide = 12;
constexpr int glyphStarRight = 6;
constexpr int glyphStarUp = 5;
constexpr int favoritesShadowRoom = 2;
constexpr QSize glyphSize(
    flagSide + glyphStarRight + 2 * favoritesShadowRoom, flagSide + glyphStarUp + 2 * favoritesShadowRoom);

// The favourites list: the rows' insets, so 12 between two cards.
constexpr int rowInsetVertical = 6;
constexpr int rowInsetHorizontal = 14;
// How near the scroll area's edge a dragged row scrolls it on.
constexpr int dragScrollMargin = 48;

// Nothing is cached, so after a change of account the next read already gives the new user's list.
QList<qint64> storedIds(const QString &user)
{
    return Defaults::wholeNumbers(ProjectFavorites::key(user));
}

// The star's shadow: the symbol in black, softened by about 1.2 px, with room to spread.
QImage starShadow(qreal ratio)
{
    // Sizes here are device pixels: at ratio 2 the star is 24, the room 4 and the image 32 on a
    // side. The qMax calls keep at least one pixel of each at very small ratios.
    const int side = qMax(1, qRound(glyphStarSide * ratio));
    const int room = qMax(1, qRound(favoritesShadowRoom * ratio));
    const int size = side + 2 * room;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the loops below touch the image's pixels
        // directly.
        QPainter painter(&image);
        painter.drawPixmap(room, room, Symbols::pixmap(u"star.fill"_s, side, Qt::black));
    }
    // Two box passes come close to a gaussian; black stays black, only the coverage spreads.
    const int radius = qMax(1, qRound(0.8 * ratio));
    // The blur works on two plain lists of coverage, because a pass must read values it has not
    // itself overwritten: rows go from alpha to spread, then columns from spread back to alpha.
    QList<int> alpha(size * size);
    for (int y = 0; y < size; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < size; ++x)
            alpha[y * size + x] = qAlpha(line[x]);
    }
    QList<int> spread(size * size);
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                int sum = 0;
                // Past the border the edge pixel is counted again, so there are always 2 * radius
                // + 1 samples and the divisor stays right. At ratio 2 the radius is 2, so two
                // passes carry the shadow 4 px out, exactly the room left around the star.
                for (int d = -radius; d <= radius; ++d)
                    sum += alpha[y * size + std::clamp(x + d, 0, size - 1)];
                spread[y * size + x] = sum / (2 * radius + 1);
            }
        }
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                int sum = 0;
                for (int d = -radius; d <= radius; ++d)
                    sum += spread[std::clamp(y + d, 0, size - 1) * size + x];
                alpha[y * size + x] = sum / (2 * radius + 1);
            }
        }
    }
    for (int y = 0; y < size; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size; ++x)
            line[x] = qRgba(0, 0, 0, alpha[y * size + x]);
    }
    // Set only now, because the loops count real pixels. From here on the image draws at its
    // logical size, for example 32 px at ratio 2 as 16.
    image.setDevicePixelRatio(ratio);
    return image;
}

// Draws the glyph with its top-left corner at `origin`, the same way round in every language.
void paintGlyph(QPainter &painter, QPointF origin, qreal ratio)
{
    // With the origin at 0,0 the flag starts at 2,7 and the star at 16,2. The star then ends at 28
    // and the flag's foot at 27, which leaves 2 px of shadow room within the 30 by 29 glyph.
    const QPointF flagAt = origin + QPointF(favoritesShadowRoom, favoritesShadowRoom + glyphStarUp);
    Symbols::paint(painter, QRectF(flagAt, QSizeF(flagSide, flagSide)), u"flag.checkered"_s,
        Skins::current().text.resolve(), Qt::LeftToRight);
    const QPointF starAt = flagAt + QPointF(flagSide - glyphStarSide + glyphStarRight, -glyphStarUp);
    painter.save();
    // Multiplied with the opacity already set, so that a pressed link, painted at 0.7, dims the
    // shadow too: 0.7 * 0.8 = 0.56.
    painter.setOpacity(painter.opacity() * 0.8);
    painter.drawImage(starAt - QPointF(favoritesShadowRoom, favoritesShadowRoom), starShadow(ratio));
    painter.restore();
    Symbols::paint(painter, QRectF(starAt, QSizeF(glyphStarSide, glyphStarSide)), u"star.fill"_s,
        Ink::gold().resolve(), Qt::LeftToRight);
}

void paintFocusRing(QPainter &painter, const QWidget &widget)
{
    painter.save();
    painter.setOpacity(0.5);
    painter.setPen(QPen(widget.palette().highlight().color(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(widget.rect()).adjusted(2, 2, -2, -2), 8, 8);
    painter.restore();
}

bool byKeyboard(const QFocusEvent *event)
{
    // The ring is for those who move with the keyboard, not for a focus a click left behind.
    return event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
}

} // namespace

// Keeps a star on its row's top trailing corner, and above the row's own content.
class StarPin final : public QObject
{
public:
    // The pin is a child of the star and goes with it. The row has to outlive neither: it is held
    // by a QPointer, which place() and the destructor check.
    StarPin(ProjectStar *star, QWidget *row)
        : QObject(star)
        , m_star(star)
        , m_row(row)
    {
        // ProjectStar::pin() looks up earlier pins by this name, so the two strings must stay the
        // same.
        setObjectName(u"project.star.pin"_s);
        row->installEventFilter(this);
        place();
    }
    ~StarPin() override
    {
        if (m_row)
            m_row->removeEventFilter(this);
    }

    void place()
    {
        if (!m_row)
            return;
        const QSize size = m_star->sizeHint();
        // The trailing corner is on the left in a right-to-left row. In a left-to-right row 300 px
        // wide, x is 300 - 44 - 4 = 252.
        const int x = m_row->isRightToLeft() ? starPadding : m_row->width() - size.width() - starPadding;
        m_star->setGeometry(QRect(QPoint(x, starPadding), size));
        m_star->raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter only watches: it returns the base class's answer, so the row still handles
        // these events itself.
        if (watched == m_row) {
            switch (event->type()) {
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::LayoutDirectionChange:
                place();
                break;
            case QEvent::ChildAdded:
            case QEvent::ChildPolished:
                // A widget added to the row later would cover the star.
                if (static_cast<QChildEvent *>(event)->child() != m_star)
                    m_star->raise();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ProjectStar *m_star;
    QPointer<QWidget> m_row;
};

// One favourite as a row of the list: its card, clicked anywhere to open the project, and
// dragged to move it.
class FavoriteRow final : public QAbstractButton
{
public:
    // A drag reports through these hooks: dragged on pointer moves, then dropped once, with the
    // point where it was let go or with nothing when it was called off.
    struct Hooks
    {
        std::function<void(FavoriteRow *, QPoint)> dragged; // the pointer, in global coordinates
        std::function<void(FavoriteRow *, std::optional<QPoint>)> dropped; // none: called off
        std::function<void(qint64, QString)> opened;
    };

    FavoriteRow(const ProjectRow &project, Hooks hooks, QWidget *parent)
        : QAbstractButton(parent)
        , m_hooks(std::move(hooks))
        , m_card(new ProjectCard(project, this))
    {
        setCursor(Qt::PointingHandCursor);
        // Escape reaches the row only while it has the focus, so it accepts focus by click as well
        // as by Tab.
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *frame = new QVBoxLayout(this);
        frame->setContentsMargins({});
        frame->addWidget(m_card);
        named();
        // The star is pinned after the card has been made, so that it lies above the card and
        // takes its own clicks.
        ProjectStar::pin(new ProjectStar(project.id, this), this);
        connect(this, &QAbstractButton::clicked, this, [this] {
            // Read at the moment of the click, since setProject() may have put newer data in the
            // card since the row was built.
            const ProjectRow &shown = m_card->project();
            m_hooks.opened(shown.id, shown.title);
        });
    }

    const ProjectRow &project() const { return m_card->project(); }
    void setProject(const ProjectRow &project)
    {
        // The page renders on each change of the feed or the favourites, often with the same data;
        // an equal project leaves the card untouched.
        if (project == m_card->project())
            return;
        m_card->setProject(project);
        named();
    }
    bool dragging() const { return m_dragging; }
    void callOff()
    {
        if (!m_dragging)
            return;
        // Cleared before the hook runs, so a hide or loss of focus that follows from it finds no
        // drag and cannot report a second drop. Clearing m_pressed as well means that a new drag
        // needs a new press.
        m_dragging = false;
        m_pressed = false;
        unsetCursor();
        setCursor(Qt::PointingHandCursor);
        m_hooks.dropped(this, std::nullopt);
    }

    int heightForWidth(int width) const override { return layout()->heightForWidth(width); }
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    // QAbstractButton leaves this method pure virtual, so it has to exist even though it draws
    // nothing.
    void paintEvent(QPaintEvent *) override
    {
        // The card covers the whole row.
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_pressed = true;
            m_pressAt = event->position().toPoint();
        }
        QAbstractButton::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Until the pointer has gone far enough this is still a click. The distance is the sum of
        // both axes: with a start distance of 10, a move of 6 across and 4 down begins the drag.
        if (!m_dragging && m_pressed && (event->buttons() & Qt::LeftButton)
            && (event->position().toPoint() - m_pressAt).manhattanLength()
                >= QApplication::startDragDistance()) {
            // From here on it is a drag: letting go moves the row and opens nothing.
            m_dragging = true;
            // The release that ends a drag is handled below without the base class, so the pressed
            // state is taken back here.
            setDown(false);
            setCursor(Qt::ClosedHandCursor);
        }
        if (m_dragging) {
            m_hooks.dragged(this, event->globalPosition().toPoint());
            event->accept();
            return;
        }
        QAbstractButton::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressed = false;
        if (m_dragging && event->button() == Qt::LeftButton) {
            // Reset before the hook: a drop can change the stored order and rearrange the rows
            // while this handler is still running, and callOff() must then find nothing to call
            // off.
            m_dragging = false;
            setCursor(Qt::PointingHandCursor);
            m_hooks.dropped(this, event->globalPosition().toPoint());
            event->accept();
            return;
        }
        QAbstractButton::mouseReleaseEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Escape is taken only during a drag; at other times it goes on to the base class.
        if (m_dragging && event->key() == Qt::Key_Escape) {
            callOff();
            event->accept();
            return;
        }
        if (!m_dragging && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            click();
            event->accept();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        callOff();
        QAbstractButton::focusOutEvent(event);
    }

    void hideEvent(QHideEvent *event) override
    {
        // Rows::setProjects() hides a row that is no longer listed. If that row was being dragged,
        // this takes away the drop line and the fading with it.
        callOff();
        QAbstractButton::hideEvent(event);
    }

private:
    void named()
    {
        setObjectName(u"projects.favorite."_s + QString::number(m_card->project().id));
        setAccessibleName(m_card->spoken());
    }

    Hooks m_hooks;
    ProjectCard *m_card;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_dragging = false;
};

// Where a dragged row would land: the line between two rows.
class DropLine final : public QWidget
{
public:
    explicit DropLine(QWidget *parent)
        : QWidget(parent)
    {
        // The line lies above the rows while shown and must not catch mouse events meant for them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(u"projects.favorites.drop"_s);
        hide();
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Skins::current().accent.resolve());
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

} // namespace project_favorites_file

using namespace project_favorites_file;

// ---- the store

ProjectFavorites &ProjectFavorites::shared()
{
    // Created on first use and never deleted, so objects destroyed late in the program's exit can
    // still reach it.
    static ProjectFavorites *favorites = new ProjectFavorites;
    return *favorites;
}

QString ProjectFavorites::key(const QString &user)
{
    // One list per user. Without a user the key would be the bare prefix, which save() never
    // writes.
    return u"qv.projectFavorites."_s + user;
}

QList<qint64> ProjectFavorites::ids() const
{
    return storedIds(SessionLink::shared().currentUser());
}

bool ProjectFavorites::contains(qint64 id) const
{
    return ids().contains(id);
}

void ProjectFavorites::toggle(qint64 id)
{
    // A new favourite goes to the end, and one removed and added again loses its old place: with
    // 5, 7 stored, toggling 5 twice gives 7, 5.
    QList<qint64> list = ids();
    if (const qsizetype at = list.indexOf(id); at >= 0)
        list.removeAt(at);
    else
        list.append(id);
    save(list);
}

// The position `to` is a gap in the visible list as it was before anything is taken out. With 1,
// 2, 3, 4 visible, moving offset 0 to 3 gives 2, 3, 1, 4. Several moved rows keep their order
// among themselves.
void ProjectFavorites::move(const QList<qint64> &visible, const QList<int> &from, int to)
{
    const int count = int(visible.size());
    // As a set, so an offset given twice moves its row once; offsets outside the list are dropped.
    QSet<int> moving;
    for (const int offset : from) {
        if (offset >= 0 && offset < count)
            moving.insert(offset);
    }
    to = std::clamp(to, 0, count);
    QList<qint64> before;
    QList<qint64> moved;
    QList<qint64> after;
    for (int offset = 0; offset < count; ++offset) {
        if (moving.contains(offset))
            moved.append(visible[offset]);
        else if (offset < to)
            before.append(visible[offset]);
        else
            after.append(visible[offset]);
    }
    QList<qint64> result = before + moved + after;
    // Favourites that are stored but not visible would be lost if only the visible ones were
    // saved. They are kept, in their stored order, behind the others: stored 1, 9, 2 with 1 and 2
    // swapped becomes 2, 1, 9.
    const QSet<qint64> shown(visible.cbegin(), visible.cend());
    for (const qint64 id : ids()) {
        if (!shown.contains(id))
            result.append(id);
    }
    save(result);
}

// The pointers lead into `page`, so the caller must keep it alive for as long as it uses them. The
// result follows the order of `ids`, not that of the page.
QList<const ProjectRow *> ProjectFavorites::rows(const ProjectsFeed *page, const QList<qint64> &ids)
{
    if (!page)
        return {};
    QHash<qint64, const ProjectRow *> byId;
    byId.reserve(page->projects.size() + page->archived.size());
    for (const QList<ProjectRow> *list : {&page->projects, &page->archived}) {
        for (const ProjectRow &row : *list) {
            if (!byId.contains(row.id)) // the first wins: an active row over an archived one
                byId.insert(row.id, &row);
        }
    }
    QList<const ProjectRow *> rows;
    rows.reserve(ids.size());
    for (const qint64 id : ids) {
        // value() gives a null pointer for an id the page does not have. Such a favourite is
        // skipped here but stays stored.
        if (const ProjectRow *row = byId.value(id))
            rows.append(row);
    }
    return rows;
}

QString ProjectFavorites::title()
{
    return L::t(u"פרויקטים מועדפים"_s, u"Favorite projects"_s, u"Избранные проекты"_s);
}

void ProjectFavorites::save(const QList<qint64> &ids)
{
    // Asked for again at the moment of writing, as ids() does when reading, so the list goes under
    // the account that is current now.
    const QString user = SessionLink::shared().currentUser();
    if (user.isEmpty())
        return; // nobody's list: nothing is written and nobody is told
    QVariantList list;
    list.reserve(ids.size());
    for (const qint64 id : ids)
        list.append(id);
    Defaults::set(key(user), list);
    // After the write: the stars and pages read the stored list when they hear of it.
    Q_EMIT changed();
}

// ---- the star

ProjectStar::ProjectStar(qint64 id, QWidget *parent)
    : QAbstractButton(parent)
    , m_id(id)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab, but a click does not give it the focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
    Tint::repaint(this);
    connect(this, &QAbstractButton::clicked, this, [this] { ProjectFavorites::shared().toggle(m_id); });
    // Stars for the same project may be on several pages; through this signal a click on one
    // updates the others.
    connect(&ProjectFavorites::shared(), &ProjectFavorites::changed, this, &ProjectStar::follow);
    follow();
}

void ProjectStar::setId(qint64 id)
{
    if (m_id == id)
        return;
    // The id has to change first, since follow() derives the name, the tooltip and the checked
    // state from it.
    m_id = id;
    follow();
}

bool ProjectStar::favorite() const
{
    return ProjectFavorites::shared().contains(m_id);
}

QSize ProjectStar::sizeHint() const
{
    return {starSide, starSide};
}

void ProjectStar::pin(ProjectStar *star, QWidget *row)
{
    if (!star || !row)
        return;
    // One corner at a time: pinned again, the star leaves the row it was on.
    const QList<QObject *> pins
        = star->findChildren<QObject *>(u"project.star.pin"_s, Qt::FindDirectChildrenOnly);
    // Old pins go before the new one is made; otherwise two of them would react to events and move
    // the star to different places.
    qDeleteAll(pins);
    if (star->parentWidget() != row) {
        // setParent() hides a widget, hence the show() after it. It also comes before the new pin,
        // which places the star in the coordinates of its row.
        star->setParent(row);
        star->show();
    }
    new StarPin(star, row);
}

// Left empty so that a click does not flip the checked state by itself. The click goes to
// toggle(), and follow() sets the state from the stored list; with no user nothing is stored and
// the star stays unlit.
void ProjectStar::nextCheckState() { }

void ProjectStar::focusInEvent(QFocusEvent *event)
{
    // Remembered here because paintEvent() can see that there is focus but not how it came. Focus
    // that returns with the window's activation counts as not from the keyboard, so the ring is
    // then gone.
    m_keyboardFocus = byKeyboard(event);
    QAbstractButton::focusInEvent(event);
}

void ProjectStar::showEvent(QShowEvent *event)
{
    // Another account may have signed in while the star was out of sight.
    follow();
    QAbstractButton::showEvent(event);
}

void ProjectStar::follow()
{
    const bool on = favorite();
    setObjectName(u"project.star."_s + QString::number(m_id));
    const QString name = on ? L::t(u"הסרה מהמועדפים"_s, u"Remove from favorites"_s, u"Убрать из избранного"_s)
                            : L::t(u"הוספה למועדפים"_s, u"Add to favorites"_s, u"Добавить в избранное"_s);
    setAccessibleName(name);
    setToolTip(name);
    // setChecked() does not emit clicked(), so following the store never toggles it again.
    setChecked(on);
    update();
}

void ProjectStar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.7);
    const bool on = isChecked();
    const QRectF symbol(
        QPointF(width() - starSymbol, height() - starSymbol) / 2.0, QSizeF(starSymbol, starSymbol));
    Symbols::paint(painter, symbol, on ? u"star.fill"_s : u"star"_s,
        on ? Ink::gold().resolve() : Skins::current().faint.resolve(), layoutDirection());
    if (hasFocus() && m_keyboardFocus)
        paintFocusRing(painter, *this);
}

// ---- the glyph and the link

FavoriteProjectsGlyph::FavoriteProjectsGlyph(QWidget *parent)
    : QWidget(parent)
{
    // Pinned to left-to-right, in keeping with paintGlyph(), which does not mirror the flag and
    // star.
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Tint::repaint(this);
}

QSize FavoriteProjectsGlyph::sizeHint() const
{
    return glyphSize;
}

void FavoriteProjectsGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF origin((width() - glyphSize.width()) / 2.0, (height() - glyphSize.height()) / 2.0);
    paintGlyph(painter, origin, devicePixelRatioF());
}

FavoriteProjectsLink::FavoriteProjectsLink(QWidget *parent)
    : QAbstractButton(parent)
{
    const QString name = ProjectFavorites::title();
    setObjectName(u"projects.favorites"_s);
    setAccessibleName(name);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setMinimumSize(starSide, starSide);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    Tint::repaint(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Looked up at the click, from where the link then sits; outside a page stack the click
        // does nothing.
        PageStack *stack = PageStack::of(this);
        if (!stack)
            return;
        // The page heads itself, with its refresh beside the title as other pages have it.
        stack->push(
            new FavoriteProjectsView, ProjectFavorites::title(), u"favorites"_s, PageStack::Bar::BackOnly);
    });
}

QSize FavoriteProjectsLink::sizeHint() const
{
    // The larger of the two in each direction: 44 by 44 over a glyph of 30 by 29, which is then
    // centred at 7, 7.5.
    return QSize(starSide, starSide).expandedTo(glyphSize);
}

void FavoriteProjectsLink::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = byKeyboard(event);
    QAbstractButton::focusInEvent(event);
}

void FavoriteProjectsLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.7);
    const QPointF origin((width() - glyphSize.width()) / 2.0, (height() - glyphSize.height()) / 2.0);
    paintGlyph(painter, origin, devicePixelRatioF());
    if (hasFocus() && m_keyboardFocus)
        paintFocusRing(painter, *this);
}

// ---- the favourites page

class FavoriteProjectsView::Rows final : public QWidget
{
public:
    Rows(std::function<void(qint64, QString)> opened, QWidget *parent)
        : QWidget(parent)
        , m_opened(std::move(opened))
        , m_column(new QVBoxLayout(this))
        , m_line(new DropLine(this))
    {
        setObjectName(u"projects.favorites.list"_s);
        m_column->setContentsMargins(
            rowInsetHorizontal, rowInsetVertical, rowInsetHorizontal, rowInsetVertical);
        m_column->setSpacing(2 * rowInsetVertical);
    }

    QList<qint64> ids() const
    {
        QList<qint64> ids;
        ids.reserve(m_rows.size());
        for (const FavoriteRow *row : m_rows)
            ids.append(row->project().id);
        return ids;
    }

    // The rows in this order; a row already shown for an id keeps its widget (its focus, a drag
    // under way).
    void setProjects(const QList<const ProjectRow *> &projects)
    {
        // Rows are matched by id and taken out of `old` as they are used, so a widget cannot serve
        // twice. What remains in `old` at the end is no longer listed.
        QList<FavoriteRow *> old = m_rows;
        QList<FavoriteRow *> rows;
        rows.reserve(projects.size());
        for (const ProjectRow *project : projects) {
            FavoriteRow *row = nullptr;
            for (qsizetype i = 0; i < old.size(); ++i) {
                if (old[i]->project().id == project->id) {
                    row = old.takeAt(i);
                    break;
                }
            }
            if (row)
                row->setProject(*project);
            else
                row = make(*project);
            rows.append(row);
        }
        // Compares widgets, not projects, so it is true for a row added, removed or moved. A
        // removed row always makes the lists differ, and the early return below therefore never
        // leaves it in m_rows.
        const bool reordered = rows != m_rows;
        for (FavoriteRow *gone : std::as_const(old)) {
            // Its own click or drop may be what removed it: it goes once control is back in the loop.
            m_column->removeWidget(gone);
            gone->hide();
            // The widget lives on until the event loop runs; without a name it cannot be mistaken
            // for a new row made for the same project in the meantime.
            gone->setObjectName({});
            gone->deleteLater();
        }
        if (!reordered)
            return;
        // Taking all rows out and adding them in turn keeps the layout in the order of m_rows, on
        // which target() and dragged() rely when they compare positions.
        for (FavoriteRow *row : std::as_const(rows))
            m_column->removeWidget(row);
        QWidget *before = nullptr;
        for (FavoriteRow *row : std::as_const(rows)) {
            m_column->addWidget(row);
            row->show();
            if (before)
                QWidget::setTabOrder(before, row);
            before = row;
        }
        m_rows = rows;
    }

private:
    FavoriteRow *make(const ProjectRow &project)
    {
        FavoriteRow::Hooks hooks;
        hooks.opened = m_opened;
        hooks.dragged = [this](FavoriteRow *row, QPoint global) { dragged(row, global); };
        hooks.dropped = [this](FavoriteRow *row, std::optional<QPoint> global) { dropped(row, global); };
        return new FavoriteRow(project, std::move(hooks), this);
    }

    // Where a row let go at `y` lands: before the first row whose middle is below it.
    int target(int y) const
    {
        // The dragged row counts too, so the result is a gap in the order before the move, as
        // ProjectFavorites::move() expects. With middles at 35, 107 and 179, y = 120 gives 2, the
        // gap before the third row.
        int to = 0;
        for (const FavoriteRow *row : m_rows) {
            if (row->geometry().center().y() < y)
                ++to;
        }
        return to;
    }

    void dragged(FavoriteRow *row, QPoint global)
    {
        // Called for each pointer move, but the effect is made once per drag; dropped() removes
        // it.
        if (!row->graphicsEffect()) {
            auto *faded = new QGraphicsOpacityEffect(row);
            faded->setOpacity(0.6);
            row->setGraphicsEffect(faded);
        }
        const QPoint at = mapFromGlobal(global);
        const int to = target(at.y());
        const int gap = m_column->spacing();
        int y = rowInsetVertical / 2;
        // The line goes into the middle of a gap: before a row whose top is at 78, with a spacing
        // of 12, y is 72 and the 3 px line covers 71 to 73. Past the last row it is measured from
        // that row's bottom.
        if (!m_rows.isEmpty())
            y = to < m_rows.size() ? m_rows[to]->geometry().top() - gap / 2
                                   : m_rows.last()->geometry().bottom() + gap / 2;
        m_line->setGeometry(rowInsetHorizontal, y - 1, width() - 2 * rowInsetHorizontal, 3);
        m_line->show();
        m_line->raise();
        // Near the visible part's edge the list scrolls on, so a row can go anywhere.
        for (QWidget *above = parentWidget(); above; above = above->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(above); area && area->widget()) {
                const QPoint inside = mapTo(area->widget(), at);
                area->ensureVisible(inside.x(), inside.y(), 0, dragScrollMargin);
                break;
            }
        }
    }

    void dropped(FavoriteRow *row, std::optional<QPoint> global)
    {
        // Done before any return, so a drag that was called off leaves no faded row and no line
        // behind.
        row->setGraphicsEffect(nullptr);
        m_line->hide();
        const int from = int(m_rows.indexOf(row));
        if (!global || from < 0)
            return;
        const int to = target(mapFromGlobal(*global).y());
        // The gaps just above and just below a row both mean its present place: for row 1 these
        // are 1 and 2.
        if (to == from || to == from + 1)
            return; // back where it was: the stored order stays as it is
        // This emits changed(), and the page renders before the call returns, so setProjects()
        // runs while the dropped row is still in its mouse handler.
        ProjectFavorites::shared().move(ids(), {from}, to);
    }

    std::function<void(qint64, QString)> m_opened;
    QVBoxLayout *m_column;
    DropLine *m_line;
    QList<FavoriteRow *> m_rows;
};

FavoriteProjectsView::FavoriteProjectsView(QWidget *parent)
    : QWidget(parent)
    , m_feed(u"webapi/projects"_s, 0)
    , m_screen(new Screen(this))
    , m_empty(nullptr)
    , m_rows(nullptr)
{
    setObjectName(u"projects.favorites.page"_s);
    setWindowTitle(ProjectFavorites::title());
    m_screen->setTitle(ProjectFavorites::title());
    m_screen->setRefresh([this] { return m_feed.load(); });

    auto *content = new QWidget;
    content->setObjectName(u"projects.favorites.content"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(0);
    m_rows = new Rows([this](qint64 id, const QString &title) { open(id, title); }, content);
    column->addWidget(m_rows);
    const QString empty = L::t(
        u"אין עדיין פרויקטים מועדפים."_s, u"No favorite projects yet."_s, u"Избранных проектов пока нет."_s);
    m_empty = new Placeholder(u"star"_s, empty,
        L::t(u"לחץ על הכוכב בשורה של פרויקט כדי להוסיף אותו לכאן."_s,
            u"Tap the star on a project's row to add it here."_s,
            u"Нажмите на звезду в строке проекта, чтобы добавить его сюда."_s),
        content);
    m_empty->setObjectName(u"projects.favorites.empty"_s);
    m_empty->setAccessibleName(empty);
    column->addWidget(m_empty);
    column->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    // The page depends on two sources, the feed and the stored ids. A change of either leads to
    // the same render(), which works out everything again from both.
    connect(&m_feed, &FeedBase::changed, this, &FavoriteProjectsView::render);
    connect(&ProjectFavorites::shared(), &ProjectFavorites::changed, this, &FavoriteProjectsView::render);
    render(); // the memo may already hold a page
}

FavoriteProjectsView::~FavoriteProjectsView() = default;

QList<qint64> FavoriteProjectsView::shownIds() const
{
    // isVisibleTo() asks whether the list would show if the page did, so the answer holds while
    // the page itself is off screen.
    return m_rows->isVisibleTo(this) ? m_rows->ids() : QList<qint64> {};
}

void FavoriteProjectsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reload();
}

void FavoriteProjectsView::render()
{
    // `held` keeps the feed's page alive through this call, as `rows` below points into it. The
    // cast is not checked at run time: the feed must hold a ProjectsFeed.
    const auto held = std::static_pointer_cast<const ProjectsFeed>(m_feed.erased());
    // Only a first load counts as waiting; during a later refresh the rows already there stay on
    // screen.
    const bool waiting = m_feed.loading() && !held;
    m_screen->setLoading(waiting);
    m_screen->setFailure(m_feed.failure());
    const QList<const ProjectRow *> rows
        = ProjectFavorites::rows(held.get(), ProjectFavorites::shared().ids());
    // A failure hides the list even when an older page is still held. The rows are then emptied as
    // well, so their widgets are made anew when the list returns.
    const bool listed = !rows.isEmpty() && !waiting && m_feed.failure().isEmpty();
    m_rows->setProjects(listed ? rows : QList<const ProjectRow *> {});
    m_rows->setVisible(listed);
    m_empty->setVisible(!listed);
}

void FavoriteProjectsView::reload()
{
    // Nothing is left to do on completion, because render() is connected to the feed's changed
    // signal.
    QCoro::connect(m_feed.load(), this, [] {});
}

void FavoriteProjectsView::open(qint64 id, const QString &title)
{
    // The page may be gone by the time the callback runs, so it holds a QPointer and not a bare
    // `this`.
    ProjectDetail::push(this, id, title, [self = QPointer(this)] {
        if (self)
            self->reload();
    });
}
