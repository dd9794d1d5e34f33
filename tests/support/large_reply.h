#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

// A page's reply made large from its demo reply, for the tests and benchmarks of large replies.
namespace large_reply {

using namespace Qt::StringLiterals;

// How a page's demo reply is made large: its longest list repeated, or one text of it made huge.
enum class Shape { Items, OneString };

struct Found
{
    QStringList path; // of the list or the text, from the root
    qsizetype length = -1;
};

// Every list of objects in the tree, and the longest text.
inline void survey(const QJsonValue &value, QStringList at, QList<Found> &lists, Found &text)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (!array.isEmpty() && array.first().isObject())
            lists.append({at, array.size()});
        for (qsizetype i = 0; i < array.size(); ++i)
            survey(array.at(i), at + QStringList {u"#"_s + QString::number(i)}, lists, text);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isString() && !it.key().endsWith(u"id"_s)
                && it.value().toString().size() > text.length)
                text = {at + QStringList {it.key()}, it.value().toString().size()};
            survey(it.value(), at + QStringList {it.key()}, lists, text);
        }
    }
}

// Gives each copy of a list item ids of its own, so pages that key rows by id see distinct rows.
inline QJsonValue copyItem(const QJsonValue &item, int copy)
{
    QJsonObject object = item.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() != u"id"_s && !it.key().endsWith(u"_id"_s))
            continue;
        if (it.value().isString())
            it.value() = it.value().toString() + u"-c"_s + QString::number(copy);
        else if (it.value().isDouble())
            it.value() = it.value().toDouble() + double(copy) * 100000;
    }
    return object;
}

inline QJsonValue rewrite(const QJsonValue &value, const QStringList &path, qsizetype depth,
    const std::function<QJsonValue(const QJsonValue &)> &change)
{
    if (depth == path.size())
        return change(value);
    const QString step = path.at(depth);
    if (step.startsWith(u'#')) {
        QJsonArray array = value.toArray();
        const int index = step.mid(1).toInt();
        array[index] = rewrite(array.at(index), path, depth + 1, change);
        return array;
    }
    QJsonObject object = value.toObject();
    object[step] = rewrite(object.value(step), path, depth + 1, change);
    return object;
}

// Items: every list of objects outside other lists grows to its share of `bytes`; one string:
// the longest text becomes `bytes` long.
inline QByteArray grown(const QByteArray &demo, qint64 bytes, Shape shape, QString *grew = nullptr)
{
    const QJsonDocument document = QJsonDocument::fromJson(demo);
    QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    QList<Found> lists;
    Found text;
    survey(root, {}, lists, text);
    // Lists inside list items are grown with their items: only the outer ones are rewritten.
    QList<Found> outer;
    for (const Found &list : lists) {
        if (std::none_of(list.path.begin(), list.path.end(),
                [](const QString &step) { return step.startsWith(u'#'); }))
            outer.append(list);
    }
    QStringList names;
    if (shape == Shape::Items && !outer.isEmpty()) {
        const qint64 share = std::max<qint64>(1, (bytes - demo.size()) / outer.size());
        for (const Found &list : std::as_const(outer)) {
            names.append(list.path.join(u'.'));
            root = rewrite(root, list.path, 0, [share](const QJsonValue &value) {
                const QJsonArray items = value.toArray();
                const qint64 per = std::max<qint64>(64,
                    QJsonDocument(items).toJson(QJsonDocument::Compact).size()
                        / std::max<qsizetype>(1, items.size()));
                const qint64 wanted = std::max<qint64>(1, share / per);
                QJsonArray many;
                for (qint64 i = 0; i < wanted; ++i)
                    many.append(copyItem(items.at(i % items.size()), int(i / items.size())));
                return QJsonValue(many);
            });
        }
    } else if (text.length >= 0) {
        names.append(text.path.join(u'.'));
        root = rewrite(root, text.path, 0, [bytes](const QJsonValue &) {
            QString huge;
            huge.reserve(bytes);
            static const QString words = u"the agent checked the ledger row and found nothing amiss "_s;
            while (huge.size() < bytes)
                huge += words;
            return QJsonValue(huge);
        });
    }
    if (grew)
        *grew = names.join(u", "_s);
    return root.isArray() ? QJsonDocument(root.toArray()).toJson(QJsonDocument::Compact)
                          : QJsonDocument(root.toObject()).toJson(QJsonDocument::Compact);
}

} // namespace large_reply
