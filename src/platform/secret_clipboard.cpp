#include "platform/secret_clipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include "core/clock.h"

using namespace Qt::StringLiterals;

namespace secret_clipboard {

class DesktopBoard : public SecretClipboard::Board
{
public:
    void put(QMimeData *data) override { QGuiApplication::clipboard()->setMimeData(data); }
    bool owns() const override { return QGuiApplication::clipboard()->ownsClipboard(); }
    QString text() const override { return QGuiApplication::clipboard()->text(); }
    void clear() override { QGuiApplication::clipboard()->clear(); }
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
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SecretClipboard::clearIfOurs);
}

SecretClipboard &SecretClipboard::shared()
{
    static SecretClipboard *clipboard = new SecretClipboard();
    return *clipboard;
}

void SecretClipboard::setBoardForTesting(Board *board)
{
    secret_clipboard::testBoard = board;
}

void SecretClipboard::copy(const QString &text, double seconds)
{
    auto *data = new QMimeData();
    data->setText(text);
    data->setData(u"x-kde-passwordManagerHint"_s, QByteArrayLiteral("secret"));
    secret_clipboard::board().put(data);
    m_copied = text;
    m_holding = true;
    m_expiry.request_stop();
    m_expiry = std::stop_source();
    QCoro::connect(expire(seconds, m_expiry.get_token()), this, [] {});
}

void SecretClipboard::clearIfOurs()
{
    m_expiry.request_stop();
    if (!m_holding)
        return;
    m_holding = false;
    Board &target = secret_clipboard::board();
    if (target.owns() && target.text() == m_copied)
        target.clear();
    m_copied.clear();
}

QCoro::Task<> SecretClipboard::expire(double seconds, std::stop_token stop)
{
    QPointer<SecretClipboard> self(this);
    co_await Clock::shared().sleep(seconds, stop);
    if (!self || stop.stop_requested())
        co_return;
    clearIfOurs();
}
