#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/rux_perf.h"
#include "decisions/records/rux_performance.h"
#include "kit/bar_chart.h"

class QVBoxLayout;

// What a decision system is for, one written insight on a figure, how it did this week against
// last week, and the weekly written summaries.

// "What this app is for": up to three explained rows and who wrote them. "learning-loop.purpose".
class RuxPurposeCard : public QWidget
{
    Q_OBJECT
public:
    explicit RuxPurposeCard(const RuxPerformance::Purpose &purpose, QWidget *parent = nullptr);

    // "Written by Claude Opus 4 · <date>", the model and the date in left-to-right isolates.
    static QString byline(const std::optional<QString> &model, const std::optional<QString> &at);
    // The icon badges' side: 30 at the subheadline's size.
    static int badgeSide();
};

// One insight in gold, with when it was written and the figure then.
class RuxSparkleLine : public QWidget
{
    Q_OBJECT
public:
    RuxSparkleLine(const QString &text, const std::optional<QString> &was, const std::optional<QString> &at,
        QWidget *parent = nullptr);

    // "Written <date>, when the figure was <was>"; none without a figure.
    static std::optional<QString> history(
        const std::optional<QString> &was, const std::optional<QString> &at);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The figures of the week, each with its change, note, daily chart and insight, then the mix of
// the decisions. Nothing at all without figures or mix. "learning-loop.performance".
class RuxPerformanceCard : public QWidget
{
    Q_OBJECT
public:
    explicit RuxPerformanceCard(const RuxPerformance &performance, QWidget *parent = nullptr);

    static RuxPerf::Figure figureOf(const RuxPerformance::KPI &kpi);
    // A chart only with 8 points or more and one of them above 0.
    static bool hasChart(const RuxPerformance::KPI &kpi);
    // "Last week" for p < n − 7, so the last seven bars are this week.
    static bool lastWeek(qsizetype p, qsizetype n);
    static BarChart::Data chartData(const RuxPerformance::KPI &kpi);
    // The axis text: dollars for "usd", else the region's compact count.
    static QString tick(const RuxPerformance::KPI &kpi, double value);
    // "300 · 73%".
    static QString mixFigures(const RuxPerformance::Mix &mix);
    // "Of 1,234 decisions whose outcome was checked", for the "accuracy" figure only.
    static std::optional<QString> verifiedLine(const RuxPerformance::KPI &kpi);

private:
    static QWidget *tile(const RuxPerformance::KPI &kpi);
    static QWidget *chart(const RuxPerformance::KPI &kpi);
    static QWidget *mixChart(const QList<RuxPerformance::Mix> &mix);
};

// "This week's insights": the week, its summary and byline, earlier weeks folded, and when the
// next one is due. The folded state stays while the page keeps the card. "learning-loop.insights".
class RuxInsightsCard : public QWidget
{
    Q_OBJECT
public:
    explicit RuxInsightsCard(const RuxPerformance &performance, QWidget *parent = nullptr);

    void setPerformance(const RuxPerformance &performance);
    bool showsEarlier() const { return m_showEarlier; }
    void setShowEarlier(bool show);

private:
    void render();

    RuxPerformance m_performance;
    bool m_showEarlier = false;
    QWidget *m_body = nullptr;
};
