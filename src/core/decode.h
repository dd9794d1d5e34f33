#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <concepts>
#include <exception>
#include <optional>
#include <string>

// The decoding kit of the service's JSON. A record is a plain struct with a static
// `decode(const Json &)` and a `decodeName` (its short type name for error texts). Fields are
// read through three regimes:
//   lax<T>(key)  missing or null → the type's fallback; wrong kind → error
//   opt<T>(key)  missing or null → absent;               wrong kind → error
//   req<T>(key)  missing or null → error;                wrong kind → error
// Every error carries its coding path, and `Decode::describe` turns it into the user's text.
// Records read their fields in declaration order (a braced initialiser evaluates left to right),
// so the first failing field is the one named.

namespace Decode {

class Error : public std::exception
{
public:
    enum class Kind { WrongType, Null, Missing, Corrupt, Other };

    Error(Kind kind, QStringList path, QString expected, QString detail = {});

    Kind kind() const { return m_kind; }
    const QStringList &path() const { return m_path; }
    // The expected type's short name; for Missing, the missing key.
    const QString &expected() const { return m_expected; }
    const QString &detail() const { return m_detail; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QStringList m_path;
    QString m_expected;
    QString m_detail;
    std::string m_what;
};

// "items.0.name is not String", "missing items.0.name"; the whole reply reads "the reply is not
// JSON", "the reply is empty", "the reply is null, expected an object", "the reply is not a list".
QString describe(const Error &error);

} // namespace Decode

class Json;

template <typename T> struct Coder;

// A record: anything with `static T decode(const Json &)` and `decodeName`.
template <typename T>
concept Record = requires(const Json &json)
{
    {
        T::decode(json)
        } -> std::same_as<T>;
    T::decodeName;
};

// One JSON value at its coding path.
class Json
{
public:
    Json() = default;
    Json(QJsonValue value, QStringList path = {})
        : m_value(std::move(value))
        , m_path(std::move(path))
    { }
    // The member `key` of this value, already looked up by the caller.
    Json member(const QString &key, QJsonValue value) const { return Json(std::move(value), *this, key, -1); }

    // Parses a whole reply; anything that is not JSON is a Corrupt error at the top.
    static Json parse(const QByteArray &bytes);

    const QJsonValue &value() const { return m_value; }
    // The coding path, made on first use: a field that decodes never spells out where it is.
    const QStringList &path() const
    {
        if (!m_pathMade)
            makePath();
        return m_path;
    }
    bool isNull() const { return m_value.isNull() || m_value.isUndefined(); }

    // The member `key` of this object (undefined when missing); throws when this is not an object.
    Json at(const QString &key, const char *typeName) const;
    bool has(const QString &key) const;
    // Element `index` of this array.
    Json element(qsizetype index) const;
    // Element `index` of `array`, which is this value's array already taken out.
    Json element(const QJsonArray &array, qsizetype index) const
    {
        return Json(array.at(index), *this, QString(), index);
    }

    // This value as T, with no fallback: null is an error.
    template <typename T> T as() const { return Coder<T>::decode(*this); }

    template <typename T, typename Owner> T lax(const QString &key) const
    {
        const Json field = at(key, Owner::decodeName);
        if (field.isNull())
            return Coder<T>::fallback();
        return Coder<T>::decode(field);
    }

    template <typename T, typename Owner> std::optional<T> opt(const QString &key) const
    {
        const Json field = at(key, Owner::decodeName);
        if (field.isNull())
            return std::nullopt;
        return Coder<T>::decode(field);
    }

    template <typename T, typename Owner> T req(const QString &key) const
    {
        const Json field = at(key, Owner::decodeName);
        if (field.m_value.isUndefined())
            throw Decode::Error(Decode::Error::Kind::Missing, path(), key);
        if (field.m_value.isNull())
            throw Decode::Error(Decode::Error::Kind::Null, field.path(), Coder<T>::name());
        return Coder<T>::decode(field);
    }

    [[noreturn]] void mismatch(const QString &expected) const;

private:
    // A child holds its parent's path and its own last step until its path is asked for.
    Json(QJsonValue value, const Json &parent, QString key, qsizetype index)
        : m_value(std::move(value))
        , m_path(parent.path())
        , m_key(std::move(key))
        , m_index(index)
        , m_pathMade(false)
    { }
    void makePath() const;

    QJsonValue m_value;
    mutable QStringList m_path;
    QString m_key;
    qsizetype m_index = -1;
    mutable bool m_pathMade = true;
};

// Shorthand inside a record's decode(): `Fields<Self> f(json);` then f.lax<QString>(u"id"_s).
template <typename Owner> class Fields
{
public:
    explicit Fields(const Json &json)
        : m_json(json)
    {
        if (!json.value().isObject())
            json.mismatch(QString::fromLatin1(Owner::decodeName));
    }
    template <typename T> T lax(const QString &key) const { return m_json.template lax<T, Owner>(key); }
    template <typename T> std::optional<T> opt(const QString &key) const
    {
        return m_json.template opt<T, Owner>(key);
    }
    template <typename T> T req(const QString &key) const { return m_json.template req<T, Owner>(key); }
    const Json &json() const { return m_json; }

private:
    const Json &m_json;
};

namespace Decode {
QString readString(const Json &json);
bool readBool(const Json &json);
double readDouble(const Json &json);
qint64 readInteger(const Json &json, qint64 lowest, qint64 highest, const char *name);
} // namespace Decode

template <> struct Coder<QString>
{
    static QString decode(const Json &json) { return Decode::readString(json); }
    static QString fallback() { return {}; }
    static QString name() { return QStringLiteral("String"); }
    static QJsonValue encode(const QString &value) { return value; }
};

template <> struct Coder<bool>
{
    static bool decode(const Json &json) { return Decode::readBool(json); }
    static bool fallback() { return false; }
    static QString name() { return QStringLiteral("Bool"); }
    static QJsonValue encode(bool value) { return value; }
};

template <> struct Coder<double>
{
    static double decode(const Json &json) { return Decode::readDouble(json); }
    static double fallback() { return 0.0; }
    static QString name() { return QStringLiteral("Double"); }
    static QJsonValue encode(double value) { return value; }
};

template <> struct Coder<int>
{
    static int decode(const Json &json)
    {
        return int(Decode::readInteger(
            json, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), "Int"));
    }
    static int fallback() { return 0; }
    static QString name() { return QStringLiteral("Int"); }
    static QJsonValue encode(int value) { return value; }
};

template <> struct Coder<qint64>
{
    static qint64 decode(const Json &json)
    {
        return Decode::readInteger(
            json, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), "Int");
    }
    static qint64 fallback() { return 0; }
    static QString name() { return QStringLiteral("Int"); }
    static QJsonValue encode(qint64 value) { return value; }
};

// Any JSON value, kept as it came (for free-form payload fields).
template <> struct Coder<QJsonValue>
{
    static QJsonValue decode(const Json &json) { return json.value(); }
    static QJsonValue fallback() { return {}; }
    static QString name() { return QStringLiteral("JSON"); }
    static QJsonValue encode(const QJsonValue &value) { return value; }
};

// A JSON object kept as it came; anything else is an error.
template <> struct Coder<QJsonObject>
{
    static QJsonObject decode(const Json &json)
    {
        if (!json.value().isObject())
            json.mismatch(name());
        return json.value().toObject();
    }
    static QJsonObject fallback() { return {}; }
    static QString name() { return QStringLiteral("Dictionary<String, JSON>"); }
    static QJsonValue encode(const QJsonObject &value) { return value; }
};

template <typename T> struct Coder<QList<T>>
{
    static QList<T> decode(const Json &json)
    {
        if (!json.value().isArray())
            json.mismatch(name());
        const QJsonArray array = json.value().toArray();
        const qsizetype size = array.size();
        QList<T> out;
        out.reserve(size);
        for (qsizetype i = 0; i < size; ++i)
            out.append(Coder<T>::decode(json.element(array, i)));
        return out;
    }
    static QList<T> fallback() { return {}; }
    static QString name() { return QStringLiteral("Array<%1>").arg(Coder<T>::name()); }
    static QJsonValue encode(const QList<T> &value)
    {
        QJsonArray array;
        for (const T &item : value)
            array.append(Coder<T>::encode(item));
        return array;
    }
};

template <typename T> struct Coder<QMap<QString, T>>
{
    static QMap<QString, T> decode(const Json &json)
    {
        if (!json.value().isObject())
            json.mismatch(name());
        const QJsonObject object = json.value().toObject();
        QMap<QString, T> out;
        for (auto it = object.begin(); it != object.end(); ++it)
            out.insert(it.key(), Coder<T>::decode(json.member(it.key(), it.value())));
        return out;
    }
    static QMap<QString, T> fallback() { return {}; }
    static QString name() { return QStringLiteral("Dictionary<String, %1>").arg(Coder<T>::name()); }
    static QJsonValue encode(const QMap<QString, T> &value)
    {
        QJsonObject object;
        for (auto it = value.begin(); it != value.end(); ++it)
            object.insert(it.key(), Coder<T>::encode(it.value()));
        return object;
    }
};

// An optional decoded on its own (a whole reply that may be JSON null, or a list of optionals).
template <typename T> struct Coder<std::optional<T>>
{
    static std::optional<T> decode(const Json &json)
    {
        if (json.isNull())
            return std::nullopt;
        return Coder<T>::decode(json);
    }
    static std::optional<T> fallback() { return std::nullopt; }
    static QString name() { return QStringLiteral("Optional<%1>").arg(Coder<T>::name()); }
    static QJsonValue encode(const std::optional<T> &value)
    {
        return value ? Coder<T>::encode(*value) : QJsonValue(QJsonValue::Null);
    }
};

template <Record T> struct Coder<T>
{
    static T decode(const Json &json)
    {
        if (json.isNull())
            throw Decode::Error(Decode::Error::Kind::Null, json.path(), name());
        return T::decode(json);
    }
    // The record with every field at its own empty value.
    static T fallback() { return T {}; }
    static QString name() { return QString::fromLatin1(T::decodeName); }
    static QJsonValue encode(const T &value) requires requires { value.encode(); }
    {
        return value.encode();
    }
};

// Decodes a whole reply body as T.
template <typename T> T decodeReply(const QByteArray &bytes)
{
    return Json::parse(bytes).as<T>();
}

// Writes a field only when it has a value (the encoder of optionals in records): a
// std::optional or a Sparse.
template <typename Optional>
void encodeOptional(QJsonObject &object, const QString &key, const Optional &value)
{
    if (value)
        object.insert(key, Coder<typename Optional::value_type>::encode(*value));
}
