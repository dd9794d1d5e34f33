#pragma once

#include <QString>

// File names made from what others sent or chose.
namespace FileNames {

// `name` within `bytes` bytes of UTF-8: when longer, the part before its extension is cut at whole
// characters, so the type still shows. An extension of more than `extensionBytes` bytes (dot
// included) says nothing of the type and is cut with the rest. `extensionDot` is the position of
// the extension's dot in `name`, -1 for none.
QString shortened(const QString &name, qsizetype extensionDot, qsizetype bytes, qsizetype extensionBytes);

// One name for a file in a folder of ours, whatever came in: only what follows the last "/" or
// "\" (so it cannot point outside the folder), without control characters (NUL included) and
// without the marks that reorder text ("invoice<RLO>fdp.exe" would read as a PDF); `fallback`
// when that leaves "", "." or ".."; and at most 200 bytes of UTF-8, which leaves room beside it
// for the temporary name of a whole-file write, cut before an extension of up to 32 bytes so the
// type still shows. A leading dot starts a hidden name, not an extension. `fallback` is a name
// that already follows these rules.
QString safe(const QString &name, const QString &fallback);

} // namespace FileNames
