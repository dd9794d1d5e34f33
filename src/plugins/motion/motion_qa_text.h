#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The motion-design QA plugin's words, in the interface language each time they are asked for.
namespace MotionQAText {

struct Check
{
    QString title;
    QString symbol;
};

// The four check keys in the order every page shows them.
const QStringList &order();
// The plugin's one-line summary.
QString line();
// A key outside the four is its own title, with a plain check mark.
Check check(const QString &key);
// "%.2f" between left-to-right isolate marks, then the unit; empty when absent.
QString time(std::optional<double> seconds);

// What a check looks for; a key outside the four reads as smoothness.
QString explain(const QString &key);
// "Motion Design": English in every language.
QString motionDesign();
QString filmsChecked();
QString noFilm();
QString pluginOn();
// "<runs> films checked · <passed> passed · <failing> stopped".
QString counters(qint64 runs, qint64 passed, qint64 failing);
// A defect as one line: the moment, " · ", what is wrong. A `what` longer than `limit` characters
// is cut there with an ellipsis: laying out a text of megabytes would hold the page for minutes.
QString defectLine(std::optional<double> t, const std::optional<QString> &what, qsizetype limit = 2000);

QString passed();
QString stopped();
QString clean();
QString problemFound();
// The review sentence before the reviewer's note, its trailing space included.
QString reviewed(bool falseAlarm);

} // namespace MotionQAText
