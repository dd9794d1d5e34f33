#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include "decisions/records/loop_records.h"
#include "net/feed.h"

class LazyRows;
class LoopRow;
class QToolButton;
class RuxCodeSystemCard;
class RuxFlip;
class StoreInstallCard;
class SuggestionCard;
class QVBoxLayout;
class Screen;
class SegmentedPicker;
class Tone;

// The decision systems page: every system of the account with what surrounds it (the hero, the
// manual and the store, what System 2 works on, the totals, the local models, the suggestions,
// the code systems, the sort card, the router) from one reply of
// webapi/learning-loops in the interface language. It loads each time it comes on screen, on its
// Refresh button and the refresh key, and after every switch; never by a poll. One load runs at
// a time: a switch's reload asked for meanwhile runs once more when it ends, the button waits,
// and the key does nothing. A failed load leaves the last page, with the failure above it.
class LearningLoopsView : public QWidget
{
    Q_OBJECT
public:
    explicit LearningLoopsView(QWidget *parent = nullptr);
    ~LearningLoopsView() override;

    static QString title();
    // "webapi/learning-loops?lang=<language>".
    static QString path(const QString &language);
    // The defaults key of the sort order: "high", "low", anything else the service's order.
    static QString sortKey();

    // The systems in the order `sort` asks for, by cost a day: "high" most expensive first, "low"
    // cheapest first, stably; a system without a 7-day cost counts 0. Any other value keeps them.
    static QList<LearningLoop> priced(QList<LearningLoop> loops, const QString &sort);
    static double costADay(const LearningLoop &loop);

    // The sections above the systems that show for this page and user, in order: "hero",
    // "finetunes", "manual", "store", "system2", "summary", "local-models", "suggestions",
    // "sort", "installs", "projects", "system2-systems", "systems", "system.rux-router", "empty".
    // Suggestions whose ids are `hidden` do not count.
    static QStringList sections(
        const LearningLoopsPayload &page, bool owner, const QSet<QString> &hidden = {});
    // The suggestions shown: the service's order without the hidden ones.
    static QList<LearningLoopsPayload::Suggestion> visibleSuggestions(
        const LearningLoopsPayload &page, const QSet<QString> &hidden);
    // The code systems without a project, and those with one (an empty one too), in the service's
    // order.
    static QList<LearningLoop> codeSystems(const LearningLoopsPayload &page, bool inProjects);

    // Who raised a suggestion, as its pill says it, and the pill's tone.
    static QString source(const std::optional<QString> &word);
    static Tone sourceTone(const std::optional<QString> &word);
    // The text under a suggestion whose decision was refused, from the service's reason: its
    // known words, the generic line for none, else the sentence in an isolate of its own direction.
    static QString failureLine(const QString &reason);
    // "webapi/learning-loops/suggestions/<id>" with the id as one segment; none for an id that
    // cannot be one.
    static std::optional<QString> suggestionPath(const QString &id);

    // One figure of the totals.
    struct Tile
    {
        enum class Shade { Accent, Green, Text, Amber };
        QString value;
        QString label;
        Shade shade = Shade::Text;
        bool operator==(const Tile &) const = default;
    };
    static QList<Tile> tiles(const LearningLoopsPayload::Summary &summary);

    // A section's heading: its title, its count in a pill from one up, in `tone`.
    static QWidget *header(const QString &title, qint64 count, const Tone &tone);

    const Feed<LearningLoopsPayload> &feed() const { return m_feed; }
    Screen *screen() const { return m_screen; }
    bool refreshing() const { return m_refreshing; }
    // The sections shown, then "system.<name>" for each system in the order shown.
    QStringList shownKeys() const;
    // A section, or the card of a system ("system.<name>") while it is made: systems get their
    // cards only near sight.
    QWidget *shown(const QString &key) const;
    // The systems listed, in the order shown.
    const QList<LearningLoop> &listed() const { return m_order; }
    // The column of the systems' cards.
    LazyRows *loopList() const { return m_list; }
    // The cards of the systems that exist now (those in or near sight), in the order shown.
    QList<LoopRow *> rows() const;
    // Cards of the listed sections or of the systems (made as they come near sight) are in sight
    // but not made yet.
    bool drawing() const;

    // One load, unless one runs: then nothing (the refresh key, showing the page).
    QCoro::Task<> load();
    // What the Refresh button and the switches ask for: a load now, or one more after the one
    // that runs.
    void reload();

    // A suggestion's decision, "build" or "dismiss": sent in the background, one at a time per id;
    // a dismissed card leaves at once. Then the page loads again (after the load that runs, if
    // one does), and a refusal is said under the card.
    void decide(const QString &id, const QString &action);
    const QSet<QString> &busy() const { return m_busy; }
    const QHash<QString, QString> &failures() const { return m_failures; }
    const QSet<QString> &hidden() const { return m_hidden; }
    SuggestionCard *suggestionCard(const QString &id) const;
    RuxCodeSystemCard *codeSystemCard(const QString &name) const;
    // The write and state of a system's switch in one of the lists ("systems" for the page's own,
    // else the listed section's key), kept by the page: a card that comes and goes with sight
    // only shows it, and the reload after the write is the page's.
    RuxFlip *switchOf(const QString &list, const QString &name);

Q_SIGNALS:
    // The loads that ran (with the ones asked for meanwhile) have ended.
    void loadsEnded();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The sections that list several things: a card is made only when its row comes near sight,
    // so a page of thousands costs what a screenful does.
    struct Listed
    {
        QVBoxLayout *outer = nullptr;
        QWidget *header = nullptr;
        LazyRows *cards = nullptr;
        LazyRows *more = nullptr;
    };

    void render();
    void place();
    void renderLoops();
    void pick(const QString &sort);
    QWidget *buildSection(const QString &key, const LearningLoopsPayload &page);
    QWidget *listedSection(const QString &key);
    // Gives a listed section its header and rows; the cards made already are given their rows.
    void fill(const QString &key, const LearningLoopsPayload &page);
    // The systems of `all` at `places`, in that order.
    void fillSystems(
        const QString &list, LazyRows *rows, const QList<LearningLoop> &all, const QList<qsizetype> &places);
    SuggestionCard *makeSuggestionCard(const LearningLoopsPayload::Suggestion &suggestion);
    RuxCodeSystemCard *makeSystemCard(const QString &list, const LearningLoop &system);
    // A card that grows or shrinks on its own has its column measured again.
    void watchHeight(QWidget *card);
    void openPage(QWidget *page, const QString &title, const QString &id);
    QCoro::Task<> run();
    QCoro::Task<> follow();
    QCoro::Task<> decision(QString id, QString action);

    Feed<LearningLoopsPayload> m_feed;
    Screen *m_screen;
    QToolButton *m_refresh;
    QVBoxLayout *m_sections;
    LazyRows *m_list;
    SegmentedPicker *m_picker = nullptr;
    QHash<QString, QWidget *> m_parts; // by section key
    QStringList m_keys;
    QList<LearningLoop> m_order; // the systems as listed
    std::optional<LearningLoopsPayload> m_drawn;
    QString m_sort;
    int m_badge;
    QHash<QString, Listed> m_listed; // by section key
    QSet<QString> m_busy;
    QHash<QString, QString> m_failures;
    QSet<QString> m_hidden;
    QHash<QString, RuxFlip *> m_switches; // by list and name, children of the page
    bool m_refreshing = false;
    bool m_again = false; // a load was asked for while one ran
    bool m_followUp = false; // a decision's reload was asked for while one ran
};
