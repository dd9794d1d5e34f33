/*
 * Keeps the settings page at the bottom of a PageStack and pushes the design page or the opening
 * tour over it when that page asks. The stack's currentChanged is passed on as depthChanged. The
 * tour comes from an installed factory, with a placeholder page standing in until there is one.
 */
#include "settings_stack.h"

#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/page_stack.h"
#include "app/placeholder_page.h"
#include "app/settings_view.h"

using namespace Qt::StringLiterals;

namespace {

SettingsStack::Factory &tourFactory()
{
    static SettingsStack::Factory factory;
    return factory;
}

QString tourTitle()
{
    return L::t(u"סיור בפתיחה"_s, u"The opening tour"_s);
}

} // namespace

// m_root is declared before m_stack, so it already exists when the stack's initializer uses it.
SettingsStack::SettingsStack(const QList<DesignRoute> &path, QWidget *parent)
    : QWidget(parent)
    , m_root(new SettingsView)
    , m_stack(new PageStack(m_root, L::t(u"הגדרות"_s, u"Settings"_s), u"settings"_s, this))
{
    setObjectName(u"settings.stack"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->addWidget(m_stack);
    connect(m_root, &SettingsView::designRequested, this, &SettingsStack::pushDesign);
    connect(m_root, &SettingsView::tourRequested, this, &SettingsStack::pushTour);
    connect(m_stack, &PageStack::currentChanged, this, &SettingsStack::depthChanged);
    // These pushes run inside the constructor, before an outside listener can connect to
    // depthChanged, so the owner must read depth() for the starting state.
    for (const DesignRoute route : path) {
        if (route == DesignRoute::Design)
            pushDesign();
    }
}

int SettingsStack::depth() const
{
    return m_stack->depth();
}

// The pushed pages carry their own titles, so their bars hold only the way back.
void SettingsStack::pushDesign()
{
    m_stack->push(new DesignView, {}, u"design"_s);
}

void SettingsStack::pushTour()
{
    QWidget *tour
        = tourFactory() ? tourFactory()(this) : new PlaceholderPage(u"sparkles"_s, tourTitle(), u"tour"_s);
    // The chapters bring their own Close, so no bar stands over them.
    m_stack->push(tour, {}, u"tour"_s, tourFactory() ? PageStack::Bar::None : PageStack::Bar::Titled);
}

void SettingsStack::popToRoot()
{
    m_stack->popToRoot();
}

void SettingsStack::installTour(Factory factory)
{
    tourFactory() = std::move(factory);
}
