#include "welcome/plans_cover.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/session.h"
#include "core/lang.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

PlansCover::PlansCover(QWidget *window, std::function<void()> onSignIn)
    : WindowOverlay(window)
{
    setObjectName(u"welcome.plans"_s);
    auto *title = new QLabel(L::t(u"מסלולים"_s, u"Plans"_s), this);
    title->setFont(TextStyle::weighted(TextStyle::title2(), QFont::DemiBold));
    title->setAlignment(Qt::AlignHCenter);
    Tint::text(title, &Skin::text);
    auto *line = new QLabel(
        L::t(u"המסלולים עוד לא מוצגים בגרסה הזאת."_s, u"The plans are not shown in this version yet."_s,
            u"Тарифы в этой версии пока не показываются."_s),
        this);
    line->setObjectName(u"welcome.plans.line"_s);
    line->setFont(TextStyle::subheadline());
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    Tint::text(line, &Skin::dim);

    const bool signedOut = Session::shared().gate().kind != Session::Gate::Kind::Inside;
    m_button = new QPushButton(
        signedOut ? L::t(u"כבר יש לי חשבון"_s, u"I already have an account"_s) : closeText(), this);
    m_button->setObjectName(u"welcome.plans.go"_s);
    m_button->setAccessibleName(m_button->text());
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QPushButton::clicked, this, [this, signedOut, onSignIn = std::move(onSignIn)] {
        dismiss();
        if (signedOut && onSignIn)
            onSignIn();
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(title);
    column->addWidget(line);
    column->addSpacing(12);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    Tint::repaint(this);
}

QList<QWidget *> PlansCover::focusOrder() const
{
    return {m_button};
}

void PlansCover::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Skins::current().shell.resolve());
}
