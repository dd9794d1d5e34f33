#pragma once

#include <QString>

// The voice agent pages' texts, chosen by the interface language among three literals.
namespace VoiceAgentText {

QString title();
QString historyTitle();
QString placed(const QString &number);
QString refusal(const QString &code);

} // namespace VoiceAgentText
