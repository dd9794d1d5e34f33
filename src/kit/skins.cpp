/*
 * Builds the list of skins once and keeps a pointer to the one in use. current() fills that
 * pointer from the stored id on first use; apply() moves it, raises the reopen flag, stores the id
 * and then tells LookStore. Lookups by id go through named(), so an id that matches nothing ends
 * at basalt. palette() turns the current skin into plain colours for the tone in force at the
 * moment of the call, so its result does not follow later changes.
 */
#include "skins.h"

#include "core/defaults.h"
#include "kit/appearance.h"
#include "kit/ink.h"
#include "kit/look_store.h"

using namespace Qt::StringLiterals;

namespace {

const QString skinKey = u"qv.skin"_s;

// Basalt spells out each Tone by hand, the light colour first and the dark one second. The skins
// in makeAll() pass two lists of six colours instead, the dark list first, so mind the order when
// moving values between them.
Skin makeBasalt()
{
    Skin skin;
    skin.id = u"basalt"_s;
    skin.name = {u"בזלת"_s, u"Basalt"_s, u"Базальт"_s};
    skin.mood = {u"אבן חמה וגחלת. המקור של פליבונדרה."_s, u"Warm stone and ember. The original Palivondra."_s,
        u"Тёплый камень и уголь. Оригинальный Palivondra."_s};
    const QColor ink = Tone::rgb(0x1F1A14);
    // Works on a copy, so `ink` itself stays opaque for the text and frost tones.
    auto inkAt = [&](double alpha) {
        QColor color = ink;
        color.setAlphaF(float(alpha));
        return color;
    };
    skin.shell = Tone(Tone::rgb(0xF5EFE4), Tone::rgbF(0.059, 0.055, 0.047));
    skin.panel = Tone(Tone::rgb(0xFFFBF4), Tone::rgbF(0.09, 0.082, 0.071));
    skin.raised = Tone(Tone::rgb(0xECE3D3), Tone::rgbF(0.125, 0.114, 0.094));
    skin.text = Tone(ink, Tone::rgbF(0.953, 0.933, 0.894));
    // The quieter tones are translucent rather than mixed colours, so they take on the surface
    // under them: 62, 40 and 11 percent ink by day, 58, 34 and 9 percent white by night.
    skin.dim = Tone(inkAt(0.62), Tone::rgbF(1, 1, 1, 0.58));
    skin.faint = Tone(inkAt(0.40), Tone::rgbF(1, 1, 1, 0.34));
    skin.line = Tone(inkAt(0.11), Tone::rgbF(1, 1, 1, 0.09));
    skin.accent = Tone(Tone::rgb(0xB8461A), Tone::rgbF(1.0, 0.478, 0.271));
    skin.accent2 = Tone(Tone::rgb(0x96621C), Tone::rgbF(0.878, 0.643, 0.345));
    skin.frost = Tone(ink, Qt::white);
    return skin;
}

// The order matters: basalt() takes the first entry.
QList<Skin> makeAll()
{
    using P = Skin::Phrase;
    return {
        makeBasalt(),
        Skin(u"aurora"_s, P {u"זוהר צפוני"_s, u"Aurora"_s, u"Аврора"_s},
            P {u"לילה כחול עמוק וזוהר טורקיז."_s, u"Deep blue night lit by teal light."_s,
                u"Глубокая синяя ночь в бирюзовом сиянии."_s},
            {0x070B14, 0x0E1526, 0x16203A, 0xE6F0FF, 0x2BB5A0, 0x8B7CF6},
            {0xEAF3F4, 0xFFFFFF, 0xDCEAEE, 0x0A1A2C, 0x087383, 0x6A54D8}),
        Skin(u"nebula"_s, P {u"ערפילית"_s, u"Nebula"_s, u"Туманность"_s},
            P {u"סגול של חלל עמוק עם נגיעת ניאון."_s, u"Deep space violet with a neon edge."_s,
                u"Фиолетовый глубокий космос с неоном."_s},
            {0x0D0817, 0x160F26, 0x211836, 0xF2ECFF, 0x9B6DFF, 0xF472B6},
            {0xF3EEFB, 0xFFFFFF, 0xE7DEF7, 0x1C1030, 0x7444E0, 0xC93484}),
        Skin(u"rose"_s, P {u"רוזה"_s, u"Rosé"_s, u"Розе"_s},
            P {u"יין כהה, פטל ואפרסק."_s, u"Dark wine, raspberry and peach."_s,
                u"Тёмное вино, малина и персик."_s},
            {0x140B0F, 0x1E1117, 0x2A1820, 0xFCF0F3, 0xD9549E, 0xF6A37A},
            {0xFBEFF1, 0xFFFFFF, 0xF4E0E5, 0x2B111A, 0xA62D72, 0xB4561F}),
        Skin(u"noir"_s, P {u"נואר זהב"_s, u"Noir Gold"_s, u"Нуар"_s},
            P {u"שחור מוחלט וזהב. יוקרה שקטה."_s, u"True black and gold. Quiet luxury."_s,
                u"Чистый чёрный и золото. Тихая роскошь."_s},
            {0x000000, 0x0E0E0E, 0x191919, 0xF6F1E7, 0xC9A24A, 0xE8DCC4},
            {0xF6F2E9, 0xFFFDF8, 0xEBE4D4, 0x121110, 0x7A5C14, 0x5E5034}),
        Skin(u"arctic"_s, P {u"ארקטי"_s, u"Arctic"_s, u"Арктика"_s},
            P {u"כחול קרח, צלול ושקט."_s, u"Ice blue, clear and calm."_s,
                u"Ледяной синий, чистый и спокойный."_s},
            {0x0A1119, 0x111B28, 0x1A2738, 0xEAF4FF, 0x3B8CF0, 0x7DD3FC},
            {0xECF3FA, 0xFFFFFF, 0xDFE9F5, 0x0A192B, 0x1F67CC, 0x0A84B8}),
        Skin(u"jade"_s, P {u"ירקן"_s, u"Jade"_s, u"Нефрит"_s},
            P {u"ירוק יער, אבן ירקן ודבש."_s, u"Forest green, jade and honey."_s,
                u"Лесной зелёный, нефрит и мёд."_s},
            {0x07110C, 0x0E1A14, 0x16261D, 0xEAF6EE, 0x5FB33B, 0xE5C76B},
            {0xEEF4EE, 0xFFFFFF, 0xE0ECE2, 0x0C1F15, 0x2F7D1A, 0x9A7414}),
        Skin(u"neon"_s, P {u"ניאון"_s, u"Neon"_s, u"Неон"_s},
            P {u"לילה של עיר, מג'נטה חשמלית וציאן."_s, u"City night, electric magenta and cyan."_s,
                u"Ночной город, электрическая маджента и циан."_s},
            {0x0B0614, 0x150C22, 0x20122F, 0xFBEFFF, 0xD946EF, 0x22D3EE},
            {0xFAF1FD, 0xFFFFFF, 0xF0E1F8, 0x1D0A2A, 0xB01FC4, 0x0A7FA0}),
    };
}

// Points into the list held by all(); null means the stored id has not been read yet.
const Skin *s_current = nullptr;
bool s_reopenDesign = false;

} // namespace

namespace Skins {

const QList<Skin> &all()
{
    // Built on the first call and const from then on, so references and pointers to its skins stay
    // valid while the program runs.
    static const QList<Skin> skins = makeAll();
    return skins;
}

const Skin &basalt()
{
    return all().first();
}

const Skin &named(const QString &id)
{
    // The comparison is case-sensitive: "Jade" does not find "jade" and falls through to basalt.
    for (const Skin &skin : all()) {
        if (skin.id == id)
            return skin;
    }
    return basalt();
}

const Skin &current()
{
    // A stored id that no skin has gives basalt here, and the stored value is left as it is.
    if (!s_current)
        s_current = &named(Defaults::text(skinKey));
    return *s_current;
}

void apply(const QString &id)
{
    // The id is resolved before it is compared, so an unknown id counts as basalt: with basalt
    // current nothing happens, with jade current the skin changes to basalt.
    const Skin &skin = named(id);
    if (skin.id == current().id)
        return;
    // Pointer, flag and stored id are all set before the notice goes out, so code that runs in
    // answer to it already finds the new skin.
    s_current = &skin;
    s_reopenDesign = true;
    // Stores the id of the skin found, not the argument, so an unknown id is not written.
    Defaults::set(skinKey, skin.id);
    LookStore::shared().noteSkinChanged();
}

bool reopenDesign()
{
    return s_reopenDesign;
}

void setReopenDesign(bool reopen)
{
    s_reopenDesign = reopen;
}

QPalette palette()
{
    const Skin &skin = current();
    // Read once, so that all the colours below belong to the same tone.
    const bool night = Appearance::night();
    const QColor shell = skin.shell.resolve(night);
    const QColor panel = skin.panel.resolve(night);
    const QColor raised = skin.raised.resolve(night);
    const QColor text = skin.text.resolve(night);
    const QColor faint = skin.faint.resolve(night);
    const QColor accent = skin.accent.resolve(night);

    // The arguments are, in order, window text, button, light, dark, mid, text, bright text, base
    // and window. The panel passed as bright text is a placeholder that the red below replaces.
    QPalette palette(text, raised, panel, raised.darker(150), raised.darker(120), text, panel, panel, shell);
    palette.setColor(QPalette::AlternateBase, raised);
    palette.setColor(QPalette::ToolTipBase, raised);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, faint);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Ink::onAccent().resolve(night));
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::LinkVisited, skin.accent2.resolve(night));
    palette.setColor(QPalette::BrightText, Ink::red().resolve(night));
    // Comes after the general colours, which apply to all colour groups; here the disabled group
    // alone gets the faint text.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, faint);
    return palette;
}

void forgetForTesting()
{
    s_current = nullptr;
    s_reopenDesign = false;
}

} // namespace Skins
