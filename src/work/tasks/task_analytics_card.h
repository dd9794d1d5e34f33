#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "core/chat_scope.h"
#include "core/task_analytics.h"
#include "net/feed.h"

class Card;
class QPropertyAnimation;
class QVBoxLayout;
class TaskAnalyticsBreakdown;
class WholeButton;

// The statistics card of a tasks list: today, this week against the week before, the success
// rate and median time, tasks per day as stacked bars, this week's cost at API prices and, on
// request, the breakdown. It reloads its page every minute while on screen. Until a first page
// arrives it shows a spinner while loading and nothing at all after a failure; a failed reload
// keeps the page it has and says nothing.
class TaskAnalyticsCard : public QWidget
{
    Q_OBJECT
public:
    explicit TaskAnalyticsCard(ChatScope scope, QWidget *parent = nullptr);
    ~TaskAnalyticsCard() override;

    bool expanded() const { return m_expanded; }
    const FeedBase &feed() const { return m_feed; }

    // The page of a scope for the device's zone, the zone sent as one query value.
    static QString path(const ChatScope &scope, const QString &zone);

    struct Tile
    {
        QString title;
        QString value;
        // Empty when there is nothing to compare with.
        QString detail;

        bool operator==(const Tile &) const = default;
    };
    // Today, This week, Success rate, Median time.
    static QList<Tile> tiles(const TaskAnalytics &page);
    // "20% more than the week before (10)"; empty without a week before to compare with.
    static QString change(std::optional<qint64> current, std::optional<qint64> previous);
    // "$12.50" below 100, "$240" from 100 on, "—" for none.
    static QString usd(std::optional<double> value);
    // The cost line, or empty when the page has no cost in dollars.
    static QString costLine(const TaskAnalytics &page);

    // What one day's bars plot.
    struct DayBars
    {
        QString day;
        double completed = 0;
        double attention = 0;
        // Never below 0, even when completed and attention add up to more than the total.
        double open = 0;

        bool operator==(const DayBars &) const = default;
    };
    static QList<DayBars> chartValues(const QList<TaskAnalytics::Day> &days);
    // The day of the month of every second day (positions 1, 3, 5 …), empty for the others.
    static QStringList dayLabels(const QList<TaskAnalytics::Day> &days);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void rebuild();
    const TaskAnalytics &shown() const { return *static_cast<const TaskAnalytics *>(m_shown.get()); }
    void toggle();
    void openBreakdown(bool animated);
    void closeBreakdown(bool animated);
    void relabelToggle();

    Feed<TaskAnalytics> m_feed;
    bool m_expanded = false;
    // The page drawn now, held so that the breakdown can be built from it later.
    Erased m_shown;
    QVBoxLayout *m_column;
    Card *m_waiting;
    Card *m_filled = nullptr;
    QPointer<TaskAnalyticsBreakdown> m_breakdown;
    QPointer<QPropertyAnimation> m_motion;
    WholeButton *m_toggle = nullptr;
};
