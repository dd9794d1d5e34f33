/*
 * Builds the projects page: a workspace picker with the new-project button, the invitations, the
 * active projects and a collapsible archive, all drawn from one polled feed. When the feed
 * changes, render() filters the held page by the chosen workspace and hands the row lists pointers
 * into it, so that page has to live as long as its rows. User actions flow the other way: menus,
 * dialogs, the draft sheet and invitation answers do their work and then load the feed again.
 * Showing the page restores the stored workspace, then takes a pending jump, then starts the feed;
 * hiding it stops the feed. Work that may finish after the page is gone holds it through a
 * QPointer and tests that first.
 */
#include "work/projects/projects_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

#include "core/defaults.h"
#include "kit/lazy_column.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "net/screen.h"
#include "net/session_link.h"
#include "kit/title_bar.h"
#include "app/placeholder_page.h"
#include "work/projects/project_card.h"
#include "work/detail/project_detail.h"
#include "work/projects/project_draft_sheet.h"
#include "work/projects/project_favorites.h"
#include "work/projects/project_inbox.h"
#include "work/projects/project_notifications_view.h"
#include "work/detail/project_deletion_dialog.h"
#include "work/team/project_invite_card.h"
#include "work/detail/project_manage.h"
#include "work/projects/project_rows.h"
#include "work/detail/project_workspace_picker.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double projectsPollEvery = 30;
constexpr int projectsSectionGap = 12;
// The least height of the archive header, applied to both of its size hints.
constexpr int headerHeight = 44;
// An invitation card's height before any card has been measured at the page's width.
constexpr int inviteFirstGuess = 150;

// Gives just the starting state of the archive section; clicks on its header change it afterwards.
bool archivedAtStart()
{
    // Only exactly "1": automated runs set it, and a stray value must not open the section.
    return qEnvironmentVariable("QV_ARCHIVED") == u"1"_s;
}

// The layout installs itself on the parent, and a widget takes one layout, so call this once per
// widget.
QVBoxLayout *column(QWidget *parent)
{
    auto *box = new QVBoxLayout(parent);
    box->setContentsMargins({});
    box->setSpacing(projectsSectionGap);
    return box;
}

} // namespace

// ---- the jump request

ProjectJump &ProjectJump::shared()
{
    // Made on first use and never deleted, so it outlives the pages connected to its signal.
    static ProjectJump *jump = new ProjectJump;
    return *jump;
}

// An equal value emits nothing, so clearing a request that is already clear stays silent. Clearing
// a pending one does emit, which takeJump() has to allow for.
void ProjectJump::setWorkspace(std::optional<qint64> workspace)
{
    if (m_workspace == workspace)
        return;
    m_workspace = workspace;
    Q_EMIT changed();
}

void ProjectJump::setProject(std::optional<qint64> project)
{
    if (m_project == project)
        return;
    m_project = project;
    Q_EMIT changed();
}

// ---- the header of the archived section

class ProjectsView::ArchivedHeader final : public QAbstractButton
{
public:
    explicit ArchivedHeader(QWidget *parent)
        : QAbstractButton(parent)
        , m_label(new QLabel(this))
        , m_chevron(new SymbolView(
              u"chevron.forward"_s, 12, [] { return Skins::current().faint; }, this))
    {
        setObjectName(u"project.archived.section"_s);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(headerHeight);
        // The fixed vertical policy makes the height follow sizeHint(), which is at least 44.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 0, 4, 0);
        row->setSpacing(6);
        auto *box = new SymbolView(
            u"archivebox"_s, 15, [] { return Skins::current().dim; }, this);
        row->addWidget(box);
        m_label->setFont(TextStyle::weighted(TextStyle::footnote(), QFont::Medium));
        m_label->setTextFormat(Qt::PlainText);
        Tint::text(m_label, &Skin::dim);
        row->addWidget(m_label);
        row->addStretch(1);
        row->addWidget(m_chevron);
    }

    // Sets the content and not the visibility: this name hides QWidget::show(), so callers use
    // setVisible() for that. With a count of 3 the English text is "Archived (3)".
    void show(qsizetype count, bool expanded)
    {
        const QString text
            = L::t(u"ארכיון"_s, u"Archived"_s, u"Архив"_s) + u" ("_s + QString::number(count) + u")"_s;
        m_label->setText(text);
        setAccessibleName(text);
        m_chevron->setName(expanded ? u"chevron.down"_s : u"chevron.forward"_s);
    }

    // Raises the height and leaves the width to the layout: a layout asking for 120 by 20 gives
    // 120 by 44.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo({0, headerHeight}); }
    QSize minimumSizeHint() const override { return layout()->minimumSize().expandedTo({0, headerHeight}); }

protected:
    // QAbstractButton leaves painting pure virtual, so a body is required; the child label and
    // symbols paint themselves.
    void paintEvent(QPaintEvent *) override { }

private:
    QLabel *m_label;
    SymbolView *m_chevron;
};

// ---- the bell of unread project messages

// The bell with the number of projects whose chats hold unread messages; it leads to "Project
// messages".
class ProjectsView::Bell final : public QAbstractButton
{
public:
    Bell(ProjectInbox &inbox, QWidget *parent)
        : QAbstractButton(parent)
        , m_inbox(inbox)
        , m_symbol(new SymbolView(
              u"bell"_s, 20, [] { return Skins::current().accent; }, this))
        , m_count(new QLabel(this))
    {
        setObjectName(u"project.notifications"_s);
        setAccessibleName(ProjectNotificationsView::title());
        // Reads back the name set just above, so the two lines keep their order.
        setToolTip(accessibleName());
        setCursor(Qt::PointingHandCursor);
        m_count->setFont(TextStyle::weighted(TextStyle::caption(), QFont::Bold));
        Tint::text(m_count, &Skin::accent);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(6, 0, 6, 0);
        row->setSpacing(4);
        row->addWidget(m_symbol, 0, Qt::AlignVCenter);
        row->addWidget(m_count, 0, Qt::AlignVCenter);
        connect(&inbox, &ProjectInbox::changed, this, &Bell::render);
        // The signal reports later changes alone; this call draws the count the inbox already has.
        render();
    }

    QSize sizeHint() const override { return layout()->sizeHint().expandedTo({44, 44}); }
    // The minimum equals the hint, so a tight bar does not squeeze the count out of view.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override { }

private:
    // At zero the plain bell stands without a number, while the spoken description still says 0.
    void render()
    {
        const int unread = m_inbox.unreadCount();
        m_symbol->setName(unread > 0 ? u"bell.badge.fill"_s : u"bell"_s);
        m_count->setText(unread > 0 ? QString::number(unread) : QString());
        m_count->setVisible(unread > 0);
        setAccessibleDescription(QString::number(unread));
        // The number's width and visibility change the size hint, which the surrounding layout has
        // to ask for again.
        updateGeometry();
    }

    // Held by reference, so the inbox must outlive the bell.
    ProjectInbox &m_inbox;
    SymbolView *m_symbol;
    QLabel *m_count;
};

// ---- the invitations

// The invitation cards, for a list of any length: only the cards in or near the visible part of
// the page exist. A card that is answering keeps its state while its invitation stays in sight;
// a row set aside lets its card go at once, so no card of an invitation out of sight lingers.
class ProjectsView::InviteRows final : public LazyColumn
{
public:
    InviteRows(ProjectInviteCard::Done done, QWidget *parent)
        : LazyColumn(parent)
        , m_done(std::move(done))
    {
        setSpacing(projectsSectionGap);
        setFirstGuess(inviteFirstGuess);
    }

    // The versions take the new list before the reload, because rowHash() answers from them. They
    // are keyed by the same id string that rowKey() returns, or the lookup would miss.
    void setInvites(const QList<ProjectInvite> &invites)
    {
        m_invites = invites;
        m_versions.take(m_invites, [](const ProjectInvite &invite) { return QString::number(invite.id); });
        reload();
    }

protected:
    int rowCount() const override { return int(m_invites.size()); }
    QString rowKey(int row) const override { return QString::number(m_invites[row].id); }
    size_t rowHash(int row) const override { return m_versions.hash(rowKey(row)); }

    QWidget *fillRow(int row, QWidget *reused) override
    {
        const ProjectInvite &invite = m_invites[row];
        // The cast holds because every row widget this list makes is a Holder; null means there is
        // none to reuse.
        auto *holder = static_cast<Holder *>(reused);
        if (!holder)
            holder = new Holder(this);
        const QString name = u"project.invite.row."_s + QString::number(invite.id);
        // Named before the card is made: an empty name is the Holder's sign to drop its card, and
        // a spare arrives without a name.
        if (holder->objectName() != name)
            holder->setObjectName(name);
        holder->showInvite(invite, m_done);
        return holder;
    }

private:
    // One row: the card of the invitation it shows, made again only for another invitation.
    class Holder final : public QWidget
    {
    public:
        explicit Holder(QWidget *parent)
            : QWidget(parent)
            , m_box(new QVBoxLayout(this))
        {
            m_box->setContentsMargins({});
            // Set aside, the row carries no name and no card.
            connect(this, &QObject::objectNameChanged, this, [this](const QString &name) {
                if (name.isEmpty())
                    drop();
            });
        }

        void showInvite(const ProjectInvite &invite, const ProjectInviteCard::Done &done)
        {
            // An equal invitation keeps its card and whatever state that card holds. For a
            // different one the old card goes first, so the layout never holds two.
            if (m_card && m_card->invite() == invite)
                return;
            drop();
            m_card = new ProjectInviteCard(invite, done, this);
            m_box->addWidget(m_card);
        }

    private:
        void drop()
        {
            if (!m_card)
                return;
            // Its answer may still be finishing: the card goes once control is back in the loop.
            m_box->removeWidget(m_card);
            // Until the deferred deletion runs the card is still a child of this row, and it would
            // stay on screen outside the layout.
            m_card->hide();
            m_card->deleteLater();
            // Cleared at once, so a second drop() does nothing and showInvite() cannot mistake the
            // outgoing card for the current one.
            m_card = nullptr;
        }

        QVBoxLayout *m_box;
        QPointer<ProjectInviteCard> m_card;
    };

    // Copied into the list because cards are made later, as rows come into sight.
    ProjectInviteCard::Done m_done;
    QList<ProjectInvite> m_invites;
    RowVersions<ProjectInvite> m_versions;
};

// ---- the page

ProjectsView::ProjectsView(QWidget *parent)
    : QWidget(parent)
    , m_feed(u"webapi/projects"_s, projectsPollEvery)
    , m_act(new Act({}, this))
    , m_showArchived(archivedAtStart())
    , m_screen(new Screen(this))
{
    setObjectName(u"projects.page"_s);
    setWindowTitle(title());
    m_screen->setTitle(title());
    // Refreshing by hand loads the same feed that the polling uses, so both end in render().
    m_screen->setRefresh([this] { return m_feed.load(); });
    m_screen->follow(m_feed);
    m_screen->follow(*m_act);
    m_screen->bar()->addLeading(new FavoriteProjectsLink(m_screen->bar()));
    m_bell = new Bell(ProjectInbox::shared(), m_screen->bar());
    connect(m_bell, &QAbstractButton::clicked, this, [this] {
        // Outside a page stack a click does nothing.
        if (PageStack *stack = PageStack::of(this))
            stack->push(new ProjectNotificationsView(ProjectInbox::shared()),
                ProjectNotificationsView::title(), u"notifications"_s);
    });
    m_screen->bar()->addTrailing(m_bell);

    auto *content = new QWidget;
    content->setObjectName(u"projects.content"_s);
    auto *layout = column(content);

    auto *top = new Card(content);
    top->setObjectName(u"projects.workspace"_s);
    // The picker holds no choice of its own here: it reads m_workspace through the first function
    // and reports a pick through the second. That is why code changing m_workspace must also call
    // m_picker->render().
    m_picker = new ProjectWorkspacePicker(
        {[this] { return m_workspace; }, [this](qint64 id) { setWorkspace(id); }}, {}, true, top);
    top->add(m_picker);
    const QString newText = L::t(u"פרויקט חדש"_s, u"New project"_s, u"Новый проект"_s);
    m_new = new ToneButton({u"folder.badge.plus"_s, true, [] { return Skins::current().accent; },
                               TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold)},
        top);
    m_new->setText(newText);
    m_new->setObjectName(u"project.new"_s);
    m_new->setAccessibleName(newText);
    m_new->setEnabled(false); // until a workspace is chosen
    connect(m_new, &QAbstractButton::clicked, this, &ProjectsView::create);
    top->content()->addWidget(m_new, 0, Qt::AlignLeading);
    layout->addWidget(top);

    // The list sits in a wrapper so the whole section can be hidden at once; a hidden widget also
    // takes no spacing in the column.
    auto *invites = new QWidget(content);
    invites->setObjectName(u"projects.invites"_s);
    // An answer can arrive after the page has been closed, hence the QPointer in place of a bare
    // this.
    m_invites = new InviteRows(
        [self = QPointer(this)](bool accepted) { return answered(self, accepted); }, invites);
    column(invites)->addWidget(m_invites, 0, Qt::AlignTop);
    layout->addWidget(invites);

    m_empty = new Placeholder(u"flag"_s,
        L::t(u"אין פרויקטים בסביבת העבודה הזו."_s, u"No projects in this workspace."_s,
            u"В этом пространстве пока нет проектов."_s),
        QString(), content);
    m_empty->setObjectName(u"projects.empty"_s);
    layout->addWidget(m_empty);

    // Rows of either section make their menu here and open their project here.
    const ProjectLink::Menu menu
        = [this](const ProjectRow &project, QWidget *row) { return menuFor(project, row); };
    auto *active = new QWidget(content);
    active->setObjectName(u"projects.active"_s);
    m_active = new ProjectRows(menu, active);
    column(active)->addWidget(m_active, 0, Qt::AlignTop);
    connect(m_active, &ProjectRows::opened, this, &ProjectsView::open);
    layout->addWidget(active);

    m_archivedHeader = new ArchivedHeader(content);
    connect(m_archivedHeader, &QAbstractButton::clicked, this, [this] { setShowsArchived(!m_showArchived); });
    layout->addWidget(m_archivedHeader);
    m_archivedRows = new QWidget(content);
    m_archivedRows->setObjectName(u"projects.archived"_s);
    m_archived = new ProjectRows(menu, m_archivedRows);
    column(m_archivedRows)->addWidget(m_archived, 0, Qt::AlignTop);
    connect(m_archived, &ProjectRows::opened, this, &ProjectsView::open);
    layout->addWidget(m_archivedRows);
    // Takes up the spare height, so a short page keeps its sections at the top.
    layout->addStretch(1);

    m_screen->setContent(content);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    // Connected after every section exists, since render() touches them all.
    connect(&m_feed, &FeedBase::changed, this, &ProjectsView::render);
    connect(&ProjectJump::shared(), &ProjectJump::changed, this, [this] {
        // A request made while the page is hidden stays pending until showEvent() takes it.
        if (isVisible())
            takeJump();
    });
    render(); // the memo may already hold a page
}

ProjectsView::~ProjectsView()
{
    // Ends the watch before the feed and the child widgets that render() uses are destroyed.
    m_feed.stopWatching();
}

QString ProjectsView::title()
{
    // The three texts are Hebrew, English and Russian, in that order.
    return L::t(u"פרויקטים"_s, u"Projects"_s, u"Проекты"_s);
}

// One key per account: user "ann" gives "project.workspace.ann".
QString ProjectsView::workspaceKey(const QString &user)
{
    return u"project.workspace."_s + user;
}

// Returns pointers into the given list, in its order, so the caller must keep that list alive and
// unchanged while using them. With workspaces 5, none, 7 and 5, asking for 5 gives the first and
// fourth projects; one without a workspace matches nothing.
QList<const ProjectRow *> ProjectsView::inWorkspace(const QList<ProjectRow> &projects, qint64 workspace)
{
    QList<const ProjectRow *> rows;
    for (const ProjectRow &project : projects) {
        if (project.workspaceId && *project.workspaceId == workspace)
            rows.append(&project);
    }
    return rows;
}

void ProjectsView::create()
{
    // Workspace 0 stands for no choice, and a sheet that is already there is not doubled.
    if (m_workspace == 0 || m_draft)
        return;
    m_draft = new ProjectDraftSheet(
        QString(), [] {}, m_workspace, this);
    m_draft->setAttribute(Qt::WA_DeleteOnClose);
    // However the sheet closes, the list may hold a new project now.
    connect(m_draft, &QDialog::finished, this, &ProjectsView::reload);
    // open() returns at once, so the result is handled through the finished signal connected
    // above.
    m_draft->open();
}

void ProjectsView::setWorkspace(qint64 workspace)
{
    // Stored on every change, also when the picker repairs a choice that is gone; signed out
    // there is no account to store it for, and "project.workspace." would be every account's.
    if (const QString user = SessionLink::shared().currentUser(); !user.isEmpty())
        Defaults::set(workspaceKey(user), workspace);
    // The store above comes before this test, so picking the current workspace again saves it but
    // redraws nothing.
    if (m_workspace == workspace)
        return;
    m_workspace = workspace;
    m_picker->render();
    render();
}

// Needs no request: the archived projects arrive in the same page as the active ones.
void ProjectsView::setShowsArchived(bool shown)
{
    if (m_showArchived == shown)
        return;
    m_showArchived = shown;
    render();
}

// Unlike setWorkspace(), this writes nothing back, so an unusable stored value falls to 0 for
// display and stays as it was in the store.
void ProjectsView::restoreWorkspace()
{
    // Anything unreadable, or not a whole number a double holds exactly, is none.
    constexpr double exactWhole = 9007199254740992.0; // 2^53
    const std::optional<double> stored = Defaults::number(workspaceKey(SessionLink::shared().currentUser()));
    // 12.0 gives 12, while 12.5 gives 0. NaN fails the equality with itself, and infinity fails
    // the bound, which also keeps the conversion to qint64 within range.
    const bool whole = stored && std::trunc(*stored) == *stored && std::abs(*stored) <= exactWhole;
    const qint64 workspace = whole ? qint64(*stored) : 0;
    if (workspace == m_workspace)
        return;
    m_workspace = workspace;
    m_picker->render();
    render();
}

// Each request is cleared before it is acted on. Clearing emits changed, which enters this method
// again while the page is visible; the nested call no longer finds that request, so it runs once.
// If both are pending, the nested call opens the project before the outer one applies the
// workspace.
void ProjectsView::takeJump()
{
    ProjectJump &jump = ProjectJump::shared();
    if (const auto workspace = jump.workspace()) {
        jump.setWorkspace(std::nullopt);
        setWorkspace(*workspace);
    }
    if (const auto project = jump.project()) {
        jump.setProject(std::nullopt);
        m_jumped = *project;
        QString heading;
        if (const ProjectsFeed *page = m_feed.value()) {
            for (const auto *list : {&page->projects, &page->archived}) {
                for (const ProjectRow &row : *list) {
                    // The first titled match wins, active projects before archived. Without a
                    // loaded page, or with an id it does not list, the heading stays empty and the
                    // project opens all the same.
                    if (row.id == *project && heading.isEmpty())
                        heading = row.title;
                }
            }
        }
        open(*project, heading);
    }
}

void ProjectsView::render()
{
    // The rows point into the page, which they keep alive while they show it.
    const auto held = std::static_pointer_cast<const ProjectsFeed>(m_feed.erased());
    const ProjectsFeed *page = held.get();
    // Nothing to show yet: a failure takes the place of the page; later a failed reload keeps
    // the last good page under its line.
    m_screen->setKeepsContentOnFailure(page != nullptr);
    // A named list, not a temporary, so both arms of the conditionals below are lvalues:
    // inWorkspace() then reads the page's own list without a copy, and its pointers lead into the
    // page that held keeps alive.
    static const QList<ProjectRow> none;
    renderInvites(page ? page->invites : QList<ProjectInvite> {});

    const QList<const ProjectRow *> active = inWorkspace(page ? page->projects : none, m_workspace);
    // Looks at active projects alone, so a workspace with nothing but archived ones shows this
    // notice above the archive header.
    m_empty->setVisible(active.isEmpty());
    m_active->setProjects(held, active);
    m_active->setVisible(!active.isEmpty());

    const QList<const ProjectRow *> archived = inWorkspace(page ? page->archived : none, m_workspace);
    m_archivedHeader->setVisible(!archived.isEmpty());
    // The count is of all archived projects in the workspace, also while they are collapsed and
    // the row list gets none.
    m_archivedHeader->show(archived.size(), m_showArchived);
    const bool expanded = m_showArchived && !archived.isEmpty();
    // Collapsed rows are not built: a long archive costs nothing until it is opened.
    m_archived->setProjects(held, expanded ? archived : QList<const ProjectRow *> {});
    m_archivedRows->setVisible(expanded);

    m_new->setEnabled(m_workspace != 0);
}

void ProjectsView::renderInvites(const QList<ProjectInvite> &invites)
{
    // A poll that brings the same invitations leaves the cards untouched.
    if (invites == m_shownInvites)
        return;
    m_shownInvites = invites;
    m_invites->setInvites(invites);
    m_invites->parentWidget()->setVisible(!invites.isEmpty());
}

// The actions capture the project by value: the row may show another one, or the page be replaced,
// before an entry is chosen. The menu belongs to the given parent, and the row that opens it sets
// it to delete itself on close.
QMenu *ProjectsView::menuFor(const ProjectRow &project, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(u"project.menu"_s);
    if (project.status == u"archived"_s) {
        QAction *restore
            = menu->addAction(Symbols::icon(u"arrow.uturn.backward"_s, Skins::current().text.resolve()),
                L::t(u"שחזור פרויקט"_s, u"Restore project"_s, u"Восстановить проект"_s));
        restore->setObjectName(u"project.restore"_s);
        connect(restore, &QAction::triggered, this, [this, project] { manage(u"restore"_s, project); });
    } else {
        QAction *archive = menu->addAction(Symbols::icon(u"archivebox"_s, Skins::current().text.resolve()),
            L::t(u"העברה לארכיון"_s, u"Archive project"_s, u"В архив"_s));
        archive->setObjectName(u"project.archive"_s);
        connect(archive, &QAction::triggered, this, [this, project] { manage(u"archive"_s, project); });
    }
    QAction *remove = menu->addAction(Symbols::icon(u"trash"_s, Ink::red().resolve()),
        L::t(u"מחיקת פרויקט"_s, u"Delete project"_s, u"Удалить проект"_s));
    remove->setObjectName(u"project.delete"_s);
    // Deleting goes through a question first, whereas archiving and restoring start directly.
    connect(remove, &QAction::triggered, this, [this, project] { confirmDelete(project); });
    return menu;
}

void ProjectsView::manage(const QString &action, const ProjectRow &project)
{
    const qint64 id = project.id;
    // The key joins action and id, so archiving project 42 runs as "archive42" and deleting it as
    // "delete42".
    m_act->run(action + QString::number(id),
        [self = QPointer(this), action, id] { return perform(self, action, id); });
}

// Takes its arguments by value, since a coroutine keeps a reference parameter as a mere reference
// and the caller's objects may be gone when it resumes.
QCoro::Task<> ProjectsView::perform(QPointer<ProjectsView> self, QString action, qint64 id)
{
    std::exception_ptr failure;
    try {
        co_await ProjectManage::run(action, id);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reloaded whatever the outcome: a refused write may still have changed the project.
    if (self)
        self->reload();
    // Thrown again after the reload has been started, so the failure still reaches whoever awaits
    // this task.
    if (failure)
        std::rethrow_exception(failure);
}

void ProjectsView::confirmDelete(const ProjectRow &project)
{
    if (m_confirm)
        m_confirm->reject(); // one question at a time: the newer one replaces it
    // Set after the older dialog is rejected: its finished handler still sees itself as the
    // current dialog and clears m_deleting, which would wipe the new project if this came first.
    m_deleting = project;
    QPointer self(this);
    m_confirm = ProjectDeleteDialog::present(
        project,
        [self](const ProjectRow &row) {
            if (self)
                self->manage(u"archive"_s, row);
        },
        [self](const ProjectRow &row) {
            if (self)
                self->manage(u"delete"_s, row);
        },
        this);
    connect(m_confirm, &QDialog::finished, this, [this, dialog = m_confirm] {
        // A dialog that has been replaced must not clear the project of the newer question, so
        // each handler compares the dialog it was made for.
        if (dialog == m_confirm)
            m_deleting.reset();
    });
}

// The page can be destroyed during the wait, so self is tested before and again after it. Loading
// comes before the switch, so the shared workspace is drawn from a page fetched after the answer.
QCoro::Task<> ProjectsView::answered(QPointer<ProjectsView> self, bool accepted)
{
    if (!self)
        co_return;
    co_await self->m_feed.load();
    if (!self)
        co_return;
    // Joined: the project now sits among those shared with the user.
    if (accepted) {
        self->setWorkspace(ProjectWorkspacePicker::sharedWithMe);
        // The picker keeps its own copy of the workspaces, which may not list the shared ones yet.
        self->m_picker->reload();
    }
}

// Both row clicks and jumps end here; the detail page gets a callback that reloads this list if
// the page still exists.
void ProjectsView::open(qint64 id, const QString &title)
{
    ProjectDetail::push(this, id, title, [self = QPointer(this)] {
        if (self)
            self->reload();
    });
}

void ProjectsView::reload()
{
    // Starts the load without waiting; the new page arrives through the feed's changed signal, so
    // the continuation is empty.
    QCoro::connect(m_feed.load(), this, [] {});
}

void ProjectsView::follow()
{
    if (!isVisible()) {
        m_feed.stopWatching();
        return;
    }
    m_feed.start();
}

void ProjectsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The bell reads the shared inbox, which refreshes once per appearance of the page.
    QCoro::connect(ProjectInbox::shared().refresh(), this, [](bool) {});
    // Read on each appearance, since another account may have signed in while the page was hidden.
    // The jump follows it, so a requested workspace wins over the stored one.
    restoreWorkspace();
    takeJump();
    follow();
}

void ProjectsView::hideEvent(QHideEvent *event)
{
    // A hidden page does not poll; the next showEvent() starts the feed again through follow().
    m_feed.stopWatching();
    QWidget::hideEvent(event);
}
