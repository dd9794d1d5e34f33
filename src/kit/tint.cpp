#include "tint.h"

#include <QWidget>

#include "kit/look_store.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

namespace {

const QString bindingName = u"qv.tint"_s;

void paintText(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

namespace Tint {

void text(QWidget *widget, std::function<Tone()> tone)
{
    // A second tint replaces the first instead of fighting it at every change.
    delete widget->findChild<QObject *>(bindingName, Qt::FindDirectChildrenOnly);
    auto *binding = new QObject(widget);
    binding->setObjectName(bindingName);
    paintText(widget, tone().resolve());
    QObject::connect(&LookStore::shared(), &LookStore::changed, binding,
        [widget, tone = std::move(tone)] { paintText(widget, tone().resolve()); });
}

void text(QWidget *widget, Tone Skin::*role, double opacity)
{
    text(widget, [role, opacity] { return (Skins::current().*role).opacity(opacity); });
}

void text(QWidget *widget, const Tone &tone)
{
    text(widget, [tone] { return tone; });
}

void repaint(QWidget *widget)
{
    QObject::connect(&LookStore::shared(), &LookStore::changed, widget, [widget] { widget->update(); });
}

} // namespace Tint
