#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "core/insights_records.h"
#include "net/feed.h"

#include "center/center_pulse.h"
#include "center/center_repair.h"

class Screen;
class QVBoxLayout;

namespace CenterText {
// A server percentage cut toward zero to a whole number ("%lld"); beyond the 64-bit range it
// stops at the range's end, and a value that is not a number gives nothing.
std::optional<qint64> wholePercent(double value);
// A key figure's change line, "-3%", or nothing for a change of 0 (or not a number).
std::optional<QString> delta(std::optional<double> deltaPct);
// The activity line's points as drawn: a series longer than `most` becomes, bucket by bucket, its
// lowest and highest point in the order they came, so the line keeps its shape and its peaks at
// a cost the paint can bear (a line of thousands of points takes seconds to stroke).
QList<double> drawnPoints(const QList<double> &points, qsizetype most = 120);
} // namespace CenterText

// The Center page: how healthy and how busy the agent system is, with one-tap repairs. It
// polls the insights page every minute while shown; the usage object is read when the page
// appears and at each refresh the user asks for, never by the poll.
class OverviewView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double pollEvery = 60;

    explicit OverviewView(QWidget *parent = nullptr);
    ~OverviewView() override;

    static QString title();
    static QString insightsPath();
    static QString usagePath();

    // Reads the usage object; any failure, or an answer that is no object, empties it.
    QCoro::Task<> loadUsage();
    // Pull to refresh: the insights, then the usage.
    QCoro::Task<> refresh();

    const Feed<InsightsFeed> &feed() const { return m_feed; }
    const QJsonObject &usage() const { return m_usage; }
    RepairSheet *sheet() const { return m_sheet; }
    PulseCard *pulseCard() const { return m_pulse; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QCoro::Task<> appear(int showing);
    void render();
    void renderUsage();
    void repair(const RepairTarget &target);
    QWidget *keyFigureRows(const QList<KPI> &kpis);
    QWidget *keyFigures(const QList<KPI> &kpis);
    QWidget *activityCard(const InsightsFeed::Activity &activity, qint64 rangeDays);
    QWidget *insightCard(const Insight &insight);
    QWidget *growthCard(const InsightsFeed::Evolution &evolution);
    QWidget *trackBlock(const InsightsFeed::Evolution::Track &track);

    Feed<InsightsFeed> m_feed;
    QJsonObject m_usage;
    int m_showing = 0;
    Screen *m_screen;
    QWidget *m_content;
    QVBoxLayout *m_column;
    std::optional<Erased> m_rendered; // the page the cards show
    QPointer<QWidget> m_usageCard;
    QPointer<PulseCard> m_pulse;
    QPointer<RepairSheet> m_sheet;
};
