/*
 * Keeps one shared Tone per signal colour, built at its first use and handed out by reference, and
 * sorts status words into these colours or those of the current skin. In each pair the first value
 * is for day and the second for night.
 */
#include "ink.h"

#include "kit/skins.h"

using namespace Qt::StringLiterals;

namespace {

bool among(const QString &word, std::initializer_list<QStringView> words)
{
    for (const QStringView listed : words) {
        if (listed == word)
            return true;
    }
    return false;
}

} // namespace

namespace Ink {

const Tone &green()
{
    static const Tone tone(Tone::rgb(0x15814A), Tone::rgbF(0.3, 0.83, 0.55));
    return tone;
}

const Tone &amber()
{
    static const Tone tone(Tone::rgb(0xC27012), Tone::rgbF(0.98, 0.75, 0.3));
    return tone;
}

const Tone &gold()
{
    static const Tone tone(Tone::rgb(0xA87A00), Tone::rgbF(1.0, 0.8, 0.16));
    return tone;
}

const Tone &red()
{
    static const Tone tone(Tone::rgb(0xB91C1C), Tone::rgbF(1.0, 0.27, 0.25));
    return tone;
}

const Tone &pink()
{
    static const Tone tone(Tone::rgb(0xD03050), Tone::rgbF(1.0, 0.42, 0.52));
    return tone;
}

const Tone &onAccent()
{
    // White by day, black at 85% opacity by night.
    static const Tone tone(Qt::white, Tone::rgbF(0, 0, 0, 0.85));
    return tone;
}

const Tone &lift()
{
    static const Tone tone(Tone::rgbF(0, 0, 0, 0.06), Qt::transparent);
    return tone;
}

// Returned by value, since one branch works its tone out on the spot. No word stands in two lists,
// so the order of the tests does not matter.
Tone state(const QString &word)
{
    // Both spellings are listed because the comparison is exact: "Active" matches neither and ends
    // at the accent.
    if (among(word,
            {u"running", u"starting", u"active", u"ACTIVE", u"CONNECTED", u"connected", u"ok", u"done",
                u"completed", u"healthy", u"accepted", u"on_track"}))
        return green();
    if (among(word, {u"queued", u"pending", u"INITIATED", u"waiting", u"warn", u"degraded", u"at_risk"}))
        return amber();
    if (among(word, {u"cancelled", u"cancelling"}))
        return red();
    // Taken from the skin in use at the time of the call, unlike the fixed signal colours.
    if (among(word, {u"missed", u"paused", u"archived", u"off", u"disabled"}))
        return Skins::current().frost.opacity(0.45);
    if (among(word,
            {u"failed", u"error", u"attention", u"expired", u"EXPIRED", u"critical", u"down", u"rejected",
                u"off_track", u"blocked", u"stalled"}))
        return pink();
    // An empty word ends here too.
    return Skins::current().accent;
}

} // namespace Ink
