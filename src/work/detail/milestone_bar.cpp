/*
 * Makes one bar without a parent or a value; its colours are passed as functions, and the caller
 * places and feeds it.
 */
#include "work/detail/milestone_bar.h"

#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/thin_bar.h"

ThinBar *milestoneBar(const QString &name, int height)
{
    auto *bar = new ThinBar([] { return Ink::green(); });
    bar->setObjectName(name);
    bar->setFixedHeight(height);
    bar->setTrack([] { return Skins::current().line; });
    bar->setInsideTrack(true);
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    return bar;
}
