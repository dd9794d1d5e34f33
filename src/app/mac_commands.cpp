#include "mac_commands.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <utility>

#include "core/lang.h"
#include "core/open_address.h"
#include "kit/look_store.h"
#include "app/mac_nav.h"

#ifndef HOLLOWQUAY_SITE_URL
#define HOLLOWQUAY_SITE_URL "https://palivondra.com/"
#endif

using namespace Qt::StringLiterals;

namespace {

QList<MacCommands::Command> &commands()
{
    static QList<MacCommands::Command> added;
    return added;
}

// The menu's own texts carry their Russian inline, chosen by the stored language code.
void fill(QMenuBar *bar)
{
    bar->clear();
    QMenu *go = bar->addMenu(L::t(u"מעבר"_s, u"Go"_s, u"Перейти"_s));
    go->setObjectName(u"menu.go"_s);
    const QList<Surface> &quick = MacCommands::quick();
    for (qsizetype i = 0; i < quick.size(); ++i) {
        const Surface surface = quick[i];
        QAction *item = go->addAction(surface.title());
        item->setObjectName(u"menu.go."_s + surface.rawValue());
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        QObject::connect(item, &QAction::triggered, bar,
            [surface] { MacNav::shared().setPick(MacPage::surface(surface)); });
    }
    go->addSeparator();
    QAction *settings = go->addAction(L::t(u"הגדרות…"_s, u"Settings…"_s, u"Настройки…"_s));
    settings->setObjectName(u"menu.go.settings"_s);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setMenuRole(QAction::NoRole);
    QObject::connect(
        settings, &QAction::triggered, bar, [] { MacNav::shared().setPick(MacPage::settings()); });
    if (!commands().isEmpty())
        go->addSeparator();
    for (const MacCommands::Command &command : std::as_const(commands())) {
        QAction *item = go->addAction(command.title());
        item->setObjectName(command.id);
        item->setMenuRole(QAction::NoRole);
        if (command.on) {
            item->setCheckable(true);
            item->setChecked(command.on());
            // The state may change anywhere; the menu shows it as it is when it opens.
            QObject::connect(
                go, &QMenu::aboutToShow, item, [item, on = command.on] { item->setChecked(on()); });
        }
        QObject::connect(item, &QAction::triggered, bar, [run = command.run] { run(); });
    }

    QMenu *help = bar->addMenu(L::t(u"עזרה"_s, u"Help"_s, u"Справка"_s));
    help->setObjectName(u"menu.help"_s);
    QAction *site
        = help->addAction(L::t(u"Palivondra באינטרנט"_s, u"Palivondra on the web"_s, u"Palivondra в сети"_s));
    site->setObjectName(u"menu.help.site"_s);
    QObject::connect(site, &QAction::triggered, bar, [] { openAddress(MacCommands::site()); });
}

} // namespace

const QList<Surface> &MacCommands::quick()
{
    static const QList<Surface> pages = {Surface::Chat, Surface::Voice, Surface::Updates, Surface::Projects,
        Surface::Tasks, Surface::Overview, Surface::Memory, Surface::Skills};
    return pages;
}

QUrl MacCommands::site()
{
    return QUrl(QString::fromUtf8(HOLLOWQUAY_SITE_URL));
}

void MacCommands::addCommand(Command command)
{
    // Installing a feature again replaces its command rather than adding a second item.
    for (Command &added : commands()) {
        if (added.id == command.id) {
            added = std::move(command);
            return;
        }
    }
    commands().append(std::move(command));
}

QMenuBar *MacCommands::menuBar(QWidget *parent)
{
    auto *bar = new QMenuBar(parent);
    bar->setObjectName(u"menu"_s);
    fill(bar);
    QObject::connect(&LookStore::shared(), &LookStore::languageChanged, bar, [bar] { fill(bar); });
    return bar;
}

void MacCommands::install(QMainWindow *window)
{
    window->setMenuBar(menuBar(window));
}
