#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The one place where direction marks and isolates are made. Texts mix Hebrew with English; a
// mark at the start of a line fixes the line's direction, and an isolate keeps an embedded run
// of the other direction (a name, an address, a number with its unit) in one piece.
namespace Bidi {

inline constexpr char16_t leftToRightMark = 0x200E;
inline constexpr char16_t rightToLeftMark = 0x200F;
inline constexpr char16_t leftToRightIsolate = 0x2066;
inline constexpr char16_t rightToLeftIsolate = 0x2067;
inline constexpr char16_t popIsolate = 0x2069;

enum class Letter { Neutral, LeftToRight, RightToLeft };

// Latin (A-Z, a-z, U+00C0-U+024F), Greek and Cyrillic are left-to-right; Hebrew, Arabic and
// their presentation forms are right-to-left; digits, punctuation, symbols and every other script
// are neutral.
Letter letter(char16_t unit);

// True when the text leans right-to-left (its first letter is right-to-left, or such letters
// outnumber left-to-right ones), false when it leans left-to-right (a tie included), absent when
// it has no letter of either class.
std::optional<bool> lean(QStringView text);

// The mark that starts a line of the given direction.
QChar mark(bool rightToLeft);

// The text wrapped in an isolate of its own lean (left-to-right when it has no letters), for
// putting a name or an address into a sentence of either direction.
QString isolated(const QString &text);
QString isolated(const QString &text, bool rightToLeft);
// The text wrapped in a right-to-left isolate when it holds any letter of the Hebrew block
// (U+0590-U+05FF), else in a left-to-right one: the rule of the free texts of the decision and
// benchmark pages, where one Hebrew word makes a text Hebrew whatever else it holds.
QString isolatedByHebrew(const QString &text);
// The text in an isolate of the given direction whose first unit is that direction's mark, for a
// figure whose characters are measured, selected or hit (a number with its sign or unit in a
// sentence of the other direction). Qt draws a plain isolate in the right order, but it reports
// the position just inside the isolate at the outer run's edge, so the caret before the figure's
// first character, and every measure taken from it, lands on the far side of the figure; the
// mark takes that position, and a conforming renderer ignores it. An empty text gets no mark.
QString isolatedWithMark(const QString &text, bool rightToLeft);

// The layout direction a view holding the text takes: right-to-left exactly when it leans so.
Qt::LayoutDirection direction(QStringView text);

} // namespace Bidi
