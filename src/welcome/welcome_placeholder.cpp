/*
 * Lays out a centred logo, title and notice over a single link at the bottom, all built in the
 * constructor. Clicking the link stores the onboarding flag and emits onboarded(); moving on from
 * there is left to whoever listens.
 */
#include "welcome_placeholder.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

WelcomePlaceholder::WelcomePlaceholder(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"root.welcome"_s);
    const QString product = u"Palivondra"_s;

    // The colour is given as a function, so the symbol can ask for the accent of the current skin
    // instead of holding a fixed one.
    auto *logo = new SymbolView(
        u"PalivondraLogo"_s, 76, [] { return Skins::current().accent; }, this);
    logo->setAccessibleName(product);
    auto *title = new QLabel(product, this);
    title->setFont(TextStyle::weighted(TextStyle::title2(), QFont::DemiBold));
    title->setAlignment(Qt::AlignHCenter);
    Tint::text(title, &Skin::text);
    auto *line = new QLabel(L::t(u"סיור הפתיחה עוד לא זמין בגרסה הזאת."_s,
                                u"The opening tour is not available in this version yet."_s,
                                u"Вводный тур в этой версии пока недоступен."_s),
        this);
    line->setFont(TextStyle::subheadline());
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    Tint::text(line, &Skin::dim);

    auto *account = new QPushButton(L::t(u"כבר יש לי חשבון"_s, u"I already have an account"_s), this);
    account->setObjectName(u"welcome.account"_s);
    account->setAccessibleName(u"welcome.account"_s);
    account->setFlat(true);
    account->setFont(TextStyle::footnote());
    account->setCursor(Qt::PointingHandCursor);
    Tint::text(account, &Skin::accent);
    connect(account, &QPushButton::clicked, this, [this] {
        // Stored before the signal goes out, so a listener that reads the flag already finds it
        // set.
        Defaults::set(u"qv.onboarded"_s, true);
        Q_EMIT onboarded();
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 0, 24, 18);
    column->setSpacing(12);
    // This stretch and the equal one below the text share the spare height, which centres the
    // group and pushes the link to the bottom.
    column->addStretch(1);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(line);
    column->addStretch(1);
    column->addWidget(account, 0, Qt::AlignHCenter);
    Tint::repaint(this);
}

void WelcomePlaceholder::paintEvent(QPaintEvent *)
{
    // Covers the full area with the current skin's shell colour, looked up again at each paint.
    QPainter(this).fillRect(rect(), Skins::current().shell.resolve());
}
