#pragma once

#include <QString>

#include "core/chat_scope.h"

// Plays the agent's spoken replies and the user's voice notes.
class VoicePlayer
{
public:
    // The file name a recording is kept under: the last path piece of its address, without query
    // or fragment; empty when the address has none ("", "/") or names a folder ("a/b/").
    static QString recordingName(const QString &address);
    // Whether the player holds message `id` of the chat `scope`. Nothing plays yet: the player
    // comes with the voice notes.
    static bool isActive(const QString &id, const ChatScope &scope)
    {
        Q_UNUSED(id);
        Q_UNUSED(scope);
        return false;
    }
};
