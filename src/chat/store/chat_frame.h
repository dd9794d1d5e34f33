#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One text frame of the chat socket as the event it carries: none for a frame that is not one
// JSON object, which the reader skips.
std::optional<QJsonObject> chatSocketEvent(const QString &frame);
