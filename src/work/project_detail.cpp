#include "work/project_detail.h"

#include "kit/page_stack.h"
#include "app/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace ProjectDetail {

QWidget *page(qint64 id, const QString &title, Changed)
{
    // The project screen is not part of this version yet: its page says so.
    return new PlaceholderPage(u"folder"_s, title, u"project."_s + QString::number(id));
}

void push(QWidget *from, qint64 id, const QString &title, Changed changed)
{
    PageStack *stack = PageStack::of(from);
    if (!stack)
        return;
    stack->push(page(id, title, std::move(changed)), title, u"project."_s + QString::number(id));
}

} // namespace ProjectDetail
