#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "decisions/records/loop_records.h"
#include "kit/bar_chart.h"

// The quality card: how the score and the holdout score moved from version to version on the
// evaluation set the loop uses now.
namespace LoopQuality {

// The versions of the loop's current set, in the reply's order (an absent set matches an absent
// set only).
QList<LearningLoopPayload::Version> current(const LearningLoopPayload &reply);
// Whether any current version has a score or a holdout score.
bool measured(const QList<LearningLoopPayload::Version> &versions);
// The x axis: one slot per version by position, about five labels chosen evenly.
BarChart::Data axis(const QList<LearningLoopPayload::Version> &versions);
// 0%, 25% … 100% in the device region's percent format.
QString percent(double fraction);

QWidget *card(const LearningLoopPayload &reply);

} // namespace LoopQuality

// The chart: the score as a line with points, the holdout as green diamonds, y from 0 to 1,
// over the axis and slots of BarChart::geometry, with a legend and the x axis' title.
class LoopQualityChart : public QWidget
{
    Q_OBJECT
public:
    explicit LoopQualityChart(QList<LearningLoopPayload::Version> versions, QWidget *parent = nullptr);

    struct Marks
    {
        BarChart::Geometry axis;
        QList<QPointF> score; // the line, through the versions that have a score
        QList<QPointF> holdout;
    };
    // Where everything goes in a plot of `size`; a score beyond 0 … 1 stands at its edge.
    static Marks marks(
        const QList<LearningLoopPayload::Version> &versions, const QSizeF &size, const QFont &font);

    QSize sizeHint() const override { return {320, 210}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<LearningLoopPayload::Version> m_versions;
};
