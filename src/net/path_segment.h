#pragma once

#include <QString>

#include <optional>

// A value from the service or the device made into exactly one segment of a request path:
// every character outside the unreserved set is percent-encoded ("/", "?", "#", "%" included),
// and "." or ".." (or an empty value) is refused, so a path never changes target because of a
// value.
std::optional<QString> pathSegment(const QString &value);
