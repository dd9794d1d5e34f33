#include "connect/machines/machine_kind.h"

#include <QHashFunctions>

#include "core/lang.h"

using namespace Qt::StringLiterals;

std::optional<MachineKind> MachineKind::fromRaw(const QString &raw)
{
    for (const MachineKind kind : all()) {
        if (kind.raw() == raw)
            return kind;
    }
    return std::nullopt;
}

QList<MachineKind> MachineKind::all()
{
    return {Mac, Windows, Linux};
}

QString MachineKind::raw() const
{
    switch (m_case) {
    case Mac:
        return u"mac"_s;
    case Windows:
        return u"windows"_s;
    case Linux:
        break;
    }
    return u"linux"_s;
}

QString MachineKind::pickerSymbol() const
{
    switch (m_case) {
    case Mac:
        return u"apple.logo"_s;
    case Windows:
        return u"pc"_s;
    case Linux:
        break;
    }
    return u"terminal"_s;
}

QString MachineKind::pickerName() const
{
    switch (m_case) {
    case Mac:
        return u"Mac"_s;
    case Windows:
        return u"Windows"_s;
    case Linux:
        break;
    }
    return u"Linux"_s;
}

QString MachineKind::namePlaceholder() const
{
    switch (m_case) {
    case Mac:
        return u"MacBook Pro"_s; // a product name, the same in every language
    case Windows:
        return L::t(u"המחשב במשרד"_s, u"Office PC"_s, u"Офисный ПК"_s);
    case Linux:
        break;
    }
    return L::t(u"השרת בבית"_s, u"Home server"_s, u"Домашний сервер"_s);
}

QString MachineKind::pasteHeading() const
{
    switch (m_case) {
    case Mac:
        return L::t(
            u"הדביקו את השורה הזו במק"_s, u"Paste this line on your Mac"_s, u"Вставьте эту строку на Mac"_s);
    case Windows:
        return L::t(u"הדביקו את השורה הזו במחשב Windows"_s, u"Paste this line on your PC"_s,
            u"Вставьте эту строку на ПК"_s);
    case Linux:
        break;
    }
    return L::t(u"הדביקו את השורה הזו במחשב Linux"_s, u"Paste this line on your Linux machine"_s,
        u"Вставьте эту строку на Linux-машине"_s);
}

QString MachineKind::whereToPaste() const
{
    switch (m_case) {
    case Mac:
        // The right-to-left mark keeps "⌘" on the reading side of the Hebrew sentence.
        return L::t(u"במק: פתחו את Terminal (\u200F⌘ רווח, הקלידו Terminal), הדביקו והקישו Return."_s,
            u"On the Mac: open Terminal (⌘ Space, type Terminal), paste, press Return."_s,
            u"На Mac: откройте Terminal (⌘ Пробел, введите Terminal), вставьте и нажмите Return."_s);
    case Windows:
        return L::t(
            u"במחשב: פתחו את PowerShell (תפריט התחל, הקלידו PowerShell), הדביקו והקישו Enter. לא צריך מנהל."_s,
            u"On the PC: open PowerShell (Start menu, type PowerShell), paste, press Enter. No admin needed."_s,
            u"На ПК: откройте PowerShell (меню Пуск, введите PowerShell), вставьте и нажмите Enter. Права администратора не нужны."_s);
    case Linux:
        break;
    }
    return L::t(u"במחשב: פתחו טרמינל, הדביקו והקישו Enter. לא צריך sudo."_s,
        u"On the machine: open a terminal, paste, press Enter. No sudo needed."_s,
        u"На машине: откройте терминал, вставьте и нажмите Enter. sudo не нужен."_s);
}

QString MachineKind::carryHint() const
{
    // One text for every kind: nothing copied on this desktop reaches a Mac's clipboard by itself,
    // so the Mac too is told to send the line over.
    return L::t(u"\"שליחה למחשב\" שולחת את השורה במייל או בהודעה, ומשם מדביקים אותה במחשב."_s,
        u"Send to computer emails or messages the line to you, so you can paste it on that computer."_s,
        u"«Отправить на компьютер» пришлёт строку письмом или сообщением, чтобы вставить её там."_s);
}

QString MachineKind::whatItInstalls() const
{
    switch (m_case) {
    case Mac:
        return L::t(u"מתקין את הסוכן בתיקיית המשתמש ומפעיל אותו בכל כניסה (launchd)."_s,
            u"Installs the agent in ~/.palivondra and starts it at every login (launchd)."_s,
            u"Ставит агента в ~/.palivondra и запускает его при каждом входе (launchd)."_s);
    case Windows:
        return L::t(u"מתקין את הסוכן בתיקיית המשתמש ומפעיל אותו בכל כניסה."_s,
            u"Installs the agent in your user folder and starts it at every sign-in."_s,
            u"Ставит агента в папку пользователя и запускает его при каждом входе."_s);
    case Linux:
        break;
    }
    return L::t(u"מתקין את הסוכן בתיקיית המשתמש ומפעיל אותו אוטומטית (systemd או cron)."_s,
        u"Installs the agent in ~/.palivondra and starts it automatically (systemd or cron)."_s,
        u"Ставит агента в ~/.palivondra и запускает его автоматически (systemd или cron)."_s);
}

size_t qHash(MachineKind kind, size_t seed)
{
    return qHash(kind.raw(), seed);
}
