#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The one way an address from the service or from a text leaves the app: only web (http, https)
// and mail (mailto) addresses are handed to the desktop; any other scheme (javascript:, file:,
// data:, a custom handler) does nothing.
bool canOpenAddress(const QUrl &url);

// True when the desktop took the address.
bool openAddress(const QUrl &url);

// A web address only (http or https, with a host): what an install page, an authorization page
// or a configured origin must be, where a mail address makes no sense.
bool isWebAddress(const QUrl &url);
// The web address a record's text holds, read strictly: nothing for no text, a malformed text or
// an address of any other kind, so a page offers only links it may open.
std::optional<QUrl> webAddressIn(const std::optional<QString> &text);
// Hands a web address to the desktop and nothing else; true when the desktop took it.
bool openWebAddress(const QUrl &url);
