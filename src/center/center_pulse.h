#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/insights_records.h"
#include "kit/tone.h"

#include "center/center_repair.h"

namespace CenterScore {
// The colour of a score: green from 75, amber from 45, pink below, the skin's faint when absent.
Tone tone(std::optional<qint64> score);
// The share of the ring a score fills: clamped to 0…100, then out of 1.
double fraction(qint64 score);
// A score as the page writes it, or the not-measured text.
QString text(std::optional<qint64> score);
QString notMeasured();
} // namespace CenterScore

// The small capsule "Fix" button of the pulse card's layers and the growth tracks.
class FixChip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FixChip(std::function<void()> action, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The score ring: the track, the arc of the clamped score from the top clockwise, and the
// score as it came in the middle.
class PulseRing : public QWidget
{
    Q_OBJECT
public:
    explicit PulseRing(qint64 score, QWidget *parent = nullptr);
    qint64 score() const { return m_score; }
    QSize sizeHint() const override { return {74, 74}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_score;
};

// The health of the system in one ring, with its layers; a fixable layer's chip opens the
// card's own repair sheet, whose closing reloads nothing.
class PulseCard : public QWidget
{
    Q_OBJECT
public:
    explicit PulseCard(const Pulse &pulse, QWidget *parent = nullptr);
    RepairSheet *sheet() const { return m_sheet; }

private:
    void repair(const RepairTarget &target);
    QWidget *componentLine(const Pulse::Component &component);
    QPointer<RepairSheet> m_sheet;
};
