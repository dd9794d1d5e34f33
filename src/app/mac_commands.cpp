#include "mac_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <utility>

#include "core/lang.h"
#include "core/open_address.h"
#include "kit/look_store.h"
#include "kit/skins.h"
#include "net/api.h"
#include "app/mac_nav.h"
#include "app/session.h"

#ifndef HOLLOWQUAY_SITE_URL
#define HOLLOWQUAY_SITE_URL "https://palivondra.com/"
#endif

using namespace Qt::StringLiterals;

namespace {

// What a window manager's title bar takes beside the title: its buttons and margins.
constexpr int aboutTitleBarButtons = 160;

QList<MacCommands::Command> &commands()
{
    static QList<MacCommands::Command> added;
    return added;
}

std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> open;
    return open;
}

// A shortcut to a page the account cannot open does nothing, so its item (and with it the
// shortcut) is disabled, as it is while no one is signed in.
void enableGo(const QList<std::pair<QAction *, Surface>> &pages, QAction *settings)
{
    const Session &session = Session::shared();
    const bool inside = session.gate() == Session::Gate::inside();
    for (const auto &[item, surface] : pages)
        item->setEnabled(inside && surface.allowed(session));
    settings->setEnabled(inside);
}

// No browser took the address: the user still gets it, to copy into one.
void tellNotOpened(QWidget *window, const QUrl &address)
{
    const QString text = address.toString();
    auto *box = new QMessageBox(QMessageBox::NoIcon,
        L::t(u"Palivondra באינטרנט"_s, u"Palivondra on the web"_s, u"Palivondra в сети"_s),
        L::t(u"לא ניתן היה לפתוח את הדף בדפדפן. אפשר להעתיק את הכתובת שלו:"_s,
            u"The page could not be opened in a browser. You can copy its address:"_s,
            u"Не удалось открыть страницу в браузере. Можно скопировать её адрес:"_s)
            + u"\n\n"_s + text,
        QMessageBox::NoButton, window);
    box->setObjectName(u"menu.help.site.failed"_s);
    box->setLayoutDirection(LookStore::shared().direction());
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton *copy = box->addButton(
        L::t(u"העתקת הכתובת"_s, u"Copy the address"_s, u"Скопировать адрес"_s), QMessageBox::ActionRole);
    copy->setObjectName(u"menu.help.site.copy"_s);
    QObject::connect(
        copy, &QAbstractButton::clicked, box, [text] { QGuiApplication::clipboard()->setText(text); });
    QPushButton *close = box->addButton(L::t(u"אישור"_s, u"OK"_s, u"ОК"_s), QMessageBox::AcceptRole);
    close->setObjectName(u"menu.help.site.ok"_s);
    box->setDefaultButton(close);
    box->setEscapeButton(close);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

// The menu's own texts carry their Russian inline, chosen by the stored language code.
void fill(QMenuBar *bar)
{
    bar->clear();
    // What the system's application menu holds elsewhere: quitting, and the version.
    QMenu *file = bar->addMenu(L::t(u"קובץ"_s, u"File"_s, u"Файл"_s));
    file->setObjectName(u"menu.file"_s);
    QAction *quit = file->addAction(L::t(u"יציאה"_s, u"Quit"_s, u"Выход"_s));
    quit->setObjectName(u"menu.file.quit"_s);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    // Closing first lets every window store what it holds, as a close from the title bar does.
    QObject::connect(quit, &QAction::triggered, bar, [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });

    QMenu *go = bar->addMenu(L::t(u"מעבר"_s, u"Go"_s, u"Перейти"_s));
    go->setObjectName(u"menu.go"_s);
    const QList<Surface> &quick = MacCommands::quick();
    QList<std::pair<QAction *, Surface>> pages;
    for (qsizetype i = 0; i < quick.size(); ++i) {
        const Surface surface = quick[i];
        QAction *item = go->addAction(surface.title());
        item->setObjectName(u"menu.go."_s + surface.rawValue());
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        QObject::connect(item, &QAction::triggered, bar,
            [surface] { MacNav::shared().setPick(MacPage::surface(surface)); });
        pages.append({item, surface});
    }
    go->addSeparator();
    QAction *settings = go->addAction(L::t(u"הגדרות…"_s, u"Settings…"_s, u"Настройки…"_s));
    settings->setObjectName(u"menu.go.settings"_s);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setMenuRole(QAction::NoRole);
    QObject::connect(
        settings, &QAction::triggered, bar, [] { MacNav::shared().setPick(MacPage::settings()); });
    const auto enable = [pages, settings] { enableGo(pages, settings); };
    enable();
    // The shortcuts work with the menu closed, so the items follow the session as it changes.
    QObject::connect(&Session::shared(), &Session::gateChanged, go, enable);
    QObject::connect(&Session::shared(), &Session::changed, go, enable);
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
        if (command.offered) {
            // Who may open the page can change while the window lives (another sign-in).
            item->setVisible(command.offered());
            QObject::connect(go, &QMenu::aboutToShow, item,
                [item, offered = command.offered] { item->setVisible(offered()); });
        }
        QObject::connect(item, &QAction::triggered, bar, [run = command.run] { run(); });
    }

    QMenu *help = bar->addMenu(L::t(u"עזרה"_s, u"Help"_s, u"Справка"_s));
    help->setObjectName(u"menu.help"_s);
    QAction *site
        = help->addAction(L::t(u"Palivondra באינטרנט"_s, u"Palivondra on the web"_s, u"Palivondra в сети"_s));
    site->setObjectName(u"menu.help.site"_s);
    QObject::connect(site, &QAction::triggered, bar, [bar] {
        const QUrl address = MacCommands::site();
        const bool opened = opener() ? opener()(address) : openAddress(address);
        if (!opened)
            tellNotOpened(bar->window(), address);
    });
    help->addSeparator();
    QAction *about = help->addAction(L::t(u"אודות Palivondra"_s, u"About Palivondra"_s, u"О Palivondra"_s));
    about->setObjectName(u"menu.help.about"_s);
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, bar, [bar] {
        // A sheet over the window like the app's other notes, not the toolkit's about box with the
        // program's icon beside it.
        auto *box = new QMessageBox(QMessageBox::NoIcon,
            L::t(u"אודות Palivondra"_s, u"About Palivondra"_s, u"О Palivondra"_s), MacCommands::aboutText(),
            QMessageBox::NoButton, bar->window());
        box->setObjectName(u"menu.help.about.dialog"_s);
        // In the interface language and its reading direction, as the app's other notes are: the
        // toolkit's own button says "OK" in every language.
        box->setLayoutDirection(LookStore::shared().direction());
        QPushButton *close = box->addButton(L::t(u"אישור"_s, u"OK"_s, u"ОК"_s), QMessageBox::AcceptRole);
        close->setObjectName(u"menu.help.about.ok"_s);
        box->setDefaultButton(close);
        box->setEscapeButton(close);
        box->setTextFormat(Qt::PlainText);
        // The box is only as wide as its two short lines, and its title bar then cuts the title
        // ("О Pal…ndra"): it is made wide enough for the title and the bar's buttons.
        if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
            const int room = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                                 .horizontalAdvance(box->windowTitle())
                + aboutTitleBarButtons;
            grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
        }
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        // A note of the window, drawn on the skin's card, not a window of its own with buttons to
        // maximise it. Set after the modality, which gives a message box its window kind anew.
        box->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        box->open();
    });
}

} // namespace

const QList<Surface> &MacCommands::quick()
{
    static const QList<Surface> pages = {Surface::Chat, Surface::Voice, Surface::Updates, Surface::Projects,
        Surface::Tasks, Surface::Overview, Surface::Memory, Surface::Skills};
    return pages;
}

QString MacCommands::aboutText()
{
    return u"Palivondra\n"_s
        + L::t(u"גרסה %1 (בנייה %2)"_s, u"Version %1 (build %2)"_s, u"Версия %1 (сборка %2)"_s)
              .arg(API::version(), API::build());
}

QUrl MacCommands::site()
{
    return QUrl(QString::fromUtf8(HOLLOWQUAY_SITE_URL));
}

void MacCommands::setOpenerForTesting(std::function<bool(const QUrl &)> open)
{
    opener() = std::move(open);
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
    // The bar takes the skin's palette at once when the tone or the skin changes: it is built
    // once per window, and a palette a platform theme gives menu bars would otherwise stay.
    const auto dress = [bar] { bar->setPalette(Skins::palette()); };
    dress();
    QObject::connect(&LookStore::shared(), &LookStore::toneChanged, bar, dress);
    QObject::connect(&LookStore::shared(), &LookStore::skinChanged, bar, dress);
    return bar;
}

void MacCommands::install(QMainWindow *window)
{
    window->setMenuBar(menuBar(window));
}
