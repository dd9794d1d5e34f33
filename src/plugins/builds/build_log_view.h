#pragma once

#include <QList>
#include <QWidget>

#include "kit/lazy_column.h"
#include "kit/whole_button.h"
#include "net/feed.h"
#include "plugins/builds/build_log.h"

class Placeholder;
class QLabel;
class Screen;

// One build of the log: the timeline's dot and line beside a card with the build's number, ship
// date and first changes. A click opens the build's own page.
class BuildRow : public WholeButton
{
    Q_OBJECT
public:
    explicit BuildRow(QWidget *parent = nullptr);

    const BuildEntry &entry() const { return m_entry; }
    bool installed() const { return m_installed; }
    bool last() const { return m_last; }
    // Redraws only when something shown differs.
    void setEntry(const BuildEntry &entry, bool installed, bool last);

    // Changes shown in a row; the rest are counted in the more line.
    static constexpr qsizetype shownChanges = 3;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void open();

    BuildEntry m_entry;
    bool m_installed = false;
    bool m_last = false;
    bool m_built = false;
    QWidget *m_card = nullptr;
};

// The rows of the log: only those near the visible part exist.
class BuildList : public LazyColumn
{
    Q_OBJECT
public:
    explicit BuildList(QWidget *parent = nullptr);

    void setEntries(QList<BuildEntry> entries, qint64 installed);
    const QList<BuildEntry> &entries() const { return m_entries; }
    // The row of a build while it exists.
    BuildRow *row(qint64 build) const;
    QList<BuildRow *> rows() const;

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;
    int measureRow(const QWidget *widget, int row, int width) const override;

private:
    QList<BuildEntry> m_entries;
    qint64 m_installed = 0;
};

// The builds the service shipped, newest first as it lists them; this device's build is marked.
// Read each time the page comes on screen and on refresh, never polled.
class BuildLogView : public QWidget
{
    Q_OBJECT
public:
    explicit BuildLogView(QWidget *parent = nullptr);

    static QString summary(qsizetype builds);
    static QString emptyTitle();

    const Feed<BuildLogPayload> &feed() const { return m_feed; }
    Screen *screen() const { return m_screen; }
    BuildList *list() const { return m_list; }
    QCoro::Task<> reload();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    Feed<BuildLogPayload> m_feed;
    Screen *m_screen;
    QLabel *m_summary;
    Placeholder *m_empty;
    BuildList *m_list;
};
