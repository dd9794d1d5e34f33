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

} // namespace

Error::Error(Kind kind, QStringList path, QString expected, QString detail)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_expected(std::move(expected))
    , m_detail(std::move(detail))
{
    // The text is made once here, so what() and describe() agree and never allocate later.
    {
        switch (m_kind) {
        case Kind::WrongType:
            m_what = (joined(m_path) + u" is not "_s + m_expected).toStdString();
            break;
        case Kind::Null:
            m_what = (joined(m_path) + u" is null, expected "_s + m_expected).toStdString();
            break;
        case Kind::Missing:
            m_what = (u"missing "_s + joined(m_path) + u'.' + m_expected).toStdString();
            break;
        case Kind::Corrupt:
            m_what = (u"corrupt at "_s + joined(m_path)).toStdString();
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
    throw Decode::Error(Decode::Error::Kind::Corrupt, {}, {});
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
