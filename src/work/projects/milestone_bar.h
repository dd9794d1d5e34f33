#pragma once

#include <QWidget>

// The share of a project's milestones reached: a track in the look's line colour filled in green
// from the leading edge. The service may report past the whole or below nothing; the bar shows
// full or empty then.
class MilestoneBar : public QWidget
{
    Q_OBJECT
public:
    MilestoneBar(const QString &name, int height, QWidget *parent = nullptr);

    // 0 to 100; anything outside (NaN included) is clamped.
    void setPercent(double percent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_share = 0;
};
