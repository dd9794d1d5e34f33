/*
 * Turns the phase of a call into the words and the colour that show it, through two switches
 * without state over the same kinds, so a new kind needs a case in both.
 */
#include "call/call_status.h"

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

QString callStatus(const Call::Phase &phase)
{
    using Kind = Call::Phase::Kind;
    switch (phase.kind) {
    case Kind::Idle:
        return L::t(u"מוכן לשיחה"_s, u"Ready to talk"_s, u"Готов к разговору"_s);
    case Kind::Connecting:
        return L::t(u"מתחבר…"_s, u"Connecting…"_s, u"Подключение…"_s);
    case Kind::Listening:
        return L::t(u"מקשיב לך"_s, u"Listening to you"_s, u"Слушаю вас"_s);
    case Kind::Hearing:
        return L::t(u"שומע אותך"_s, u"Hearing you"_s, u"Слышу вас"_s);
    case Kind::Thinking:
        return L::t(u"מכין תשובה…"_s, u"Preparing a reply…"_s, u"Готовлю ответ…"_s);
    case Kind::Speaking:
        return L::t(u"פליבונדרה מדבר"_s, u"Palivondra is speaking"_s, u"Palivondra говорит"_s);
    case Kind::Reconnecting:
        return L::t(u"מחדש את החיבור…"_s, u"Reconnecting…"_s, u"Переподключение…"_s);
    case Kind::Failed:
        return L::t(u"השיחה נעצרה"_s, u"Call paused"_s, u"Разговор приостановлен"_s);
    }
    // Only a kind outside the cases gets here, and its text is a null string.
    return {};
}

// The four kinds of a running conversation share one tone, so going from Listening to Speaking
// changes the words and not the colour. Connecting and Reconnecting share another.
Tone callStatusTone(const Call::Phase &phase)
{
    using Kind = Call::Phase::Kind;
    switch (phase.kind) {
    case Kind::Idle:
        return Skins::current().accent;
    case Kind::Connecting:
    case Kind::Reconnecting:
        return Ink::amber();
    case Kind::Listening:
    case Kind::Hearing:
    case Kind::Thinking:
    case Kind::Speaking:
        return Ink::green();
    case Kind::Failed:
        return Ink::pink();
    }
    // A kind outside the cases looks like Idle.
    return Skins::current().accent;
}
