#include "kit/motion.h"

#include <QString>

#include "core/defaults.h"

bool Motion::reduced()
{
    return Defaults::flag(QString::fromLatin1(reduceKey), false);
}

void Motion::setReduced(bool reduced)
{
    if (reduced == Motion::reduced())
        return;
    Defaults::set(QString::fromLatin1(reduceKey), reduced);
    Q_EMIT changes().changed(reduced);
}

Motion::Changes &Motion::changes()
{
    static Changes sender;
    return sender;
}
