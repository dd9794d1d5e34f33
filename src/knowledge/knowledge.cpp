#include "knowledge/knowledge.h"

#include "app/surface.h"
#include "kit/page_stack.h"
#include "knowledge/portal/api_portal_view.h"
#include "knowledge/memory/memory_view.h"
#include "knowledge/skills_surface.h"

using namespace Qt::StringLiterals;

namespace knowledge {

void install()
{
    // The graph explorer goes over the memory page.
    Surface::install(Surface::Memory, [](QWidget *parent) -> QWidget * {
        return new PageStack(new MemoryView, MemoryView::title(), u"memory"_s, parent);
    });
    // The owner's dashboard, or the account's own shelf for everyone else.
    Surface::install(Surface::Skills, [](QWidget *parent) -> QWidget * { return new SkillsSurface(parent); });
    // The portal pushes nothing: its dialog and connect sheet are windows of their own.
    Surface::install(
        Surface::ApiPortal, [](QWidget *parent) -> QWidget * { return new APIPortalView(parent); });
}

} // namespace knowledge
