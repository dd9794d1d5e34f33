#pragma once

#include <QString>

// Plays the agent's spoken replies and the user's voice notes.
class VoicePlayer
{
public:
    // The file name a recording is kept under: the last path piece of its address, without query
    // or fragment; empty when the address has none ("", "/") or names a folder ("a/b/").
    static QString recordingName(const QString &address);
};
