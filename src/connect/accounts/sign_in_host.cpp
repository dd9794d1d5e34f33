/*
 * Gives the host fixed at build time, unless a test has stored a non-empty one in a string shared
 * by the whole process.
 */
#include "connect/accounts/sign_in_host.h"

#ifndef HOLLOWQUAY_OPENAI_SIGNIN_HOST
#define HOLLOWQUAY_OPENAI_SIGNIN_HOST "127.0.0.1"
#endif

namespace {

QString &testingHost()
{
    static QString host;
    return host;
}

} // namespace

QString SignInHost::openAi()
{
    return testingHost().isEmpty() ? QString::fromUtf8(HOLLOWQUAY_OPENAI_SIGNIN_HOST) : testingHost();
}

void SignInHost::setOpenAiForTesting(const QString &host)
{
    testingHost() = host;
}
