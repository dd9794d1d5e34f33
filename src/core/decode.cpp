#include "decode.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace Decode {

namespace {

QString joined(const QStringList &path)
{
    return path.join(u'.');
}

// The whole reply is named by what it is, not by the type we read it into: the user has no use
// for "InsightsFeed", and an empty path would leave a gap where the name goes.
QString kindOf(const QString &expected)
{
    if (expected.startsWith(u"Array<"_s))
        return u"a list"_s;
    if (expected == u"String"_s)
        return u"a text"_s;
    if (expected == u"Int"_s || expected == u"Double"_s)
        return u"a number"_s;
    if (expected == u"Bool"_s)
        return u"true or false"_s;
    if (expected.startsWith(u"Optional<"_s))
        return kindOf(expected.mid(9, expected.size() - 10));
    return u"an object"_s;
}

} // namespace

Error::Error(Kind kind, QStringList path, QString expected, QString detail)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_expected(std::move(expected))
    , m_detail(std::move(detail))
{
    // The text is made once here, so what() and describe() agree and never allocate later.
    {
        const bool whole = m_path.isEmpty();
        switch (m_kind) {
        case Kind::WrongType:
            m_what = (whole ? u"the reply is not "_s + kindOf(m_expected)
                            : joined(m_path) + u" is not "_s + m_expected)
                         .toStdString();
            break;
        case Kind::Null:
            m_what = (whole ? u"the reply is null, expected "_s + kindOf(m_expected)
                            : joined(m_path) + u" is null, expected "_s + m_expected)
                         .toStdString();
            break;
        case Kind::Missing:
            m_what = (u"missing "_s + joined(m_path) + u'.' + m_expected).toStdString();
            break;
        case Kind::Corrupt:
            // A reply cut short, not JSON at all, or nothing.
            m_what = (whole ? (m_detail == u"empty"_s ? u"the reply is empty"_s : u"the reply is not JSON"_s)
                            : u"corrupt at "_s + joined(m_path))
                         .toStdString();
            break;
        case Kind::Other:
            m_what = m_detail.toStdString();
            break;
        }
    }
}

QString describe(const Error &error)
{
    return QString::fromStdString(error.what());
}

QString readString(const Json &json)
{
    if (!json.value().isString())
        json.mismatch(u"String"_s);
    return json.value().toString();
}

bool readBool(const Json &json)
{
    if (!json.value().isBool())
        json.mismatch(u"Bool"_s);
    return json.value().toBool();
}

double readDouble(const Json &json)
{
    if (!json.value().isDouble())
        json.mismatch(u"Double"_s);
    return json.value().toDouble();
}

qint64 readInteger(const Json &json, qint64 lowest, qint64 highest, const char *name)
{
    const std::optional<qint64> exact = Numbers::exactWhole(json.value());
    // The name is spelled out only for the error: integers are the commonest field there is.
    if (!exact || *exact < lowest || *exact > highest)
        json.mismatch(QString::fromLatin1(name));
    return *exact;
}

} // namespace Decode

Json Json::parse(const QByteArray &bytes)
{
    QJsonParseError error {};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isArray())
            return Json(document.array());
        return Json(document.object());
    }
    // A top-level scalar ("null", "5", "\"x\"") is valid JSON too; read it as the one
    // element of a list.
    const QByteArray wrapped = '[' + bytes + ']';
    document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error == QJsonParseError::NoError && document.isArray() && document.array().size() == 1)
        return Json(document.array().at(0));
    throw Decode::Error(
        Decode::Error::Kind::Corrupt, {}, {}, bytes.trimmed().isEmpty() ? u"empty"_s : QString());
}

Json Json::at(const QString &key, const char *typeName) const
{
    if (!m_value.isObject()) {
        if (m_value.isNull() || m_value.isUndefined())
            throw Decode::Error(Decode::Error::Kind::Null, path(), QString::fromLatin1(typeName));
        mismatch(QString::fromLatin1(typeName));
    }
    return Json(m_value.toObject().value(key), *this, key, -1);
}

bool Json::has(const QString &key) const
{
    return m_value.isObject() && m_value.toObject().contains(key);
}

Json Json::element(qsizetype index) const
{
    return Json(m_value.toArray().at(index), *this, QString(), index);
}

void Json::makePath() const
{
    m_path.append(m_index >= 0 ? QString::number(m_index) : m_key);
    m_pathMade = true;
}

void Json::mismatch(const QString &expected) const
{
    throw Decode::Error(Decode::Error::Kind::WrongType, path(), expected);
}
