/*
 * Keeps one page on screen that matches the session's gate. The constructor builds the first page;
 * after that, each session change calls render, which asks route for the page and swaps only when
 * its kind or the signed-in account differs. The first show starts the session's boot if the gate
 * is still checking, and the resulting changes come back through the same path. The installed
 * hooks and the note of a running boot are static, so they survive a rebuilt root.
 */
#include "root_view.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/tint.h"
#include "app/login_view.h"
#include "app/mac_shell.h"
#include "app/splash_view.h"

using namespace Qt::StringLiterals;

namespace {

// The session whose start-up is running. A root rebuilt meanwhile (the account's language
// arrives during start-up) must not start a second one.
QPointer<Session> &booting()
{
    static QPointer<Session> session;
    return session;
}

RootView::WelcomeFactory &welcomeFactory()
{
    static RootView::WelcomeFactory factory;
    return factory;
}

RootView::GateFollower &gateFollower()
{
    static RootView::GateFollower follower;
    return follower;
}

bool onboarded()
{
    // With no welcome pages installed everyone counts as onboarded, so route does not answer
    // Welcome and build does not call an empty factory.
    return !welcomeFactory() || Defaults::flag(u"qv.onboarded"_s);
}

} // namespace

RootView::RootView(Session &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(u"root"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&m_session, &Session::changed, this, &RootView::render);
    Tint::repaint(this);
    m_shown = route(m_session.gate(), onboarded());
    m_shellUser = m_session.user();
    m_content = build(m_shown);
    layout->addWidget(m_content);
    // A root connects only if a follower is already installed when it is built; replacing that
    // follower later takes effect, because the lambda looks it up at each signal.
    if (gateFollower()) {
        connect(&m_session, &Session::gateChanged, this, [this] {
            if (gateFollower())
                gateFollower()(this);
        });
        gateFollower()(this);
    }
}

RootView::Shown RootView::route(const Session::Gate &gate, bool onboarded)
{
    switch (gate.kind) {
    case Session::Gate::Kind::Checking:
        return Shown::Splash;
    case Session::Gate::Kind::Reconnecting:
        return Shown::Reconnecting;
    case Session::Gate::Kind::Out:
        return onboarded ? Shown::Login : Shown::Welcome;
    case Session::Gate::Kind::Inside:
        break;
    }
    return Shown::Shell;
}

QWidget *RootView::build(Shown shown)
{
    switch (shown) {
    case Shown::Splash:
        return new SplashView(this);
    case Shown::Reconnecting: {
        auto *notice = new Placeholder(u"wifi.exclamationmark"_s, L::t(u"מתחבר מחדש…"_s, u"Reconnecting…"_s),
            L::t(u"הסשן בסדר, הרשת עוד לא חזרה."_s, u"The session is fine, the network is not back yet."_s),
            this);
        notice->setObjectName(u"root.reconnecting"_s);
        auto *page = new QWidget(this);
        auto *column = new QVBoxLayout(page);
        column->addStretch(1);
        column->addWidget(notice);
        column->addStretch(1);
        page->setObjectName(u"root.reconnecting.page"_s);
        return page;
    }
    case Shown::Welcome: {
        // The page is our child, so it cannot call back after we are gone.
        return welcomeFactory()(this, [this] { render(); });
    }
    case Shown::Login:
        return new LoginView(m_session, Session::words(m_session.gate().exit), this);
    case Shown::Shell:
        break;
    }
    auto *shell = new MacShell(this);
    auto *holder = new QWidget(this);
    holder->setObjectName(u"root.shell"_s);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    return holder;
}

void RootView::installWelcome(WelcomeFactory factory)
{
    welcomeFactory() = std::move(factory);
}

void RootView::installGateFollower(GateFollower follower)
{
    gateFollower() = std::move(follower);
}

void RootView::render()
{
    const Shown wanted = route(m_session.gate(), onboarded());
    // Going straight from account A to B leaves the wanted page at Shell, so only the user tells
    // that the shell must be rebuilt.
    const bool otherAccount = wanted == Shown::Shell && m_session.user() != m_shellUser;
    if (wanted == m_shown && !otherAccount) {
        // Out for another reason: the page stays (with what was typed), its message follows.
        if (auto *login = qobject_cast<LoginView *>(m_content))
            login->setReason(Session::words(m_session.gate().exit));
        return;
    }
    m_shown = wanted;
    m_shellUser = m_session.user();
    QWidget *next = build(wanted);
    QWidget *previous = m_content;
    // replaceWidget hands back the old layout item, which the caller owns; deleting it does not
    // delete the page.
    delete layout()->replaceWidget(previous, next);
    m_content = next;
    // Later: this may run inside a handler of the page being replaced.
    previous->hide();
    previous->deleteLater();
    Q_EMIT contentChanged();
}

void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets this event again after each hide and show, but a root tries to boot only once.
    if (m_started)
        return;
    m_started = true;
    QCoro::connect(start(), this, [] {});
}

QCoro::Task<> RootView::start()
{
    // A root rebuilt during start-up finds the same session here and leaves the waiting to the
    // first root's coroutine.
    if (m_session.gate().kind != Session::Gate::Kind::Checking || booting() == &m_session)
        co_return;
    // After the await this root may be gone, so the code below uses only the local pointer and the
    // static one, and no member.
    QPointer<Session> session(&m_session);
    booting() = session;
    try {
        co_await m_session.boot();
    } catch (const std::exception &) {
        // boot turns every failure into its gate
    }
    if (session && booting() == session)
        booting() = nullptr;
}

void RootView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Skins::current().shell.resolve());
}
