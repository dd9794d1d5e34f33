#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

#include "support/decode_rows.h"

// One row of a reply's table: a small baseline reply with one value changed at a dotted path
// (list positions as numbers; an undefined value removes the key). The reply either fails with
// `failure` or decodes and passes `check`.
template <typename T> struct ReplyRow
{
    const char *name;
    const char *path; // empty: the baseline itself
    QJsonValue value;
    QString failure;
    std::function<void(const T &)> check;
};

inline const QJsonValue removedKey(QJsonValue::Undefined);

inline QJsonValue placedAt(const QJsonValue &root, QStringList path, const QJsonValue &value)
{
    if (path.isEmpty())
        return value;
    const QString head = path.takeFirst();
    if (root.isArray()) {
        QJsonArray array = root.toArray();
        const int at = head.toInt();
        array[at] = placedAt(array.at(at), path, value);
        return array;
    }
    QJsonObject object = root.toObject();
    const QJsonValue next = placedAt(object.value(head), path, value);
    if (next.isUndefined())
        object.remove(head);
    else
        object.insert(head, next);
    return object;
}

template <typename T> void checkReplyRow(const char *baseline, const ReplyRow<T> &row)
{
    const QJsonObject root = QJsonDocument::fromJson(baseline).object();
    ASSERT_FALSE(root.isEmpty()) << "the baseline is not JSON";
    QJsonObject changed = root;
    if (!QByteArrayView(row.path).isEmpty())
        changed = placedAt(root, QString::fromLatin1(row.path).split(u'.'), row.value).toObject();
    const QByteArray json = QJsonDocument(changed).toJson(QJsonDocument::Compact);
    if (!row.failure.isEmpty()) {
        EXPECT_EQ(failureOf<T>(json), row.failure);
        return;
    }
    ASSERT_EQ(failureOf<T>(json), QString());
    if (row.check)
        row.check(decodeReply<T>(json));
}

template <typename T> std::string rowName(const testing::TestParamInfo<T> &info)
{
    return std::string(info.param.name);
}
