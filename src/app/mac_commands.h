#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

#include "app/surface.h"

class QMainWindow;
class QMenuBar;

// The menu bar of the window: a File menu with Quit (Ctrl+Q); a "Go" menu that switches the
// shell to the most used pages (Ctrl+1 … Ctrl+8) and to the settings (Ctrl+comma), each enabled
// only while the signed-in account may open it; a Help menu with the product's web site (and a
// note with its address when no browser takes it) and the About box. Items only write MacNav's pick; the
// shell decides what shows. The titles follow the interface language.
class MacCommands
{
public:
    // The pages of the Go menu; an item's position (from 1) is its shortcut digit.
    static const QList<Surface> &quick();
    // The product's public web site, set when the app is built.
    static QUrl site();
    // The About box's text: the product, its version and build number.
    static QString aboutText();

    // A command a feature adds at the end of the Go menu, in the order added; one of the same id
    // takes the place of the one before.
    struct Command
    {
        QString id; // the item's object name
        std::function<QString()> title; // read whenever the menu is filled, in the interface language
        std::function<void()> run;
        std::function<bool()> on; // when set, the item is a switch that shows this state
        std::function<bool()>
            offered; // when set, the item shows only while this holds, read as the menu opens
    };
    static void addCommand(Command command);

    // Tests: the site is handed to `open` instead of the desktop; its answer says whether a
    // browser took it. Empty restores the desktop.
    static void setOpenerForTesting(std::function<bool(const QUrl &)> open);

    // Gives the window the menu bar below.
    static void install(QMainWindow *window);
    static QMenuBar *menuBar(QWidget *parent = nullptr);
};
