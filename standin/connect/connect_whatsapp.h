#pragma once

#include "standin/standin.h"

namespace standin {

// The two WhatsApp slots of the Connections page, per user: slot 1 starts linked, slot 2 waits.
// - webapi/whatsapp/status?slot=1|2: {connected, has_session, ok, status}.
// - webapi/whatsapp/connect {slot[, reset]}: starts linking; a reset draws a new code.
// - webapi/whatsapp/qr?slot=: the code as a PNG; after three fetches following a connect, the
//   next status read finds the slot connected.
// - webapi/whatsapp/disconnect {slot}: the slot forgets its phone.
void whatsappRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
