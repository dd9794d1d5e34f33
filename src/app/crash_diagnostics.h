#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "platform/diagnostics_feed.h"

// Diagnostic payloads about the app, kept as files in "diagnostics" until the service has
// received each one as a "metrickit" client report.
namespace Diagnostics {

// "diagnostics" in the app data folder, created on use.
QString folder();

// A delivery from the diagnostics feed, on any thread: diagnostics are stored as
// "<t>-<i>.json" and then everything stored is posted; metrics are ignored.
void receive(DiagnosticsFeed::Kind kind, const QList<QByteArray> &payloads);

// Posts every stored payload; each file is deleted once the service accepted it.
void drain();

// The report made of one stored file: at most 400,000 bytes of it, parsed when it is still a
// JSON object after the cut, otherwise sent as text.
QJsonObject report(QByteArray content);

void resetForTesting();

} // namespace Diagnostics
