/*
 * Hands the link service two factories, one for the Health screen and one for the panel; no widget
 * is built until one is called.
 */
#include "health/health.h"

#include "app/health_sync.h"
#include "health/health_panel.h"
#include "health/health_screen.h"

namespace health {

void install()
{
    HealthSync::installPage([](QWidget *parent) -> QWidget * { return new HealthScreen(parent); });
    HealthSync::installPanel([](std::optional<HealthView> seed, bool explain, QWidget *parent) -> QWidget * {
        return new HealthPanel(std::move(seed), explain, parent);
    });
}

} // namespace health
