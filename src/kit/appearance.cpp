/*
 * Works out whether night tones show from three inputs, in this order: open night covers, the
 * style in force, the lightness of the system palette. Picking a mode only stores it and tells
 * LookStore; the style changes when apply() is called. Code that can move the result checks
 * night() around its change and announces a new tone only when the answer differs. The state is
 * plain statics without locking, so calls belong on the GUI thread.
 */
#include "appearance.h"

#include <QGuiApplication>
#include <QPalette>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/look_store.h"

using namespace Qt::StringLiterals;

namespace {

const QString appearanceKey = u"qv.appearance"_s;

Appearance::Style s_style = Appearance::Style::Unspecified;
std::optional<bool> s_systemDark;
std::optional<bool> s_systemDarkForTesting;
int s_nightCovers = 0;

bool isDark(const QPalette &palette)
{
    // A window of lightness 1.0 with text of 0.0 is not dark; equal values count as light too.
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

bool readSystemDark()
{
    if (!qGuiApp)
        return false;
    if (!QCoreApplication::testAttribute(Qt::AA_SetPalette))
        return isDark(QGuiApplication::palette());
    // Our own palette is installed and would only echo the tone we chose. A palette that sets
    // no role resolves entirely to the platform theme's; read that one, then put ours back.
    const QPalette ours = QGuiApplication::palette();
    QGuiApplication::setPalette(QPalette());
    const bool dark = isDark(QGuiApplication::palette());
    QGuiApplication::setPalette(ours);
    return dark;
}

} // namespace

std::optional<Appearance::Mode> Appearance::fromRaw(const QString &raw)
{
    if (raw == u"auto"_s)
        return Auto;
    if (raw == u"day"_s)
        return Day;
    if (raw == u"night"_s)
        return Night;
    return std::nullopt;
}

QString Appearance::raw(Mode mode)
{
    switch (mode) {
    case Day:
        return u"day"_s;
    case Night:
        return u"night"_s;
    case Auto:
        break;
    }
    return u"auto"_s;
}

QString Appearance::title(Mode mode)
{
    switch (mode) {
    case Day:
        return L::t(u"יום"_s, u"Day"_s, u"День"_s);
    case Night:
        return L::t(u"לילה"_s, u"Night"_s, u"Ночь"_s);
    case Auto:
        break;
    }
    return L::t(u"אוטומטי"_s, u"Auto"_s, u"Авто"_s);
}

Appearance::Mode Appearance::picked()
{
    return fromRaw(Defaults::text(appearanceKey, u"auto"_s)).value_or(Auto);
}

void Appearance::pick(Mode mode)
{
    // With nothing stored, picking Auto still writes "auto"; picking the stored mode again writes
    // and announces nothing.
    if (Defaults::contains(appearanceKey) && Defaults::text(appearanceKey) == raw(mode))
        return;
    Defaults::set(appearanceKey, raw(mode));
    LookStore::shared().noteAppearancePicked();
}

void Appearance::apply(const QString &raw)
{
    const std::optional<Mode> mode = fromRaw(raw);
    // An empty optional equals neither Day nor Night, so unknown text ends as Unspecified, just as
    // "auto" does.
    const Style style = mode == Day ? Style::Light : mode == Night ? Style::Dark : Style::Unspecified;
    if (style == s_style)
        return;
    const bool wasNight = night();
    s_style = style;
    // Going from Auto to Night on a dark system changes the style but not the tone, so nothing is
    // announced.
    if (night() != wasNight)
        LookStore::shared().noteToneChanged();
}

Appearance::Style Appearance::style()
{
    return s_style;
}

bool Appearance::night()
{
    if (s_nightCovers > 0)
        return true;
    switch (s_style) {
    case Style::Light:
        return false;
    case Style::Dark:
        return true;
    case Style::Unspecified:
        break;
    }
    return systemDark();
}

bool Appearance::systemDark()
{
    if (s_systemDarkForTesting)
        return *s_systemDarkForTesting;
    // The first reading is kept, and only probeSystem() replaces it, so asking for the tone while
    // painting does not swap palettes.
    if (!s_systemDark)
        s_systemDark = readSystemDark();
    return *s_systemDark;
}

void Appearance::probeSystem()
{
    const bool wasNight = night();
    s_systemDark = readSystemDark();
    if (night() != wasNight)
        LookStore::shared().noteToneChanged();
}

void Appearance::setSystemDarkForTesting(std::optional<bool> dark)
{
    const bool wasNight = night();
    s_systemDarkForTesting = dark;
    if (night() != wasNight)
        LookStore::shared().noteToneChanged();
}

void Appearance::resetForTesting()
{
    apply(u"auto"_s);
}

Appearance::NightCover::NightCover()
{
    const bool wasNight = night();
    ++s_nightCovers;
    if (!wasNight)
        LookStore::shared().noteToneChanged();
}

Appearance::NightCover::~NightCover()
{
    // The count lets covers overlap. With two open over Day, closing one leaves 1 and stays
    // silent; closing the other reaches 0 and announces the return to day.
    --s_nightCovers;
    if (!night())
        LookStore::shared().noteToneChanged();
}
