/*
 * Puts a secret text on the clipboard or the mouse selection and takes it back after a time, or
 * when the application quits. Each place has its own slot with the text, a holding flag and a stop
 * source for its countdown, so the two expire independently. Access to the system goes through a
 * board, which a test can replace.
 */
#include "platform/secret_clipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include "core/clock.h"

using namespace Qt::StringLiterals;

// The board owns the data it is given, so one without a selection must delete it.
void SecretClipboard::Board::putSelection(QMimeData *data)
{
    delete data;
}

namespace secret_clipboard {

class DesktopBoard : public SecretClipboard::Board
{
public:
    void put(QMimeData *data) override { QGuiApplication::clipboard()->setMimeData(data); }
    bool owns() const override { return QGuiApplication::clipboard()->ownsClipboard(); }
    QString text() const override { return QGuiApplication::clipboard()->text(); }
    void clear() override { QGuiApplication::clipboard()->clear(); }
    bool hasSelection() const override { return QGuiApplication::clipboard()->supportsSelection(); }
    void putSelection(QMimeData *data) override
    {
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Selection);
    }
    bool ownsSelection() const override { return QGuiApplication::clipboard()->ownsSelection(); }
    QString selectionText() const override
    {
        return QGuiApplication::clipboard()->text(QClipboard::Selection);
    }
    void clearSelection() override { QGuiApplication::clipboard()->clear(QClipboard::Selection); }
};

SecretClipboard::Board *testBoard = nullptr;

SecretClipboard::Board &board()
{
    static DesktopBoard desktop;
    return testBoard ? *testBoard : desktop;
}

} // namespace secret_clipboard

SecretClipboard::SecretClipboard()
{
    // Connected only if the application object already exists when shared() is first called.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, qOverload<>(&SecretClipboard::clearIfOurs));
}

SecretClipboard &SecretClipboard::shared()
{
    // Never deleted, so no destructor runs during static teardown, after the application object is
    // gone.
    static SecretClipboard *clipboard = new SecretClipboard();
    return *clipboard;
}

void SecretClipboard::setBoardForTesting(Board *board)
{
    secret_clipboard::testBoard = board;
}

void SecretClipboard::copy(const QString &text, double seconds)
{
    put(Place::Clipboard, text, seconds);
}

void SecretClipboard::select(const QString &text, double seconds)
{
    if (secret_clipboard::board().hasSelection())
        put(Place::Selection, text, seconds);
}

void SecretClipboard::put(Place place, const QString &text, double seconds)
{
    auto *data = new QMimeData();
    data->setText(text);
    data->setData(u"x-kde-passwordManagerHint"_s, QByteArrayLiteral("secret"));
    Board &target = secret_clipboard::board();
    if (place == Place::Clipboard)
        target.put(data);
    else
        target.putSelection(data);
    Held &slot = held(place);
    slot.text = text;
    slot.holding = true;
    // Ends the countdown of the previous text. Otherwise a copy for 30 seconds, repeated after 20,
    // would be cleared 10 seconds into its second run. The fresh source is needed because a
    // stopped one stays stopped.
    slot.expiry.request_stop();
    slot.expiry = std::stop_source();
    QCoro::connect(expire(place, seconds, slot.expiry.get_token()), this, [] {});
}

void SecretClipboard::clearIfOurs()
{
    clearIfOurs(Place::Clipboard);
    clearIfOurs(Place::Selection);
}

void SecretClipboard::clearIfOurs(Place place)
{
    Held &slot = held(place);
    slot.expiry.request_stop();
    if (!slot.holding)
        return;
    slot.holding = false;
    Board &target = secret_clipboard::board();
    if (place == Place::Clipboard) {
        // Both checks matter: ownership fails once another program has copied something, and the
        // text differs once this application has copied something else. Either way the newer
        // content stays.
        if (target.owns() && target.text() == slot.text)
            target.clear();
    } else if (target.ownsSelection() && target.selectionText() == slot.text) {
        target.clearSelection();
    }
    slot.text.clear();
}

QCoro::Task<> SecretClipboard::expire(Place place, double seconds, std::stop_token stop)
{
    // The object may be destroyed during the wait, so `this` is not touched after it until the
    // pointer is checked.
    QPointer<SecretClipboard> self(this);
    co_await Clock::shared().sleep(seconds, stop);
    if (!self || stop.stop_requested())
        co_return;
    clearIfOurs(place);
}
