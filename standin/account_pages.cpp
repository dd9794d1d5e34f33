/*
 * Puts one fixed compact JSON body under webapi/voice-live/status, built when seedAccountPages
 * runs, that reports live voice as available.
 */
#include "account_pages.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "standin/standin.h"

using namespace Qt::StringLiterals;

namespace standin {

void seedAccountPages(Standin &standin)
{
    const QJsonObject status {{u"ok"_s, true}, {u"available"_s, true}, {u"reason"_s, QString()}};
    standin.setPage(u"webapi/voice-live/status"_s, QJsonDocument(status).toJson(QJsonDocument::Compact));
}

} // namespace standin
