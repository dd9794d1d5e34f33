#pragma once

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "work/project_records.h"

class ProjectCard;
class ProjectStar;
class QAbstractScrollArea;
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
class ProjectRows final : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectRows(ProjectLink::Menu menu, QWidget *parent = nullptr);
    ~ProjectRows() override;

    // Projects that live in `owner`, which the list holds while it shows them. The same projects
    // with the same values change nothing.
    void setProjects(std::shared_ptr<const void> owner, QList<const ProjectRow *> projects);
    qsizetype count() const { return m_rows.size(); }

    // The row widget of a project while it exists.
    ProjectLink *link(qint64 id) const;
    // Where row `row` stands in the list.
    QRect rowRect(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void opened(qint64 id, const QString &title);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Measure
    {
        size_t key = 0;
        int width = 0;
        int height = 0;
    };

    int measure(int row) const;
    int estimate() const;
    void remeasureAll();
    void restack();
    void place();
    void schedulePlace();
    void findScroller();
    QRect visibleSpan() const;
    ProjectLink *take(int row);

    ProjectLink::Menu m_menu;
    std::shared_ptr<const void> m_owner;
    QList<const ProjectRow *> m_rows;
    QList<QString> m_keys; // the project's id, or for a repeated id, the id and its repetition
    QList<int> m_heights;
    QList<int> m_tops; // m_tops[i] is where row i starts; one more entry for the end
    QHash<QString, Measure> m_measures; // by key
    QHash<QString, ProjectLink *> m_shown; // by key
    QList<ProjectLink *> m_spare;
    QPointer<QAbstractScrollArea> m_scroller;
    QList<QPointer<QWidget>> m_between; // from the parent up to the scroll area's viewport
    int m_width = 0;
    bool m_placing = false;
    bool m_placeDue = false;
};
