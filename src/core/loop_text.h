#pragma once

#include <QString>

#include <optional>

// The phrase book and formats of the learning-loop pages and of the pages that share their texts
// (the decision-system cards, the store, the local model, the benchmark and router pages). Every
// member reads the interface language at the call, so a change shows at the next drawing; numbers
// and dates follow the device's region and zone (DeviceRegion), not the language.
namespace LoopText {

// Fixed texts.
QString unknown(); // any missing value or figure
QString refresh();
QString system2();
QString improving();
QString resting();

// A percentage in the region's way ("87.3%", "87,3 %"), absent when it cannot be written. In a
// Hebrew interface it is a left-to-right isolate, so that the sign stays after the digits inside
// a right-to-left line: a region's space before "%" or a minus would otherwise send the sign to
// the far side ("% 87,3").
std::optional<QString> percent(double percent, int fractionDigits);

// A score fraction as a percentage with one fraction digit, as percent() writes it; unknown()
// when absent or not a number.
QString score(std::optional<double> value);

// A server time (ISO-8601, zone required, fraction optional; 19 characters without a zone are
// read as UTC) as the region's abbreviated date and short time in the device's zone. "No
// timestamp" when absent or empty; a text that cannot be read comes back exactly as given.
QString date(const std::optional<QString> &text);

// A state word as a status phrase. The match is exact and case-sensitive; a word no phrase
// lists is shown with each "_" as a space. unknown() when absent.
QString state(const std::optional<QString> &word);

// A free text from the server in an isolate that keeps its own direction inside a line of the
// other: right-to-left when it holds a Hebrew letter (Bidi::isolatedByHebrew).
QString autoDirection(const QString &text);

} // namespace LoopText
