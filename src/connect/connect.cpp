#include "connect/connect.h"

#include "kit/page_stack.h"
#include "app/surface.h"
#include "connect/apps_view.h"

using namespace Qt::StringLiterals;

namespace connections {

void install()
{
    Surface::install(Surface::Apps, [](QWidget *parent) -> QWidget * {
        // The Health page and later the sheets' own pages go over it.
        return new PageStack(new AppsView, AppsView::title(), u"apps"_s, parent);
    });
}

} // namespace connections
