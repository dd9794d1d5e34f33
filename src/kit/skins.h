#pragma once

#include <QList>
#include <QPalette>
#include <QString>

#include "kit/skin.h"

// The eight built-in skins and the one in use. Views take their surface, text, border and accent
// colours from current() while they draw; a change of skin rebuilds the whole interface.
namespace Skins {

// The default skin.
const Skin &basalt();
// The eight skins, basalt first.
const QList<Skin> &all();
// The skin in use: on first use the one stored under `qv.skin`, afterwards only apply() changes it.
const Skin &current();
// The skin with exactly this id, else basalt.
const Skin &named(const QString &id);
// Makes the skin with this id (else basalt) current, stores its id under `qv.skin` and sets
// reopenDesign. Does nothing at all when that skin is already current.
void apply(const QString &id);

// Set by apply(), so that the shell built anew after a change of skin opens the design page
// again; the design page clears it when it comes on screen.
bool reopenDesign();
void setReopenDesign(bool reopen);

// The application palette of the current skin in the tone in force, so that plain widgets match.
QPalette palette();

// Tests: the next current() reads `qv.skin` again, and reopenDesign is false.
void forgetForTesting();

} // namespace Skins
