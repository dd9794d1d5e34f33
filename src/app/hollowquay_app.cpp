#include "hollowquay_app.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <future>
#include <thread>

#include <dlfcn.h>
#include <time.h>

#include "core/bidi.h"
#include "core/common_words.h"
#include "core/lang.h"
#include "core/until_quit.h"
#include "core/work_under_way.h"
#include "kit/appearance_host.h"
#include "kit/text_style.h"
#include "kit/wheel_guard.h"
#include "net/api.h"
#include "app/crash.h"
#include "app/entry_link.h"
#include "app/health_sync.h"
#include "app/heap_trim.h"
#include "app/mac_window.h"
#include "app/root_view.h"
#include "app/session.h"
#include "app/shell_style.h"
#include "app/single_instance.h"
#include "platform/clip_player.h"
#include "platform/first_paint.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcLaunch, "qv.app.launch")

namespace {

// Measuring start-up: the app quits right after the named widget first painted something to
// see (a root page may be named without its "root." prefix). Read from the environment only, so
// it is never offered to users; unset, nothing is watched.
constexpr char exitAfterPaint[] = "HOLLOWQUAY_EXIT_AFTER_PAINT";
// Measuring memory of a page in use: after that paint the app first scrolls the widget up by
// this many wheel notches, then, once the work under way has ended, prints its resident memory
// and quits. Environment only, too.
constexpr char scrollBeforeExit[] = "HOLLOWQUAY_SCROLL_BEFORE_EXIT";
// Measuring start-up: once that paint has been handled and flushed, the app writes the
// CLOCK_MONOTONIC time, in nanoseconds, to the file this names, so that a benchmark times start to
// the painted page rather than to the end of the process. Environment only, too.
constexpr char paintStampFile[] = "HOLLOWQUAY_PAINT_STAMP";

// A view that has nothing of its own to draw yet marks itself with this property, so that the
// empty frame it paints first does not count as the page being on screen.
constexpr char blankProperty[] = "qv.blank";

// The kibibytes of a "<field>: <n> kB" line of a /proc file; -1 when missing.
qint64 procKib(const QString &path, const QByteArray &field)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Read whole: a /proc file reports size 0, so reading line by line until atEnd() reads nothing.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith(field + ':'))
            continue;
        bool ok = false;
        const qint64 kib = line.mid(field.size() + 1).simplified().split(' ').value(0).toLongLong(&ok);
        return ok ? kib : -1;
    }
    return -1;
}

// Writes the monotonic clock's time to the file named by paintStampFile, when named.
void stampPaint()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const QString file = qEnvironmentVariable(paintStampFile);
    if (file.isEmpty())
        return;
    QFile stamp(file);
    if (stamp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        stamp.write(QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec));
}

class PaintWatch : public QObject
{
public:
    PaintWatch(QString name, int notches, QObject *parent)
        : QObject(parent)
        , m_names {name, u"root."_s + name}
        , m_notches(notches)
    {
        connect(&WorkUnderWay::shared(), &WorkUnderWay::changed, this, &PaintWatch::workChanged);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_reporting || event->type() != QEvent::Paint || !watched->isWidgetType()
            || !m_names.contains(watched->objectName()))
            return false;
        if (watched->property(blankProperty).toBool())
            return false;
        if (m_notches > 0 && busy()) {
            m_held = static_cast<QWidget *>(watched);
            return false;
        }
        qApp->removeEventFilter(this);
        m_target = static_cast<QWidget *>(watched);
        // After the paint has been handled and flushed.
        QTimer::singleShot(0, this, [this] {
            stampPaint();
            if (m_notches > 0)
                scroll(0);
            else
                QCoreApplication::exit(0);
        });
        return false;
    }

private:
    static bool busy() { return WorkUnderWay::shared().busy(); }

    // Work under way ended: the paint held back comes again, or the memory is read once the
    // scroll has settled. Between the counted paint and the end of the scroll it changes nothing.
    void workChanged()
    {
        if (busy())
            return;
        if (m_reporting)
            reportMemory();
        else if (m_held && !m_target)
            m_held->update();
    }

    // Notch by notch from the event loop, as a wheel would send them: short bursts with a brief
    // pause between them, and now and then a pause long enough for a notch gesture to end, so
    // the list pages older rows in as it would for a reader.
    void scroll(int sent)
    {
        if (sent == m_notches || !m_target) {
            QTimer::singleShot(settleMs, this, [this] { reportWhenIdle(); });
            return;
        }
        const QPointF at = QRectF(m_target->rect()).center();
        QWheelEvent notch(at, m_target->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_target, &notch);
        ++sent;
        const int pause = sent % 20 == 0 ? settleMs : sent % 5 == 0 ? burstPauseMs : 0;
        QTimer::singleShot(pause, this, [this, sent] { scroll(sent); });
    }

    // Once what the scroll set going has settled (a paging load, say): the memory of the page in
    // use, not of a moment in a load.
    void reportWhenIdle()
    {
        m_reporting = true;
        if (!busy())
            reportMemory(); // else workChanged() reads it once the work ends
    }

    // The pages only this process has (private) do not depend on what else runs on the machine,
    // as its share of the shared ones (PSS) does.
    void reportMemory()
    {
        if (m_reported)
            return;
        m_reported = true;
        const qint64 rss = procKib(u"/proc/self/status"_s, "VmRSS");
        const QString rollup = u"/proc/self/smaps_rollup"_s;
        const qint64 pss = procKib(rollup, "Pss");
        const qint64 clean = procKib(rollup, "Private_Clean");
        const qint64 dirty = procKib(rollup, "Private_Dirty");
        const qint64 own = clean < 0 || dirty < 0 ? -1 : clean + dirty;
        std::printf("memory rss_kib=%lld pss_kib=%lld private_kib=%lld\n", static_cast<long long>(rss),
            static_cast<long long>(pss), static_cast<long long>(own));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    // Longer than a notch gesture's idle end (150 ms).
    static constexpr int settleMs = 200;
    static constexpr int burstPauseMs = 30;

    QStringList m_names;
    int m_notches;
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_held;
    bool m_reporting = false;
    bool m_reported = false;
};

// Tells FirstPaint once the root's first page has painted something to see, from the event loop
// (after the paint has been flushed and after anything the paint itself queued).
class FirstPageWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()
            || !watched->objectName().startsWith(u"root."_s) || watched->property(blankProperty).toBool())
            return false;
        qApp->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this, [] { FirstPaint::reached(); }, Qt::QueuedConnection);
        return false;
    }
};

// The font configuration (some thousand lines of XML and the font caches) is read on a worker
// from the first moment of main, while the main thread makes the application object, installs
// the features and builds the window. Fontconfig builds its configuration once per process and
// shares it between threads, but a thread that asks while another is still building builds one
// of its own: the main thread, which first asks when the window is shown, waits for the worker
// instead (fontConfigurationRead). FcInit is looked up in the fontconfig that Qt's font database
// has loaded, so nothing more is linked.
std::shared_future<void> &fontConfiguration()
{
    static std::shared_future<void> ready;
    return ready;
}

// Joined before the application object goes (run()), never left running into the statics.
std::jthread &fontWorker()
{
    static std::jthread worker;
    return worker;
}

void readFontConfigurationAhead()
{
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return;
    std::promise<void> done;
    fontConfiguration() = done.get_future().share();
    fontWorker() = std::jthread([init, done = std::move(done)]() mutable {
        init();
        done.set_value();
    });
}

// Bounded: a worker held up by a busy machine must not hold the window back for long.
void fontConfigurationRead()
{
    if (fontConfiguration().valid())
        fontConfiguration().wait_for(std::chrono::milliseconds(200));
}

bool signedIn(const Session &session)
{
    // Reconnecting counts: the session is fine, only the network is missing.
    const Session::Gate::Kind kind = session.gate().kind;
    return kind == Session::Gate::Kind::Inside || kind == Session::Gate::Kind::Reconnecting;
}

// Log lines of the coroutines below, written from plain functions: a logging macro leaves a value
// of Qt's own anonymous type in a coroutine frame, which g++ warns of once a unity batch includes
// this file.
void logHandedOver()
{
    qCInfo(lcLaunch) << "handed over to the running instance";
}

void logNoInstanceSocket()
{
    qCWarning(lcLaunch) << "cannot take the single-instance socket; later launches open their own window";
}

void logRefusedLink()
{
    qCInfo(lcLaunch) << "a sign-in link was refused";
}

} // namespace

void HollowquayApp::nameApplication()
{
    QCoreApplication::setOrganizationName(u"Palivondra"_s);
    QCoreApplication::setApplicationName(u"Hollowquay"_s);
}

int HollowquayApp::run(int argc, char *argv[], const std::function<void()> &installFeatures)
{
    // The locale the application object would set, set first: the font worker reads it, and
    // setting it again later changes nothing under the worker's feet.
    std::setlocale(LC_ALL, "");
    readFontConfigurationAhead();
    // With no display to draw on, run offscreen rather than fail to start.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::fprintf(stderr, "No display found: Hollowquay runs offscreen (nothing will be shown).\n");
    }
    // Before the first long list of the process: what a long load frees must not stay behind in
    // the heap.
    HeapTrim::keepLargeBlocksMapped();
    nameApplication();
    // Voice notes and spoken replies come as Ogg Opus: the media backend that decodes it.
    ClipPlayer::chooseBackend();
    QApplication app(argc, argv);
    // What the features set going that the first page does not need waits until it has painted,
    // the service's requests among it.
    FirstPaint::hold();
    API::holdRequests();
    FirstPaint::after(&app, [] { API::releaseRequests(); });
    installFeatures();
    int code = 0;
    {
        Launch launch;
        launch.arguments = QApplication::arguments();
        HollowquayApp hollowquay(std::move(launch));
        code = hollowquay.exec();
        // Calls still queued when the loop has ended go here. Left to the application object,
        // they would be destroyed while it holds the queue's lock, and one that owns a promise
        // somebody awaits would post to that queue from inside: the process would never end.
        QCoreApplication::removePostedEvents(nullptr, QEvent::MetaCall);
        // Requests still held (the app quit before its first paint) let go of what they wait for
        // while the application object can take the news; nothing runs them any more.
        API::releaseRequests();
    }
    // The network managers and pools ended as the loop quit; what the window's teardown asked for
    // since ends here, while the widgets and the style are still whole.
    UntilQuit::endNow();
    if (fontWorker().joinable())
        fontWorker().join();
    return code;
}

HollowquayApp::HollowquayApp(Launch launch, QObject *parent)
    : QObject(parent)
    , m_launch(std::move(launch))
    , m_instance(new SingleInstance(
          m_launch.instance.isEmpty() ? SingleInstance::defaultName() : m_launch.instance, this))
{
    connect(m_instance, &SingleInstance::received, this, [this](const QString &message) {
        if (m_window) {
            m_window->show();
            m_window->raise();
            m_window->activateWindow();
        }
        openLink(message);
    });
}

HollowquayApp::~HollowquayApp()
{
    delete m_question;
}

int HollowquayApp::exec()
{
    connect(
        this, &HollowquayApp::handedOver, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // Started from the running loop: an early "quit" before exec() would be lost.
    QTimer::singleShot(0, this, [this] {
        QCoro::connect(start(), this, [](bool opened) {
            if (!opened)
                QCoreApplication::exit(0);
        });
    });
    return QApplication::exec();
}

QString HollowquayApp::linkArgument(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(u'-'))
            return arguments[i];
    }
    return {};
}

QCoro::Task<bool> HollowquayApp::start()
{
    QPointer self(this);
    const QString link = linkArgument(m_launch.arguments);
    bool forwarded = false;
    try {
        forwarded = co_await m_instance->forward(link);
    } catch (const std::exception &) {
        forwarded = false;
    }
    if (!self)
        co_return false;
    if (forwarded) {
        logHandedOver();
        co_return false;
    }

    // Installed before the measuring watch, which therefore sees the same paint first.
    qApp->installEventFilter(new FirstPageWatch(this));
    arm();
    m_window = std::make_unique<MacWindow>(Session::shared());
    connect(&Session::shared(), &Session::gateChanged, this, &HollowquayApp::takePending);
    if (const QString what = qEnvironmentVariable(exitAfterPaint); !what.isEmpty())
        exitAfterFirstPaint(what, qEnvironmentVariableIntValue(scrollBeforeExit));
    // Showing lays the window out, which is the first time anything measures text.
    fontConfigurationRead();
    m_window->show();
    // Listening waits for the first paint. A launch in between finds nobody and opens a window
    // too; whichever of the two claims the socket second hands its link to the other and quits,
    // so the link is opened only once it is known which one stays.
    FirstPaint::after(this, [this, link] { QCoro::connect(claimInstance(link), this, [] {}); });
    co_return true;
}

QCoro::Task<> HollowquayApp::claimInstance(QString link)
{
    QPointer self(this);
    SingleInstance::Claim claimed = SingleInstance::Claim::Alone;
    try {
        claimed = co_await m_instance->claim(link);
    } catch (const std::exception &) {
        claimed = SingleInstance::Claim::Alone;
    }
    if (!self)
        co_return;
    if (claimed == SingleInstance::Claim::HandedOver) {
        logHandedOver();
        Q_EMIT handedOver();
        co_return;
    }
    if (claimed == SingleInstance::Claim::Alone)
        logNoInstanceSocket();
    if (!link.isEmpty())
        openLink(link);
}

void HollowquayApp::arm()
{
    if (m_launch.armServices) {
        Crash::arm();
        HealthSync::shared().arm();
    }
    ShellStyle::install();
    WheelGuard::install();
    m_look = std::make_unique<AppearanceHost>();
}

void HollowquayApp::exitAfterFirstPaint(const QString &what, int notches)
{
    qApp->installEventFilter(new PaintWatch(what, notches, this));
}

void HollowquayApp::openLink(const QString &text)
{
    const std::optional<QString> token = EntryLink::token(text);
    if (!token)
        return;
    if (Session::shared().gate().kind == Session::Gate::Kind::Checking) {
        // Who is signed in is not known yet: decided once start-up knows.
        m_pending = *token;
        return;
    }
    decide(*token);
}

void HollowquayApp::takePending()
{
    if (!m_pending || Session::shared().gate().kind == Session::Gate::Kind::Checking)
        return;
    const QString token = *m_pending;
    m_pending.reset();
    decide(token);
}

void HollowquayApp::decide(const QString &token)
{
    if (signedIn(Session::shared()))
        ask(token);
    else
        QCoro::connect(signInWith(token), this, [] {});
}

void HollowquayApp::ask(const QString &token)
{
    // A second link while the question is open: the newest one is what the user means.
    m_questionToken = token;
    if (m_question)
        return;

    QWidget *over = m_window ? static_cast<QWidget *>(m_window->root()) : nullptr;
    auto *question = new QDialog(over);
    question->setObjectName(u"link.switch"_s);
    question->setWindowModality(Qt::WindowModal);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowTitle(L::t(u"להחליף חשבון?"_s, u"Switch accounts?"_s, u"Сменить аккаунт?"_s));

    auto *title = new QLabel(question->windowTitle(), question);
    title->setFont(TextStyle::headline());
    const QString who = Session::shared().label();
    auto *detail = new QLabel(who.isEmpty() ? L::t(u"יש חשבון מחובר כרגע. להיכנס במקומו עם הקישור הזה?"_s,
                                  u"Someone is signed in. Sign in with this link instead?"_s,
                                  u"Вход уже выполнен. Войти вместо этого по этой ссылке?"_s)
                                            : L::t(u"החשבון %1 מחובר כרגע. להיכנס במקומו עם הקישור הזה?"_s,
                                                u"You are signed in as %1. Sign in with this link instead?"_s,
                                                u"Вы вошли как %1. Войти вместо этого по этой ссылке?"_s)
                                                  .arg(Bidi::isolated(who)),
        question);
    detail->setObjectName(u"link.switch.detail"_s);
    detail->setWordWrap(true);
    detail->setTextFormat(Qt::PlainText);
    detail->setFont(TextStyle::subheadline());

    auto *cancel = new QPushButton(CommonWords::cancel(), question);
    cancel->setObjectName(u"link.switch.cancel"_s);
    cancel->setAccessibleName(u"link.switch.cancel"_s);
    auto *accept = new QPushButton(L::t(u"החלפה"_s, u"Switch"_s, u"Сменить"_s), question);
    accept->setObjectName(u"link.switch.accept"_s);
    accept->setAccessibleName(u"link.switch.accept"_s);
    // Staying is the safe answer: Return keeps the account.
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, question, &QDialog::reject);
    connect(accept, &QPushButton::clicked, question, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    auto *column = new QVBoxLayout(question);
    column->setContentsMargins(22, 20, 22, 18);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(detail);
    column->addLayout(buttons);
    question->setMinimumWidth(380);

    connect(question, &QDialog::accepted, this, [this] {
        const QString chosen = m_questionToken;
        m_questionToken.clear();
        QCoro::connect(signInWith(chosen), this, [] {});
    });
    connect(question, &QDialog::rejected, this, [this] {
        m_questionToken.clear();
        Q_EMIT linkTried();
    });
    m_question = question;
    question->open();
}

QCoro::Task<> HollowquayApp::signInWith(QString token)
{
    QPointer self(this);
    try {
        // The session keeps the link's cookie only once the service accepted it.
        co_await Session::shared().signInWithToken(token);
    } catch (const std::exception &) {
        // A link that fails shows nothing: the user stays where they were.
        logRefusedLink();
    }
    if (self)
        Q_EMIT linkTried();
}
