/*
 * Builds the start-up screen in its constructor alone: a logo, a spinner and a name label in one
 * centred column, with no state kept afterwards.
 */
#include "splash_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

SplashView::SplashView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"root.splash"_s);
    // The product's name reads the same in every language.
    const QString product = u"Palivondra"_s;

    // The colour is passed as a function that asks the current skin when called, not as a fixed
    // value.
    auto *logo = new SymbolView(
        u"PalivondraLogo"_s, 76, [] { return Skins::current().accent; }, this);
    logo->setAccessibleName(product);
    auto *spinner = new Spinner(
        22, [] { return Skins::current().accent; }, this);
    spinner->setObjectName(u"splash.progress"_s);
    auto *name = new QLabel(product, this);
    name->setFont(TextStyle::headline());
    name->setAlignment(Qt::AlignHCenter);
    Tint::text(name, &Skin::dim);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(14);
    // Equal stretches above and below keep the group vertically centred at any height.
    column->addStretch(1);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addStretch(1);
}
