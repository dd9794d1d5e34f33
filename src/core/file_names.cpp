/*
 * Turns a name from elsewhere into a single path component of bounded UTF-8 length: safe strips
 * and checks it, then shortened cuts the stem and keeps a short extension.
 */
#include "core/file_names.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype longestSafeName = 200; // UTF-8 bytes
constexpr qsizetype longestSafeExtension = 32; // UTF-8 bytes, the dot included

// Marks that reorder the text after them.
bool reordering(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

qsizetype utf8Size(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

qsizetype utf8Size(QStringView text)
{
    qsizetype size = 0;
    for (const char32_t c : text.toUcs4())
        size += utf8Size(c);
    return size;
}

} // namespace

// An extensionDot below 0 means no extension. Keep extensionBytes within bytes, or the extension
// alone can exceed the limit.
QString FileNames::shortened(
    const QString &name, qsizetype extensionDot, qsizetype bytes, qsizetype extensionBytes)
{
    if (utf8Size(name) <= bytes)
        return name;
    QString extension = extensionDot < 0 ? QString() : name.mid(extensionDot);
    if (utf8Size(extension) > extensionBytes)
        extension.clear();
    // With 250 ASCII letters plus ".pdf" and a limit of 200, 196 letters stay.
    const qsizetype budget = bytes - utf8Size(extension);
    const QString stem = name.left(name.size() - extension.size());
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < stem.size()) {
        // A surrogate pair is taken or left whole, so the cut never splits a character.
        const bool pair
            = stem[end].isHighSurrogate() && end + 1 < stem.size() && stem[end + 1].isLowSurrogate();
        const char32_t c
            = pair ? QChar::surrogateToUcs4(stem[end], stem[end + 1]) : char32_t(stem[end].unicode());
        if (used + utf8Size(c) > budget)
            break;
        used += utf8Size(c);
        end += pair ? 2 : 1;
    }
    return stem.left(end) + extension;
}

QString FileNames::safe(const QString &name, const QString &fallback)
{
    const qsizetype separator = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    QString last = name.mid(separator + 1);
    // Stripping precedes the checks below, since removing a mark can leave "..", or nothing.
    last.removeIf([](QChar c) { return c.category() == QChar::Other_Control || reordering(c.unicode()); });
    if (last.isEmpty() || last == u"."_s || last == u".."_s)
        return fallback;
    // A dot that begins the name or ends it marks no extension.
    const qsizetype dot = last.lastIndexOf(u'.');
    // ".profile" and "name." both give -1; "a.txt" gives 1.
    const qsizetype extensionDot = dot > 0 && dot < last.size() - 1 ? dot : -1;
    return shortened(last, extensionDot, longestSafeName, longestSafeExtension);
}
