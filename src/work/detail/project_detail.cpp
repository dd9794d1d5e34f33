/*
 * Builds the page's whole column of blocks once, in the constructor, and from then on only refills
 * it. Data takes one path: the feed signals a change, published() copies a new reply into
 * m_project, and render() hands that row to the header, the text sections and the blocks. Writes
 * run through the page's one Act and end with load(), so their effect comes back along the same
 * path rather than being patched in. Blocks receive a context holding the page, the Act and two
 * callbacks, one to reload and one to finish; these outlast the page only as null pointers that do
 * nothing.
 */
#include "work/detail/project_detail.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

#include "core/lang.h"
#include "core/word.h"
#include "core/plural.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "net/act.h"
#include "net/api.h"
#include "net/screen.h"
#include "work/records/collab_records.h"
#include "work/detail/project_actions.h"
#include "work/project_app/project_app_entry.h"
#include "work/records/project_chat_link.h"
#include "work/files/project_files.h"
#include "work/records/project_formats.h"
#include "work/detail/project_indicators.h"
#include "work/detail/project_knowledge_card.h"
#include "work/detail/project_links.h"
#include "work/detail/project_management.h"
#include "work/detail/project_milestones.h"
#include "work/detail/project_tasks_entry.h"
#include "work/team/project_team_card.h"
#include "work/detail/project_updates.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int detailColumnGap = 12;

QLabel *textLabel(const QFont &font, Tone Skin::*colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(font);
    // Project text is written by people or the service, so a title such as "<b>x</b>" must appear
    // with its brackets and not be read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Tint::text(label, colour);
    return label;
}

// Whether there is a schedule is decided by updateDueInSec; updateDays only supplies the wording.
// With 7 days the English text reads "Checked every 7 days". The Hebrew and English singular forms
// leave the number out, while the Russian one keeps it, since Russian also uses that form for
// numbers such as 21.
QString scheduleLabel(const ProjectRow &project)
{
    if (!project.updateDueInSec)
        return L::t(u"הגדר בדיקה תקופתית"_s, u"Set a check schedule"_s, u"Настроить проверки"_s);
    return Plural::text(project.updateDays, {.one = u"בדיקה כל יום"_s, .other = u"בדיקה כל %1 ימים"_s},
        {.one = u"Checked every day"_s, .other = u"Checked every %1 days"_s},
        {.one = u"Проверка каждый %1 день"_s,
            .few = u"Проверка каждые %1 дня"_s,
            .many = u"Проверка каждые %1 дней"_s});
}

} // namespace

// The feed gets its path from the parameter and not from m_context, whose id is filled in only in
// the body. The context has to be complete before the first block is built, because blocks take
// their copy of it in their constructors.
ProjectDetail::ProjectDetail(qint64 id, Changed changed, QWidget *parent)
    : QWidget(parent)
    , m_changed(std::move(changed))
    , m_act(new Act({}, this))
    , m_feed(path(id))
    , m_screen(new Screen(this))
{
    setObjectName(u"page.project."_s + QString::number(id));
    setWindowTitle(title());
    m_context.id = id;
    m_context.act = m_act;
    m_context.page = this;
    // A write can end after its page has been closed. The QPointer is null by then and the
    // callback returns without touching the page.
    m_context.reload = [self = QPointer(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->load();
    };
    m_context.finish = [self = QPointer(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->finish();
    };

    // Only the memo: a page loaded earlier in this run opens with its content and no spinner.
    m_shownReply = m_feed.value();
    if (m_shownReply)
        m_project = m_shownReply->project;
    // Loading starts as true when the memo held nothing, so the first render already shows it,
    // before showEvent() has started a read.
    m_loading = !m_project;
    connect(&m_feed, &FeedBase::changed, this, &ProjectDetail::published);

    m_screen->setTitle(title());
    m_screen->setRefresh([this] { return load(); });
    m_screen->follow(*m_act);
    const QString jump = qEnvironmentVariable("QV_JUMP");
    if (!jump.isEmpty())
        m_screen->setJump(jump);

    // Made without a parent and given to the screen only once the column is complete.
    m_content = new QWidget;
    m_content->setObjectName(u"project.content"_s);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins({});
    column->setSpacing(detailColumnGap);

    // 1. The header.
    auto *head = new Card(m_content);
    head->setObjectName(u"project.head"_s);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_heading = textLabel(TextStyle::headline(), &Skin::text, head);
    m_heading->setObjectName(u"project.head.title"_s);
    m_status = new Pill(QString(), Tone(), head);
    m_status->setObjectName(u"project.head.status"_s);
    titleRow->addWidget(m_heading, 1);
    titleRow->addWidget(m_status, 0, Qt::AlignTop);
    head->content()->addLayout(titleRow);
    m_summary = textLabel(TextStyle::footnote(), &Skin::dim, head);
    m_summary->setObjectName(u"project.head.summary"_s);
    head->add(m_summary);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(6);
    m_countdown = new Pill(QString(), Skins::current().accent, head);
    m_countdown->setObjectName(u"project.head.countdown"_s);
    // The only pill here with its final text and tone: renderHead() just shows or hides it, while
    // the others are refilled on each render.
    m_stalled = new Pill(L::t(u"תקוע"_s, u"Stalled"_s, u"Застрял"_s), Ink::pink(), head);
    m_stalled->setObjectName(u"project.head.stalled"_s);
    m_sharedBy = new Pill(QString(), Skins::current().accent, head);
    m_sharedBy->setObjectName(u"project.head.sharedBy"_s);
    pills->addWidget(m_countdown);
    pills->addWidget(m_stalled);
    pills->addWidget(m_sharedBy);
    pills->addStretch(1);
    head->content()->addLayout(pills);
    m_schedule = new QToolButton(head);
    m_schedule->setObjectName(u"project.schedule"_s);
    m_schedule->setPopupMode(QToolButton::InstantPopup);
    m_schedule->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_schedule->setAutoRaise(true);
    m_schedule->setFont(TextStyle::caption());
    m_schedule->setIcon(Symbols::icon(u"clock.arrow.circlepath"_s, Skins::current().accent.resolve()));
    m_schedule->setCursor(Qt::PointingHandCursor);
    Tint::text(m_schedule, &Skin::accent);
    auto *menu = new QMenu(m_schedule);
    menu->setObjectName(u"project.schedule.menu"_s);
    // Each action captures its own number, so choosing the entry for 7 calls cadence(7), whatever
    // the menu's order.
    for (const int days : cadences()) {
        QAction *item = menu->addAction(L::t(u"כל "_s, u"Every "_s, u"Каждые "_s) + QString::number(days)
            + L::t(u" ימים"_s, u" days"_s, u" дн."_s));
        item->setObjectName(u"project.schedule."_s + QString::number(days));
        connect(item, &QAction::triggered, this, [this, days] { cadence(days); });
    }
    m_schedule->setMenu(menu);
    head->content()->addWidget(m_schedule, 0, Qt::AlignLeading);
    column->addWidget(head);

    // 2. The way into the project's chat.
    auto *chat = new WholeButton(m_content);
    chat->setObjectName(u"project.chat"_s);
    const QString chatTitle = L::t(u"שיחת הפרויקט"_s, u"Project chat"_s, u"Чат проекта"_s);
    chat->setAccessibleName(chatTitle);
    auto *chatFrame = new QVBoxLayout(chat);
    chatFrame->setContentsMargins({});
    auto *panel = new RoundedPanel([] { return Skins::current().panel; }, 18, chat);
    chatFrame->addWidget(panel);
    auto *chatRow = new QHBoxLayout(panel);
    chatRow->setContentsMargins(14, 12, 14, 12);
    chatRow->setSpacing(12);
    chatRow->addWidget(new SymbolView(
        u"bubble.left.and.bubble.right.fill"_s, 26, [] { return Skins::current().accent; }, panel));
    auto *chatTexts = new QVBoxLayout;
    chatTexts->setSpacing(2);
    QLabel *chatHeading = textLabel(TextStyle::headline(), &Skin::text, panel);
    chatHeading->setText(chatTitle);
    // textLabel() makes its labels selectable by mouse. Here that would take presses on the words
    // for text selection, when they are meant for the button underneath; the line below the
    // heading is treated the same way.
    chatHeading->setTextInteractionFlags(Qt::NoTextInteraction);
    QLabel *chatLine = textLabel(TextStyle::footnote(), &Skin::dim, panel);
    chatLine->setText(L::t(u"ממשיכים מכאן, עם כל ההקשר של הפרויקט."_s,
        u"Continue here with your project context."_s, u"Продолжайте с контекстом этого проекта."_s));
    chatLine->setTextInteractionFlags(Qt::NoTextInteraction);
    chatTexts->addWidget(chatHeading);
    chatTexts->addWidget(chatLine);
    chatRow->addLayout(chatTexts, 1);
    chatRow->addWidget(new SymbolView(
        u"chevron.forward"_s, 14, [] { return Skins::current().faint; }, panel));
    // Reads m_project at the moment of the click, so the chat opens with the title last loaded.
    // Before a first project there is no title to pass, and the click does nothing.
    connect(chat, &QAbstractButton::clicked, this, [this] {
        if (m_project)
            ProjectChatLink::open(this, m_project->id, m_project->title, std::nullopt);
    });
    m_chatLink = chat;
    column->addWidget(chat);

    // 3. The tasks entry, made with the project's title once it is known.
    m_tasksHolder = new QWidget(m_content);
    auto *tasksBox = new QVBoxLayout(m_tasksHolder);
    tasksBox->setContentsMargins({});
    column->addWidget(m_tasksHolder);

    // 4. The project's app: its pages and gallery, or how it comes about.
    m_app = new ProjectAppEntry(id, QString(), std::nullopt, m_content);
    column->addWidget(m_app);

    // 5. Who shares the project and what they know, while it has a team.
    m_team = new ProjectTeamCard(m_context, m_content);
    m_knowledge = new ProjectKnowledgeCard(m_context, m_content);
    column->addWidget(m_team);
    column->addWidget(m_knowledge);
    // 6. Links.
    m_links = new ProjectLinks(m_context, m_content);
    column->addWidget(m_links);

    // 7. Goal.
    m_goal = new ProjectSection(L::t(u"מטרה"_s, u"Goal"_s, u"Цель"_s), u"goal"_s, m_content);
    m_goalText = textLabel(TextStyle::footnote(), &Skin::text, m_goal);
    m_goal->add(m_goalText);
    column->addWidget(m_goal);
    // 8.–13. The blocks of their own.
    m_indicators = new ProjectIndicators(m_context, m_content);
    m_milestones = new ProjectMilestones(m_context, m_content);
    m_files = new ProjectFiles(m_context, m_content);
    m_agent = new ProjectActions(m_context, u"agent"_s, m_content);
    m_user = new ProjectActions(m_context, u"user"_s, m_content);
    m_updates = new ProjectUpdates(m_context, m_content);
    // The order in this array is the order on screen.
    const std::array<QWidget *, 6> blocks {m_indicators, m_milestones, m_files, m_agent, m_user, m_updates};
    for (QWidget *block : blocks)
        column->addWidget(block);
    // 14. Context.
    m_contextBlock = new ProjectSection(L::t(u"רקע"_s, u"Context"_s, u"Контекст"_s), u"context"_s, m_content);
    m_contextText = textLabel(TextStyle::caption(), &Skin::dim, m_contextBlock);
    m_contextBlock->add(m_contextText);
    column->addWidget(m_contextBlock);
    // 15. Management.
    m_manage = new ProjectManagement(m_context, m_content);
    column->addWidget(m_manage);
    // Takes up the spare height, so that a short project keeps its blocks at the top instead of
    // spreading them out.
    column->addStretch(1);

    m_screen->setContent(m_content);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    // This is what enables the button again after a write: the reload inside that write renders
    // while the key is still taken, and only the Act's own signal tells that it is free.
    connect(m_act, &Act::changed, this, [this] { m_schedule->setEnabled(!m_act->isBusy(u"cadence"_s)); });
    // Brings up the remembered project, or hides the empty column, before the page is first seen.
    render();
}

ProjectDetail::~ProjectDetail() = default;

QWidget *ProjectDetail::page(qint64 id, const QString &, Changed changed)
{
    return new ProjectDetail(id, std::move(changed));
}

void ProjectDetail::push(QWidget *from, qint64 id, const QString &title, Changed changed)
{
    PageStack *stack = PageStack::of(from);
    if (!stack)
        return;
    // The page heads itself in its screen's bar; a title in the stack's bar would be a second one.
    stack->push(page(id, title, std::move(changed)), title, u"project."_s + QString::number(id),
        PageStack::Bar::BackOnly);
}

QString ProjectDetail::title()
{
    return L::t(u"פרויקט"_s, u"Project"_s, u"Проект"_s);
}

// The base for reading and writing alike: id 42 gives "webapi/projects/42", and cadence() appends
// "/recalibrate" to it.
QString ProjectDetail::path(qint64 id)
{
    return u"webapi/projects/"_s + QString::number(id);
}

// The list is built on the first call and lives as long as the program, so the reference stays
// valid. Its order is the order of the schedule menu.
const QList<int> &ProjectDetail::cadences()
{
    static const QList<int> days {1, 2, 3, 5, 7, 14};
    return days;
}

// False while nothing is loaded, for a project without a team, and for a role other than exactly
// "member". When it is true, m_project and its team are both set, which renderHead() relies on to
// read the owner's name.
bool ProjectDetail::member() const
{
    return m_project && m_project->team && m_project->team->role == u"member"_s;
}

std::optional<QString> ProjectDetail::failureOf(const std::exception_ptr &error, bool shown)
{
    return Say::failure(error, shown ? Say::Shown::Content : Say::Shown::Nothing);
}

// Returns no data: the reply, the loading state and a failure all reach the page through the
// feed's signal and published().
QCoro::Task<> ProjectDetail::load()
{
    co_await m_feed.load();
}

// Also runs when only the loading state or the failure changed. A reply counts as new by its
// address, not its content, and an absent one never clears m_project, so a failed reload leaves
// the last project on screen with the failure beside it.
void ProjectDetail::published()
{
    if (const ProjectResponse *reply = m_feed.value(); reply && reply != m_shownReply) {
        m_shownReply = reply;
        m_project = reply->project;
    }
    m_failure = m_feed.failure();
    m_loading = m_feed.loading();
    render();
}

// For project 42 and 3 days this posts {"update_days": 3} to "webapi/projects/42/recalibrate". The
// reload is awaited inside the same run, so the "cadence" key stays taken, and the button
// disabled, until the new schedule has been read. A post that throws skips the reload.
void ProjectDetail::cadence(int days)
{
    const QString target = path(m_context.id) + u"/recalibrate"_s;
    // Built outside the coroutine: a braced list inside one trips the compiler.
    QJsonObject body;
    body.insert(u"update_days"_s, days);
    m_act->run(u"cadence"_s, [self = QPointer(this), target, body]() -> QCoro::Task<> {
        co_await API::post(target, body);
        if (self)
            co_await self->load();
    });
}

QCoro::Task<> ProjectDetail::finish()
{
    // Taken before the opener is told, because its callback may do anything, including destroying
    // this page; after that call even reading a member would be invalid.
    QPointer self(this);
    if (m_changed)
        m_changed();
    if (!self)
        co_return;
    // Pops only while this page is on top. If another page has been opened over it meanwhile,
    // pop() would close that one instead.
    if (PageStack *stack = PageStack::of(this); stack && stack->current() == this)
        stack->pop();
}

void ProjectDetail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored,
    // and start no read. The callback is empty because published() handles the result.
    if (!event->spontaneous())
        QCoro::connect(load(), this, [] {});
}

// Redraws everything from the members, so it can be called at any time and repeatedly. Without a
// project only the loading state and the failure are passed on and the column stays hidden.
void ProjectDetail::render()
{
    m_screen->setLoading(m_loading);
    m_screen->setFailure(m_failure);
    m_content->setVisible(m_project.has_value());
    if (!m_project)
        return;
    const ProjectRow &project = *m_project;
    m_context.member = member();
    renderHead(project);

    // Needs the project's title, so it waits for the first render that has one. Later renders find
    // the layout filled and add no second entry.
    if (m_tasksHolder->layout()->count() == 0)
        m_tasksHolder->layout()->addWidget(new ProjectTasksEntry(project.id, project.title, m_tasksHolder));
    // The entry was built with an empty title and no app; both are brought up to date on each
    // render.
    m_app->set(project.id, project.title, project.app);

    m_goalText->setText(project.goal);
    m_goal->setVisible(!project.goal.isEmpty());
    m_contextText->setText(project.context);
    m_contextBlock->setVisible(!project.context.isEmpty());
    const std::array<ProjectBlock *, 10> blocks {m_team, m_knowledge, m_links, m_indicators, m_milestones,
        m_files, m_agent, m_user, m_updates, m_manage};
    for (ProjectBlock *block : blocks)
        block->setProject(project);
    // A member changes nothing of the project: no links card and no management card.
    if (member()) {
        // Has to follow the loop: setProject() may set a block's own visibility, as the indicators
        // do, and would undo an earlier hide.
        m_links->hide();
        m_manage->hide();
    }
}

void ProjectDetail::renderHead(const ProjectRow &project)
{
    m_heading->setText(project.title);
    m_status->setText(Word::of(project.status));
    m_status->setTone(Ink::state(project.status));
    m_status->setVisible(!project.status.isEmpty());
    m_summary->setText(project.summary);
    m_summary->setVisible(!project.summary.isEmpty());
    m_countdown->setText(projectCountdown(project.updateDueInSec));
    // Set on both branches, since the same pill must lose its amber once a check is no longer
    // overdue.
    m_countdown->setTone(project.updateOverdue ? Ink::amber() : Skins::current().accent);
    m_stalled->setVisible(project.stalled);
    // The two sides exclude each other: a member sees who shares the project and no schedule
    // button, everyone else the button and no such pill.
    const bool shared = member();
    m_sharedBy->setVisible(shared);
    if (shared)
        m_sharedBy->setText(Collab::sharedBy(project.team->ownerName()));
    m_schedule->setVisible(!shared);
    m_schedule->setText(scheduleLabel(project));
    // Checked again here because a render can arrive in the middle of a schedule write.
    m_schedule->setEnabled(!m_act->isBusy(u"cadence"_s));
}
