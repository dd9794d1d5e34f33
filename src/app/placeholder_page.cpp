/*
 * Shows an icon, a title and a fixed notice on the skin's background. The surface constructor
 * delegates to the general one, which names the widget after the id, such as page.builds.
 */
#include "placeholder_page.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/tint.h"
#include "app/surface.h"

using namespace Qt::StringLiterals;

PlaceholderPage::PlaceholderPage(Surface surface, QWidget *parent)
    : PlaceholderPage(surface.icon(), surface.title(), surface.rawValue(), parent)
{ }

PlaceholderPage::PlaceholderPage(
    const QString &icon, const QString &title, const QString &id, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"page."_s + id);
    setAccessibleName(objectName());
    auto *column = new QVBoxLayout(this);
    // One part of the spare height goes above and two below, so the notice sits above the middle.
    column->addStretch(1);
    column->addWidget(new Placeholder(icon, title, notYet(), this));
    column->addStretch(2);
    Tint::repaint(this);
}

QString PlaceholderPage::notYet()
{
    return L::t(u"עדיין לא זמין"_s, u"Not available yet"_s, u"Пока недоступно"_s);
}

void PlaceholderPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}
