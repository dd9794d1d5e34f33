#pragma once

#include <QList>
#include <QUrl>

#include "app/surface.h"

class QMainWindow;
class QMenuBar;

// The menu bar of the window: a "Go" menu that switches the shell to the most used pages
// (Ctrl+1 … Ctrl+8) and to the settings (Ctrl+comma), and a Help menu with the product's web
// site. Items only write MacNav's pick; the shell decides what shows. The titles follow the
// interface language.
class MacCommands
{
public:
    // The pages of the Go menu; an item's position (from 1) is its shortcut digit.
    static const QList<Surface> &quick();
    // The product's public web site, set when the app is built.
    static QUrl site();

    // Gives the window the menu bar below.
    static void install(QMainWindow *window);
    static QMenuBar *menuBar(QWidget *parent = nullptr);
};
