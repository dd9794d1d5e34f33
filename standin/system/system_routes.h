#pragma once

#include "standin/standin.h"

namespace standin {

// The vault, per account, in memory only:
// - GET webapi/vault: {items: [...]} without any item's secrets;
// - POST webapi/vault {kind, primary?, <key>: text...}: a new item ({item}); every non-empty key
//   that is no plain field is a secret (listed in `has`), `last4` comes from `card_number`;
// - POST webapi/vault/<id> merges the sent keys ({item}); DELETE webapi/vault/<id> {ok: true};
// - POST webapi/vault/<id>/reveal {}: {item} with its secrets.
// The id is one segment, escapes undone; an unknown one is a 404. The demo: two logins (one for
// a client, one titled in Hebrew), an API key, a passkey, a card, a note in Russian, a signature
// with a PNG as its `image` and an item of a kind the app does not know ("wifi").
void systemRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
