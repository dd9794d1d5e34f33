#pragma once

#include <QList>
#include <QWidget>

#include "plugins/meter_records.h"

// The agents' shares of the week's tokens as one rounded bar: a segment per agent, in the order
// given, from the leading edge, the lead agent in the accent and the others in the signal
// colours after it, over a faint track that shows what no agent's share covers. An empty list
// draws the track alone. Screen readers hear each agent with its share.
class MeterShareBar : public QWidget
{
    Q_OBJECT
public:
    explicit MeterShareBar(const QList<MeterSummary::Agent> &agents, QWidget *parent = nullptr);

    // Each agent's part of the bar, in order: its share held to 0…1, cut where the total would
    // pass the whole bar. An absent share is no part.
    const QList<double> &parts() const { return m_parts; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<MeterSummary::Agent> m_agents;
    QList<double> m_parts;
};
