/*
 * Turns a count of seconds into a short duration, dropping the odd seconds from one hour up: 3599
 * gives "59:59", 3725 gives "1 h 2 m" in English.
 */
#include "core/voice_clock.h"

#include <algorithm>

#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace VoiceClock {

QString read(qint64 seconds)
{
    const qint64 n = std::max<qint64>(seconds, 0);
    if (n < 3600)
        return QString::number(n / 60) + u':' + QString::number(n % 60).rightJustified(2, u'0');
    const QString hours = QString::number(n / 3600);
    const QString minutes = QString::number(n % 3600 / 60);
    return L::t(hours + u" שע׳ "_s + minutes + u" דק׳"_s, hours + u" h "_s + minutes + u" m"_s,
        hours + u" ч "_s + minutes + u" мин"_s);
}

} // namespace VoiceClock
