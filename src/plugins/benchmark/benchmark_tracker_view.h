#pragma once

#include <QWidget>

#include <optional>

#include "kit/thin_bar.h"
#include "kit/tone.h"
#include "net/feed.h"
#include "plugins/records/benchmark_records.h"
#include "plugins/models/plugin_neighbours.h"

class Card;
class LazyRows;
class QVBoxLayout;
class Screen;

// A success rate as a thin bar: green over a faded pink track, from the left in every language,
// full from 1 up, empty below 0 (or for no number), and never under 4 points for a rate above 0.
class RateBar : public ThinBar
{
    Q_OBJECT
public:
    static constexpr double stub = 4;

    explicit RateBar(double rate, QWidget *parent = nullptr);

    // The width filled of a track `width` wide.
    static double filled(double rate, double width);
};

// The colour of a success rate: dim without one, green from 0.9, amber below.
Tone successTone(std::optional<double> rate);

// The owner's hub row to the benchmark tracker.
class BenchmarkTrackerRow : public PluginPageRow
{
    Q_OBJECT
public:
    explicit BenchmarkTrackerRow(QWidget *parent = nullptr);

    static QString title();

protected:
    void open() override;
};

// The card of one benchmark on the tracker: its badge, title and level, and, once it has been
// attempted, its four figures, its rate bar and its cost per result.
class BenchmarkCard : public QWidget
{
    Q_OBJECT
public:
    explicit BenchmarkCard(const Benchmark &bench, QWidget *parent = nullptr);

    // The badge's diameter: 34 points at the app's subheadline size, scaled with it.
    static int badge();
};

// The benchmark tracker: the header card and a card per benchmark of webapi/plugins/benchmarks,
// loaded when shown and on a pull to refresh. A failed reload keeps the last reply on screen under
// the failure line. A card opens the benchmark's own page.
class BenchmarkTrackerView : public QWidget
{
    Q_OBJECT
public:
    explicit BenchmarkTrackerView(QWidget *parent = nullptr);

    static QString path(const QString &language);
    const Feed<BenchmarkPayload> &feed() const { return m_feed; }
    Screen *screen() const { return m_screen; }
    QCoro::Task<> reload();

private:
    void render();

    Feed<BenchmarkPayload> m_feed;
    Screen *m_screen;
    QVBoxLayout *m_column;
    QWidget *m_hero = nullptr;
    LazyRows *m_cards = nullptr;
    std::optional<BenchmarkPayload> m_shown;
};
