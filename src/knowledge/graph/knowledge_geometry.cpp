#include "knowledge/graph/knowledge_geometry.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

#include "kit/ink.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

namespace KnowledgeGeometry {

namespace {

constexpr double goldenAngle = 2.399963229728653;
constexpr double groupRing = 400;
constexpr double singleGroupSpread = 330;
constexpr double memberSpread = 13;
constexpr double minimumSpread = 8;
constexpr double spiralOffset = 0.5;
constexpr int iterations = 160;
constexpr double cellSize = 65;
constexpr qint64 cellOffset = 100;
constexpr qint64 rowFactor = 1000;
constexpr double homePull = 0.008;
constexpr double repulsion = 230;
constexpr double minimumSquare = 4;
constexpr double restLength = 28;
constexpr double stiffness = 0.012;
constexpr double minimumLength = 1;
constexpr double damping = 0.72;
constexpr double stepLimit = 10;
constexpr double minimumSpan = 80;

qint64 cellKey(qint64 col, qint64 row)
{
    return (col + cellOffset) * rowFactor + (row + cellOffset);
}

// Connected groups, each in ascending node index, largest first and equal sizes by their
// smallest index. The groups are the components whatever the roots are, so the finder may
// shorten its paths: a long chain of links would otherwise cost a walk per link.
std::vector<std::vector<int>> groupsOf(int n, const std::vector<std::pair<int, int>> &links)
{
    std::vector<int> parent(static_cast<size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&parent](int x) {
        while (parent[size_t(x)] != x) {
            parent[size_t(x)] = parent[size_t(parent[size_t(x)])];
            x = parent[size_t(x)];
        }
        return x;
    };
    for (const auto &[a, b] : links) {
        const int rb = root(b);
        const int ra = root(a);
        parent[size_t(rb)] = ra;
    }
    std::vector<int> slot(static_cast<size_t>(n), -1);
    std::vector<std::vector<int>> groups;
    for (int i = 0; i < n; ++i) {
        int &place = slot[size_t(root(i))];
        if (place < 0) {
            place = int(groups.size());
            groups.emplace_back();
        }
        groups[size_t(place)].push_back(i);
    }
    std::sort(groups.begin(), groups.end(), [](const std::vector<int> &a, const std::vector<int> &b) {
        if (a.size() != b.size())
            return a.size() > b.size();
        return a.front() < b.front();
    });
    return groups;
}

} // namespace

Positions layout(const KnowledgeMap &map)
{
    const int n = int(map.nodes.size());
    if (n == 0)
        return {};

    QHash<QString, int> index;
    index.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (!index.contains(map.nodes[i].id)) // a repeated id: the first node keeps it
            index.insert(map.nodes[i].id, i);
    }

    std::vector<std::pair<int, int>> links;
    links.reserve(size_t(map.edges.size()));
    for (const KnowledgeEdge &edge : map.edges) {
        const auto a = index.constFind(edge.source);
        const auto b = index.constFind(edge.target);
        if (a == index.cend() || b == index.cend() || *a == *b)
            continue;
        links.emplace_back(*a, *b);
    }

    const size_t size = size_t(n);
    std::vector<double> x(size), y(size), hx(size), hy(size), vx(size, 0.0), vy(size, 0.0), fx(size),
        fy(size);

    const std::vector<std::vector<int>> groups = groupsOf(n, links);
    const size_t count = groups.size();
    for (size_t k = 0; k < count; ++k) {
        const std::vector<int> &members = groups[k];
        const double m = double(members.size());
        double cx = 0;
        double cy = 0;
        double spread = singleGroupSpread;
        if (count > 1) {
            const double r = groupRing * std::sqrt(double(k) / double(count));
            cx = r * std::cos(double(k) * goldenAngle);
            cy = r * std::sin(double(k) * goldenAngle);
            spread = std::max(memberSpread * std::sqrt(m), minimumSpread);
        }
        for (size_t j = 0; j < members.size(); ++j) {
            const size_t v = size_t(members[j]);
            const double w = spread * std::sqrt((double(j) + spiralOffset) / m);
            x[v] = cx + w * std::cos(double(j) * goldenAngle);
            y[v] = cy + w * std::sin(double(j) * goldenAngle);
            hx[v] = cx;
            hy[v] = cy;
        }
    }

    // The grid as one array of (cell key, node) sorted by key and then node: a cell's nodes lie
    // together in ascending order, and the three cells of one neighbouring column (rows r - 1,
    // r, r + 1) have consecutive keys, so they are one run of the array, scanned in the order the
    // cells and their lists would be.
    std::vector<qint64> col(size), row(size);
    std::vector<std::pair<qint64, int>> grid(size);
    std::vector<qint64> keys(size);
    std::vector<int> members(size);
    std::vector<double> gx(size), gy(size); // positions in grid order, read in the scans

    for (int step = 0; step < iterations; ++step) {
        // Nodes move, so the grid is built anew each time.
        for (size_t i = 0; i < size; ++i) {
            col[i] = qint64(std::floor(x[i] / cellSize));
            row[i] = qint64(std::floor(y[i] / cellSize));
            grid[i] = {cellKey(col[i], row[i]), int(i)};
        }
        std::sort(grid.begin(), grid.end());
        for (size_t i = 0; i < size; ++i) {
            keys[i] = grid[i].first;
            members[i] = grid[i].second;
            gx[i] = x[size_t(members[i])];
            gy[i] = y[size_t(members[i])];
        }

        for (size_t i = 0; i < size; ++i) {
            fx[i] = (hx[i] - x[i]) * homePull;
            fy[i] = (hy[i] - y[i]) * homePull;
        }

        // Each pair once, by its smaller index, and only between neighbouring cells: about
        // linear in the nodes instead of all pairs.
        for (size_t i = 0; i < size; ++i) {
            for (qint64 dc = -1; dc <= 1; ++dc) {
                const auto from
                    = std::lower_bound(keys.begin(), keys.end(), cellKey(col[i] + dc, row[i] - 1));
                const auto to = std::upper_bound(from, keys.end(), cellKey(col[i] + dc, row[i] + 1));
                const size_t end = size_t(to - keys.begin());
                for (size_t at = size_t(from - keys.begin()); at < end; ++at) {
                    const size_t j = size_t(members[at]);
                    if (j <= i)
                        continue;
                    const double dx = x[i] - gx[at];
                    const double dy = y[i] - gy[at];
                    const double s = std::max(dx * dx + dy * dy, minimumSquare);
                    const double f = repulsion / (std::sqrt(s) * s);
                    fx[i] += dx * f;
                    fy[i] += dy * f;
                    fx[j] -= dx * f;
                    fy[j] -= dy * f;
                }
            }
        }

        for (const auto &[first, second] : links) {
            const size_t a = size_t(first);
            const size_t b = size_t(second);
            const double dx = x[b] - x[a];
            const double dy = y[b] - y[a];
            const double d = std::max(std::sqrt(dx * dx + dy * dy), minimumLength);
            const double f = (d - restLength) * stiffness / d;
            fx[a] += dx * f;
            fy[a] += dy * f;
            fx[b] -= dx * f;
            fy[b] -= dy * f;
        }

        for (size_t i = 0; i < size; ++i) {
            // The velocity is kept whole; only the step is limited.
            vx[i] = (vx[i] + fx[i]) * damping;
            vy[i] = (vy[i] + fy[i]) * damping;
            x[i] += std::clamp(vx[i], -stepLimit, stepLimit);
            y[i] += std::clamp(vy[i], -stepLimit, stepLimit);
        }
    }

    const auto [minX, maxX] = std::minmax_element(x.begin(), x.end());
    const auto [minY, maxY] = std::minmax_element(y.begin(), y.end());
    // One scale for both axes keeps the drawing's proportions; a small drawing is not blown up.
    const double span = std::max({*maxX - *minX, *maxY - *minY, minimumSpan});
    const double mx = (*minX + *maxX) / 2;
    const double my = (*minY + *maxY) / 2;

    Positions out;
    out.reserve(index.size());
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        const size_t i = size_t(it.value());
        out.insert(it.key(), QPointF((x[i] - mx) / span, (y[i] - my) / span));
    }
    return out;
}

Tone tone(const QString &kind, const QString &status)
{
    if (kind == u"pattern") {
        if (status == u"established")
            return Ink::green();
        if (status == u"candidate")
            return Ink::amber();
        return Skins::current().accent2;
    }
    if (status == u"demoted")
        return Ink::pink();
    if (kind == u"person")
        return Skins::current().accent2;
    if (kind == u"organization" || kind == u"organisation" || kind == u"skill")
        return Skins::current().accent;
    if (kind == u"event" || kind == u"date" || kind == u"location")
        return Ink::amber();
    return Ink::green();
}

} // namespace KnowledgeGeometry
