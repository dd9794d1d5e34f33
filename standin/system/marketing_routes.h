#pragma once

#include "standin/standin.h"

namespace standin {

// The marketing pages, for the owner only (anyone else gets 403 without a body), per account in
// memory:
// - GET webapi/marketing/platforms: {platforms: [{id, name, logo, account, automations, running,
//   active, devices, devices_he}]}, three in the demo (one with a logo the logo route serves, one
//   without a logo, one with nothing running and no Hebrew device names);
// - POST webapi/marketing/platforms {name, url}: {ok: true}, and the next list holds the platform;
//   a name that is not a text or is blank is a 400;
// - GET webapi/marketing/platforms/<id> (one segment, its escapes undone): {platform, automations,
//   devices, device_choices}; the demo's LinkedIn has every look of a row, TikTok no automations,
//   Instagram no `platform`; an unknown id is a 404;
// - POST …/<id>/devices {device, role}: {ok: true}, and the offered device joins the page;
// - GET webapi/marketing/automations/<id>: {automation} with results, sessions and a log for the
//   demo's automations, {} for any other id;
// - GET webapi/marketing/devices/<id>: the device's work page (the demo's Pixel is held by a task
//   with three waiting), {} for any other id; POST …/<id>/queue {action: stop, resume or refresh}:
//   the whole page with the queue and the session log changed.
void marketingRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
