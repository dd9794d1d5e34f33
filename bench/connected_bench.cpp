/*
 * Times two pieces of interface work by hand and reports them both to the benchmark library and on
 * standard output. One benchmark makes a fresh section widget for each iteration and gives it a
 * fixed synthetic list; the other encodes a PNG in memory once, then decodes and draws it again in
 * each iteration. Both read a QElapsedTimer, turn nanoseconds into milliseconds and pass seconds
 * to SetIterationTime(), so work done before the clock starts stays out of the result. The
 * counters and printed lines hold the last iteration's figures, not an average.
 */
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>

#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "connect/apps/connected_section.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int connectionCount = 500;

QList<Connection> connectionsOf(int count)
{
    static const QStringList toolkits {
        u"gmail"_s, u"slack"_s, u"notion"_s, u"github"_s, u"jira"_s, u"hubspot"_s, u"trello"_s, u"asana"_s};
    QList<Connection> list;
    list.reserve(count);
    // Ids are unique while toolkits repeat every 8 entries and the expired status every 7. As 7
    // and 8 share no factor, each toolkit meets both statuses; of 500 entries, 72 are expired (0,
    // 7, … 497).
    for (int i = 0; i < count; ++i) {
        Connection connection;
        connection.id = u"conn-"_s + QString::number(i);
        connection.toolkit = toolkits.at(i % toolkits.size());
        // Reads the toolkit set on the line before and needs it non-empty, since at(0) has no
        // fallback. "github" becomes "Github".
        connection.name = connection.toolkit->at(0).toUpper() + connection.toolkit->mid(1);
        connection.status = i % 7 == 0 ? u"EXPIRED"_s : u"ACTIVE"_s;
        list << connection;
    }
    return list;
}

// The section with 500 connections in a 640-wide column: from the list handed over to its first
// layout and paint, folded to 8 rows and then unfolded.
void BM_ConnectedSection(benchmark::State &state)
{
    BenchData bench;
    const QList<Connection> connections = connectionsOf(connectionCount);
    double folded = 0;
    double unfolded = 0;
    for (auto _ : state) {
        auto section = std::make_unique<ConnectedSection>(nullptr);
        section->resize(640, 400);
        section->show();
        // Handles the events of showing the empty section before the clock starts, so they are not
        // charged to the list.
        QCoreApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        section->setConnections(connections);
        // The hint is read after the list is set, so the height follows the new content and grab()
        // paints all of it, not just the first 400 pixels.
        section->resize(640, section->sizeHint().height());
        section->grab();
        folded = double(clock.nsecsElapsed()) / 1e6;

        // Restarted so that the second figure holds only the step from folded to unfolded.
        clock.restart();
        section->setShowsEvery(true);
        section->resize(640, section->sizeHint().height());
        section->grab();
        unfolded = double(clock.nsecsElapsed()) / 1e6;
        // Milliseconds to the seconds the library expects: 12 ms folded and 30 ms unfolded are
        // reported as 0.042.
        state.SetIterationTime((folded + unfolded) / 1000);
    }
    state.counters["folded_ms"] = folded;
    state.counters["unfolded_ms"] = unfolded;
    std::cout << "Connected apps, " << connectionCount
              << " connections: folded (8 rows) laid out and painted in " << folded
              << " ms (target under 16 ms); unfolded in " << unfolded << " ms\n";
}
BENCHMARK(BM_ConnectedSection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(5));

// One cycle of the linking page's picture: a 1,000 × 1,000 PNG decoded and drawn scaled into the
// 300-wide frame without smoothing.
void BM_LinkingCodeDecodeAndScale(benchmark::State &state)
{
    QImage source(1000, 1000, QImage::Format_RGB32);
    source.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved below.
        QPainter painter(&source);
        for (int y = 0; y < 1000; y += 20) {
            for (int x = 0; x < 1000; x += 20) {
                // With x = 20a and y = 20b the test comes down to (a + b) % 3 == 0, so black cells
                // form diagonals: 833 of the 2,500.
                if (((x * 7 + y * 13) / 20) % 3 == 0)
                    painter.fillRect(x, y, 20, 20, Qt::black);
            }
        }
    }
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        source.save(&buffer, "PNG");
    }
    // 300 pixels of picture with a 12-pixel margin on each side.
    QImage frame(324, 324, QImage::Format_ARGB32_Premultiplied);
    double last = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QImage decoded = QImage::fromData(png);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(12, 12, 300, 300), decoded);
        // Ended inside the timed part, so that the drawing is complete when the clock is read.
        painter.end();
        last = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(last / 1000);
    }
    state.counters["cycle_ms"] = last;
    std::cout << "Linking code: a " << png.size() / 1024 << " KB 1000x1000 PNG decoded and scaled in " << last
              << " ms\n";
}
BENCHMARK(BM_LinkingCodeDecodeAndScale)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

} // namespace
