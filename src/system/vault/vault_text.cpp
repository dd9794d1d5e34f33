/*
 * Gives the vault's screens their fixed wording: each function hands L::t one text in Hebrew,
 * English and Russian, in that order, and returns what it answers. Nothing is stored between
 * calls, so they can be called in any order. A widget that keeps the returned string goes on
 * showing it until its owner asks again, which is why texts set once while building a page differ
 * from those the view reads at each render.
 */
#include "system/vault/vault_text.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace VaultText {

QString locked()
{
    return L::t(u"הכספת נעולה"_s, u"The vault is locked"_s, u"Хранилище закрыто"_s);
}

// The desktop opens the vault with the account's password, not a face.
QString lockedLine()
{
    return L::t(u"סיסמאות, מפתחות API, Passkeys, כרטיסי אשראי וחתימות, מוצפנים בשרת. נפתח עם סיסמת המחשב."_s,
        u"Passwords, API keys, passkeys, cards and signatures, encrypted on the server. Opens with your computer password."_s,
        u"Пароли, API-ключи, passkeys, карты и подписи, зашифрованы на сервере. Открывается паролем компьютера."_s);
}

// The lock page sets this on one button both as its text and as its accessible name, so it has to
// make sense without the icon.
QString unlock()
{
    return L::t(u"פתיחה"_s, u"Unlock"_s, u"Открыть"_s);
}

QString reason()
{
    return L::t(u"פתיחת הכספת"_s, u"Open the vault"_s, u"Открыть хранилище"_s);
}

QString all()
{
    return L::t(u"הכל"_s, u"All"_s, u"Все"_s);
}

QString search()
{
    return L::t(u"חיפוש בכספת"_s, u"Search the vault"_s, u"Поиск в хранилище"_s);
}

QString empty()
{
    return L::t(u"הכספת ריקה"_s, u"The vault is empty"_s, u"Хранилище пусто"_s);
}

QString emptyLine()
{
    return L::t(u"לחץ על + כדי לשמור סיסמה, מפתח API, Passkey, כרטיס אשראי או חתימה."_s,
        u"Tap + to keep a password, an API key, a passkey, a card or a signature."_s,
        u"Нажмите +, чтобы сохранить пароль, API-ключ, passkey, карту или подпись."_s);
}

// Shown when the store has items but the filter and the search leave none of them; a store without
// items gets empty() instead.
QString noMatch()
{
    return L::t(u"אין התאמות"_s, u"Nothing matches"_s, u"Ничего не найдено"_s);
}

// The minute is spelled out in all three languages and matches VaultStore::copyLifetime, 60
// seconds. Nothing derives the wording from that constant, so the two have to change together.
QString copied()
{
    return L::t(u"הועתק, יימחק מהלוח בעוד דקה"_s, u"Copied, cleared from the clipboard in a minute"_s,
        u"Скопировано, буфер очистится через минуту"_s);
}

QString encrypted()
{
    return L::t(u"מוצפן AES-256 בשרת · רק אתה"_s, u"AES-256 encrypted on the server · only you"_s,
        u"Шифрование AES-256 на сервере · только вы"_s);
}

QString primary()
{
    return L::t(u"ראשית"_s, u"Primary"_s, u"Основная"_s);
}

QString makePrimary()
{
    return L::t(u"קבע כחתימה ראשית"_s, u"Make it the primary signature"_s, u"Сделать основной подписью"_s);
}

QString primaryLine()
{
    return L::t(u"פליבונדרה חותם על מסמכים בחתימה הראשית, אלא אם תבקש חתימה אחרת בשמה."_s,
        u"Palivondra signs documents with the primary signature unless you name another one."_s,
        u"Palivondra подписывает документы основной подписью, если вы не назовёте другую."_s);
}

QString signHere()
{
    return L::t(u"חתום כאן באצבע"_s, u"Sign here with your finger"_s, u"Распишитесь пальцем"_s);
}

QString redraw()
{
    return L::t(u"צייר כדי להחליף את החתימה"_s, u"Draw to replace the signature"_s,
        u"Нарисуйте, чтобы заменить подпись"_s);
}

QString clear()
{
    return L::t(u"ניקוי"_s, u"Clear"_s, u"Очистить"_s);
}

QString vault()
{
    return L::t(u"כספת"_s, u"Vault"_s, u"Хранилище"_s);
}

QString loading()
{
    return L::t(u"טוען…"_s, u"Loading…"_s, u"Загрузка…"_s);
}

} // namespace VaultText
