#pragma once

#include <QWidget>

#include "core/rux_perf.h"
#include "kit/tone.h"

class QLabel;

// A figure tile: a finished value over its caption, leading-aligned and as wide as it is given.
// The value is title 3, semibold, with digits of equal width, in the caller's tone; the caption
// is caption size in the skin's dim. Screen readers hear the tile as one: value, then caption.
// The children are "loop-metric.value" and "loop-metric.label".
class LoopMetric : public QWidget
{
    Q_OBJECT
public:
    LoopMetric(const QString &value, const QString &label, const Tone &tone, QWidget *parent = nullptr);

    // The colour of a performance figure's change.
    static Tone toneOf(RuxPerf::Shade shade);

protected:
    void changeEvent(QEvent *event) override;

private:
    void alignLines();

    QLabel *m_value = nullptr;
    QLabel *m_label = nullptr;
};
