#pragma once

class QAccessibleInterface;
class QListView;

// The chat list as a screen reader sees it: one item per drawn message or lane, named by what it
// says, and under each item its painted controls (buttons, links, pictures, progress) with their
// role, place, name and identifier, each pressable. The identifier is the item's UserText.
namespace BubbleAccessible {

// Makes the list's accessible interface come from here; `list` must use a BubbleDelegate.
void install(QListView &list);

// The accessible item of the list's message or lane row `id`; nullptr when it is not drawn.
QAccessibleInterface *row(QListView &list, const QString &id);
// The control of that row with this identifier; nullptr when there is none.
QAccessibleInterface *control(QListView &list, const QString &id, const QString &identifier);

} // namespace BubbleAccessible
