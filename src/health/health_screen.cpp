#include "health/health_screen.h"

#include "kit/centred_column.h"
#include "app/health_sync.h"
#include "health/health_panel.h"

using namespace Qt::StringLiterals;

namespace health_screen_file {

QCoro::Task<> pull()
{
    try {
        // Returns at once when nothing is linked here or an upload already runs.
        co_await HealthSync::shared().sync();
        co_await HealthSync::shared().refresh();
    } catch (...) {
        // The link service publishes its own failures.
    }
}

} // namespace health_screen_file

HealthScreen::HealthScreen(QWidget *parent)
    : Screen(parent)
    , m_panel(new HealthPanel(std::nullopt, true))
    , m_column(nullptr)
{
    setObjectName(u"health.screen"_s);
    // The product's own name, in every language.
    setTitle(u"Apple Health"_s);
    // The screen already sets its content 14 in from the sides and 12 from the top and bottom.
    m_column = new CentredColumn(
        m_panel, widest - 2 * margin, QMargins(margin - 14, margin - 12, margin - 14, margin - 12));
    m_column->setObjectName(u"health.column"_s);
    setContent(m_column);
    setRefresh(&health_screen_file::pull);
}
