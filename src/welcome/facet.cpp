/*
 * Turns a plain number into a facet and gives a facet its labels and its colour, both looked up
 * afresh at each call rather than kept.
 */
#include "welcome/facet.h"

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

namespace Facets {

std::optional<Facet> fromRaw(int raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    // The cast itself checks nothing, so the bound above has to follow the enum: a fifth facet of
    // value 4 would be turned away until the 3 is raised.
    return Facet(raw);
}

QStringList nodes(Facet facet)
{
    switch (facet) {
    case Facet::Tools:
        return {u"Gmail"_s, u"Calendar"_s, u"WhatsApp"_s, u"Drive"_s, L::t(u"חשבוניות"_s, u"Invoices"_s),
            u"CRM"_s};
    case Facet::Memory:
        return {L::t(u"לקוחות"_s, u"Clients"_s), L::t(u"מחירים"_s, u"Prices"_s),
            L::t(u"הבטחות"_s, u"Promises"_s), L::t(u"החלטות"_s, u"Decisions"_s),
            L::t(u"מסמכים"_s, u"Documents"_s), L::t(u"היסטוריה"_s, u"History"_s)};
    case Facet::Routines:
        return {u"07:00"_s, u"09:30"_s, u"12:00"_s, u"15:00"_s, u"21:00"_s, u"23:55"_s};
    case Facet::Receipts:
        return {L::t(u"נשלח"_s, u"Sent"_s), L::t(u"נקבע"_s, u"Booked"_s, u"Назначено"_s),
            L::t(u"אושר"_s, u"Confirmed"_s), L::t(u"פורסם"_s, u"Published"_s), L::t(u"נבדק"_s, u"Checked"_s),
            L::t(u"הושלם"_s, u"Done"_s)};
    }
    // Reached only by a value outside the enum, such as 7 cast without fromRaw; it has no labels.
    return {};
}

Tone tone(Facet facet)
{
    switch (facet) {
    case Facet::Tools:
        return Skins::current().accent;
    case Facet::Memory:
        return Skins::current().accent2;
    case Facet::Routines:
        return Ink::amber();
    case Facet::Receipts:
        return Ink::green();
    }
    return Skins::current().accent;
}

} // namespace Facets
