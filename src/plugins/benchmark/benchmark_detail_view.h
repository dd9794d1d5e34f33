#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "kit/bar_chart.h"
#include "plugins/records/benchmark_records.h"

class Card;
class Screen;

// The page of one benchmark, drawn from the record the tracker holds: its summary of success, time
// and cost, the success by day, a card per goal with its models, and the latest failures. It loads
// nothing.
class BenchmarkDetailView : public QWidget
{
    Q_OBJECT
public:
    explicit BenchmarkDetailView(Benchmark bench, QWidget *parent = nullptr);

    const Benchmark &bench() const { return m_bench; }
    Screen *screen() const { return m_screen; }

    // "Time measured on 12 of 14 successes. Measured per result."
    static QString timedNote(const Benchmark &bench);
    // "No priced attempts yet." or the totals at API prices and on Max.
    static QString costNote(const Benchmark &bench);
    // "Plus 40 single steps: 92.5% success, 1.2 s a step"; none without steps.
    static std::optional<QString> stepsLine(const Benchmark &bench);
    // The success-by-day chart; none when no day was attempted.
    static std::optional<BarChart::Data> chartData(const QList<Benchmark::Day> &days);
    static QWidget *summary(const Benchmark &bench);
    static QWidget *goalCard(const Benchmark::Goal &goal);
    static QWidget *modelRow(const Benchmark::ModelRow &row);
    // "12 attempts · 4.3 s · $0.40 API / $0.020 Max".
    static QString modelDetail(const Benchmark::ModelRow &row);
    static QWidget *failures(const Benchmark &bench);

private:
    Benchmark m_bench;
    Screen *m_screen;
};
