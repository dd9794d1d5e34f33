/*
 * Turns LookStore's signals into calls on Appearance and on the application palette: a picked mode
 * is applied, and a change of tone or skin installs the palette again. Theme events seen by the
 * application-wide filter lead to a new probe of the system.
 */
#include "appearance_host.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "core/defaults.h"
#include "kit/appearance.h"
#include "kit/look_store.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

AppearanceHost::AppearanceHost(QObject *parent)
    : QObject(parent)
{
    // Read the system's lightness before our own palette hides it.
    Appearance::systemDark();
    // The style has to be in force before the palette is built. The signals are connected only
    // afterwards, so this first palette is installed by hand.
    applyPicked();
    installPalette();
    connect(&LookStore::shared(), &LookStore::appearancePicked, this, &AppearanceHost::applyPicked);
    connect(&LookStore::shared(), &LookStore::toneChanged, this, &AppearanceHost::installPalette);
    connect(&LookStore::shared(), &LookStore::skinChanged, this, &AppearanceHost::installPalette);
    if (qApp)
        qApp->installEventFilter(this);
}

void AppearanceHost::applyPicked()
{
    Appearance::apply(Defaults::text(u"qv.appearance"_s, u"auto"_s));
}

void AppearanceHost::installPalette()
{
    QApplication::setPalette(Skins::palette());
}

bool AppearanceHost::eventFilter(QObject *watched, QEvent *event)
{
    // Every window hears of a theme change: probe once, after they all have.
    if (event->type() == QEvent::ThemeChange && !m_probeQueued) {
        m_probeQueued = true;
        // With this as the context object, a pending probe is dropped if the host is destroyed
        // first.
        QTimer::singleShot(0, this, [this] {
            m_probeQueued = false;
            Appearance::probeSystem();
        });
    }
    return QObject::eventFilter(watched, event);
}
