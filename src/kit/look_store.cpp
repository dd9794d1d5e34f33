#include "look_store.h"

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

LookStore &LookStore::shared()
{
    static LookStore store;
    return store;
}

QString LookStore::identity() const
{
    return L::code() + u"|"_s + Skins::current().id;
}

Qt::LayoutDirection LookStore::direction() const
{
    return L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight;
}

void LookStore::setLanguage(const QString &code)
{
    // Every start with a stored profile hands over the language it stored: writing it again
    // would rewrite the settings file (locked and synced to disk) each time.
    if (Defaults::value(u"qv.lang"_s) == QVariant(code))
        return;
    const QString before = L::code();
    L::set(code);
    if (L::code() == before)
        return;
    Q_EMIT languageChanged();
    Q_EMIT changed();
}

void LookStore::noteSkinChanged()
{
    Q_EMIT skinChanged();
    Q_EMIT changed();
}

void LookStore::noteAppearancePicked()
{
    Q_EMIT appearancePicked();
    Q_EMIT changed();
}

void LookStore::noteToneChanged()
{
    Q_EMIT toneChanged();
    Q_EMIT changed();
}
