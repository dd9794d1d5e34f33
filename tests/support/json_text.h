#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "standin/standin.h"

// JSON as a reply or a request body carries it: compact, as bytes.
inline QByteArray jsonText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QByteArray jsonText(const QList<QJsonObject> &objects)
{
    QJsonArray array;
    for (const QJsonObject &object : objects)
        array.append(object);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// The same as text, for what arrives as a string (a socket frame, a logged line).
inline QString jsonString(const QJsonObject &object)
{
    return QString::fromUtf8(jsonText(object));
}

inline QString jsonString(const QList<QJsonObject> &objects)
{
    return QString::fromUtf8(jsonText(objects));
}

// The bodies of the POSTs the stand-in saw at `path`, oldest first (of the latest hundred requests).
inline QList<QJsonObject> postedBodies(const Standin &standin, const QString &path)
{
    QList<QJsonObject> bodies;
    for (const Standin::Seen &seen : standin.seen(path))
        if (seen.method == "POST")
            bodies.append(QJsonDocument::fromJson(seen.body).object());
    return bodies;
}

// Those of them that ask for `op`, the action a write to a shared path names in its body.
inline QList<QJsonObject> postedBodies(const Standin &standin, const QString &path, const QString &op)
{
    QList<QJsonObject> bodies;
    for (const QJsonObject &body : postedBodies(standin, path))
        if (body.value(QStringLiteral("op")).toString() == op)
            bodies.append(body);
    return bodies;
}

// The body of the latest POST at `path`, empty when there was none.
inline QJsonObject lastPosted(const Standin &standin, const QString &path)
{
    const QList<QJsonObject> bodies = postedBodies(standin, path);
    return bodies.isEmpty() ? QJsonObject() : bodies.last();
}
