#pragma once

#include "standin/standin.h"

namespace standin {

// The plugins reply and the reliability run pages.
void pluginsPayloadRoutes(Standin &standin, const Standin::Demo &demo);

// While set, the plugins reply carries a watcher fix row without its `act`, which a strict
// reader must refuse whole.
void setPluginsBroken(Standin &standin, bool broken);

// While set, the motion-design QA switch refuses every post and changes nothing.
void setMotionQARefused(Standin &standin, bool refused);

// While set, every procedure switch refuses its post and changes nothing.
void setProceduresRefused(Standin &standin, bool refused);

// Whether the plugin or procedure `id` is switched on now; false for an unknown id.
bool pluginEnabled(Standin &standin, const QString &id);

} // namespace standin
