/*
 * Keeps a bell symbol in step with the notification permission: each change PushCenter signals
 * runs render, which reads the permission again and picks the symbol's name. A click opens a new
 * status sheet over the bell's window.
 */
#include "inbox/push_bell.h"

#include <QHBoxLayout>

#include "core/lang.h"
#include "inbox/push_center.h"
#include "inbox/push_status_sheet.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"

using namespace Qt::StringLiterals;

PushBell::PushBell(QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(new SymbolView(
          u"bell"_s, 20, [] { return Skins::current().accent; }, this))
{
    setObjectName(u"updates.notifications"_s);
    setAccessibleName(L::t(u"התראות"_s, u"Notifications"_s, u"Уведомления"_s));
    setToolTip(accessibleName());
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(m_symbol, 0, Qt::AlignCenter);
    connect(&PushCenter::shared(), &PushCenter::changed, this, &PushBell::render);
    connect(this, &QAbstractButton::clicked, this, [this] { (new PushStatusSheet(window()))->open(); });
    // The signal tells of later changes only, so the first state is set here.
    render();
}

const QString &PushBell::symbol() const
{
    return m_symbol->name();
}

void PushBell::render()
{
    // A permission not yet determined counts as not allowed and shows the badge.
    const bool allowed = PushCenter::shared().authorization() == PushCenter::Authorization::Authorized;
    m_symbol->setName(allowed ? u"bell"_s : u"bell.badge"_s);
}
