#include "welcome/welcome.h"

#include "app/root_view.h"
#include "welcome/welcome_placeholder.h"

namespace welcome {

void install()
{
    RootView::installWelcome([](QWidget *parent, std::function<void()> onboarded) -> QWidget * {
        auto *page = new WelcomePlaceholder(parent);
        QObject::connect(page, &WelcomePlaceholder::onboarded, page, std::move(onboarded));
        return page;
    });
}

} // namespace welcome
