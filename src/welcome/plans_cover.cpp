/*
 * Lays the plans page under a title bar in one overlay and ties both to the session. The bar's
 * Close follows the session's gate through renderBar(), and the page's sign-in callback dismisses
 * the cover before passing control on.
 */
#include "welcome/plans_cover.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/session.h"
#include "core/common_words.h"
#include "core/lang.h"
#include "kit/divider.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "welcome/plans_view.h"

using namespace Qt::StringLiterals;

PlansCover::PlansCover(QWidget *window, std::function<void()> onSignIn)
    : WindowOverlay(window)
{
    setObjectName(u"welcome.plans"_s);
    // Read once, while building; an open cover keeps the direction it started with.
    setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    m_close = sheetBarButton(u"welcome.plans.close"_s, CommonWords::close());
    connect(m_close, &QPushButton::clicked, this, &WindowOverlay::dismiss);
    // As wide as Close on the other side, so the title stays in the middle.
    auto *balance = new QWidget;
    balance->setFixedWidth(m_close->sizeHint().width());
    auto *title = new QLabel(PlansView::title());
    title->setObjectName(u"welcome.plans.title"_s);
    title->setTextFormat(Qt::PlainText);
    Tint::text(title, &Skin::text);
    QWidget *bar = sheetBar(m_close, title, balance);
    bar->setObjectName(u"welcome.plans.bar"_s);

    // The callback may be empty, in which case the cover just closes.
    m_page = new PlansView([this, onSignIn = std::move(onSignIn)] {
        dismiss();
        if (onSignIn)
            onSignIn();
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(Divider::make());
    column->addWidget(m_page, 1);
    // The signal covers later changes only, so renderBar() is also called once here for the
    // present state.
    connect(&Session::shared(), &Session::changed, this, &PlansCover::renderBar);
    renderBar();
    Tint::repaint(this);
}

void PlansCover::renderBar()
{
    m_close->setVisible(Session::shared().gate().kind == Session::Gate::Kind::Inside);
}

// Close comes first when shown, then the page's buttons at any depth. Hidden buttons and those
// that refuse focus are left out, so the list must be asked for anew after the page changes.
QList<QWidget *> PlansCover::focusOrder() const
{
    QList<QWidget *> order;
    if (m_close->isVisible())
        order.append(m_close);
    for (auto *button : m_page->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->focusPolicy() != Qt::NoFocus)
            order.append(button);
    }
    return order;
}

void PlansCover::paintEvent(QPaintEvent *)
{
    // Resolved at each paint, so a repaint picks up the current skin.
    QPainter(this).fillRect(rect(), Skins::current().shell.resolve());
}
