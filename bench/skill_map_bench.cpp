#include <QSizeF>
#include <QString>

#include <benchmark/benchmark.h>

#include "knowledge/skills/skill_map.h"
#include "knowledge/skills/skills_records.h"

using namespace Qt::StringLiterals;

namespace {

// The map as wide as the dashboard's card on a large window, at its fixed height.
const QSizeF canvas(720, 320);

// 400 clusters of 2 to 40 members with titles of every length, and a node for every skill.
QList<SkillPattern> clusters(int count)
{
    QList<SkillPattern> made;
    made.reserve(count);
    for (int p = 0; p < count; ++p) {
        SkillPattern pattern;
        pattern.id = u"pat_%1"_s.arg(p);
        pattern.title = u"Pattern number %1 about the vendor's month-end invoices"_s.arg(p).left(10 + p % 50);
        pattern.status = p % 3 == 0 ? u"established"_s : u"candidate"_s;
        pattern.memberCount = 2 + p % 39;
        made.append(pattern);
    }
    return made;
}

SkillPattern bigCluster(int members, ClusterMap::Labels &labels)
{
    SkillPattern pattern;
    pattern.id = u"big"_s;
    pattern.title = u"A very large cluster"_s;
    pattern.status = u"established"_s;
    pattern.memberCount = members;
    for (int m = 0; m < members; ++m) {
        const QString id = u"sk_%1"_s.arg(m);
        pattern.members.append(id);
        SkillsOverview::Node node;
        node.id = id;
        node.label = u"Summarise an email thread about vendor %1"_s.arg(m);
        node.reuse = m % 41;
        node.status = m % 13 == 7 ? u"demoted"_s : u"active"_s;
        labels.insert(id, node);
    }
    return pattern;
}

// What every paint and every pinch step of the spiral computes: positions, fit and labels.
void mapSpiralOf400Clusters(benchmark::State &state)
{
    const QList<SkillPattern> patterns = clusters(400);
    const ClusterMap::Labels labels;
    for (auto _ : state) {
        const QList<ClusterMap::Bubble> bubbles = ClusterMap::layout(patterns, labels, QString(), canvas);
        benchmark::DoNotOptimize(bubbles.constData());
    }
}
BENCHMARK(mapSpiralOf400Clusters)->Unit(benchmark::kMicrosecond);

// The star of one cluster of 300 members, every member with its node.
void mapStarOf300Members(benchmark::State &state)
{
    ClusterMap::Labels labels;
    const QList<SkillPattern> patterns {bigCluster(300, labels)};
    for (auto _ : state) {
        const QList<ClusterMap::Bubble> bubbles = ClusterMap::layout(patterns, labels, u"big"_s, canvas);
        benchmark::DoNotOptimize(bubbles.constData());
    }
}
BENCHMARK(mapStarOf300Members)->Unit(benchmark::kMicrosecond);

} // namespace
