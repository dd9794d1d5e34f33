#include "app/health_sync.h"

#include "core/defaults.h"
#include "core/lang.h"
#include "app/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace {

HealthSync::PageMaker &installed()
{
    static HealthSync::PageMaker make;
    return make;
}

} // namespace

HealthSync &HealthSync::shared()
{
    static HealthSync *sync = new HealthSync;
    return *sync;
}

HealthSync::HealthSync()
{
    m_linked = Defaults::contains(QString::fromLatin1(userKey));
}

void HealthSync::refresh()
{
    const bool linked = Defaults::contains(QString::fromLatin1(userKey));
    if (linked == m_linked)
        return;
    m_linked = linked;
    Q_EMIT changed();
}

void HealthSync::installPage(PageMaker make)
{
    installed() = std::move(make);
}

QWidget *HealthSync::page(QWidget *parent)
{
    if (const PageMaker &make = installed())
        return make(parent);
    return new PlaceholderPage(u"heart.fill"_s, u"Apple Health"_s, u"health"_s, parent);
}
