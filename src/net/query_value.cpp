#include "query_value.h"

#include <QStringView>
#include <QUrl>

QString queryValue(const QString &value, const QByteArray &kept)
{
    if (!QStringView(value).isValidUtf16())
        return {};
    // These end a value or change what the query says, whoever asks to keep them.
    static const QByteArray neverKept = QByteArrayLiteral("&=+#?%");
    QByteArray allowed;
    for (const char c : kept) {
        if (!neverKept.contains(c))
            allowed.append(c);
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(value, allowed));
}
