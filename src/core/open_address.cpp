/*
 * Decides which addresses may be opened and hands those to the desktop. Both open functions run
 * their check themselves and return false on refusal, before the desktop is asked.
 */
#include "open_address.h"

#include <QDesktopServices>
#include <QUrl>

using namespace Qt::StringLiterals;

bool isWebAddress(const QUrl &url)
{
    // "example.com/a" has no scheme, so it counts as relative and is refused.
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

std::optional<QUrl> webAddressIn(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!isWebAddress(url))
        return std::nullopt;
    return url;
}

bool canOpenAddress(const QUrl &url)
{
    if (isWebAddress(url))
        return true;
    if (!url.isValid() || url.isRelative())
        return false;
    // The path holds the recipient: "mailto:?subject=x" has none and is refused.
    if (url.scheme().toLower() == u"mailto"_s)
        return !url.path().isEmpty();
    return false;
}

bool openAddress(const QUrl &url)
{
    if (!canOpenAddress(url))
        return false;
    return QDesktopServices::openUrl(url);
}

bool openWebAddress(const QUrl &url)
{
    if (!isWebAddress(url))
        return false;
    return QDesktopServices::openUrl(url);
}
