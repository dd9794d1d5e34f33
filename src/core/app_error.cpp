#include "app_error.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

AppErrorPayload AppErrorPayload::decode(const Json &json)
{
    Fields<AppErrorPayload> f(json);
    return {f.opt<QString>(u"id"_s), f.opt<QString>(u"source"_s), f.opt<QString>(u"title"_s),
        f.opt<QString>(u"detail"_s), f.opt<QString>(u"category"_s), f.opt<double>(u"at"_s)};
}

QString AppErrorPayload::kindLabel() const
{
    const QString word = category.value_or(QString());
    if (word == u"quota"_s)
        return L::t(u"מגבלת שימוש"_s, u"Usage limit"_s, u"Лимит использования"_s);
    if (word == u"auth"_s)
        return L::t(u"צריך חיבור מחדש"_s, u"Needs reconnecting"_s, u"Нужно переподключение"_s);
    if (word == u"timeout"_s)
        return L::t(u"נגמר הזמן"_s, u"Timed out"_s, u"Время вышло"_s);
    if (word == u"provider"_s)
        return L::t(u"הספק לא ענה"_s, u"Provider did not answer"_s, u"Провайдер не ответил"_s);
    if (word == u"crash"_s)
        return L::t(u"קריסה"_s, u"Crash"_s, u"Сбой"_s);
    if (word == u"data"_s)
        return L::t(u"נתונים שגויים"_s, u"Bad data"_s, u"Неверные данные"_s);
    return L::t(u"שגיאה"_s, u"Error"_s, u"Ошибка"_s);
}
