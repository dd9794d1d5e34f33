#pragma once

#include <QString>

// The one host whose sign-in pages the Codex link sheet opens (a build setting).
namespace SignInHost {

QString openAi();
// Tests: another host; empty goes back to the build's.
void setOpenAiForTesting(const QString &host);

} // namespace SignInHost
