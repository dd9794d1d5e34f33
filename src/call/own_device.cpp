/*
 * Supplies two display names: the speaker's is translated, the microphone's is a fixed string.
 */
#include "call/own_device.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace OwnDevice {

QString speaker()
{
    return L::t(u"רמקול ה-Mac"_s, u"Mac speaker"_s, u"Динамик Mac"_s);
}

QString microphone()
{
    return u"Mac"_s;
}

} // namespace OwnDevice
