/*
 * Times two things a user does in the message composer: pasting a large image until it is an
 * attachment, and typing one character into a long draft. Both run on a real ComposerBar over the
 * shared ChatStore, with Signed supplying the user and a temporary folder for as long as the
 * benchmark lasts. Events are pumped inside the timed part, so queued work that they set off is
 * counted.
 */
#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "net/session_link.h"
#include "app/session.h"
#include "chat/store/chat_store.h"
#include "chat/composer/composer_bar.h"

using namespace Qt::StringLiterals;

namespace composer_bench {

namespace {

// A signed-in user with an app data folder of the benchmark's own; the session is made first,
// since making it installs its own link to the server layer.
struct Signed
{
    // Destroyed only after the destructor's body has run, so the store is reset while its folder
    // still exists.
    QTemporaryDir data;
    Signed()
    {
        Session::shared();
        AppPaths::setDataForTesting(data.path());
        SessionLink::shared().user = [] { return u"demo"_s; };
        SessionLink::shared().cookie = [] { return u"bench"_s; };
        // Comes after the folder and the user are set, so that the store activated next starts
        // from these and keeps nothing from an earlier benchmark.
        ChatStore::resetForTesting();
        ChatStore::shared().activate();
    }
    ~Signed()
    {
        ChatStore::resetForTesting();
        SessionLink::shared() = SessionLink();
    }
};

// A photo-like PNG of about 20 MiB: noise does not compress.
QByteArray twentyMiBImage()
{
    // 3060 × 2300 pixels at three random bytes each are 21,114,000 bytes, about 20.1 MiB. The top
    // byte is set to 0xff below, as this format requires, and adds nothing to the size.
    QImage image(3060, 2300, QImage::Format_RGB32);
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random->generate() | 0xff000000u;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    return png;
}

// From the press of Paste to the chip of a pasted 20 MiB image in the composer.
void BM_PasteTwentyMiBImageToChip(benchmark::State &state)
{
    Signed signedIn;
    const QByteArray png = twentyMiBImage();
    state.counters["image_mib"] = double(png.size()) / 1048576;
    for (auto _ : state) {
        state.PauseTiming();
        ChatStore &store = ChatStore::shared();
        // Walks a copy, since each removal changes the store's own list.
        for (const ChatStore::Attachment &attachment : QList(store.attachments()))
            store.removeAttachment(attachment.id);
        // The clipboard takes ownership of the data, so it is not deleted here.
        auto *data = new QMimeData;
        data->setData(u"image/png"_s, png);
        QGuiApplication::clipboard()->setMimeData(data);
        ComposerBar bar(store);
        bar.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        bool done = false;
        QCoro::connect(bar.paste(), &bar, [&done] { done = true; });
        while (!done && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        // The store decides, not the done flag: a paste that ends without an attachment and one
        // that runs past 30 s are both reported as errors.
        if (store.attachments().isEmpty()) {
            state.SkipWithError("the pasted image did not become a chip");
            break;
        }
    }
}
BENCHMARK(BM_PasteTwentyMiBImageToChip)->Unit(benchmark::kMillisecond)->Iterations(runs(5));

// Main-thread time of one keystroke in the composer over a draft of 5,000 characters.
void BM_KeystrokeInFiveThousandCharacterDraft(benchmark::State &state)
{
    Signed signedIn;
    ChatStore &store = ChatStore::shared();
    QString draft;
    while (draft.size() < 5000)
        draft += u"The roof needs three quotes before Friday, and the gutter one more look. "_s;
    // The loop adds whole sentences and overshoots, so the cut brings the draft to exactly 5,000
    // characters.
    draft.truncate(5000);
    store.draft().setText(draft);
    ComposerBar bar(store);
    bar.resize(700, 300);
    bar.show();
    QCoreApplication::processEvents();
    auto *field = bar.findChild<QPlainTextEdit *>(u"chat.composer"_s);
    field->setFocus();
    // Typing at the end makes the draft one character longer with each pass: after 300 passes it
    // holds 5,300.
    field->moveCursor(QTextCursor::End);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_s);
        // Delivered straight to the field, before the call returns. The processEvents below then
        // runs what the key queued, such as a repaint, within the same pass.
        QCoreApplication::sendEvent(field, &press);
        QCoreApplication::sendEvent(field, &release);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_KeystrokeInFiveThousandCharacterDraft)->Unit(benchmark::kMicrosecond)->Iterations(runs(300));

} // namespace

} // namespace composer_bench
