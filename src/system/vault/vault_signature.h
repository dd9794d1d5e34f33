#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace VaultSignature {

// The largest picture a stored signature may decode to, in megabytes of pixels.
constexpr int allocationLimitMB = 16;

// The picture of a stored signature: strict Base64 (no line breaks, no other characters) of an
// image, decoded in memory only and fitted to `box`. Null for any text that is none.
QImage decode(const QString &stored, QSize box);

} // namespace VaultSignature
