/*
 * Builds the whole page once, in the constructor: each section card is made from the kept record
 * and stacked in one column, which a Screen then holds as its content.
 */
#include "plugins/meter/task_meter_view.h"

#include <QVBoxLayout>

#include <utility>

#include "core/plugin_text.h"
#include "kit/card.h"
#include "net/screen.h"
#include "plugins/parts/health_watcher_view_parts.h"
#include "plugins/meter/meter_sections.h"

using namespace Qt::StringLiterals;

TaskMeterView::TaskMeterView(PluginsPayload::Plugin plugin, QWidget *parent)
    : QWidget(parent)
    , m_plugin(std::move(plugin))
    , m_screen(new Screen(this))
{
    setObjectName(u"page.task-token-meter"_s);
    m_screen->setTitle(PluginText::meter());
    auto *content = new QWidget;
    QVBoxLayout *page = WatcherParts::column(content, 14);
    // The sections read m_plugin, not the parameter, which was moved from in the initialiser list.
    // The order of these calls is the order on the page.
    page->addWidget(MeterSections::efficiency(m_plugin));
    page->addWidget(MeterSections::week(m_plugin));
    page->addWidget(MeterSections::agents(m_plugin));
    page->addWidget(MeterSections::efforts(m_plugin));
    page->addWidget(MeterSections::rux(m_plugin));
    page->addWidget(MeterSections::tasks(m_plugin));
    // Takes up spare height, so the cards stay together at the top.
    page->addStretch(1);
    m_screen->setContent(content);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
}
