#include "lang.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace L {

namespace {
Language s_current = Language::En;
} // namespace

Language current()
{
    return s_current;
}

void setCurrent(Language language)
{
    s_current = language;
}

QString t(const QString &he, const QString &en)
{
    switch (s_current) {
    case Language::He:
        return he;
    case Language::Ru: {
        const QString ru = Ru::word(en);
        return ru.isEmpty() ? en : ru;
    }
    case Language::En:
        break;
    }
    return en;
}

QString t(const QString &he, const QString &en, const QString &ru)
{
    switch (s_current) {
    case Language::He:
        return he;
    case Language::Ru:
        return ru;
    case Language::En:
        break;
    }
    return en;
}

} // namespace L

namespace Ru {

QString word(const QString &english)
{
    static const QHash<QString, QString> words {
        {u"Cannot reach the server."_s, u"Нет связи с сервером."_s},
        {u"The server answered in an unexpected shape: "_s, u"Сервер ответил в неожиданном виде: "_s},
    };
    return words.value(english);
}

} // namespace Ru
