/*
 * Keeps the id it is given and supplies a title in Hebrew, English and Russian through L::t.
 */
#include "work/project_automations_view.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

ProjectAutomationsView::ProjectAutomationsView(qint64 id, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
{ }

QString ProjectAutomationsView::title()
{
    return L::t(u"אוטומציות מקושרות"_s, u"Linked automations"_s, u"Связанные автоматизации"_s);
}
