#include "work/projects/project_rows.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

#include "work/projects/project_card.h"
#include "work/projects/project_favorites.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int listGap = 12; // between rows, as the page stacks its sections
constexpr int shadowRoom = 8; // under the last row, for the card's day shadow
// A card's height before any card of the list has been measured at its width.
constexpr int listFirstGuess = 180;

// What a card's height depends on: the texts that wrap and the parts that show or hide. Equal
// keys at the same width give equal heights, so a poll that moves only figures measures nothing.
size_t heightKey(const ProjectRow &project)
{
    size_t key = qHashMulti(0, project.title, project.status, project.summary, ProjectCard::teamText(project),
        project.stalled, project.actionCounts.has_value());
    if (project.stalled)
        key = qHashMulti(key, project.lastProgressAt.value_or(-1));
    if (project.lastUpdate)
        key = qHashMulti(key, project.lastUpdate->summary);
    return key;
}

} // namespace

// ---- one row

ProjectLink::ProjectLink(const ProjectRow &project, Menu menu, QWidget *parent)
    : QAbstractButton(parent)
    , m_menu(std::move(menu))
    , m_card(new ProjectCard(project, this))
    , m_star(new ProjectStar(project.id, this))
{
    setObjectName(u"project.row."_s + QString::number(project.id));
    setAccessibleName(m_card->spoken());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_card);
    // Over the card's top trailing corner, an element of its own for screen readers.
    ProjectStar::pin(m_star, this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        const ProjectRow &shown = m_card->project();
        Q_EMIT opened(shown.id, shown.title);
    });
}

const ProjectRow &ProjectLink::project() const
{
    return m_card->project();
}

void ProjectLink::setProject(const ProjectRow &project)
{
    if (project == m_card->project())
        return;
    const QString name = u"project.row."_s + QString::number(project.id);
    if (objectName() != name)
        setObjectName(name);
    m_card->setProject(project);
    m_star->setId(project.id);
    setAccessibleName(m_card->spoken());
}

int ProjectLink::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

QSize ProjectLink::sizeHint() const
{
    return layout()->sizeHint();
}

QSize ProjectLink::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void ProjectLink::paintEvent(QPaintEvent *)
{
    // The card covers the whole row.
}

void ProjectLink::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_menu)
        return;
    // Shown without a nested event loop: a poll may give this row another project while it is
    // open, and the menu acts on the project it was opened for.
    QMenu *menu = m_menu(m_card->project(), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

// ---- the list

ProjectRows::ProjectRows(ProjectLink::Menu menu, QWidget *parent)
    : LazyColumn(parent)
    , m_menu(std::move(menu))
{
    setSpacing(listGap);
    setPadding(0, shadowRoom);
    setFirstGuess(listFirstGuess);
}

void ProjectRows::setProjects(std::shared_ptr<const void> owner, QList<const ProjectRow *> projects)
{
    const bool same = projects.size() == m_rows.size()
        && std::equal(projects.cbegin(), projects.cend(), m_rows.cbegin(),
            [](const ProjectRow *a, const ProjectRow *b) { return a == b || *a == *b; });
    m_owner = std::move(owner);
    m_rows = std::move(projects);
    if (same)
        return; // the shown rows hold their own values, which are the same
    reload();
}

ProjectLink *ProjectRows::link(qint64 id) const
{
    return static_cast<ProjectLink *>(rowWidget(QString::number(id)));
}

int ProjectRows::rowCount() const
{
    return int(m_rows.size());
}

QString ProjectRows::rowKey(int row) const
{
    return QString::number(m_rows[row]->id);
}

size_t ProjectRows::rowHash(int row) const
{
    return heightKey(*m_rows[row]);
}

QWidget *ProjectRows::fillRow(int row, QWidget *reused)
{
    const ProjectRow &project = *m_rows[row];
    if (auto *link = static_cast<ProjectLink *>(reused)) {
        link->setProject(project);
        // A spare lost its name; the same project kept its value and said nothing.
        const QString name = u"project.row."_s + QString::number(project.id);
        if (link->objectName() != name)
            link->setObjectName(name);
        return link;
    }
    auto *link = new ProjectLink(project, m_menu, this);
    connect(link, &ProjectLink::opened, this, &ProjectRows::opened);
    return link;
}
