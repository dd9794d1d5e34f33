/*
 * Adds a refresh button to the screen's bar and a refresh key to the page, each with its own
 * callback. Both connections use the page as context, so they end with it.
 */
#include "decisions/cards/loop_refresh.h"

#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>

#include "core/loop_text.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/title_bar.h"
#include "net/screen.h"

using namespace Qt::StringLiterals;

QToolButton *loopRefresh(Screen *screen, QWidget *page, const QString &name, std::function<void()> pressed,
    std::function<void()> keyed)
{
    auto *refresh = new QToolButton;
    refresh->setObjectName(name);
    refresh->setText(LoopText::refresh());
    refresh->setAccessibleName(LoopText::refresh());
    refresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    refresh->setAutoRaise(true);
    refresh->setIconSize(QSize(16, 16));
    refresh->setIcon(Symbols::icon(u"arrow.clockwise"_s, Skins::current().accent.resolve()));
    screen->bar()->addTrailing(refresh);
    QObject::connect(refresh, &QToolButton::clicked, page, std::move(pressed));
    // Two enabled shortcuts on one key would make the press ambiguous, and `activated` would not
    // fire. This must run before the page's own shortcut is made, or the search could find and
    // disable that one too.
    for (QShortcut *key : screen->findChildren<QShortcut *>()) {
        if (key->key() == QKeySequence(QKeySequence::Refresh))
            key->setEnabled(false);
    }
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, page);
    // The key works only while the focus is in the page or a widget inside it.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(refreshKey, &QShortcut::activated, page, std::move(keyed));
    return refresh;
}
