/*
 * Registers a factory that builds a new OverviewView for the Overview surface.
 */
#include "center/center.h"

#include "app/surface.h"
#include "center/center_view.h"

namespace center {

void install()
{
    Surface::install(
        Surface::Overview, [](QWidget *parent) -> QWidget * { return new OverviewView(parent); });
}

} // namespace center
