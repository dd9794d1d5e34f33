#pragma once

class QUrl;

// The one way an address from the service or from a text leaves the app: only web (http, https)
// and mail (mailto) addresses are handed to the desktop; any other scheme (javascript:, file:,
// data:, a custom handler) does nothing.
bool canOpenAddress(const QUrl &url);

// True when the desktop took the address.
bool openAddress(const QUrl &url);
