/*
 * Registers functions that build the pages on request, so no page is made here. One Welcome class
 * serves both places: false for the first run, true for the tour in the settings.
 */
#include "welcome/welcome.h"

#include "app/root_view.h"
#include "app/session.h"
#include "app/settings_stack.h"
#include "app/surface.h"
#include "kit/page_stack.h"
#include "welcome/app_store_view.h"
#include "welcome/welcome_view.h"

using namespace Qt::StringLiterals;

namespace welcome {

void install()
{
    RootView::installWelcome([](QWidget *parent, std::function<void()> onboarded) -> QWidget * {
        auto *page = new Welcome(false, parent);
        // With the page as context, the connection ends when it does.
        QObject::connect(page, &Welcome::onboarded, page, std::move(onboarded));
        return page;
    });
    SettingsStack::installTour([](QWidget *parent) -> QWidget * { return new Welcome(true, parent); });
    Surface::install(Surface::Store, [](QWidget *parent) -> QWidget * {
        return new PageStack(new AppStoreView(Session::shared()), AppStoreView::title(), u"store"_s, parent);
    });
}

} // namespace welcome
