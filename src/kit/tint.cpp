#include "tint.h"

#include <QEvent>
#include <QWidget>

#include "kit/look_store.h"
#include "kit/night_area.h"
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

// Tints against the widget's place: a widget made outside a night area and put into one later is
// told so by its show, which comes before its first paint there.
class TintBinding final : public QObject
{
public:
    TintBinding(QWidget *widget, std::function<Tone()> tone)
        : QObject(widget)
        , m_widget(widget)
        , m_tone(std::move(tone))
    {
        widget->installEventFilter(this);
    }
    void paint() { paintText(m_widget, NightArea::resolve(m_tone(), m_widget)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
            paint();
        return false;
    }

private:
    QWidget *m_widget;
    std::function<Tone()> m_tone;
};

} // namespace

namespace Tint {

void text(QWidget *widget, std::function<Tone()> tone)
{
    // A second tint replaces the first instead of fighting it at every change.
    delete widget->findChild<QObject *>(bindingName, Qt::FindDirectChildrenOnly);
    auto *binding = new TintBinding(widget, std::move(tone));
    binding->setObjectName(bindingName);
    binding->paint();
    QObject::connect(&LookStore::shared(), &LookStore::changed, binding, &TintBinding::paint);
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
