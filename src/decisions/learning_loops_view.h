#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include "decisions/records/loop_records.h"
#include "net/feed.h"

class LoopRow;
class QToolButton;
class QVBoxLayout;
class Screen;
class SegmentedPicker;
class Tone;

// The decision systems page: every system of the account with what surrounds it (the hero, what
// System 2 works on, the totals, the local models, the sort card, the router) from one reply of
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
    // "finetunes", "system2", "summary", "local-models", "sort", "systems", "system.rux-router",
    // "empty".
    static QStringList sections(const LearningLoopsPayload &page, bool owner);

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
    QWidget *shown(const QString &key) const;
    const QList<LoopRow *> &rows() const { return m_rows; }
    // Cards are still being made for the page shown.
    bool drawing() const;

    // One load, unless one runs: then nothing (the refresh key, showing the page).
    QCoro::Task<> load();
    // What the Refresh button and the switches ask for: a load now, or one more after the one
    // that runs.
    void reload();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void renderLoops();
    void pick(const QString &sort);
    QWidget *buildSection(const QString &key, const LearningLoopsPayload &page);

    Feed<LearningLoopsPayload> m_feed;
    Screen *m_screen;
    QToolButton *m_refresh;
    QVBoxLayout *m_sections;
    QVBoxLayout *m_loops;
    SegmentedPicker *m_picker = nullptr;
    QHash<QString, QWidget *> m_parts; // by section key
    QStringList m_keys;
    QList<LoopRow *> m_rows;
    std::optional<LearningLoopsPayload> m_drawn;
    QString m_sort;
    int m_badge;
    qsizetype m_realized = 0; // cards made, from the top of the order
    bool m_growing = false;
    bool m_refreshing = false;
    bool m_again = false;
};
