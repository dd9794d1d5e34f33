#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <optional>

// Reports about the app's own health to the service ("webapi/client-report"): the one poster
// every report goes through, and the report about how the previous run ended.
namespace ClientReport {

// Posts one report, retrying while nobody is signed in: at most 30 attempts 2 s apart on the
// app clock. True once the service answered 200; never throws.
QCoro::Task<bool> post(QJsonObject report);

// What the previous run left (its crash record and its run note) as one report: a crash,
// a hang that ended in a kill, or a kill while in front. None when the run ended in the
// background or quietly.
std::optional<QJsonObject> previousRun(const QString &crashText, const QJsonObject &note);

// Reads the previous run's files in `folder` now and posts their report in the background.
// The crash record is deleted only after the service accepted it.
void deliverPrevious(const QString &folder);

// Deletes the run note in `folder`.
void settled(const QString &folder);

// Tests: posts still waiting give up at their next step, so none outlives its test.
void cancelPendingForTesting();

} // namespace ClientReport
