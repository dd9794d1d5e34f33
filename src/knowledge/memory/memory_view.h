#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include "knowledge/explorer/knowledge_frame.h"
#include "knowledge/memory/memory_records.h"
#include "net/feed.h"

class KnowledgeExplorer;
class KnowledgeGraphEntry;
class KnowledgeStore;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class Screen;
class SymbolButton;

// What the service remembers for the account: the graph card, the counts, an ask box, what came
// today, how the memory grew, its entity types and its strongest hubs. The overview is read each
// time the page comes on screen and on refresh, never polled; the graph is loaded by its card.
class MemoryView : public QWidget
{
    Q_OBJECT
public:
    explicit MemoryView(QWidget *parent = nullptr);
    ~MemoryView() override;

    static QString title();

    // Reads the overview, then the whole graph, one after the other.
    QCoro::Task<> refresh();
    // Sends the question in the field; the previous answer and pills go at once.
    void ask();

    Feed<MemoryOverview> &feed() { return m_feed; }
    KnowledgeStore &knowledge() { return *m_knowledge; }
    Screen *screen() const { return m_frame.screen(); }
    QLineEdit *field() const { return m_field; }
    SymbolButton *send() const { return m_send; }
    bool asking() const { return m_asking; }
    const QString &answer() const { return m_answer; }
    const QStringList &entities() const { return m_entities; }
    KnowledgeGraphEntry *entry() const { return m_frame.entry(); }
    // The explorer this page opened, while it is up.
    KnowledgeExplorer *explorer() const { return m_frame.explorer(); }
    // The sections under the ask card, rebuilt from each overview.
    QWidget *sections() const { return m_frame.sections(); }
    QWidget *counts() const { return m_counts; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void renderAsk();
    void answered(const QString &answer, const QStringList &entities);
    static QCoro::Task<> askFor(QPointer<MemoryView> page, QString question);

    KnowledgeStore *m_knowledge;
    Feed<MemoryOverview> m_feed;
    bool m_asking = false;
    QString m_answer;
    QStringList m_entities;

    KnowledgeFrame m_frame;
    QWidget *m_countsHolder;
    QWidget *m_counts = nullptr;
    QLineEdit *m_field;
    SymbolButton *m_send;
    QWidget *m_spinner;
    QLabel *m_answerText;
    QWidget *m_pills;
    QWidget *m_strip = nullptr;
    QVBoxLayout *m_sectionsColumn;
};
