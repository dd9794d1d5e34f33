#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

#include "kit/tone.h"
#include "plugins/records/meter_records.h"

class QVariantAnimation;

// The agents' shares of a window's tokens as one thin rounded bar: a segment per agent for the
// first five, in the order given, always from the left (the same in every interface language),
// each as wide as its share of the bar and never under a sliver, over the raised track that shows
// what the shares leave. Segments are not scaled to fill the bar: what passes its right end is cut
// off there. The first time it is shown the segments grow from 2 % of their width, at once when
// the app reduces motion. Screen readers hear each of the five agents with its share.
class MeterShareBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 8;
    static constexpr int drawn = 5;
    static constexpr double sliver = 3;
    static constexpr double gap = 2;
    static constexpr double seed = 0.02; // the growth before the bar is first shown

    explicit MeterShareBar(const QList<MeterSummary::Agent> &agents, QWidget *parent = nullptr);

    // The five segment colours in order; the meter page's agent dots take the same.
    static QList<Tone> tones();
    // "Lead 63%, builder <1%": the first five agents with their shares; empty for no agents.
    static QString spoken(const QList<MeterSummary::Agent> &agents);
    // One agent's share as the bar and the page write it: "<1%" above 0 and below 1 %, else whole
    // per cent; an absent share, or one that is not a number, reads 0%.
    static QString shareText(std::optional<double> share);
    // The segments of the first five agents inside `track` at `growth` (0.02 … 1), each cut to the
    // track; one that starts past the right end is an empty rectangle there.
    static QList<QRectF> segments(
        const QList<MeterSummary::Agent> &agents, const QRectF &track, double growth);

    // The agents drawn: the first five given.
    const QList<MeterSummary::Agent> &agents() const { return m_agents; }
    double growth() const { return m_growth; }
    // The running growth, for tests to step through; null before the bar is first shown or once it
    // has grown.
    QVariantAnimation *growing() const { return m_growing; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void grow();

    QList<MeterSummary::Agent> m_agents;
    double m_growth = seed;
    bool m_started = false;
    QVariantAnimation *m_growing = nullptr;
};
