#pragma once

#include <QString>

// File names made from what others sent or chose.
namespace FileNames {

// `name` within `bytes` bytes of UTF-8: when longer, the part before its extension is cut at whole
// characters, so the type still shows. An extension of more than `extensionBytes` bytes (dot
// included) says nothing of the type and is cut with the rest. `extensionDot` is the position of
// the extension's dot in `name`, -1 for none.
QString shortened(const QString &name, qsizetype extensionDot, qsizetype bytes, qsizetype extensionBytes);

} // namespace FileNames
