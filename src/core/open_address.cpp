#include "open_address.h"

#include <QDesktopServices>
#include <QUrl>

using namespace Qt::StringLiterals;

bool canOpenAddress(const QUrl &url)
{
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http"_s || scheme == u"https"_s)
        return !url.host().isEmpty();
    if (scheme == u"mailto"_s)
        return !url.path().isEmpty();
    return false;
}

bool openAddress(const QUrl &url)
{
    if (!canOpenAddress(url))
        return false;
    return QDesktopServices::openUrl(url);
}
