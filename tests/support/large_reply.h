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

// How a page's demo reply is made large: its lists of objects repeated (Items), every list outside
// other lists repeated, lists of texts and numbers too (Lists), one text of it made huge
// (OneString), or every text of it grown evenly (AllStrings).
enum class Shape { Items, OneString, Lists, AllStrings };

struct Found
{
    QStringList path; // of the list or the text, from the root
    qsizetype length = -1;
};

// A text a person reads (a title, a summary, a name), not a key, a state, a time or an address:
// what AllStrings grows. Ids, one lower-case word ("running", "en"), times and links stay.
inline bool readable(const QString &key, const QString &text)
{
    if (text.isEmpty() || key == u"id"_s || key.endsWith(u"_id"_s) || key.endsWith(u"Id"_s)
        || text.startsWith(u"http"_s) || text.startsWith(u'/') || text.front().isDigit())
        return false;
    return text.contains(u' ') || text.front().isUpper()
        || std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7f; });
}

// Every list of objects in the tree, and the longest readable text.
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
            if (it.value().isString() && readable(it.key(), it.value().toString())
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

// Where every list outside other lists is, of whatever it holds, and how many readable texts
// there are: the lists Lists grows and the texts AllStrings grows.
inline void surveyAll(const QJsonValue &value, QStringList at, const QString &key, bool inList,
    QList<Found> &lists, qsizetype &texts)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (!array.isEmpty() && !inList)
            lists.append({at, array.size()});
        for (qsizetype i = 0; i < array.size(); ++i)
            surveyAll(array.at(i), at + QStringList {u"#"_s + QString::number(i)}, key, true, lists, texts);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            surveyAll(it.value(), at + QStringList {it.key()}, it.key(), inList, lists, texts);
    } else if (value.isString() && readable(key, value.toString())) {
        ++texts;
    }
}

// Every readable text with `extra` characters more, the text itself first.
inline QJsonValue lengthen(const QJsonValue &value, const QString &key, qint64 extra)
{
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array[i] = lengthen(array.at(i), key, extra);
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = lengthen(it.value(), it.key(), extra);
        return object;
    }
    if (!value.isString() || !readable(key, value.toString()))
        return value;
    static const QString words = u" the agent checked the ledger row and found nothing amiss"_s;
    QString longer = value.toString();
    longer.reserve(longer.size() + extra);
    const qsizetype until = longer.size() + extra;
    while (longer.size() < until)
        longer += words;
    return longer;
}

// A copy of a list's item that no other copy equals: objects get ids of their own, texts and
// numbers a mark of the copy.
inline QJsonValue distinctCopy(const QJsonValue &item, qint64 index, qsizetype length)
{
    const int copy = int(index / std::max<qsizetype>(1, length));
    if (copy == 0)
        return item;
    if (item.isObject())
        return copyItem(item, copy);
    if (item.isString())
        return item.toString() + u" #"_s + QString::number(copy);
    if (item.isDouble())
        return item.toDouble() + double(copy);
    return item;
}

// What Lists and AllStrings find in a reply: whether it holds a list, and a readable text.
struct Kinds
{
    bool lists = false;
    bool texts = false;
};

inline QJsonValue rootOf(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

inline Kinds kindsOf(const QByteArray &json)
{
    QList<Found> lists;
    qsizetype texts = 0;
    surveyAll(rootOf(json), {}, {}, false, lists, texts);
    return {!lists.isEmpty(), texts > 0};
}

// Items: every list of objects outside other lists grows to its share of `bytes`; one string:
// the longest text becomes `bytes` long; Lists: every list outside other lists grows to its share;
// AllStrings: every readable text grows by an even share. `grew` names what grew (empty: nothing).
inline QByteArray grown(const QByteArray &demo, qint64 bytes, Shape shape, QString *grew = nullptr)
{
    if (shape == Shape::Lists || shape == Shape::AllStrings) {
        QJsonValue root = rootOf(demo);
        QList<Found> lists;
        qsizetype texts = 0;
        surveyAll(root, {}, {}, false, lists, texts);
        QStringList names;
        if (shape == Shape::Lists && !lists.isEmpty()) {
            const qint64 share = std::max<qint64>(1, (bytes - demo.size()) / lists.size());
            for (const Found &list : std::as_const(lists)) {
                names.append(list.path.join(u'.'));
                root = rewrite(root, list.path, 0, [share](const QJsonValue &value) {
                    const QJsonArray items = value.toArray();
                    const qint64 per = std::max<qint64>(8,
                        QJsonDocument(items).toJson(QJsonDocument::Compact).size()
                            / std::max<qsizetype>(1, items.size()));
                    const qint64 wanted = std::max<qint64>(items.size(), share / per);
                    QJsonArray many;
                    for (qint64 i = 0; i < wanted; ++i)
                        many.append(distinctCopy(items.at(i % items.size()), i, items.size()));
                    return QJsonValue(many);
                });
            }
        } else if (shape == Shape::AllStrings && texts > 0) {
            names.append(QString::number(texts) + u" texts"_s);
            root = lengthen(root, {}, std::max<qint64>(1, (bytes - demo.size()) / texts));
        }
        if (grew)
            *grew = names.join(u", "_s);
        return root.isArray() ? QJsonDocument(root.toArray()).toJson(QJsonDocument::Compact)
                              : QJsonDocument(root.toObject()).toJson(QJsonDocument::Compact);
    }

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
