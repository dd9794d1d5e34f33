#include "kit/motion.h"

#include <QString>

#include "core/defaults.h"

bool Motion::reduced()
{
    return Defaults::flag(QString::fromLatin1(reduceKey), false);
}
