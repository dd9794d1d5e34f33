#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>
#include <utility>

#include "knowledge/explorer/knowledge_frame.h"
#include "knowledge/skills/skills_records.h"
#include "net/feed.h"

class Card;
class KnowledgeExplorer;
class KnowledgeGraphEntry;
class KnowledgeStore;
class QVBoxLayout;
class Screen;
class Shelf;
class SkillBrowser;
class SkillClusters;

// The owner's dashboard of what the agents learned in the account: the skills graph's card, then
// either a card saying there are no skills yet or the shelf in figures, what of it works, the
// held-out benchmark, maturity, the searchable shelf, the most used skills, the learning pace and
// the closing lists. The overview is read each time the page comes on screen and on refresh,
// never polled; the shelf reloads its first page on each showing and after filter edits.
class SkillsView : public QWidget
{
    Q_OBJECT
public:
    explicit SkillsView(QWidget *parent = nullptr);
    ~SkillsView() override;

    static QString title();

    // Reads the overview, then the shelf's first page, then the skills graph, each in turn.
    QCoro::Task<> refresh();

    Feed<SkillsOverview> &feed() { return m_feed; }
    KnowledgeStore &knowledge() { return *m_knowledge; }
    Shelf &shelf() { return *m_shelf; }
    Screen *screen() const { return m_frame.screen(); }
    KnowledgeGraphEntry *entry() const { return m_frame.entry(); }
    SkillBrowser *browser() const { return m_browser; }
    SkillClusters *clusters() const { return m_clusters; }
    KnowledgeExplorer *explorer() const { return m_frame.explorer(); }
    // The sections under the graph card in order, rebuilt from each overview.
    QList<QWidget *> sections() const;

    // The figures card: the shelf's eight counters and the note under them.
    static Card *numbers(const SkillsOverview &overview);
    // The note under the figures, its numbers in the order the language puts them.
    static QString numbersNote(const SkillsOverview::Totals &totals);
    // One figure: the count in its colour, shrinking rather than wrapping, over its label.
    static QWidget *figure(qint64 count, const QString &label, const Tone &tone);

Q_SIGNALS:
    // A section picked a skill; its page is pushed.
    void skillOpened(const QString &id);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void openSkill(const QString &id);

    KnowledgeStore *m_knowledge;
    Feed<SkillsOverview> m_feed;
    Shelf *m_shelf;
    KnowledgeFrame m_frame;
    SkillBrowser *m_browser;
    // Kept across overviews, like the browser: an open cluster stays open.
    SkillClusters *m_clusters;
    QVBoxLayout *m_column;
    // The reply and language the sections were last built from; held, so that a new reply is
    // never taken for the old one.
    std::optional<std::pair<Erased, QString>> m_rendered;
};
