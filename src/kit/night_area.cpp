#include "kit/night_area.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr char nightAreaMark[] = "qv.nightArea";

} // namespace

namespace NightArea {

void mark(QWidget *root)
{
    root->setProperty(nightAreaMark, true);
    root->update();
}

bool holds(const QWidget *widget)
{
    // Asked at each paint: a walk up a dozen parents, no lookup table to keep in step.
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        if (at->property(nightAreaMark).toBool())
            return true;
        if (at->isWindow())
            break; // a dialog opened over the part keeps the app's look unless marked itself
    }
    return false;
}

QColor resolve(const Tone &tone, const QWidget *widget)
{
    return holds(widget) ? tone.night() : tone.resolve();
}

} // namespace NightArea
