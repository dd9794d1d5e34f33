/*
 * Moves a kept file that cannot be read to a free name next to it and words the notice about the
 * move, working from the paths alone.
 */
#include "standin/kept_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace standin {

QString setAside(const QString &file, const QString &why)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss"_s);
    const QString base = u"%1.%2-%3"_s.arg(file, why, stamp);
    for (int n = 1; n < 1000; ++n) {
        const QString aside = n == 1 ? base : u"%1-%2"_s.arg(base).arg(n);
        // A name taken between the check and the rename only leads to the next number.
        if (!QFileInfo::exists(aside) && QFile::rename(file, aside))
            return aside;
    }
    return {};
}

QString setAsideNote(const QString &file, const QString &what, const QString &aside, const QString &afresh)
{
    return u"%1 %2; it was set aside as %3 and %4"_s.arg(
        QDir::toNativeSeparators(file), what, QFileInfo(aside).fileName(), afresh);
}

} // namespace standin
