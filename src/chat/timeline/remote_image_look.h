#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;
class RemoteImage;

// How one service file is drawn, wherever it is shown: the painted bubble and the widget rows
// of a task's thread draw it through here, so both look and measure alike.
namespace RemoteImageLook {

// Painted buttons: large enough for a pointer, smaller than a finger's target.
constexpr int controlSide = 32;

// What stands under the chip of an audio file: nothing where the file is not offered for
// playback, the compact voice control, or the room of the voice bar that the list lays over it
// while the shared player serves the file.
enum class Voice { None, Control, Bar };

// The parts of a file chip inside its rectangle: the opening area, the icon, the two text lines,
// the save button and, for audio, the voice control or bar below them.
struct Parts
{
    QRect open;
    QRect icon;
    QRect name;
    QRect detail;
    QRect save;
    QRect voice;
};

// What goes under the file as it is now: a voice control for an audio file shown as a chip, the
// bar while the player serves it.
Voice voiceOf(const RemoteImage &remote);
// The size the file takes in its present state, at most `width` wide.
QSize size(const RemoteImage &remote, int width, Voice voice = Voice::None);
// Draws the file's present state in `box`, a box of size(); the bar itself is a widget of its own.
// A file on its way shows the kit spinner at `spinStep` (see SpinTurn).
void paint(QPainter &painter, const QRect &box, const RemoteImage &remote, Voice voice = Voice::None,
    int spinStep = 0);
// The chip's parts when the file is shown as a chip in `box`.
Parts parts(const QRect &box, const RemoteImage &remote, Voice voice = Voice::None);
// What the file's controls are called for screen readers.
QString openImageText();
QString loadingText();
// What the retry button says.
QString retryLabel(const RemoteImage &remote);

// Drawing helpers the bubble shares.
// The height of `text` wrapped at `width` in `font`, at most `lines` lines.
int wrappedHeight(const QFont &font, const QString &text, int width, int lines);
int advance(const QFont &font, const QString &text);
// The width `text` takes on one line, rounded up, so a box of it never wraps the text.
int fullAdvance(const QFont &font, const QString &text);
// `text` broken between words into lines of at most `width`, at most `lines` of them. A word
// wider than a line, and the last line when text is left over, end in an ellipsis: a line never
// stops inside a word without one.
QStringList wordLines(const QFont &font, const QString &text, int width, int lines);
// Draws lines of wordLines() in `rect`, one under the other, from the edge where they begin.
void drawLines(QPainter &painter, const QRect &rect, const QStringList &lines, const QFont &font,
    const QColor &ink, Qt::LayoutDirection direction);
// Draws `text` wrapped in `rect`, from the edge where it begins, at most as many lines as fit.
void drawWrapped(QPainter &painter, const QRect &rect, const QString &text, const QFont &font,
    const QColor &ink, Qt::LayoutDirection direction, bool elideMiddle = false);
// The kit spinner, 18 points wide, in the middle of `box`.
void drawSpinner(QPainter &painter, const QRect &box, const QColor &ink, int step);
void drawSymbol(QPainter &painter, const QRect &rect, const QString &name, const QColor &ink,
    Qt::LayoutDirection direction = Qt::LeftToRight);
QRect centred(const QRect &box, int side);
// `size` scaled down to `width` when wider, keeping its shape.
QSize fitted(QSize size, int width);

} // namespace RemoteImageLook
