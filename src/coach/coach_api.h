#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <memory>

#include "core/decode.h"
#include "net/api.h"

class QNetworkAccessManager;

// The live coach's calls to the service. Nothing is retried here: the callers decide.
class CoachAPI
{
public:
    // A GET of `path`, decoded strictly as T. It goes through the single send point and never
    // through the page cache: the open session is read every 2 s and must be the service's own.
    template <Record T> static QCoro::Task<T> call(QString path)
    {
        requireCookie();
        const QByteArray body = co_await API::fetch(std::move(path));
        co_return decodeReply<T>(body);
    }

    // A POST of `path` with a JSON body, decoded strictly as T.
    template <Record T> static QCoro::Task<T> call(QString path, QJsonObject body)
    {
        requireCookie();
        std::shared_ptr<const T> value = co_await API::postAs<T>(std::move(path), std::move(body));
        co_return *value;
    }

    // "webapi/coach/sessions".
    static QString sessionsPath();
    // "webapi/coach/sessions/<id>" with `tail` ("end", "segments" …) below it. The id is one
    // escaped path segment; an id that cannot be one (empty, "." or "..") throws a decoding error
    // naming `id`, so the call fails before anything is sent.
    static QString sessionPath(const QString &id, const QString &tail = {});
    // The responses page after `cursor`.
    static QString responsesPath(const QString &id, qint64 cursor);

    // The network session of the cue speech stream: its own, with no cookie jar (the caller sets
    // the Cookie header), no cache and a 35 s transfer timeout. Made on first use; main thread.
    static QNetworkAccessManager &speech();

private:
    // Throws API::Unauthorized when nobody is signed in, before anything is sent.
    static void requireCookie();
};
