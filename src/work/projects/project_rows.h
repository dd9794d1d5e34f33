#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

#include "kit/lazy_column.h"
#include "work/records/project_records.h"

class ProjectCard;
class ProjectStar;
class QMenu;

// One project as a row of a list: its card, clicked anywhere to open the project, with the
// list's context menu ("project.row.<id>") and the project's favourite star on its top trailing
// corner.
class ProjectLink final : public QAbstractButton
{
    Q_OBJECT
public:
    // Makes the row menu of a project, parented to the row.
    using Menu = std::function<QMenu *(const ProjectRow &, QWidget *)>;

    ProjectLink(const ProjectRow &project, Menu menu, QWidget *parent = nullptr);

    const ProjectRow &project() const;
    // Shows another project, or another value of the same one, in place.
    void setProject(const ProjectRow &project);

    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void opened(qint64 id, const QString &title);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    Menu m_menu;
    ProjectCard *m_card;
    ProjectStar *m_star;
};

// The project rows of one section, 12 apart, for a list of any length: only the rows in or near
// the visible part of the enclosing scroll area exist as widgets (reused as the list scrolls),
// and the list's height is the sum of the rows' heights, measured for rows that have been shown
// and estimated for the rest. Rows may point into a page the list keeps alive, so that a poll
// copies no project.
class ProjectRows final : public LazyColumn
{
    Q_OBJECT
public:
    explicit ProjectRows(ProjectLink::Menu menu, QWidget *parent = nullptr);

    // Projects that live in `owner`, which the list holds while it shows them. The same projects
    // with the same values change nothing.
    void setProjects(std::shared_ptr<const void> owner, QList<const ProjectRow *> projects);
    qsizetype count() const { return m_rows.size(); }

    // The row widget of a project while it exists.
    ProjectLink *link(qint64 id) const;

Q_SIGNALS:
    void opened(qint64 id, const QString &title);

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;

private:
    ProjectLink::Menu m_menu;
    std::shared_ptr<const void> m_owner;
    QList<const ProjectRow *> m_rows;
};
