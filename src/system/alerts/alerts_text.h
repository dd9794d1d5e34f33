#pragma once

#include <QList>
#include <QString>

#include "kit/tone.h"
#include "system/alerts/alerts_record.h"

// One system event that may phone the user; `id` names its switch in the set-up's triggers.
struct SystemTrigger
{
    QString id;
    QString icon;
    QString title;
    QString detail;
    bool operator==(const SystemTrigger &) const = default;
};

// The alerts page's words, each read anew in the interface language.
namespace AlertsText {

// The four triggers in their fixed order.
QList<SystemTrigger> systemTriggers();
// The pill text of the alert's status word; an unknown word shows the server's own wording.
QString statusTitle(const AlertsPayload::Alert &alert);
Tone tone(const QString &status);
QString sourceTitle(const QString &source);
// "d.M HH:mm" in the device's zone and locale, kept left to right inside any line.
QString stamp(double created);

} // namespace AlertsText
