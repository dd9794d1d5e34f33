#pragma once

#include <QEventLoop>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <gtest/gtest.h>

#include "standin/standin.h"

// A started stand-in and a client that speaks to its routes as a signed-in user.
class RouteTest : public testing::Test
{
protected:
    struct Answer
    {
        int status = 0;
        QByteArray type;
        QByteArray body;
        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    };

    void SetUp() override { ASSERT_NE(m_standin.start(), 0); }

    Standin &standin() { return m_standin; }

    // `user` empty: no cookie at all.
    Answer send(const QByteArray &method, const QString &path, const QString &user = QStringLiteral("demo"),
        const QByteArray &body = {})
    {
        QNetworkRequest request(QUrl(m_standin.base().toString() + u'/' + path, QUrl::StrictMode));
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        if (!user.isEmpty()) {
            if (!m_cookies.contains(user))
                m_cookies.insert(user, m_standin.sessionFor(user));
            request.setRawHeader("Cookie", "qv_web_session=" + m_cookies.value(user).toLatin1());
        }
        if (!body.isEmpty())
            request.setRawHeader("Content-Type", "application/json");
        QNetworkReply *reply = m_nam.sendCustomRequest(request, method, body);
        reply->setParent(&m_nam);
        // A reply that has already finished won't emit finished() again, so entering the loop then
        // would wait out the whole deadline.
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // The loop is the timer's context object, so when an early reply ends the wait, the
            // pending quit goes away with the loop.
            QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
            loop.exec();
        }
        EXPECT_TRUE(reply->isFinished()) << "no reply within the deadline";
        if (!reply->isFinished())
            reply->abort();
        // Without an HTTP reply the status attribute is invalid, and toInt() turns that into 0.
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
    }

private:
    static constexpr int deadline = 2000;

    Standin m_standin;
    QNetworkAccessManager m_nam;
    QHash<QString, QString> m_cookies;
};
