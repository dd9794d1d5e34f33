#pragma once

#include <QCoreApplication>
#include <QList>
#include <QScrollArea>
#include <QString>

#include "support/run_task.h"
#include "watcher/cards/cyber_machine_card.h"
#include "watcher/cards/cyber_machine_list.h"
#include "watcher/cyber_watcher_view.h"
#include "watcher/worlds/cyber_threats.h"

// What a reader of the watcher page sees of its machines and their threats: the page makes cards
// only for the machines in or near view, so tests look at the cards on screen and scroll as a
// reader would.
namespace machines_in_view {

using namespace Qt::StringLiterals;

// The machine cards that stand, at least in part, in the page's visible part, in feed order.
inline QList<CyberMachineCard *> cardsInView(const CyberWatcherView &view)
{
    QList<CyberMachineCard *> out;
    const auto *scroll = view.findChild<QScrollArea *>(u"cyber.scroll"_s);
    if (!scroll)
        return out;
    const QWidget *viewport = scroll->viewport();
    for (CyberMachineCard *card : view.cards()) {
        const QRect place(card->mapTo(viewport, QPoint(0, 0)), card->size());
        if (card->isVisible() && place.intersects(viewport->rect()))
            out.append(card);
    }
    return out;
}

// Scrolls the page until the card of `deviceId` is in view and answers it; null when the page
// lists no such machine or its card never came.
inline CyberMachineCard *scrollTo(CyberWatcherView &view, const QString &deviceId)
{
    CyberMachineList *list = view.machineList();
    auto *scroll = view.findChild<QScrollArea *>(u"cyber.scroll"_s);
    if (!list || !scroll)
        return nullptr;
    CyberMachineCard *found = nullptr;
    waitUntil([&] {
        // The page may still be laying out what came above the list: aimed again every round.
        const QRect place = list->placeOf(deviceId);
        if (place.isEmpty())
            return false;
        const QPoint at = list->mapTo(scroll->widget(), place.topLeft());
        scroll->ensureVisible(0, at.y() + std::min(place.height(), 40), 0, 20);
        found = nullptr;
        for (CyberMachineCard *card : cardsInView(view)) {
            if (card->machine().deviceId == deviceId)
                found = card;
        }
        return found != nullptr;
    });
    return found;
}

// Scrolls the page until the threats group of `deviceId` is in view and answers its finding cards;
// empty when the threats section lists no such machine or its group never came.
inline QList<CyberFindingCard *> scrollToThreats(CyberWatcherView &view, const QString &deviceId)
{
    auto *scroll = view.findChild<QScrollArea *>(u"cyber.scroll"_s);
    if (!scroll)
        return {};
    QList<CyberFindingCard *> found;
    waitUntil([&] {
        const CyberThreatsWorld *world = view.threatsWorld();
        if (!world)
            return false;
        // Aimed again every round: what stands above the section may still be laid out.
        const QRect place = world->placeOf(deviceId);
        if (place.isEmpty())
            return false;
        const QPoint at = world->mapTo(scroll->widget(), place.topLeft());
        scroll->ensureVisible(0, at.y() + std::min(place.height(), 40), 0, 20);
        found = world->cardsOf(deviceId);
        const QWidget *viewport = scroll->viewport();
        return !found.isEmpty() && found.first()->isVisible()
            && QRect(found.first()->mapTo(viewport, QPoint(0, 0)), found.first()->size())
                   .intersects(viewport->rect());
    });
    return found;
}

// Every finding card a reader meets scrolling through the threats section, machine by machine,
// each taken while its group is in view.
template <typename Each> void eachThreatCard(CyberWatcherView &view, Each each)
{
    if (!view.threatsWorld())
        return;
    for (const QString &deviceId : view.threatsWorld()->machinesListed()) {
        for (CyberFindingCard *card : scrollToThreats(view, deviceId))
            each(deviceId, card);
    }
}

} // namespace machines_in_view
