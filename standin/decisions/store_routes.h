#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "standin/standin.h"

namespace standin {

// The store of ready-made decision systems, per account, in the language the query asks:
// - GET webapi/learning-loops/store?lang=: 130 items (open, closed and silent code; Hebrew titles
//   with prefix letters; "e-mail" in a text; items without a topic or with an unknown one; some
//   with local_ texts; the slug "lead sorter" holding a space), six topics with counts, the
//   installs (one "pending") and three picks with their reasons, pool and finalists;
// - POST webapi/learning-loops/store/<slug> {"action": "install", "instructions", "lang"}:
//   answers {"install": {…}} and adds it ("building", or "pending" for slugs that begin with
//   "review-") to the store's installs and the list's store_installs. Refused: a slug installing
//   or installed ("already_building", "already_installed", 409), "chat-offline"
//   ("chat_unavailable", 503); "quiet-helper" answers without an install; an unknown slug is a 404.
void storeRoutes(Standin &standin);

// What the list's store card says of the store: its items and topics, as the store lists them.
QJsonObject storeBrief();

// The list's store installs with the account's new ones after them.
QJsonArray storeInstalls(Standin &standin, const QString &user, const QJsonArray &listed);

} // namespace standin
