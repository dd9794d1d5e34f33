#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "kit/skin.h"
#include "kit/tone.h"

class Card;
class QFont;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;
class StyledLabel;

// The small pieces the health watcher's pages are drawn from: toned lines of plain and marked-up
// text, a symbol before a title, the done or failed mark, the raised inner block.
namespace WatcherParts {

using ToneOf = std::function<Tone()>;

ToneOf role(Tone Skin::*role);
ToneOf fixed(const Tone &tone);

// Hebrew lines that open with a number start with a right-to-left mark.
QString rlm();

QHBoxLayout *row(int spacing);
QVBoxLayout *column(QWidget *owner, int spacing);

// A wrapping plain text on the interface's writing side.
QLabel *plain(const QString &text, const QFont &font, ToneOf tone);
// A one-line plain text that keeps its natural width.
QLabel *tag(const QString &text, const QFont &font, ToneOf tone);
// The service's marked-up text, wrapped; cut after `lines` lines when given. A text far longer than
// `lines` lines can hold is cut before it is laid out, so a huge message costs no more than a page.
StyledLabel *rich(
    const QString &text, const QFont &font, ToneOf tone, std::optional<int> lines = std::nullopt);
// A symbol before a one-line title, both in one tone; the pair reads as the title.
QWidget *label(const QString &symbol, const QString &text, const QFont &font, const Tone &tone);
// The outcome mark of an act: a green check unless `ok` is false, then a pink octagon.
QWidget *outcome(std::optional<bool> ok, int size);
QWidget *chevron();
// The service's marked-up text as plain text the user can select and copy: wrapped, its height
// following its width; a text too long to lay out at once scrolls inside a block of a screenful.
QWidget *selectable(const QString &text, const QFont &font, ToneOf tone);
// A plain text that is always English (a record, an error), left to right and wrapped anywhere.
StyledLabel *english(const QString &text, const QFont &font, ToneOf tone);
// A card of these pages: as tall as its width needs, since a card otherwise stops at its size hint,
// which its wrapped lines undercount.
Card *card();
// A block on the skin's raised colour, rounded, padded 10 on all sides, holding `inside`.
QWidget *raised(QWidget *inside);

} // namespace WatcherParts
