#pragma once

#include <QList>
#include <QRectF>
#include <QWidget>

#include "connect/machines/machine_detail.h"

// The dashboard's activity card with its daily-runs chart, and the work-mix card.
namespace MachineSections {

// The activity card (objectName "activity"): `total` is the sum of runs over `history`; with no
// runs it says the machine was quiet instead of drawing the chart.
QWidget *activity(const QList<MachineDetail::Day> &history, qint64 total);

// The work-mix card (objectName "mix"), one row per kind in the order received.
QWidget *mix(const QList<MachineDetail::Kind> &kinds);

// The mix scale: the first kind's count, or 1 when that is below 2 (the first row sets the
// scale, not the largest).
qint64 mixTop(const QList<MachineDetail::Kind> &kinds);

} // namespace MachineSections

// Runs per day as bottom-aligned columns, oldest on the left, always left to right: each day a
// done segment (a 2-point stub on an idle day) over a pink failed segment.
class Bars : public QWidget
{
    Q_OBJECT
public:
    enum class Fill { Done, Idle, Failed };
    struct Segment
    {
        QRectF rect;
        Fill fill;

        bool operator==(const Segment &) const = default;
    };

    explicit Bars(QList<MachineDetail::Day> days, QWidget *parent = nullptr);

    static constexpr qreal gap = 3;
    static constexpr qreal minimum = 2;
    static constexpr qreal radius = 2;

    // The width of every bar for `count` days in `width` points; never below 2, so many days in
    // a narrow card run past its edge.
    static qreal barWidth(qsizetype count, qreal width);
    // Every segment of the chart in a box of `size`, in day order, each day's done segment
    // before its failed one.
    static QList<Segment> segments(const QList<MachineDetail::Day> &days, const QSizeF &size);

    const QList<MachineDetail::Day> &days() const { return m_days; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<MachineDetail::Day> m_days;
};

// One row's bar of the work mix: a capsule track with the kind's share from the leading edge.
class MixBar : public QWidget
{
    Q_OBJECT
public:
    MixBar(qint64 n, qint64 top, QWidget *parent = nullptr);

    // The filled part of a track laid out left to right: n × width ÷ top, held to the track (a
    // later kind larger than the first would run past it).
    static QRectF fill(const QRectF &track, qint64 n, qint64 top);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_n;
    qint64 m_top;
};
