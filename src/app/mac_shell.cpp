/*
 * Turns the picked page into the widget beside the sidebar. A click goes through choose to MacNav,
 * whose signal comes back to picked; that updates the sidebar and the crash note and calls
 * showPage, which leads to renderDetail. Changes of session and of the two offers also end in
 * renderDetail, so it must do nothing when the resulting page is already built. Separately,
 * restartForeground ties the foreground work to the account and activity state, asking the old run
 * to stop before it starts the next.
 */
#include "mac_shell.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "kit/look_store.h"
#include "kit/skins.h"
#include "app/crash.h"
#include "app/mac_nav.h"
#include "app/session.h"
#include "app/settings_stack.h"
#include "app/shell_hooks.h"
#include "app/sidebar.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int sidebarWidth = 244;

// The page as the crash note names it.
QString crashSurface(const std::optional<MacPage> &pick)
{
    if (!pick)
        return u"mac"_s;
    switch (pick->kind()) {
    case MacPage::Kind::Surface:
        return pick->page().rawValue();
    case MacPage::Kind::Settings:
        return u"settings"_s;
    case MacPage::Kind::Builds:
        break;
    }
    return u"builds"_s;
}

// The page a new shell opens on: the account's last pick, or the chat for an account new here.
MacPage startPage(const Session &session)
{
    // Must come before the pick is read, since it drops a pick made for another account.
    MacNav::shared().enter(session.user());
    return MacNav::shared().pick().value_or(MacPage::surface(Surface::Chat));
}

bool windowActive()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

} // namespace

MacShell::MacShell(QWidget *parent)
    : QWidget(parent)
    , m_session(Session::shared())
    , m_sidebar(new Sidebar(m_session, this))
    , m_detail(new QWidget(this))
    , m_shown(startPage(m_session))
{
    setObjectName(u"shell"_s);
    // Set before the first renderDetail, which hands this path to the settings stack it builds.
    if (Skins::reopenDesign())
        m_settingsPath = {DesignRoute::Design};

    m_detail->setObjectName(u"shell.detail"_s);
    auto *detailColumn = new QVBoxLayout(m_detail);
    detailColumn->setContentsMargins({});
    detailColumn->setSpacing(0);

    // The columns sit as in a right-to-left layout in every language, while each column's
    // content reads in the interface language.
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(u"shell.split"_s);
    split->setLayoutDirection(Qt::RightToLeft);
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    // Set on each column because a child would otherwise inherit the splitter's right-to-left
    // direction.
    const Qt::LayoutDirection reading = LookStore::shared().direction();
    m_sidebar->setLayoutDirection(reading);
    m_detail->setLayoutDirection(reading);
    split->addWidget(m_sidebar);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({sidebarWidth, 1000});
    // The divider is a hairline in the skin's line colour, in either tone.
    auto paintDivider = [split] {
        // Handle 1 lies between the two columns, so both must have been added by now; handle 0 is
        // never visible.
        QSplitterHandle *divider = split->handle(1);
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, Skins::current().line.resolve());
        divider->setPalette(palette);
        divider->setAutoFillBackground(true);
    };
    paintDivider();
    connect(&LookStore::shared(), &LookStore::changed, split, paintDivider);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->addWidget(split);

    connect(m_sidebar, &Sidebar::chosen, this, &MacShell::choose);
    connect(&MacNav::shared(), &MacNav::changed, this, &MacShell::picked);
    connect(&m_session, &Session::changed, this, [this] {
        m_sidebar->render();
        renderDetail(); // the account's pages may have changed under the shown one
        if (isVisible())
            restartForeground();
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] {
        if (isVisible())
            restartForeground();
    });

    // The first page is drawn directly, without picked. The selection gets the bare pick, which is
    // empty for an account that has picked nothing, though the chat is shown.
    m_sidebar->setSelection(MacNav::shared().pick());
    renderDetail();
}

MacShell::~MacShell()
{
    m_foreground.request_stop();
}

void MacShell::choose(const MacPage &page)
{
    MacNav &nav = MacNav::shared();
    // Choosing Chat again scrolls the chat to its newest message instead of rebuilding it.
    if (page.isSurface(Surface::Chat) && nav.pick() && nav.pick()->isSurface(Surface::Chat)) {
        // setPick below stays silent for the same page, so this hook is the only effect of the
        // click.
        if (ShellHooks::shared().jumpToNewest)
            ShellHooks::shared().jumpToNewest();
    }
    nav.setPick(page);
}

void MacShell::picked()
{
    const std::optional<MacPage> pick = MacNav::shared().pick();
    if (pick && pick->isSurface(Surface::Updates) && ShellHooks::shared().updatesPicked)
        ShellHooks::shared().updatesPicked();
    m_sidebar->setSelection(pick);
    Crash::setSurface(crashSurface(pick));
    showPage(pick.value_or(MacPage::surface(Surface::Chat)));
}

void MacShell::showPage(const MacPage &page)
{
    if (page == m_shown)
        return;
    if (m_shown.kind() == MacPage::Kind::Settings && m_settings && m_settings->depth() > 0) {
        // The settings stack unwinds first; the page changes on the next turn of the loop.
        m_settings->popToRoot();
        m_settingsPath.clear();
        // The pick is read again when the timer fires, so a later choice wins; if that is the
        // settings page again, nothing is rebuilt, as m_shown still says settings.
        QTimer::singleShot(
            0, this, [this] { showPage(MacNav::shared().pick().value_or(MacPage::surface(Surface::Chat))); });
        return;
    }
    m_shown = page;
    renderDetail();
}

Surface MacShell::shownSurface(Surface surface) const
{
    if (surface.allowed(m_session))
        return surface;
    // An offer opens these two even when the session does not allow them.
    if ((surface == Surface::Claude && m_claude) || (surface == Surface::Codex && m_codex))
        return surface;
    return Surface::Chat;
}

void MacShell::renderDetail()
{
    // m_shown keeps the page asked for, and only the target falls back to the chat. With Codex
    // picked but neither allowed nor offered, the chat is built; once setOffers brings codex =
    // true, the next call builds Codex without a new pick.
    const MacPage target
        = m_shown.kind() == MacPage::Kind::Surface ? MacPage::surface(shownSurface(m_shown.page())) : m_shown;
    if (m_built && *m_built == target)
        return; // the same page keeps its state
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    // Cleared before the switch, or it would keep pointing at a settings stack due for deletion.
    m_settings = nullptr;
    switch (target.kind()) {
    case MacPage::Kind::Settings:
        m_settings = new SettingsStack(m_settingsPath, m_detail);
        connect(m_settings, &SettingsStack::depthChanged, this, [this] {
            // Back at the root, the stored path is forgotten, so a stack built later does not
            // reopen the old place.
            if (m_settings && m_settings->depth() == 0)
                m_settingsPath.clear();
        });
        m_page = m_settings;
        break;
    case MacPage::Kind::Builds:
        m_page = MacPage::buildsView(m_detail);
        break;
    case MacPage::Kind::Surface:
        m_page = target.page().view(m_detail);
        break;
    }
    m_built = target;
    m_detail->layout()->addWidget(m_page);
    m_page->show();
}

void MacShell::setOffers(bool claude, bool codex)
{
    m_claude = claude;
    m_codex = codex;
    m_sidebar->setOffers(claude, codex);
    renderDetail();
}

void MacShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    restartForeground();
    QCoro::connect(checkOffers(), this, [] {});
}

void MacShell::restartForeground()
{
    const bool active = windowActive();
    const QString key = m_session.user() + (active ? u":active"_s : u":inactive"_s);
    // For user u1 the key goes from u1:active to u1:inactive when the app loses focus, which
    // restarts the work; a session change that alters neither part leaves the run alone.
    if (key == m_foregroundKey)
        return;
    m_foregroundKey = key;
    m_foreground.request_stop();
    // A stop source cannot be reset once stopped, so the new run needs its own.
    m_foreground = std::stop_source();
    if (ShellHooks::shared().hasForeground())
        QCoro::connect(runForeground(m_session.user(), active, m_foreground.get_token()), this, [] {});
}

QCoro::Task<> MacShell::runForeground(QString user, bool active, std::stop_token stop)
{
    co_await ShellHooks::shared().foreground(user, active, stop);
}

QCoro::Task<> MacShell::checkOffers()
{
    QPointer self(this);
    ShellHooks &hooks = ShellHooks::shared();
    // Cached answers show at once while the real ones are awaited; a hook that is absent counts as
    // false.
    setOffers(hooks.claudeCached && hooks.claudeCached(), hooks.codexCached && hooks.codexCached());
    bool claude = false;
    bool codex = false;
    try {
        if (hooks.claudeVisible)
            claude = co_await hooks.claudeVisible();
    } catch (const std::exception &) {
        claude = false;
    }
    // The shell may be deleted during the wait, so no member may be touched before this test.
    if (!self)
        co_return;
    // Only Claude's answer is new; Codex keeps its current value until its own arrives.
    setOffers(claude, m_codex);
    try {
        if (hooks.codexVisible)
            codex = co_await hooks.codexVisible();
    } catch (const std::exception &) {
        codex = false;
    }
    if (!self)
        co_return;
    setOffers(m_claude, codex);
}
