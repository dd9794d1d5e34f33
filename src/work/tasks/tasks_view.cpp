/*
 * Builds the tasks page and keeps it in step with a polled feed. A change of the feed and a pick
 * in the filter both lead to render(), which takes the feed's current page and derives the counts,
 * the rows and the empty notice from it. Showing the page and switching the application's state go
 * through follow(), which polls only while the page is visible and the application active.
 * Pressing a row pushes its detail page, and in a project the continue action leads to the
 * project's chat.
 */
#include "work/tasks/tasks_view.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <QCoroTask>

#include <functional>

#include "core/lang.h"
#include "kit/rounded_panel.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/screen.h"
#include "app/segmented_picker.h"
#include "work/tasks/run_row.h"
#include "work/tasks/task_analytics_card.h"
#include "work/tasks/task_detail.h"
#include "work/tasks/waiting_approvals.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double pollEvery = 3;
constexpr int sectionGap = 12;
constexpr int tileGap = 8;

// One count over its label on the skin's panel, in the count's own colour.
class CountTile final : public RoundedPanel
{
public:
    CountTile(const QString &id, const QString &label, std::function<Tone()> tone, QWidget *parent)
        : RoundedPanel([] { return Skins::current().panel; }, 12, parent)
        , count(new QLabel(u"0"_s, this))
    {
        setObjectName(u"tasks.tile."_s + id);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(4, 10, 4, 10);
        column->setSpacing(2);
        // Built from the tile's own object name, which therefore has to be set first:
        // "tasks.tile.running" gives "tasks.tile.running.count".
        count->setObjectName(objectName() + u".count"_s);
        count->setFont(TextStyle::weighted(TextStyle::title3(), QFont::Bold));
        count->setAlignment(Qt::AlignCenter);
        Tint::text(count, std::move(tone));
        auto *name = new QLabel(label, this);
        name->setFont(TextStyle::caption2());
        name->setAlignment(Qt::AlignCenter);
        name->setTextFormat(Qt::PlainText);
        Tint::text(name, &Skin::dim);
        column->addWidget(count);
        column->addWidget(name);
    }

    // Owned by the tile as its child; the page keeps this pointer to update the number.
    QLabel *count;
};

// The runs a filter keeps, by address: the list's rows point into the page.
QList<const Run *> kept(const QList<Run> &tasks, const QString &filter)
{
    // The pointers hold only as long as `tasks` lives and is not changed, so a caller keeps the
    // list alive or copies the runs out. The order of `tasks` is kept.
    QList<const Run *> rows;
    rows.reserve(tasks.size());
    if (filter == u"active"_s) {
        for (const Run &run : tasks) {
            if (run.state == u"running"_s || run.state == u"queued"_s || run.state == u"starting"_s)
                rows.append(&run);
        }
    } else if (filter == u"attention"_s) {
        for (const Run &run : tasks) {
            if (run.attention)
                rows.append(&run);
        }
    } else {
        for (const Run &run : tasks)
            rows.append(&run);
    }
    return rows;
}

} // namespace

// The feed's path is built from m_scope, since the parameter has been moved from by then; m_scope
// must stay declared before m_feed. The picker and the empty notice start without a parent and get
// one when they join the column.
TasksView::TasksView(ChatScope scope, QString projectTitle, QWidget *parent)
    : QWidget(parent)
    , m_scope(std::move(scope))
    , m_projectTitle(std::move(projectTitle))
    , m_feed(m_scope.path(u"webapi/tasks"_s), pollEvery)
    , m_active(QGuiApplication::applicationState() == Qt::ApplicationActive)
    , m_screen(new Screen(this))
    , m_picker(new SegmentedPicker(
          {{u"active"_s, L::t(u"פעיל"_s, u"Active"_s)}, {u"attention"_s, L::t(u"תשומת לב"_s, u"Attention"_s)},
              {u"all"_s, L::t(u"הכול"_s, u"All"_s)}},
          u"tasks.filter"_s))
    , m_empty(new Placeholder(u"tray"_s, L::t(u"אין משימות כאן."_s, u"Nothing here."_s), QString()))
    , m_model(new RunListModel(this))
{
    setObjectName(u"tasks.page"_s);
    const QString heading = title(m_scope);
    setWindowTitle(heading);
    m_screen->setTitle(heading);
    // The last good page stays under a failed reload with the failure above it, a lost connection
    // included; with no page yet the failure takes its place.
    m_feed.setKeepsContentOnFailure(true);
    m_screen->setRefresh([this] { return m_feed.load(); });
    m_screen->follow(m_feed);

    auto *content = new QWidget;
    content->setObjectName(u"tasks.content"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(sectionGap);

    // The approvals waiting for the owner go first, in the main scope only.
    if (!m_scope.projectID)
        column->addWidget(new WaitingApprovals(content));

    auto *tiles = new QHBoxLayout;
    tiles->setContentsMargins({});
    tiles->setSpacing(tileGap);
    const auto accent = [] { return Skins::current().accent; };
    // The order of these rows is the order of m_counts, and render() fills the labels by position.
    // A tile added or moved here needs the same change in its `counts` array.
    const struct
    {
        QString id;
        QString label;
        std::function<Tone()> tone;
    } tileRows[] {
        {u"running"_s, L::t(u"רץ"_s, u"Running"_s), [] { return Ink::green(); }},
        {u"queued"_s, L::t(u"בתור"_s, u"Queued"_s), [] { return Ink::amber(); }},
        {u"attention"_s, L::t(u"תשומת לב"_s, u"Attention"_s), [] { return Ink::pink(); }},
        {u"total"_s, L::t(u"הכול"_s, u"Total"_s), accent},
    };
    for (const auto &row : tileRows) {
        auto *tile = new CountTile(row.id, row.label, row.tone, content);
        m_counts.append(tile->count);
        tiles->addWidget(tile, 1, Qt::AlignVCenter);
    }
    column->addLayout(tiles);

    column->addWidget(new TaskAnalyticsCard(m_scope, content));

    m_picker->setValue(m_filter);
    connect(m_picker, &SegmentedPicker::picked, this, [this](const QString &value) {
        m_filter = value;
        render();
    });
    column->addWidget(m_picker);

    m_empty->setObjectName(u"tasks.empty"_s);
    column->addWidget(m_empty);

    // Stays empty in the main scope; only a project's list is given this page's own handler.
    RunLink::Continue onContinue;
    if (m_scope.projectID)
        onContinue = [this](const Run &run) { continueInProject(run); };
    m_list = new RunList(m_model, onContinue, content);
    m_list->setObjectName(u"tasks.list"_s);
    connect(m_list, &RunList::opened, this, &TasksView::open);
    column->addWidget(m_list);

    m_screen->setContent(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_screen);

    connect(&m_feed, &FeedBase::changed, this, &TasksView::render);
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // With `this` as the context the connection ends with the page, so the handler never runs
        // on a destroyed one.
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            m_active = state == Qt::ApplicationActive;
            follow();
        });
    }
    render(); // the memo may already hold a page
}

TasksView::~TasksView()
{
    // Needed besides hideEvent(): once QWidget's destructor runs, this class's override can no
    // longer be called.
    m_feed.stopWatching();
}

QList<Run> TasksView::shown(const QList<Run> &tasks, const QString &filter)
{
    QList<Run> shown;
    const QList<const Run *> rows = kept(tasks, filter);
    shown.reserve(rows.size());
    // Copies each run, so the result outlives the list it was picked from, unlike the pointers of
    // kept().
    for (const Run *run : rows)
        shown.append(*run);
    return shown;
}

QString TasksView::title(const ChatScope &scope)
{
    return scope.projectID ? L::t(u"משימות הפרויקט"_s, u"Project tasks"_s, u"Задачи проекта"_s)
                           : L::t(u"משימות"_s, u"Tasks"_s);
}

std::optional<ProjectChatLink::Continuing> TasksView::continuing(const Run &run)
{
    if (!run.number || *run.number < 1)
        return std::nullopt;
    return ProjectChatLink::Continuing {*run.number, run.title};
}

void TasksView::render()
{
    // The cast fits because m_feed is a Feed of TasksFeed. The shared pointer also holds the page
    // for the whole of this call, which the row pointers below rely on.
    const auto page = std::static_pointer_cast<const TasksFeed>(m_feed.erased());
    // An earlier page is worth keeping under a failure; before the first one there is nothing to
    // keep, so this is set anew at each render.
    m_screen->setKeepsContentOnFailure(page != nullptr);
    // Without a page the tiles show the counts of a default Stats, and the list below is empty.
    const TasksFeed::Stats stats = page ? page->stats : TasksFeed::Stats {};
    const qint64 counts[] {stats.running, stats.queued, stats.attention, stats.total};
    for (qsizetype i = 0; i < m_counts.size(); ++i)
        m_counts[i]->setText(QString::number(counts[i]));
    QList<const Run *> rows = page ? kept(page->tasks, m_filter) : QList<const Run *> {};
    // Read before the rows are moved into the model.
    const bool empty = rows.isEmpty();
    // The page is handed over with the rows because they point into its tasks and must not outlast
    // it.
    m_model->setRuns(page, std::move(rows));
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
}

// A page shown while the application is in the background does not poll; the state change calls
// this again when the application becomes active.
void TasksView::follow()
{
    if (!isVisible() || !m_active) {
        m_feed.stopWatching();
        return;
    }
    m_feed.start();
}

void TasksView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt marks the widget visible before it sends the show event, so follow() already sees it as
    // shown.
    follow();
}

void TasksView::hideEvent(QHideEvent *event)
{
    // Stops directly instead of asking follow(): a minimised window gets a hide event while
    // isVisible() stays true, and follow() would go on polling.
    m_feed.stopWatching();
    QWidget::hideEvent(event);
}

void TasksView::open(const QString &id)
{
    // Outside a page stack there is nowhere to push the detail page, and the press does nothing.
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    stack->push(new TaskDetail(id, m_scope, m_projectTitle), TaskDetail::title(), u"task"_s);
}

void TasksView::continueInProject(const Run &run)
{
    // A run numbered 0 or without a number gives no task, so its continue action ends here; the
    // second check covers the dereference of projectID below.
    const auto task = continuing(run);
    if (!task || !m_scope.projectID)
        return;
    ProjectChatLink::open(this, *m_scope.projectID, m_projectTitle, task);
}
