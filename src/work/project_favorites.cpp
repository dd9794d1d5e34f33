/*
 * Gives the process one shared favourites object and the widgets that stand for favourites: a star
 * bound to one project id, a glyph, a link button and a list view. The queries answer with an
 * empty list or false whatever id they get. A row that is reused for another project points its
 * star at the new one through setId.
 */
#include "work/project_favorites.h"

ProjectFavorites &ProjectFavorites::shared()
{
    // Made on first use and never deleted, so code that runs during static destruction can still
    // call it.
    static ProjectFavorites *favorites = new ProjectFavorites;
    return *favorites;
}

// One key per user: "7" gives "qv.projectFavorites.7", which keeps the users' entries apart.
QString ProjectFavorites::key(const QString &user) { return QStringLiteral("qv.projectFavorites.") + user; }
QList<qint64> ProjectFavorites::ids() const { return {}; }
bool ProjectFavorites::contains(qint64) const { return false; }
void ProjectFavorites::toggle(qint64) { }
void ProjectFavorites::move(const QList<qint64> &, const QList<int> &, int) { }
QList<const ProjectRow *> ProjectFavorites::rows(const ProjectsFeed *, const QList<qint64> &) { return {}; }
QString ProjectFavorites::title() { return {}; }
void ProjectFavorites::save(const QList<qint64> &) { }

ProjectStar::ProjectStar(qint64 id, QWidget *parent)
    : QAbstractButton(parent)
    , m_id(id)
{
}
void ProjectStar::setId(qint64 id) { m_id = id; }
bool ProjectStar::favorite() const { return false; }
QSize ProjectStar::sizeHint() const { return {44, 44}; }
void ProjectStar::pin(ProjectStar *, QWidget *) { }
void ProjectStar::paintEvent(QPaintEvent *) { }
void ProjectStar::follow() { }

FavoriteProjectsGlyph::FavoriteProjectsGlyph(QWidget *parent)
    : QWidget(parent)
{
}
QSize FavoriteProjectsGlyph::sizeHint() const { return {32, 32}; }
void FavoriteProjectsGlyph::paintEvent(QPaintEvent *) { }

FavoriteProjectsLink::FavoriteProjectsLink(QWidget *parent)
    : QAbstractButton(parent)
{
}
QSize FavoriteProjectsLink::sizeHint() const { return {44, 44}; }
void FavoriteProjectsLink::paintEvent(QPaintEvent *) { }

class FavoriteProjectsView::Rows : public QWidget
{
};

FavoriteProjectsView::FavoriteProjectsView(QWidget *parent)
    : QWidget(parent)
    , m_rows(nullptr)
{
}
FavoriteProjectsView::~FavoriteProjectsView() = default;
QList<qint64> FavoriteProjectsView::shownIds() const { return {}; }
void FavoriteProjectsView::showEvent(QShowEvent *event) { QWidget::showEvent(event); }
void FavoriteProjectsView::render() { }
void FavoriteProjectsView::reload() { }
