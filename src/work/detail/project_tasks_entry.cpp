/*
 * Draws a clickable card that sums up a project's tasks and opens their list. A feed scoped to the
 * project supplies the page, and its changed signal leads to render(), which fills the summary,
 * the optional step line and the accessible name. Showing the card starts the feed; hiding or
 * destroying it stops the watching. The two static functions need nothing but the page: one words
 * the counts, the other picks the run whose steps are shown. A change of look also runs render(),
 * since it may bring another language.
 */
#include "work/detail/project_tasks_entry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/chat_scope.h"
#include "core/lang.h"
#include "core/plural.h"
#include "kit/ink.h"
#include "kit/look_store.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/soft_shadow.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "work/tasks/step_views.h"
#include "work/tasks/tasks_view.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double entryPollEvery = 10;
// Shared by the painted card and its shadow, so that their corners match.
constexpr qreal radius = 16;
constexpr int symbolSide = 24;
constexpr int tasksChevronSide = 14;

QLabel *textLine(const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // The label lets the mouse through, so a click on the words is a click on the card.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

ProjectTasksEntry::ProjectTasksEntry(qint64 projectId, QString title, QWidget *parent)
    : QAbstractButton(parent)
    , m_projectId(projectId)
    , m_title(std::move(title))
    , m_feed(ChatScope {projectId}.path(u"webapi/tasks"_s), entryPollEvery)
    , m_heading(textLine(TextStyle::headline(), this))
    , m_summary(textLine(TextStyle::footnote(), this))
    , m_steps(new TaskStepsLine(0, 0, {}, true, this))
{
    setObjectName(u"project.tasks"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_summary->setObjectName(u"project.tasks.summary"_s);
    Tint::text(m_summary, &Skin::dim);
    m_steps->setObjectName(u"project.tasks.steps"_s);
    m_steps->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The step line is built with 0 of 0 steps and stays hidden until render() finds a run to fill
    // it.
    m_steps->hide();

    auto *icon = new SymbolView(
        u"checklist"_s, symbolSide, [] { return Skins::current().accent; }, this);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *chevron = new SymbolView(
        u"chevron.forward"_s, tasksChevronSide, [] { return Skins::current().faint; }, this);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *column = new QVBoxLayout;
    column->setContentsMargins({});
    column->setSpacing(3);
    column->addWidget(m_heading);
    column->addWidget(m_summary);
    column->addWidget(m_steps, 0, Qt::AlignLeading);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addLayout(column, 1);
    row->addWidget(chevron, 0, Qt::AlignVCenter);

    connect(this, &QAbstractButton::clicked, this, &ProjectTasksEntry::open);
    connect(&m_feed, &FeedBase::changed, this, &ProjectTasksEntry::render);
    // The entry is a card of its own: it casts the page's card shadow (by day; Ink.lift is clear
    // by night).
    auto *shadow = SoftShadow::cast(this, {20, {0, 3}, radius, [] { return Ink::lift().resolve(); }});
    connect(&LookStore::shared(), &LookStore::changed, this, [this, shadow] {
        shadow->restyle();
        render(); // the language may have changed
    });
    render(); // the memo may already hold a page
}

// Once this destructor is done, a hide event can no longer reach the hideEvent() of this class, so
// the feed is stopped here as well.
ProjectTasksEntry::~ProjectTasksEntry()
{
    m_feed.stopWatching();
}

QString ProjectTasksEntry::summaryOf(const TasksFeed *page)
{
    // A null page means nothing has been loaded yet, which is told apart from a loaded page with
    // no tasks.
    if (!page)
        return L::t(u"טוען…"_s, u"Loading…"_s, u"Загрузка…"_s);
    const TasksFeed::Stats &stats = page->stats;
    if (stats.total == 0)
        return L::t(u"אין משימות עדיין."_s, u"No tasks yet."_s, u"Задач пока нет."_s);
    // Counts decode as whole numbers within ±2^53, so their sum cannot overflow.
    const qint64 active = stats.running + stats.queued;
    const QString t = QString::number(stats.total);
    // The noun has to agree with the total, so this line goes through Plural::text, with three
    // forms for Russian. A total of 5 with nothing running or queued reads "5 tasks, none running"
    // in English.
    if (active <= 0)
        return Plural::text(stats.total,
            {.one = u"משימה אחת, אין פעילות כרגע"_s, .other = u"%1 משימות, אין פעילות כרגע"_s},
            {.one = u"%1 task, none running"_s, .other = u"%1 tasks, none running"_s},
            {.one = u"%1 задача, сейчас ни одной"_s,
                .few = u"%1 задачи, сейчас ни одной"_s,
                .many = u"%1 задач, сейчас ни одной"_s});
    const QString a = QString::number(active);
    // Queued tasks count as active: 2 running and 1 queued out of 7 read "3 active · 7 in all".
    return L::t(a + u" פעילות · "_s + t + u" בסך הכול"_s, a + u" active · "_s + t + u" in all"_s,
        a + u" активных · всего "_s + t);
}

std::optional<Run> ProjectTasksEntry::currentOf(const TasksFeed &page)
{
    for (const Run &run : page.tasks) {
        const bool working
            = run.state == u"running"_s || run.state == u"queued"_s || run.state == u"starting"_s;
        // The tracker may be absent, and so may its total. Both are tested before the total is
        // read, and a total of 0 is passed over. render() relies on this when it dereferences the
        // two without a test of its own.
        if (working && run.tracker && run.tracker->total && *run.tracker->total > 0)
            return run;
    }
    return std::nullopt;
}

void ProjectTasksEntry::render()
{
    const TasksFeed *page = m_feed.value();
    const QString heading = L::t(u"משימות הפרויקט"_s, u"Project tasks"_s, u"Задачи проекта"_s);
    const QString summary = summaryOf(page);
    m_heading->setText(heading);
    m_summary->setText(summary);
    QString spoken = heading + u", "_s + summary;
    const std::optional<Run> current = page ? currentOf(*page) : std::nullopt;
    if (current) {
        // The reference points into current, a local copy of the run, so it stays valid to the end
        // of this block.
        const Run::Tracker &tracker = *current->tracker;
        // A missing done count is shown as 0 steps done, and a missing current step as an empty
        // name.
        const qint64 done = tracker.done.value_or(0);
        const QString step = tracker.current.value_or(QString());
        m_steps->set(done, *tracker.total, step, true);
        // The card is one button with one accessible name, so the step line's words are joined to
        // the heading and the summary.
        spoken += u", "_s + TaskStepsLine::label(done, *tracker.total, step, true);
    }
    // When no run qualifies, the step line keeps its old values and is just hidden; the next run
    // that does qualifies overwrites them first.
    m_steps->setVisible(current.has_value());
    setAccessibleName(spoken);
    // The step line coming or going changes the card's height. The vertical size policy is Fixed,
    // so the height follows sizeHint(), and the parent layout has to be told to ask again.
    updateGeometry();
}

QSize ProjectTasksEntry::sizeHint() const
{
    // The hint comes from the row layout, so it follows the lines now visible; while no layout is
    // set, the base class answers.
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

QSize ProjectTasksEntry::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

void ProjectTasksEntry::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline sits half a pixel inside the widget, so a pen 1 wide covers 0 to 1 at the edge
    // and is not cut off.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(outline, radius, radius);
    painter.fillPath(path, skin.panel.resolve());
    // Focus reached by the keyboard rings the card in the accent; otherwise the page's card edge.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        painter.setPen(QPen(skin.accent.resolve(), 2));
    else
        painter.setPen(QPen(skin.line.resolve(), 1));
    painter.drawPath(path);
}

void ProjectTasksEntry::follow()
{
    // Qt marks a widget visible before it delivers the show event, so a call from showEvent() goes
    // on to start().
    if (!isVisible()) {
        m_feed.stopWatching();
        return;
    }
    m_feed.start();
}

void ProjectTasksEntry::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    follow();
}

void ProjectTasksEntry::hideEvent(QHideEvent *event)
{
    // Minimizing the window also delivers a hide event while isVisible() stays true, so the feed
    // is stopped directly here; follow() would start it again.
    m_feed.stopWatching();
    QAbstractButton::hideEvent(event);
}

void ProjectTasksEntry::open()
{
    PageStack *stack = PageStack::of(this);
    // With no page stack around the card there is nowhere to push the list, and the click does
    // nothing.
    if (!stack)
        return;
    // The list gets the same scope as the feed, so it covers the project counted on the card. For
    // project 7 the page is pushed as "project-tasks.7".
    const ChatScope scope {m_projectId};
    // The tasks screen heads itself; the stack's bar over it carries only the way back.
    stack->push(new TasksView(scope, m_title), TasksView::title(scope),
        u"project-tasks."_s + QString::number(m_projectId), PageStack::Bar::BackOnly);
}
