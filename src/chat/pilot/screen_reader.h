#pragma once

#include <QAccessible>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QAbstractScrollArea;
class QWidget;

// One thing read off the screen: a control or a text, as a screen reader would name it.
struct ScreenItem
{
    enum class Kind { Button, Toggle, Field, Tab, Link, Text, Header, Adjustable };
    // "button", "toggle", "field", "tab", "link", "text", "header", "adjustable".
    static QString rawValue(Kind kind);
    static std::optional<Kind> kindOf(const QString &raw);

    int id = 0; // place in reading order from 1; 0 until numbered
    Kind kind = Kind::Text;
    QString label; // at most 160 characters
    QString value; // at most 160 characters; empty when not used
    QRectF frame; // in the coordinates of the window read
    std::optional<bool> on; // a toggle's state; none for every other kind
    QString ident; // the identifier tests and screen readers know it by; may be empty
    // The element itself, for a later action: look it up with QAccessible::accessibleInterface,
    // which answers nothing once it is gone. Never sent.
    QAccessible::Id object = 0;

    // {id, kind, label, value?, on?, ident?, y}: y is the frame's vertical centre, whole.
    QJsonObject wire() const;
    bool operator==(const ScreenItem &) const = default;
};

// What the screen shows now, in reading order.
struct ScreenShot
{
    QString title;
    QList<ScreenItem> items;
    bool canScroll = false;
    bool canGoBack = false;
    bool keyboardUp = false;

    // The row or section a toggle stands in, by the name of the button, link or header that holds
    // it or stands closest above it (less than 260 px); empty for every other kind.
    QString context(const ScreenItem &item) const;
    bool operator==(const ScreenShot &) const = default;
};

// Reads the app's own windows through their accessibility interfaces. Main thread only.
namespace ScreenReader {

// The window read: the active modal dialog, else the active window, else the first visible
// top-level window; never a hidden one or the pilot's bar. None when nothing is shown.
QWidget *window();
// The screen of window(); the empty shot without one.
ScreenShot read();
// The screen of that window.
ScreenShot read(QWidget *window);

} // namespace ScreenReader

namespace ScreenHands {

// The main scroll area under `in` for one axis: the largest shown one whose content overflows
// it by more than 4 px; text views do not count. None when nothing scrolls.
QAbstractScrollArea *scroller(QWidget *in, bool horizontal = false);

} // namespace ScreenHands
