#include "decisions/models/rux_manual_view.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

RuxManualView::RuxManualView(QWidget *parent)
    : PlaceholderPage(u"book.closed.fill"_s, title(), u"rux-manual"_s, parent)
{ }

QString RuxManualView::title()
{
    return L::t(u"מדריך הנדסת Rux"_s, u"Rux Engineering Manual"_s, u"Руководство по инженерии Rux"_s);
}
