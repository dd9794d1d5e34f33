/*
 * Checks the vault's fixed texts in Hebrew, Russian and English. The rows of one table feed a
 * parameterized test, which switches the shared language and calls the same text function again
 * after each switch.
 */
#include <gtest/gtest.h>

#include "core/lang.h"
#include "support/printers.h"
#include "system/vault/vault_text.h"

using namespace Qt::StringLiterals;

namespace vault_text_test {

namespace {

// Holds the function, not its result. The table is built once, so a stored string would be stuck
// in the language of that moment.
struct TextRow
{
    const char *name;
    QString (*text)();
    QString he, en, ru;
};

// To cover another text, add a row. Its first field becomes part of the test's name, so it must be
// unique and use only letters, digits and underscores.
const TextRow textRows[] = {
    {"locked", &VaultText::locked, u"הכספת נעולה"_s, u"The vault is locked"_s, u"Хранилище закрыто"_s},
    {"lockedLine", &VaultText::lockedLine,
        u"סיסמאות, מפתחות API, Passkeys, כרטיסי אשראי וחתימות, מוצפנים בשרת. נפתח עם סיסמת המחשב."_s,
        u"Passwords, API keys, passkeys, cards and signatures, encrypted on the server. Opens with your computer password."_s,
        u"Пароли, API-ключи, passkeys, карты и подписи, зашифрованы на сервере. Открывается паролем компьютера."_s},
    {"unlock", &VaultText::unlock, u"פתיחה"_s, u"Unlock"_s, u"Открыть"_s},
    {"reason", &VaultText::reason, u"פתיחת הכספת"_s, u"Open the vault"_s, u"Открыть хранилище"_s},
    {"all", &VaultText::all, u"הכל"_s, u"All"_s, u"Все"_s},
    {"search", &VaultText::search, u"חיפוש בכספת"_s, u"Search the vault"_s, u"Поиск в хранилище"_s},
    {"empty", &VaultText::empty, u"הכספת ריקה"_s, u"The vault is empty"_s, u"Хранилище пусто"_s},
    {"noMatch", &VaultText::noMatch, u"אין התאמות"_s, u"Nothing matches"_s, u"Ничего не найдено"_s},
    {"encrypted", &VaultText::encrypted, u"מוצפן AES-256 בשרת · רק אתה"_s,
        u"AES-256 encrypted on the server · only you"_s, u"Шифрование AES-256 на сервере · только вы"_s},
    {"primary", &VaultText::primary, u"ראשית"_s, u"Primary"_s, u"Основная"_s},
    {"clear", &VaultText::clear, u"ניקוי"_s, u"Clear"_s, u"Очистить"_s},
    {"loading", &VaultText::loading, u"טוען…"_s, u"Loading…"_s, u"Загрузка…"_s},
};

class VaultTexts : public testing::TestWithParam<TextRow>
{
protected:
    // The current language outlives a test, so English is restored here even if a test stops
    // halfway.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// The language is read at every call, so a change shows at the next read.
TEST_P(VaultTexts, FollowTheLanguageAtEachRead)
{
    const TextRow &row = GetParam();
    L::setCurrent(L::Language::He);
    EXPECT_EQ(row.text(), row.he);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(row.text(), row.ru);
    // English comes last and is checked after two other languages, so it cannot pass merely by
    // being the starting value.
    L::setCurrent(L::Language::En);
    EXPECT_EQ(row.text(), row.en);
}

INSTANTIATE_TEST_SUITE_P(Rows, VaultTexts, testing::ValuesIn(textRows),
    [](const testing::TestParamInfo<TextRow> &info) { return std::string(info.param.name); });

} // namespace

} // namespace vault_text_test
