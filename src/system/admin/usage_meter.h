#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/decode.h"
#include "kit/tone.h"
#include "system/admin/admin_records.h"

class QAbstractAnimation;

// A gauge of the usage views that grows in once, the first time it is shown, from 0 to 1 after
// `delayMs`, unless motion is reduced or the gauge starts grown; it paints itself at progress().
class UsageGauge : public QWidget
{
    Q_OBJECT
public:
    // Shows the gauge full at once and never grows in (a gauge standing for one drawn before).
    void setGrown();
    double progress() const { return m_progress; }
    bool grown() const { return m_grown; }

Q_SIGNALS:
    // The first showing began the grow-in (or, with motion reduced, drew the gauge full).
    void started();
    void grownIn();

protected:
    UsageGauge(int growMs, int delayMs, QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    int m_growMs;
    int m_delayMs;
    double m_progress = 0;
    bool m_grown = false;
    QPointer<QAbstractAnimation> m_animation;
};

// The thin gauge of the usage views: a track over the full width and, for a known fraction, a
// fill from the left (also in a right-to-left interface). The fill grows in once, the first time
// the gauge is shown, unless motion is reduced or the gauge starts grown.
class UsageMeter : public UsageGauge
{
    Q_OBJECT
public:
    UsageMeter(std::optional<double> fraction, std::function<Tone()> tone, QWidget *parent = nullptr);

    // The filled part of `track`: `fraction` clamped to 0…1, times `progress` of the grow-in.
    static QRectF fill(const QRectF &track, std::optional<double> fraction, double progress);

    std::optional<double> fraction() const { return m_fraction; }
    QColor toneColor() const { return m_tone().resolve(); }

    QSize sizeHint() const override { return {120, 6}; }
    QSize minimumSizeHint() const override { return {24, 6}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<double> m_fraction;
    std::function<Tone()> m_tone;
};

// The small bar chart of a person's last days: at most the last seven, quota shares when any day
// has one, else dollars; the last bar in full accent. The bars grow in once from a twentieth of
// their height, the first time the chart is shown, unless motion is reduced.
class UsageBars : public UsageGauge
{
    Q_OBJECT
public:
    using Tally = PlanUsageFeed::Tally;

    explicit UsageBars(QList<Tally> days, QWidget *parent = nullptr);

    struct Bar
    {
        QRectF rect;
        bool last = false;
        bool empty = false;
    };
    static bool hasQuota(const QList<Tally> &days);
    static QList<double> values(const QList<Tally> &days);
    // The bars in a chart of `size`, left to right, at `progress` of their grow-in.
    static QList<Bar> geometry(const QList<Tally> &days, const QSizeF &size, double progress);

    QSize sizeHint() const override { return {64, 20}; }
    QSize minimumSizeHint() const override { return {64, 20}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Tally> m_days;
};
