#pragma once

#include <QAbstractButton>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include "net/feed.h"
#include "work/records/project_records.h"

class Placeholder;
class Screen;

// The user's favourite projects: project ids in the order the user arranged them, kept per
// account on the device and nowhere else. Nothing is copied in memory: every read goes to the
// stored list again. Writes are dropped while nobody is signed in. Main thread only.
class ProjectFavorites : public QObject
{
    Q_OBJECT
public:
    static ProjectFavorites &shared();

    // Where an account's favourites are kept.
    static QString key(const QString &user);
    // The stored ids of the signed-in user; empty when none are stored or the stored value is
    // not a list of whole numbers.
    QList<qint64> ids() const;
    bool contains(qint64 id) const;
    // Removes a favourite where it stands, or appends a new one at the end.
    void toggle(qint64 id);
    // A drag in the favourites list: the rows at `from` (offsets into `visible`, the ids in shown
    // order) move, in their order, to `to`, an offset in the list before the move. Stored ids not
    // shown follow the shown ones in their stored order.
    void move(const QList<qint64> &visible, const QList<int> &from, int to);

    // The favourite rows of a page: for each id in `ids` the row with that id among the page's
    // active then archived projects (the first wins), ids without a row left out. No page: none.
    static QList<const ProjectRow *> rows(const ProjectsFeed *page, const QList<qint64> &ids);
    // The favourites page's title.
    static QString title();

Q_SIGNALS:
    // The stored list changed: every star and favourites page reads it again.
    void changed();

private:
    ProjectFavorites() = default;
    void save(const QList<qint64> &ids);
};

// The star of one project row ("project.star.<id>"): gold and filled for a favourite, faint and
// hollow otherwise; a click toggles it. Sits on the row's top trailing corner.
class ProjectStar : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ProjectStar(qint64 id, QWidget *parent = nullptr);

    qint64 id() const { return m_id; }
    void setId(qint64 id);
    bool favorite() const;

    QSize sizeHint() const override;

    // Places `star` over the top trailing corner of `row`, 4 px in, and keeps it there.
    static void pin(ProjectStar *star, QWidget *row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The store decides the state: a click asks it to toggle, and the star follows its answer.
    void nextCheckState() override;
    void focusInEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void follow();

    qint64 m_id;
    bool m_keyboardFocus = false;
};

// The favourites symbol: a chequered flag with a small gold star at its top right, laid out left
// to right in every language.
class FavoriteProjectsGlyph : public QWidget
{
    Q_OBJECT
public:
    explicit FavoriteProjectsGlyph(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The toolbar button ("projects.favorites") that opens the favourites page over the page stack
// that holds it.
class FavoriteProjectsLink : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FavoriteProjectsLink(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void focusInEvent(QFocusEvent *event) override;

    bool m_keyboardFocus = false;
};

// The favourites page: the starred projects in their stored order, as cards that open their
// project, reordered by dragging; a placeholder when there are none. Reads the projects page
// once each time it is shown and never polls.
class FavoriteProjectsView : public QWidget
{
    Q_OBJECT
public:
    explicit FavoriteProjectsView(QWidget *parent = nullptr);
    ~FavoriteProjectsView() override;

    // The ids of the rows shown, in shown order.
    QList<qint64> shownIds() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    class Rows;
    void render();
    void reload();
    void open(qint64 id, const QString &title);

    Feed<ProjectsFeed> m_feed;
    Screen *m_screen;
    Placeholder *m_empty;
    Rows *m_rows;
};
