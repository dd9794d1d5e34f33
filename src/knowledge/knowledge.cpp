#include "knowledge/knowledge.h"

#include "app/placeholder_page.h"
#include "app/session.h"
#include "app/surface.h"
#include "kit/page_stack.h"
#include "knowledge/memory_view.h"
#include "knowledge/skills_view.h"

using namespace Qt::StringLiterals;

namespace knowledge {

void install()
{
    // The graph explorer goes over the memory page.
    Surface::install(Surface::Memory, [](QWidget *parent) -> QWidget * {
        return new PageStack(new MemoryView, MemoryView::title(), u"memory"_s, parent);
    });
    // The dashboard is the owner's; other accounts see their own skills page once it exists.
    Surface::install(Surface::Skills, [](QWidget *parent) -> QWidget * {
        if (!Session::shared().isOwner())
            return new PlaceholderPage(Surface::Skills, parent);
        return new PageStack(new SkillsView, SkillsView::title(), u"skills"_s, parent);
    });
}

} // namespace knowledge
