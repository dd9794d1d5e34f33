/*
 * Lists or strips the attachment markers in a text; both operations share one pattern, so they
 * agree on what counts as a marker.
 */
#include "chat/store/attachment_marker.h"

using namespace Qt::StringLiterals;

namespace AttachmentMarker {

const QRegularExpression &tag()
{
    // Unicode properties let the blank after the colon be any white space, a line break included.
    static const QRegularExpression pattern = [] {
        // "[Attachment:ab_1]" matches and captures "ab_1"; an empty id, one of 81 characters or a
        // blank before the closing bracket matches nothing.
        QRegularExpression compiled(u"\\[attachment:\\s*([A-Za-z0-9_-]{1,80})\\]"_s,
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        compiled.optimize();
        return compiled;
    }();
    return pattern;
}

QStringList ids(const QString &text)
{
    const QRegularExpression &pattern = tag();
    if (text.isEmpty() || !pattern.isValid())
        return {};
    QStringList found;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(text))
        found.append(match.captured(1));
    return found;
}

QString without(const QString &text)
{
    const QRegularExpression &pattern = tag();
    if (text.isEmpty() || !pattern.isValid())
        return text;
    QString clean = text;
    // Blanks around a marker stay: "a [attachment: x1] b" keeps two between the letters.
    return clean.remove(pattern);
}

} // namespace AttachmentMarker
