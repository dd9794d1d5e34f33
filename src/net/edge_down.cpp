#include "net/edge_down.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace EdgeDown {

bool speaks(int status, const QByteArray &body)
{
    if (std::find(statuses.begin(), statuses.end(), status) == statuses.end())
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    return error.error != QJsonParseError::NoError || !document.isObject();
}

} // namespace EdgeDown
