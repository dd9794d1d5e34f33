/*
 * Shows one project's app as a header, a row of tab chips and a pager of pages, with a spinner or
 * a failure notice in their place until there are tabs to show. Data comes in through m_feed,
 * whose signals lead to show() or settle(); these update the state and call rebuild(), which hands
 * it down to the header, chips and pager. A chip click or a sideways swipe comes back up as a
 * callback to select(). Ticks, finish notes and targets are written through m_act: a tick changes
 * m_app before its request is sent, the other two wait for the reply. Each of these writes takes a
 * stamp from a counter per page, and a reply is applied only while its stamp is the newest.
 * Dialogs follow m_sheet through present().
 */
#include "work/project_app/project_app_view.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShowEvent>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <QCoroTask>

#include <algorithm>
#include <exception>
#include <functional>
#include <variant>

#include "core/lang.h"
#include "core/markup.h"
#include "kit/capsule_chip.h"
#include "kit/centred_column.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/motion.h"
#include "kit/page_stack.h"
#include "kit/placeholder.h"
#include "kit/project_markdown_view.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/act.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "platform/haptics.h"
#include "kit/spinner.h"
#include "app/files/stored_files.h"
#include "work/project_app/finish_sheet.h"
#include "work/gallery/gallery_home.h"
#include "work/gallery/gallery_model.h"
#include "work/project_app/project_app_page.h"
#include "work/records/project_file_copy.h"
#include "work/project_app/target_sheet.h"
#include "work/project_app/workout_video_sheet.h"

using namespace Qt::StringLiterals;

namespace project_app_view_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

// Takes the place of a slug in the lists of tab keys, so the gallery is selected, stepped to and
// looked up like a page.
const QString galleryKey = u"__gallery"_s;
constexpr int pageColumnLimit = 720;
// A notch of a wheel tilted sideways, or a short sideways swipe on a trackpad.
constexpr int swipeThreshold = 120;
// Sideways wheel events further apart than this belong to separate swipes.
constexpr qint64 swipePause = 300;
constexpr int scrollMillis = 200;

// Told when a fetch succeeds but brings no app, or one with neither pages nor gallery items.
QString noAppText()
{
    return L::t(u"לא נמצאה אפליקציה לפרויקט."_s, u"This project has no app yet."_s,
        u"У проекта пока нет приложения."_s);
}

// Text for which Markup::lean gives no answer counts as left to right.
Qt::LayoutDirection leanDirection(QStringView text)
{
    return Markup::lean(text).value_or(false) ? Qt::RightToLeft : Qt::LeftToRight;
}

// What a failed load puts on screen: nothing for an expired sign-in or a cancelled request, and
// nothing while an app is shown (the app stays); else the service's reason or the lost connection.
} // namespace

// A strip in one colour of the skin, optionally closed by a rule in the line colour.
class Strip : public QWidget
{
public:
    // fill names a member of Skin rather than a colour; paintEvent looks it up in the current skin
    // each time, so a repaint is enough to take on another skin.
    Strip(Tone Skin::*fill, bool rule, QWidget *parent)
        : QWidget(parent)
        , m_fill(fill)
        , m_rule(rule)
    {
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), (Skins::current().*m_fill).resolve());
        // Painted after the fill, in the bottom row of pixels. A child that covered that row would
        // hide it, so TabRow keeps a bottom margin of 1.
        if (m_rule)
            painter.fillRect(QRect(0, height() - 1, width(), 1), Skins::current().line.resolve());
    }

private:
    Tone Skin::*m_fill;
    bool m_rule;
};

// The app's title and subtitle, laid out in the direction the title leans.
class AppHeader : public Strip
{
public:
    explicit AppHeader(QWidget *parent)
        : Strip(&Skin::panel, false, parent)
        , m_title(
              new ClampedText(TextStyle::weighted(TextStyle::title3(), QFont::Bold), &Skin::text, 2, this))
        , m_subtitle(new ClampedText(TextStyle::footnote(), &Skin::dim, 2, this))
    {
        setObjectName(u"project.app.header"_s);
        m_title->setObjectName(u"project.app.title"_s);
        m_subtitle->setObjectName(u"project.app.subtitle"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 10, 16, 8);
        column->setSpacing(3);
        column->addWidget(m_title);
        column->addWidget(m_subtitle);
    }

    void set(const ProjectApp &app)
    {
        m_title->setText(app.title);
        m_subtitle->setText(app.subtitle);
        // Hidden when empty, so that the layout leaves no line and no spacing of 3 under the
        // title.
        m_subtitle->setVisible(!app.subtitle.isEmpty());
        // Written by the service: its own direction, whatever the interface language.
        setLayoutDirection(leanDirection(app.title));
    }

private:
    ClampedText *m_title;
    ClampedText *m_subtitle;
};

// What one chip shows.
struct ChipLook
{
    // A page's slug, or galleryKey.
    QString key;
    QString symbol; // the gallery's; empty for a page
    QString icon; // a page's icon as text; may be empty
    QString title;
    // TabRow::setChips relies on this comparison to keep its chips, so whatever a chip displays
    // has to be a field here.
    bool operator==(const ChipLook &) const = default;
};

// One tab chip. Its checked state is the selection, set by the screen; a click only asks for it.
class Chip : public CapsuleChip
{
public:
    Chip(ChipLook look, QWidget *parent)
        : CapsuleChip({look.symbol, look.icon, look.title, {}}, 5, parent)
        , m_look(look)
    {
        setObjectName(look.key == galleryKey ? u"project.app.gallery"_s : u"project.app.tab."_s + look.key);
        setAccessibleName(look.icon.isEmpty() ? look.title : look.icon + u' ' + look.title);
    }

    const ChipLook &look() const { return m_look; }

private:
    ChipLook m_look;
};

// The sideways row of chips; it keeps the selected chip in the middle.
class TabRow : public Strip
{
public:
    using Pick = std::function<void(const QString &key)>;

    TabRow(Pick pick, QWidget *parent)
        : Strip(&Skin::panel, true, parent)
        , m_pick(std::move(pick))
        , m_scroll(new QScrollArea(this))
        , m_content(new QWidget)
        , m_animation(new QPropertyAnimation(m_scroll->horizontalScrollBar(), "value", this))
    {
        setObjectName(u"project.app.tabs"_s);
        m_scroll->setObjectName(u"project.app.tabs.scroll"_s);
        m_scroll->setFrameShape(QFrame::NoFrame);
        // The bar is out of sight but still holds the range and value of the row; centre() scrolls
        // by setting that value.
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setWidgetResizable(true);
        m_scroll->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_content->setAutoFillBackground(false);
        m_row = new QHBoxLayout(m_content);
        m_row->setContentsMargins(14, 10, 14, 10);
        m_row->setSpacing(6);
        // The stretch has to stay the last item: setChips inserts in front of it, and it takes up
        // spare width so that few chips gather at the leading side.
        m_row->addStretch(1);
        // Hands m_content, made without a parent, over to the scroll area, which deletes it from
        // then on.
        m_scroll->setWidget(m_content);
        auto *frame = new QVBoxLayout(this);
        frame->setContentsMargins(0, 0, 0, 1); // the rule
        frame->setSpacing(0);
        frame->addWidget(m_scroll);
        m_animation->setDuration(scrollMillis);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
    }

    QScrollBar *bar() const { return m_scroll->horizontalScrollBar(); }

    // Either keeps all the chips or makes them all anew. rebuild() comes here after each tick too,
    // and an unchanged list must leave the widgets and the scroll position alone.
    void setChips(const QList<ChipLook> &looks)
    {
        QList<ChipLook> current;
        for (const Chip *chip : std::as_const(m_chips))
            current.append(chip->look());
        if (current == looks)
            return;
        // The chips are deleted at once, so this must not run from inside a chip's own click;
        // select() goes on to follow() and not to rebuild(). Deleting a chip also takes its item
        // out of the layout, which leaves just the stretch.
        qDeleteAll(m_chips);
        m_chips.clear();
        for (const ChipLook &look : looks) {
            auto *chip = new Chip(look, m_content);
            QObject::connect(chip, &QAbstractButton::clicked, this, [this, key = look.key] { m_pick(key); });
            // count() - 1 is the place of the stretch. With the stretch alone the first chip goes
            // to 0, the second to 1, which keeps the order of looks.
            m_row->insertWidget(m_row->count() - 1, chip);
            m_chips.append(chip);
        }
        // The height of the chips plus the margins of 10 above and below, so nothing is left over
        // to scroll vertically.
        const int height = m_row->sizeHint().height();
        m_scroll->setFixedHeight(height);
        m_shown = false; // new chips: centre again without animating
    }

    void select(const QString &key)
    {
        for (Chip *chip : std::as_const(m_chips))
            chip->setChecked(chip->look().key == key);
        m_selected = key;
        // Put off to the event loop, so that chips just added can be laid out first. m_shown is
        // read when the timer fires, not now: after setChips() it is false and the row jumps,
        // otherwise it slides.
        QTimer::singleShot(0, this, [this] { centre(m_shown && !Motion::reduced()); });
    }

    // The scroll value that puts the selected chip in the middle of the row.
    int centredValue() const
    {
        const auto found = std::find_if(m_chips.cbegin(), m_chips.cend(),
            [this](const Chip *chip) { return chip->look().key == m_selected; });
        // With no chip for the selected key the row stays where it is.
        if (found == m_chips.cend())
            return bar()->value();
        // Worked through for a row 1000 wide, a view of 400 and a chip centred at 700: left to
        // right gives 700 - 200 = 500, right to left gives 1000 - 700 - 200 = 100.
        const int middle = (*found)->geometry().center().x();
        const int view = m_scroll->viewport()->width();
        const int span = m_content->width();
        // Right to left, value 0 shows the row's right end and larger values move to the left.
        const int value = layoutDirection() == Qt::RightToLeft ? span - middle - view / 2 : middle - view / 2;
        // A chip near an end cannot reach the middle: centred at 50 in a view of 400 it would need
        // -150 and gets 0. When all the chips fit, the maximum is 0 and so is the result.
        return std::clamp(value, 0, std::max(bar()->maximum(), 0));
    }

protected:
    // The middle moves with the width, so the row is centred again, without animation, once the
    // new sizes have settled.
    void resizeEvent(QResizeEvent *event) override
    {
        Strip::resizeEvent(event);
        QTimer::singleShot(0, this, [this] { centre(false); });
    }
    // centre() does nothing while the row is hidden, so a selection made before then is brought to
    // the middle here.
    void showEvent(QShowEvent *event) override
    {
        Strip::showEvent(event);
        QTimer::singleShot(0, this, [this] { centre(false); });
    }

private:
    void centre(bool animate)
    {
        if (!isVisible())
            return;
        // Carries out a pending layout now; otherwise centredValue() could read old chip positions
        // and an old width.
        m_content->layout()->activate();
        const int target = centredValue();
        // A running animation would go on writing its own values over the new target.
        m_animation->stop();
        if (animate && target != bar()->value()) {
            m_animation->setStartValue(bar()->value());
            m_animation->setEndValue(target);
            m_animation->start();
        } else {
            bar()->setValue(target);
        }
        m_shown = true;
    }

    Pick m_pick;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QHBoxLayout *m_row;
    QPropertyAnimation *m_animation;
    QList<Chip *> m_chips;
    QString m_selected;
    // Whether the row has been centred since its chips were made; until then select() jumps to the
    // chip instead of sliding.
    bool m_shown = false;
};

// The pages under the chips, one shown at a time; a sideways swipe asks for the neighbour.
class Pager : public QStackedWidget
{
public:
    // +1 for the next tab, -1 for the one before, in tab order.
    using Step = std::function<void(int step)>;

    Pager(Step step, ProjectAppView *screen, QWidget *parent)
        : QStackedWidget(parent)
        , m_step(std::move(step))
        , m_screen(screen)
    {
        setObjectName(u"project.app.pager"_s);
    }

    // Null for an unknown key, as value() then returns an empty Slot; show() leaves the current
    // page in place in that case.
    QScrollArea *page(const QString &key) const { return m_pages.value(key).scroll; }

    // The pages for these keys: a page that stays is brought up to date in place, keeping its
    // widgets and scroll position (a tick repaints its cards, nothing more).
    void setPages(const QStringList &keys, const ProjectApp &app, GalleryModel *gallery)
    {
        // Points into app and is used during this call alone; each ProjectAppPage receives its
        // record by value.
        QHash<QString, const ProjectApp::Page *> byKey;
        for (const ProjectApp::Page &page : app.pages)
            byKey.insert(page.slug, &page);
        for (auto it = m_pages.begin(); it != m_pages.end();) {
            const ProjectApp::Page *now = byKey.value(it.key());
            // The gallery has no Page record and no view: it is built on the GalleryModel, which
            // gets its new content in show(), so its widget stays for as long as its key does.
            const bool keep = keys.contains(it.key()) && (it.key() == galleryKey || (now && it->view));
            if (keep) {
                if (it->view)
                    it->view->setPage(*now);
                ++it;
                continue;
            }
            // removeWidget() takes the page out of the stack without deleting it. The deletion
            // waits for the event loop, because a tick made on a page arrives here through
            // toggle() and rebuild() while that page may still be handling its event.
            removeWidget(it->scroll);
            it->scroll->deleteLater();
            it = m_pages.erase(it);
        }
        for (const QString &key : keys) {
            if (m_pages.contains(key))
                continue;
            Slot slot;
            if (key == galleryKey) {
                slot.scroll = verticalScroller(new CentredColumn(
                    new GalleryHome(gallery), GalleryHome::widest, QMargins(16, 20, 16, 20)));
            } else if (const ProjectApp::Page *page = byKey.value(key)) {
                slot.view = new ProjectAppPage(*page, m_screen);
                slot.scroll = verticalScroller(
                    new CentredColumn(slot.view, pageColumnLimit, QMargins(18, 20, 18, 20)));
            } else {
                continue;
            }
            slot.scroll->setObjectName(u"project.app.page."_s + key);
            slot.scroll->viewport()->installEventFilter(this);
            // New pages go to the end of the stack, so its order can differ from that of the tabs.
            // Pages are therefore found by key and not by index.
            addWidget(slot.scroll);
            m_pages.insert(key, slot);
        }
    }

    void show(const QString &key)
    {
        if (QScrollArea *scroll = page(key))
            setCurrentWidget(scroll);
    }

protected:
    // Caught at each page's viewport, before its scroll area: a page never scrolls sideways,
    // while what scrolls sideways inside a page (a wide table) takes its wheel events first.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel && swipe(static_cast<QWheelEvent *>(event)))
            return true;
        return QStackedWidget::eventFilter(watched, event);
    }
    // Gets wheel events sent to the pager itself or passed up by a page. A mostly vertical one is
    // turned down by swipe() and goes to the base class.
    void wheelEvent(QWheelEvent *event) override
    {
        if (!swipe(event))
            QStackedWidget::wheelEvent(event);
    }

private:
    // Takes a wheel event that runs mostly sideways.
    bool swipe(QWheelEvent *event)
    {
        const QPoint delta = event->angleDelta();
        // A tie counts as vertical: a delta of (10, 10) is left to the page's own scrolling.
        if (std::abs(delta.x()) <= std::abs(delta.y()))
            return false;
        event->accept();
        // A swipe starts afresh at the phase that says so, after a pause, or when the timestamp
        // runs backwards. Wheels that report no phase depend on the pause.
        const bool fresh = event->phase() == Qt::ScrollBegin
            || qint64(event->timestamp()) - m_lastWheel > swipePause
            || qint64(event->timestamp()) < m_lastWheel;
        // Updated by each sideways event, including those after the page was turned, so the pause
        // is measured from the last event and a long run of momentum stays one swipe.
        m_lastWheel = qint64(event->timestamp());
        if (fresh) {
            m_travel = 0;
            m_spent = false;
        }
        if (m_spent)
            return true; // one page per swipe, however long its momentum runs
        m_travel += delta.x();
        // Short travel is taken as well, so the page does not react to it. Left to right, three
        // deltas of -50 add up to -50, -100 and -150; the third passes the threshold of 120 and
        // asks for +1, and the rest of the swipe is swallowed.
        if (std::abs(m_travel) < swipeThreshold)
            return true;
        // Fingers moving towards the leading edge bring the next page, mirrored right to left.
        int step = m_travel < 0 ? 1 : -1;
        if (layoutDirection() == Qt::RightToLeft)
            step = -step;
        m_travel = 0;
        m_spent = true;
        m_step(step);
        return true;
    }

    struct Slot
    {
        QScrollArea *scroll = nullptr;
        ProjectAppPage *view = nullptr; // none for the gallery
    };

    Step m_step;
    ProjectAppView *m_screen;
    // The scroll areas belong to the stack as its child widgets; an entry has to go from here
    // together with its widget, as setPages() does.
    QHash<QString, Slot> m_pages;
    // The signed sum of the sideways deltas in the current swipe; going back and forth cancels
    // out.
    int m_travel = 0;
    bool m_spent = false;
    // Far enough back that even a first event with timestamp 0 counts as fresh: 0 - (-301) = 301,
    // which is more than 300.
    qint64 m_lastWheel = -swipePause - 1;
};

} // namespace project_app_view_file

using namespace project_app_view_file;

// Plain pointers to widgets that their Qt parents own. body shows one of loading, failed and
// showing at a time, and the header, tabs and pager lie inside showing.
struct ProjectAppView::Parts
{
    QStackedLayout *body = nullptr;
    QWidget *loading = nullptr;
    QWidget *failed = nullptr;
    Placeholder *placeholder = nullptr;
    QWidget *showing = nullptr;
    AppHeader *header = nullptr;
    TabRow *tabs = nullptr;
    Pager *pager = nullptr;
};

// m_app and m_selection are set before the widgets are made, so the rebuild() at the end can open
// straight on the app. load() is called from showEvent() and not from here.
ProjectAppView::ProjectAppView(qint64 projectId, int startTab, QWidget *parent)
    : QWidget(parent)
    , m_projectId(projectId)
    , m_startTab(startTab)
    , m_act(new Act({}, this))
    , m_gallery(new GalleryModel(projectId, this))
    , m_parts(std::make_unique<Parts>())
    , m_feed(path(projectId))
{
    setObjectName(u"page.project.app."_s + QString::number(projectId));
    setWindowTitle(L::t(u"אפליקציית פרויקט"_s, u"Project App"_s, u"Приложение проекта"_s));

    // Only the memo: an app seen earlier in this run opens at once, with no spinner.
    if (const ProjectAppResponse *reply = m_feed.value(); reply && reply->app)
        m_app = reply->app;
    // The stored copy shows while the service is asked, as the memo does.
    connect(&m_feed, &FeedBase::changed, this, [this] {
        const ProjectAppResponse *reply = m_feed.value();
        // Fills a screen that has no app yet. Once m_app is set, a newer reply waits for settle().
        if (!m_app && reply && reply->app && !tabKeys(*reply->app).isEmpty())
            show(*reply->app);
    });
    connect(&m_feed, &FeedBase::settled, this, &ProjectAppView::settle);
    m_gallery->setGallery(m_app && m_app->gallery ? *m_app->gallery : ProjectGallery());
    if (m_app) {
        if (const QStringList keys = tabKeys(*m_app); !keys.isEmpty())
            m_selection = startKey(keys, m_startTab);
    }

    Parts &p = *m_parts;
    p.body = new QStackedLayout(this);

    p.loading = new QWidget(this);
    auto *loadingBox = new QVBoxLayout(p.loading);
    auto *spinner = new Spinner(
        24, [] { return Skins::current().accent; }, p.loading);
    spinner->setObjectName(u"project.app.loading"_s);
    loadingBox->addWidget(spinner, 0, Qt::AlignCenter);

    p.failed = new QWidget(this);
    auto *failedBox = new QVBoxLayout(p.failed);
    failedBox->setContentsMargins({});
    p.placeholder = new Placeholder(u"exclamationmark.triangle"_s, QString(), QString(), p.failed);
    p.placeholder->setObjectName(u"project.app.failure"_s);
    failedBox->addWidget(p.placeholder);
    failedBox->addStretch(1);

    p.showing = new QWidget(this);
    auto *stack = new QVBoxLayout(p.showing);
    stack->setContentsMargins({});
    stack->setSpacing(0);
    p.header = new AppHeader(p.showing);
    p.tabs = new TabRow([this](const QString &key) { select(key); }, p.showing);
    p.pager = new Pager(
        [this](int step) {
            if (!m_app)
                return;
            const QStringList keys = tabKeys(*m_app);
            // There is no wrapping at the ends: with three tabs and the last one selected, 2 + 1 =
            // 3 is out of range and nothing happens. An unknown selection gives -1, and the check
            // on at keeps -1 + 1 = 0 from opening the first tab.
            const qsizetype at = keys.indexOf(m_selection);
            const qsizetype next = at + step;
            if (at >= 0 && next >= 0 && next < keys.size())
                select(keys.at(next));
        },
        this, p.showing);
    stack->addWidget(p.header);
    stack->addWidget(p.tabs);
    stack->addWidget(p.pager, 1);

    p.body->addWidget(p.loading);
    p.body->addWidget(p.failed);
    p.body->addWidget(p.showing);
    rebuild();
}

// Defined here because destroying m_parts needs the full definition of Parts.
ProjectAppView::~ProjectAppView() = default;

void ProjectAppView::push(QWidget *from, qint64 projectId, int startTab)
{
    // Looked up first, so that no view is created when there is no stack to take it.
    PageStack *stack = PageStack::of(from);
    if (!stack)
        return;
    auto *view = new ProjectAppView(projectId, startTab);
    stack->push(view, view->windowTitle(), u"project-app."_s + QString::number(projectId));
}

QString ProjectAppView::path(qint64 projectId)
{
    return u"webapi/projects/"_s + QString::number(projectId) + u"/app"_s;
}

// The gallery, if it has items, comes before the pages, and startTab counts in this list: 1 means
// the first page when there is a gallery and the second page when there is none.
QStringList ProjectAppView::tabKeys(const ProjectApp &app)
{
    QStringList keys;
    if (app.gallery && !app.gallery->items.isEmpty())
        keys.append(galleryKey);
    for (const ProjectApp::Page &page : app.pages)
        keys.append(page.slug);
    return keys;
}

QString ProjectAppView::startKey(const QStringList &keys, int startTab)
{
    // Must come before the clamp, whose upper bound would be -1 for an empty list. Otherwise a
    // number out of range goes to the nearest tab: with three keys, 5 gives the last and -1 the
    // first.
    if (keys.isEmpty())
        return {};
    return keys.at(std::clamp<qsizetype>(startTab, 0, keys.size() - 1));
}

// A key that is already selected or names no tab changes nothing and sends no signal. follow() is
// enough here, since the content of the pages stays the same.
void ProjectAppView::select(const QString &key)
{
    if (key == m_selection || !m_app || !tabKeys(*m_app).contains(key))
        return;
    m_selection = key;
    follow();
    Q_EMIT changed();
}

// Returns no result: the outcome arrives through the feed's signals, in the constructor's handler
// and in settle().
QCoro::Task<> ProjectAppView::load()
{
    co_await m_feed.load();
}

void ProjectAppView::settle(bool fetched)
{
    if (fetched) {
        // Laid again even when unchanged: it rolls back a tick the service refused.
        const ProjectAppResponse *reply = m_feed.value();
        if (reply && reply->app && !tabKeys(*reply->app).isEmpty()) {
            m_failure.clear();
            show(*reply->app);
            return;
        }
        // An app already on screen stays in m_app, and rebuild() reads m_failure just when there
        // are no tabs, so this text does not cover a shown app.
        m_failure = noAppText();
    } else if (!m_app && !m_feed.failure().isEmpty()) {
        // Once the app shows, a failed reload says nothing over it.
        m_failure = m_feed.failure();
    }
    // If there is neither an app nor a failure text, this leaves the spinner up.
    rebuild();
    Q_EMIT changed();
}

// app is a copy of the feed's reply. toggle() and apply() change m_app in place, and the reply
// must not change with it, since laying it again is what undoes a refused tick.
void ProjectAppView::show(ProjectApp app)
{
    // The model has to be filled before rebuild(), which takes the gallery chip's title from it.
    // An app without a gallery passes an empty one, so the previous items do not linger.
    m_gallery->setGallery(app.gallery ? *app.gallery : ProjectGallery());
    // Taken before app is moved from on the next line.
    const QStringList keys = tabKeys(app);
    m_app = std::move(app);
    // The user's tab survives a reload as long as its key is still there; otherwise the choice
    // falls back to the start tab.
    if (!keys.contains(m_selection) && !keys.isEmpty())
        m_selection = startKey(keys, m_startTab);
    rebuild();
    Q_EMIT changed();
}

void ProjectAppView::setSheet(std::optional<ProjectSheet> sheet)
{
    // Asking for the sheet that is already up must not close it and open it again, which would
    // lose what was typed in it.
    if (sheet == m_sheet)
        return;
    m_sheet = std::move(sheet);
    present();
    Q_EMIT changed();
}

QDialog *ProjectAppView::presented() const
{
    return m_presented.data();
}

void ProjectAppView::present()
{
    if (QDialog *old = m_presented.data()) {
        // m_sheet already holds the next sheet at this point. Closing the old dialog emits
        // finished, whose handler resets m_sheet, so m_presented is cleared and the connection cut
        // first. The deletion that handler would have done follows here instead.
        m_presented = nullptr;
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    if (!m_sheet)
        return;
    QDialog *dialog = sheetDialog(*m_sheet);
    if (!dialog) {
        m_sheet.reset(); // nothing to show: no empty sheet to dismiss
        return;
    }
    m_presented = dialog;
    dialog->setWindowModality(Qt::WindowModal);
    // Reached when the dialog closes by itself. m_sheet is emptied to match; if it kept its value,
    // setSheet() with the same sheet would return as unchanged and the sheet could not be opened a
    // second time.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        dialog->deleteLater();
        if (m_presented != dialog)
            return;
        m_presented = nullptr;
        m_sheet.reset();
        Q_EMIT changed();
    });
    // open() returns at once, so loads and writes carry on behind the sheet; its end is told by
    // finished.
    dialog->open();
}

// Null when the page has no checklist or the target's task has no key in it, and present() then
// drops the sheet. A video is the exception and opens without a checklist.
QDialog *ProjectAppView::sheetDialog(const ProjectSheet &sheet)
{
    const QString slug = sheet.slug();
    const std::optional<ProjectChecklist> list = checklist(slug);
    QPointer self(this);
    if (const auto *watch = std::get_if<ProjectSheet::Watch>(&sheet.kind)) {
        // Without a key there is nothing to tick: done stays an empty action, while isDone() can
        // still fall back on the task's own mark.
        const std::optional<QString> key = list ? list->key(watch->task.ordinal) : std::nullopt;
        std::function<void()> done = [] {};
        if (key) {
            done = [self, slug, key = *key] {
                if (self)
                    self->toggle(slug, key);
            };
        }
        return new WorkoutVideoSheet(watch->task, isDone(slug, watch->task), std::move(done), this);
    }
    if (!list)
        return nullptr;
    if (std::holds_alternative<ProjectSheet::Finish>(sheet.kind)) {
        // What a save that did not succeed left comes back before the saved day's note.
        const QString note = m_unsentNotes.value(slug, list->finished ? list->finished->note : QString());
        return new FinishSheet(
            *list, note,
            [self, slug](const QString &typed) {
                if (self)
                    self->finish(slug, typed);
            },
            this);
    }
    // std::get throws for another kind, so a new kind of sheet needs its own branch above this
    // line.
    const auto &target = std::get<ProjectSheet::Target>(sheet.kind);
    const std::optional<QString> key = list->key(target.task.ordinal);
    if (!key)
        return nullptr;
    // A target not yet saved comes before the saved one, and a task with neither starts from a
    // default Target.
    const ProjectChecklist::Target start
        = unsentTarget(slug, *key).value_or(list->targets.value(*key, ProjectChecklist::Target()));
    return new TargetSheet(
        target.task, list->amounts, start.amount, start.rounds,
        [self, slug, key = *key](qint64 amount, qint64 rounds) {
            if (self)
                self->setTarget(slug, key, amount, rounds);
        },
        this);
}

// Empty when pathSegment() rejects the slug, which callers take as a reason to do nothing. For
// project 7, a slug that becomes the segment legs and the tail check, the result is
// webapi/projects/7/app/legs/check.
QString ProjectAppView::pagePath(qint64 projectId, const QString &slug, const QString &tail)
{
    const std::optional<QString> segment = pathSegment(slug);
    if (!segment)
        return {};
    return path(projectId) + u'/' + *segment + u'/' + tail;
}

// The pointer leads into m_app and is void once show() replaces the app, so look it up again after
// a co_await, as apply() does.
ProjectApp::Page *ProjectAppView::pageOf(const QString &slug)
{
    if (!m_app)
        return nullptr;
    for (ProjectApp::Page &page : m_app->pages) {
        if (page.slug == slug)
            return &page;
    }
    return nullptr;
}

// Returns a copy, so a sheet keeps the values it opened with while m_app changes. An unknown page
// and a page without a checklist both give nullopt.
std::optional<ProjectChecklist> ProjectAppView::checklist(const QString &slug) const
{
    if (!m_app)
        return std::nullopt;
    for (const ProjectApp::Page &page : m_app->pages) {
        if (page.slug == slug)
            return page.checklist;
    }
    return std::nullopt;
}

bool ProjectAppView::isDone(const QString &slug, const ProjectTask &task) const
{
    const std::optional<ProjectChecklist> list = checklist(slug);
    // Without a checklist there is no list of done keys, and the mark carried by the task itself
    // decides.
    return list ? list->isDone(task) : task.marked;
}

// nullopt means that no note is waiting; an empty string means that an emptied note still waits to
// be saved.
std::optional<QString> ProjectAppView::unsentNote(const QString &slug) const
{
    const auto found = m_unsentNotes.constFind(slug);
    if (found == m_unsentNotes.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<ProjectChecklist::Target> ProjectAppView::unsentTarget(
    const QString &slug, const QString &key) const
{
    const auto found = m_unsentTargets.constFind({slug, key});
    if (found == m_unsentTargets.constEnd())
        return std::nullopt;
    return *found;
}

// Ticks, notes and targets of a page share one counter, starting at 1. If a tick gets 4 and a
// target then gets 5, the reply to 4 is ignored even when it comes last, since it may lack the
// newer change.
int ProjectAppView::stampWrite(const QString &slug)
{
    return ++m_writes[slug];
}

bool ProjectAppView::isNewestWrite(const QString &slug, int stamp) const
{
    return m_writes.value(slug) == stamp;
}

void ProjectAppView::toggle(const QString &slug, const QString &key)
{
    // The prefix keeps a tick apart from a target, which m_act runs under the same task key.
    const QString actKey = u"c"_s + key;
    if (m_act->isBusy(actKey))
        return; // a second tap while the first is on its way: no change, no second feedback
    ProjectApp::Page *page = pageOf(slug);
    const QString path = pagePath(m_projectId, slug, u"check"_s);
    // Tested before anything changes, so that a tick with no request behind it does not appear on
    // the page.
    if (!page || !page->checklist || path.isEmpty())
        return;
    ProjectChecklist &list = *page->checklist;
    const QSet<QString> before(list.done.cbegin(), list.done.cend());
    const bool wasDone = before.contains(key);
    // In the order of the keys, so entries that name no task fall away here.
    QStringList done;
    // With keys a, b, c and done holding c and x, ticking a gives a, c: x is not among the keys
    // and is dropped.
    for (const QString &one : std::as_const(list.keys)) {
        if (one == key ? !wasDone : before.contains(one))
            done.append(one);
    }
    list.done = done;
    rebuild();
    Q_EMIT changed();
    // Success is kept for the tick that completes the list: of three tasks, the third one ticked.
    // Taking a tick back plays the light one.
    if (wasDone)
        Haptics::play(Haptics::Kind::Light);
    else if (done.size() == list.keys.size())
        Haptics::play(Haptics::Kind::Success);
    else
        Haptics::play(Haptics::Kind::Medium);

    QJsonObject body;
    body.insert(u"key"_s, key);
    // States the wanted result, not a request to flip whatever the service holds.
    body.insert(u"done"_s, !wasDone);
    const int stamp = stampWrite(slug);
    QPointer self(this);
    m_act->run(actKey, [self, slug, path, body, stamp]() -> QCoro::Task<> {
        if (self)
            co_await self->sendCheck(slug, path, body, stamp);
    });
}

// The parameters are taken by value because the coroutine goes on after its caller's variables may
// be gone; references would dangle after the first co_await.
QCoro::Task<> ProjectAppView::sendCheck(QString slug, QString path, QJsonObject body, int stamp)
{
    QPointer self(this);
    std::shared_ptr<const ProjectChecklistReply> reply;
    // The error is carried out of the handler because co_await is not allowed inside a catch
    // block, and the reload has to be awaited.
    std::exception_ptr error;
    try {
        reply = co_await API::postAs<ProjectChecklistReply>(path, body);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // The service's state comes back first; then the failure is told.
        if (self)
            co_await self->load();
        // Thrown on even if the screen has gone, so the coroutine awaiting this one learns of the
        // failure.
        std::rethrow_exception(error);
    }
    if (self && reply && self->isNewestWrite(slug, stamp))
        self->apply(slug, reply->checklist);
}

// Unlike a tick, this changes nothing on the page before the reply, so a failure needs no
// rollback: the exception leaves sendFinish() before the note is removed.
void ProjectAppView::finish(const QString &slug, const QString &note)
{
    const QString path = pagePath(m_projectId, slug, u"finish"_s);
    if (path.isEmpty())
        return;
    // Kept until a save succeeds, so a failed one loses nothing of what was typed.
    m_unsentNotes.insert(slug, note);
    const int stamp = stampWrite(slug);
    QPointer self(this);
    m_act->run(u"finish"_s + slug, [self, slug, path, note, stamp]() -> QCoro::Task<> {
        if (self)
            co_await self->sendFinish(slug, path, note, stamp);
    });
}

QCoro::Task<> ProjectAppView::sendFinish(QString slug, QString path, QString note, int stamp)
{
    QPointer self(this);
    QJsonObject body;
    body.insert(u"note"_s, note);
    const std::shared_ptr<const ProjectChecklistReply> reply
        = co_await API::postAs<ProjectChecklistReply>(path, body);
    if (!self)
        co_return;
    // A note typed meanwhile (whose save found this one running) stays for the next sheet.
    if (m_unsentNotes.value(slug) == note)
        m_unsentNotes.remove(slug);
    // Tested after the note has been dealt with: a save overtaken by a newer write did succeed, so
    // its note is done with, but its checklist may be out of date.
    if (reply && isNewestWrite(slug, stamp))
        apply(slug, reply->checklist);
    Haptics::play(Haptics::Kind::Success);
}

void ProjectAppView::setTarget(const QString &slug, const QString &key, qint64 amount, qint64 rounds)
{
    const QString path = pagePath(m_projectId, slug, u"target"_s);
    if (path.isEmpty())
        return;
    ProjectChecklist::Target target;
    target.amount = amount;
    target.rounds = rounds;
    // Stays until sendTarget() succeeds; after a failure the next sheet starts from these numbers.
    m_unsentTargets.insert({slug, key}, target);
    const int stamp = stampWrite(slug);
    QPointer self(this);
    m_act->run(u"target"_s + key, [self, slug, key, path, target, stamp]() -> QCoro::Task<> {
        if (self)
            co_await self->sendTarget(slug, key, path, target, stamp);
    });
}

QCoro::Task<> ProjectAppView::sendTarget(
    QString slug, QString key, QString path, ProjectChecklist::Target target, int stamp)
{
    QPointer self(this);
    QJsonObject body;
    body.insert(u"key"_s, key);
    body.insert(u"amount"_s, target.amount);
    body.insert(u"rounds"_s, target.rounds);
    const std::shared_ptr<const ProjectChecklistReply> reply
        = co_await API::postAs<ProjectChecklistReply>(path, body);
    if (!self)
        co_return;
    const std::pair<QString, QString> unsent(slug, key);
    // Removed only if it still equals what was sent. If an amount of 10 went out and 12 was
    // entered meanwhile, 12 stays for the next sheet.
    if (m_unsentTargets.value(unsent) == target)
        m_unsentTargets.remove(unsent);
    if (reply && isNewestWrite(slug, stamp))
        apply(slug, reply->checklist);
}

void ProjectAppView::apply(const QString &slug, const std::optional<ProjectChecklist> &checklist)
{
    if (!checklist)
        return; // an optimistic tick stays as it was
    ProjectApp::Page *page = pageOf(slug);
    // The page may have gone during the request. An equal checklist, such as a reply confirming a
    // tick already on screen, needs no rebuild.
    if (!page || page->checklist == checklist)
        return;
    page->checklist = checklist;
    rebuild();
    Q_EMIT changed();
}

void ProjectAppView::open(const ProjectRow::File &file)
{
    QPointer self(this);
    m_act->run(u"f"_s + QString::number(file.id), [self, file]() -> QCoro::Task<> {
        if (self)
            co_await self->download(file);
    });
}

QCoro::Task<> ProjectAppView::download(ProjectRow::File file)
{
    QPointer self(this);
    // Copied before the first co_await, since the screen may be gone when the folder for the copy
    // is chosen.
    const qint64 project = m_projectId;
    const QByteArray bytes = co_await API::fetch(
        u"webapi/projects/"_s + QString::number(project) + u"/files/"_s + QString::number(file.id));
    // A private folder of its own and a safe name: never a shared, guessable temporary path.
    const QString copy = co_await writeProjectFileCopy(u"project-app"_s, project, file.id, file.name, bytes);
    // An empty path means that the copy could not be written; throwing sends this down the same
    // road as a failed fetch.
    if (copy.isEmpty())
        throw API::Failed(0, projectFileCopyFailed(), QString());
    // From here on members are used, so the screen must still exist; the file has been written
    // either way.
    if (!self)
        co_return;
    m_preview = copy;
    Q_EMIT changed();
    // Only allow-listed types leave the app; a refused one explains itself over the screen.
    StoredFiles::open(this, copy, file.contentType);
}

void ProjectAppView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the screen comes back into view, not when the window is merely restored.
    if (!event->spontaneous())
        QCoro::connect(load(), this, [] {});
}

void ProjectAppView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}

// Reads m_app, m_selection and m_failure and changes none of them. Run again with the same state,
// it keeps the same chips and pages.
void ProjectAppView::rebuild()
{
    Parts &p = *m_parts;
    const QStringList keys = m_app ? tabKeys(*m_app) : QStringList();
    if (keys.isEmpty()) {
        p.placeholder->setTitle(m_failure);
        // Without a failure text the answer is still awaited, so the spinner shows.
        p.body->setCurrentWidget(m_failure.isEmpty() ? p.loading : p.failed);
        return;
    }
    const ProjectApp &app = *m_app;
    p.header->set(app);
    QList<ChipLook> looks;
    for (const QString &key : keys) {
        if (key == galleryKey) {
            looks.append({key, u"square.grid.2x2.fill"_s, QString(), m_gallery->title()});
            continue;
        }
        // Always found, since tabKeys() took the key from this same app; that is why the result is
        // used without a test.
        const auto page = std::find_if(app.pages.cbegin(), app.pages.cend(),
            [&key](const ProjectApp::Page &one) { return one.slug == key; });
        looks.append({key, QString(), page->icon, page->title});
    }
    // Chips and pages must exist before follow() runs, as it can select only what is already
    // there.
    p.tabs->setChips(looks);
    p.pager->setPages(keys, app, m_gallery);
    p.body->setCurrentWidget(p.showing);
    follow();
}

// Moves the chips and the pager together so that they agree on the tab. setChecked() does not emit
// clicked, so this does not lead back into select().
void ProjectAppView::follow()
{
    Parts &p = *m_parts;
    p.tabs->select(m_selection);
    p.pager->show(m_selection);
}
