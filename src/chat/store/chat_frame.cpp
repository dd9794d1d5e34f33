/*
 * Parses one frame's text into a JSON object.
 */
#include "chat/store/chat_frame.h"

#include <QJsonDocument>

std::optional<QJsonObject> chatSocketEvent(const QString &frame)
{
    const QJsonDocument document = QJsonDocument::fromJson(frame.toUtf8());
    // Malformed JSON parses to a null document, so this catches it too.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}
