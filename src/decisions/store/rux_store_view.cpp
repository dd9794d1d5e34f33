#include "decisions/store/rux_store_view.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

RuxStoreView::RuxStoreView(QWidget *parent)
    : PlaceholderPage(u"bag.fill"_s, title(), u"rux-store"_s, parent)
{ }

QString RuxStoreView::title()
{
    return L::t(u"חנות מערכות Rux"_s, u"Rux Systems store"_s, u"Магазин систем Rux"_s);
}
