#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "platform/app_phase.h"
#include "platform/owner_auth.h"
#include "system/vault/vault_detail.h"
#include "system/vault/vault_store.h"

using namespace Qt::StringLiterals;

namespace vault_detail_bench {

// The owner always says yes.
class YesOwner : public OwnerAuth
{
public:
    Availability available() override { return {true, {}}; }
    QCoro::Task<Answer> authenticate(QString, QWidget *) override { co_return Answer {Outcome::Success, {}}; }
};

namespace {

// Keeps a store unlocked for one benchmark. The app phase and owner overrides are process-wide, so
// two of these must not overlap: the first to be destroyed would clear the overrides the other
// still needs.
struct Unlocked
{
    Unlocked()
    {
        AppPhase::shared().setActiveForTesting(true);
        OwnerAuth::setForTesting(&owner);
        bool done = false;
        QObject anchor;
        QCoro::connect(store.unlock(), &anchor, [&] { done = true; });
        // Both conditions matter: the unlock task must have finished, and the list must hold
        // something, since the benchmarks go on to read items().front() or search it. The local
        // anchor ends the callback's connection before the captured flag goes away.
        waitFor([&] { return done && !store.items().isEmpty(); });
    }
    ~Unlocked()
    {
        // The body of a destructor runs before members are destroyed, so the global pointer is
        // cleared while owner still exists.
        OwnerAuth::setForTesting(nullptr);
        AppPhase::shared().setActiveForTesting(std::nullopt);
    }
    YesOwner owner;
    VaultStore store;
};

// A noisy picture, so that PNG cannot make it small: about 2 MB.
QString bigSignature()
{
    QImage image(1000, 700, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 stores one 32-bit value per pixel with the top byte at 0xff, hence the
        // mask. The other three bytes stay random: 1000 × 700 × 3 is 2.1 million bytes that PNG
        // can hardly reduce.
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = QRandomGenerator::global()->generate() | 0xff000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

void BM_VaultEyeToValue(benchmark::State &state)
{
    BenchService service;
    Unlocked vault;
    std::vector<double> times;
    for (auto _ : state) {
        // The page is built, shown and given one round of events before the clock starts, so only
        // the toggle, the fetch and the repaint are timed.
        VaultDetail page(vault.store, vault.store.items().front(), [] {});
        page.resize(420, 640);
        page.show();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        QCoro::connect(page.toggle(u"password"_s), &page, [] {});
        // The label is looked up again on every check, so one that is created or replaced while
        // the value arrives is still found.
        waitFor([&] {
            auto *value = page.findChild<QLabel *>(u"vault.value.password"_s);
            return value && value->text() == u"correct-horse-9"_s;
        });
        // grab() renders the page at once, which puts the painting inside the measured time
        // instead of leaving it to a later event.
        page.grab();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    state.counters["median_ms"] = median(times);
    std::cout << "Vault eye tap to the value painted, stand-in on loopback: median " << median(times)
              << " ms (best " << *std::min_element(times.begin(), times.end()) << "; aim under 100 ms)\n";
}
BENCHMARK(BM_VaultEyeToValue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

void BM_VaultSignatureToPicture(benchmark::State &state)
{
    BenchService service;
    Unlocked vault;
    const QString image = bigSignature();
    VaultItem signature;
    for (const VaultItem &item : vault.store.items())
        if (item.kind == u"signature"_s)
            signature = item;
    const QString path = VaultStore::itemPath(signature.id) + u"/reveal"_s;
    QJsonObject item {{u"id"_s, signature.id}, {u"kind"_s, u"signature"_s}, {u"title"_s, signature.title},
        {u"secrets"_s, QJsonObject {{u"image"_s, image}}}};
    const QByteArray reply = QJsonDocument(QJsonObject {{u"item"_s, item}}).toJson(QJsonDocument::Compact);
    // The prepared reply must be in place before the first page is built, because the timed loop
    // only waits for the picture and never calls toggle.
    service.with([&](Standin &standin) { standin.answer(path, 200, reply); });
    std::vector<double> times;
    for (auto _ : state) {
        // Here the clock starts before the page is constructed, unlike in the password benchmark,
        // so building and layout count too.
        QElapsedTimer clock;
        clock.start();
        VaultDetail page(vault.store, signature, [] {});
        page.resize(420, 640);
        page.show();
        waitFor([&] { return !page.ink().isNull(); });
        page.grab();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    state.counters["median_ms"] = median(times);
    // Base64 spends 4 characters on 3 bytes, so 2,800,000 characters are shown as 2050 KB.
    std::cout << "Vault signature page to its " << image.size() * 3 / 4 / 1024 << " KB PNG painted: median "
              << median(times) << " ms\n";
}
BENCHMARK(BM_VaultSignatureToPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

} // namespace

} // namespace vault_detail_bench
