#pragma once

#include <QByteArray>
#include <QString>

// A value from the service or the device made into exactly one value of a request's query:
// every character outside the unreserved set is percent-encoded, so "Etc/GMT+3" reaches the
// service as itself (a bare "+" reads as a space there) and a value never adds a parameter.
// `kept` names characters a caller lets stay as they are (a query's path characters and
// sub-delimiters, "/:@!$'()*,;"); "&", "=", "+", "#", "?" and "%" are escaped even when named.
// A lone surrogate has no UTF-8 form: such a value goes empty rather than as a guess.
QString queryValue(const QString &value, const QByteArray &kept = {});
