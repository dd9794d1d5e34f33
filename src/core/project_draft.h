#pragma once

#include <QString>

// What the new-project flow shares with the chat composer, which comes earlier in the app: the
// message that asks the agent to file a text as a new project on the projects page.
class ProjectDraft
{
public:
    // The instruction in the interface language, its "Requirements:" heading, then the text
    // trimmed of blanks and line breaks at both ends.
    static QString creationRequest(const QString &text);
};
