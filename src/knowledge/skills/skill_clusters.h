#pragma once

#include <QList>
#include <QString>

#include "kit/card.h"
#include "kit/tone.h"
#include "knowledge/skills/skill_map.h"
#include "knowledge/skills/skills_records.h"

class QAbstractButton;
class QVBoxLayout;
class QWidget;

// The dashboard's cluster section: "The cluster map" with its way back to all clusters, the
// bubble map, and under it the colour legend or, while a cluster is open, that cluster's card.
// It holds which cluster is open and the map with its zoom across new overviews, so the star a
// skill was opened from is there again on return.
class SkillClusters final : public Card
{
    Q_OBJECT
public:
    static constexpr int mapHeight = 320;

    explicit SkillClusters(QWidget *parent = nullptr);

    void setOverview(const SkillsOverview &overview);
    // The id of the open cluster; empty when none is open.
    const QString &openCluster() const { return m_open; }
    void setOpenCluster(const QString &id);

    ClusterMap *map() const { return m_map; }

    // The patterns of more than one member, in the server's order.
    static QList<SkillPattern> clusters(const SkillsOverview &overview);
    // Every graph node by its id; of two nodes with one id the first is kept.
    static ClusterMap::Labels labels(const SkillsOverview &overview);
    // One entry of the legend: a dot in the colour and the text.
    static QWidget *legend(const QString &text, const Tone &tone);
    static QWidget *clusterCard(const SkillPattern &pattern);
    // How often and for how long the cluster was seen, its wins and its strikes, in that order
    // in every language.
    static QString evidenceLine(const SkillPattern &pattern);

Q_SIGNALS:
    // A member of the open star was tapped.
    void openSkill(const QString &id);

private:
    void render();

    QString m_open;
    QList<SkillPattern> m_clusters;
    QAbstractButton *m_back;
    ClusterMap *m_map;
    QWidget *m_below;
    QVBoxLayout *m_belowColumn;
};
