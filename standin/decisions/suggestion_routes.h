#pragma once

#include <QJsonArray>
#include <QString>

#include "standin/standin.h"

namespace standin {

// The decisions on suggested systems, per account:
// - POST webapi/learning-loops/suggestions/<id> {"action": "build" | "dismiss", "lang"}: answers
//   {"ok": true}; "dismiss" drops the suggestion from the account's next list, "build" makes its
//   status "building". Building one that already builds is refused with "already_building"
//   (409); any other action is a 400. The id is one segment, its escapes undone ("s-weekly
//   report" is sent as "s-weekly%20report").
void suggestionRoutes(Standin &standin);

// The list's suggestions as the account's decisions left them.
QJsonArray decidedSuggestions(Standin &standin, const QString &user, const QJsonArray &suggestions);

} // namespace standin
