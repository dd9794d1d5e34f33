/*
 * Gives a system's on/off state as a word and as a coloured pill, with an unknown state read as
 * on.
 */
#include "decisions/cards/rux_on_off.h"

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

namespace RuxKind {

QString onOffText(std::optional<bool> enabled)
{
    if (enabled.value_or(true))
        return L::t(u"פועלת"_s, u"On"_s, u"Вкл."_s);
    return L::t(u"כבויה"_s, u"Off"_s, u"Выкл."_s);
}

Pill *onOff(std::optional<bool> enabled, QWidget *parent)
{
    // Resolved by the same rule as in onOffText, so the pill's colour and word agree.
    const bool on = enabled.value_or(true);
    auto *pill = new Pill(onOffText(enabled), on ? Ink::green() : Skins::current().dim, parent);
    pill->setObjectName(u"rux.on-off"_s);
    pill->setAccessibleName(pill->text());
    return pill;
}

} // namespace RuxKind
