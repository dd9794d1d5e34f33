#include "mac_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "core/defaults.h"
#include "kit/look_store.h"
#include "app/mac_commands.h"
#include "app/root_view.h"
#include "app/session.h"

using namespace Qt::StringLiterals;

namespace {

const QString sizedKey = u"qv.mac.sized"_s;
// Where the user left the window; the desktop does not restore it for us.
const QString frameKey = u"qv.mac.frame"_s;
constexpr QSize smallest(980, 640);
constexpr QRect firstFrame(120, 80, 1280, 820);
constexpr int frameSaveAfterMs = 500;

} // namespace

MacWindow::MacWindow(Session &session, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
{
    setObjectName(u"window"_s);
    restoreFrame();

    // Checked after the event that caused it has been handled: the language may be stored
    // just after the signal, and the tree must never be deleted under a handler of its own.
    m_lookCheck.setSingleShot(true);
    m_lookCheck.setInterval(0);
    connect(&m_lookCheck, &QTimer::timeout, this, [this] {
        if (LookStore::shared().identity() != m_identity)
            rebuild();
    });
    connect(&LookStore::shared(), &LookStore::changed, this, &MacWindow::lookMayHaveChanged);
    // The account's own language arrives with the session, stored without a look signal.
    connect(&m_session, &Session::changed, this, &MacWindow::lookMayHaveChanged);

    m_frameSave.setSingleShot(true);
    m_frameSave.setInterval(frameSaveAfterMs);
    connect(&m_frameSave, &QTimer::timeout, this, &MacWindow::saveFrame);

    rebuild();
}

MacWindow::~MacWindow()
{
    saveFrame();
}

void MacWindow::dress(QMainWindow *window)
{
    window->setMinimumSize(smallest);
    if (Defaults::flag(sizedKey))
        return;
    // Set before the frame is asked for, so it is asked for at most once whatever happens.
    Defaults::set(sizedKey, true);
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    window->setGeometry(screen ? fit(firstFrame, screen->availableGeometry(), smallest) : firstFrame);
}

QRect MacWindow::fit(const QRect &wanted, const QRect &available, const QSize &least)
{
    if (available.isEmpty() || available.contains(wanted))
        return wanted;
    const QSize size = wanted.size().boundedTo(available.size()).expandedTo(least);
    // Clamped towards the free area's top-left corner: a window larger than the area shows its
    // title bar and its leading edge.
    const int x = std::max(available.left(), std::min(wanted.x(), available.right() + 1 - size.width()));
    const int y = std::max(available.top(), std::min(wanted.y(), available.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

void MacWindow::restoreFrame()
{
    const bool sized = Defaults::flag(sizedKey);
    dress(this);
    if (!sized)
        return;
    const QByteArray frame = Defaults::value(frameKey).toByteArray();
    if (frame.isEmpty() || !restoreGeometry(frame))
        resize(firstFrame.size());
}

void MacWindow::rebuild()
{
    m_identity = LookStore::shared().identity();
    QGuiApplication::setLayoutDirection(LookStore::shared().direction());
    MacCommands::install(this);
    delete takeCentralWidget();
    m_root = new RootView(m_session, this);
    setCentralWidget(m_root);
    Q_EMIT rebuilt();
}

void MacWindow::lookMayHaveChanged()
{
    m_lookCheck.start();
}

void MacWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    m_frameDirty = true;
    m_frameSave.start();
}

void MacWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_frameDirty = true;
    m_frameSave.start();
}

void MacWindow::closeEvent(QCloseEvent *event)
{
    saveFrame();
    QMainWindow::closeEvent(event);
}

void MacWindow::saveFrame()
{
    if (!m_frameDirty || !isVisible())
        return;
    m_frameDirty = false;
    // The frame a start restores is the frame it stored: writing it again would rewrite the
    // settings file (locked and synced to disk) on every quit.
    const QByteArray frame = saveGeometry();
    if (Defaults::value(frameKey).toByteArray() != frame)
        Defaults::set(frameKey, frame);
}
