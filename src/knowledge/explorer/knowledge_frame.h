#pragma once

#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>

class FeedBase;
class KnowledgeExplorer;
class KnowledgeGraphEntry;
class KnowledgeStore;
class QShowEvent;
class QVBoxLayout;
class QWidget;
class Screen;

// The frame of a knowledge page (memory, skills): a Screen that carries the page's title, follows
// its overview and refreshes on a pull, over one column that opens with the graph card and ends
// with the page's sections; the graph card opens one explorer at a time on the page's graph.
class KnowledgeFrame
{
public:
    static constexpr int sectionSpacing = 14;

    KnowledgeFrame(QWidget *page, KnowledgeStore *graph, FeedBase &feed, const QString &title,
        std::function<QCoro::Task<>()> refresh);

    Screen *screen() const { return m_screen; }
    KnowledgeGraphEntry *entry() const { return m_entry; }
    // The page's column, the graph card already in it: what the page adds stands above the sections.
    QVBoxLayout *column() const { return m_column; }
    QWidget *sections() const { return m_sections; }
    QVBoxLayout *sectionsColumn() const { return m_sectionsColumn; }
    // Puts the sections under what the page added and shows the column.
    void finish();

    // The explorer this page opened, while it is up.
    KnowledgeExplorer *explorer() const;
    void openExplorer();
    // The overview is read each time the page comes on screen, not when its window does.
    void pageShown(QShowEvent *event);

private:
    QWidget *m_page;
    KnowledgeStore *m_graph;
    FeedBase &m_feed;
    Screen *m_screen;
    KnowledgeGraphEntry *m_entry;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QWidget *m_sections;
    QVBoxLayout *m_sectionsColumn;
    QPointer<KnowledgeExplorer> m_explorer;
};
