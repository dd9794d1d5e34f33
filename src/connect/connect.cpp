#include "connect/connect.h"

#include "kit/page_stack.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/surface.h"
#include "connect/accounts/account_records.h"
#include "connect/apps/apps_view.h"
#include "connect/automations/automations_view.h"
#include "connect/accounts/claude_page.h"
#include "connect/accounts/codex_page.h"
#include "connect/machines/devices_view.h"

using namespace Qt::StringLiterals;

namespace connections {

void install()
{
    Surface::install(Surface::Apps, [](QWidget *parent) -> QWidget * {
        // The Health page and later the sheets' own pages go over it.
        return new PageStack(new AppsView, AppsView::title(), u"apps"_s, parent);
    });
    // The Codex page pushes nothing: its link sheet is a window of its own.
    Surface::install(
        Surface::Codex, [](QWidget *parent) -> QWidget * { return new CodexAccountsView(parent); });
    // Nor does the Claude page: its link sheet is a window of its own too.
    Surface::install(
        Surface::Claude, [](QWidget *parent) -> QWidget * { return new ClaudeAccountsView(parent); });

    // The shell lists the Codex and Claude pages while their pools are offered: at once from the
    // stored pools, then from the service.
    ShellHooks &hooks = ShellHooks::shared();
    hooks.codexCached = [] {
        const std::shared_ptr<const CodexPool> pool
            = ProjectCache::value<CodexPool>(u"webapi/codex-accounts"_s);
        return pool && pool->visible;
    };
    hooks.codexVisible = [] { return CodexAccountsView::visible(); };
    hooks.claudeCached = [] {
        const std::shared_ptr<const ClaudePool> pool
            = ProjectCache::value<ClaudePool>(u"webapi/claude-accounts"_s);
        return pool && pool->visible;
    };
    hooks.claudeVisible = [] { return ClaudeAccountsView::visible(); };

    // A machine's page goes over the machines list.
    Surface::install(Surface::Devices, [](QWidget *parent) -> QWidget * {
        return new PageStack(new DevicesView, DevicesView::title(), u"devices"_s, parent);
    });
    // The shell and the updates inbox alike open a fresh page on "Mine".
    Surface::install(
        Surface::Autos, [](QWidget *parent) -> QWidget * { return new AutomationsView(parent); });

    // Start-up reads the stored pools from disk, now that their records can be read.
    for (Session::TabPage &page : Session::tabPages()) {
        if (page.path == u"webapi/codex-accounts"_s)
            page.decoder = Decoder::of<CodexPool>();
        else if (page.path == u"webapi/claude-accounts"_s)
            page.decoder = Decoder::of<ClaudePool>();
    }
}

} // namespace connections
