#include "shell_hooks.h"

#include <exception>

#include "core/decode.h"
#include "net/page_offer.h"
#include "net/project_cache.h"

using namespace Qt::StringLiterals;

// In a namespace of this file's rather than an anonymous one: offeredBy's coroutine frame holds it,
// and g++ warns of an anonymous type there once a unity batch includes this file.
namespace shell_hooks {

// What the shell reads of the outside AI account pages: whether each page is offered.
struct AccountsOffer
{
    static constexpr const char *decodeName = "AccountsOffer";
    bool visible = false;

    static AccountsOffer decode(const Json &json)
    {
        Fields<AccountsOffer> f(json);
        return {f.lax<bool>(u"visible"_s)};
    }
};

} // namespace shell_hooks

using shell_hooks::AccountsOffer;

namespace {

const QString claudePath = u"webapi/claude-accounts"_s;
const QString codexPath = u"webapi/codex-accounts"_s;

bool cachedOffer(const QString &path)
{
    const auto offer = ProjectCache::value<AccountsOffer>(path);
    return offer && offer->visible;
}

void installDefaults(ShellHooks &hooks)
{
    hooks.jumpToNewest = {};
    hooks.updatesPicked = {};
    hooks.claudeCached = [] { return cachedOffer(claudePath); };
    hooks.codexCached = [] { return cachedOffer(codexPath); };
    hooks.claudeVisible = [] { return offeredBy<AccountsOffer>(claudePath); };
    hooks.codexVisible = [] { return offeredBy<AccountsOffer>(codexPath); };
}

} // namespace

ShellHooks::ShellHooks()
{
    installDefaults(*this);
}

ShellHooks &ShellHooks::shared()
{
    static ShellHooks hooks;
    return hooks;
}

int ShellHooks::badgeOf(Surface surface) const
{
    int sum = 0;
    for (const Badge &badge : m_badges)
        sum += badge(surface);
    return sum;
}

QCoro::Task<> ShellHooks::foreground(QString user, bool active, std::stop_token stop) const
{
    std::vector<QCoro::Task<>> running;
    running.reserve(m_foreground.size());
    for (const Foreground &work : m_foreground)
        running.push_back(work(user, active, stop));
    for (QCoro::Task<> &work : running) {
        try {
            co_await std::move(work);
        } catch (const std::exception &) {
            // each feature keeps its own failures; the others run on
        }
    }
}

void ShellHooks::resetForTesting()
{
    shared().m_badges.clear();
    shared().m_foreground.clear();
    installDefaults(shared());
}
