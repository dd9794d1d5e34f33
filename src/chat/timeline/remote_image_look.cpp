/*
 * Measures and paints one service file in its four states: picture, spinner, retry line and file
 * chip. size() gives the box, parts() divides a chip's box into its areas and paint() draws into
 * it. They share the same row and voice measurements, so a distance changed in one has to be
 * changed in the others. A caller takes the voice value from voiceOf() and hands the same one to
 * all three; with differing values the chip's height and the place of its voice control would not
 * match. The remaining functions measure, break and draw text and symbols, and keep nothing
 * between calls.
 */
#include "chat/timeline/remote_image_look.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "core/lang.h"
#include "core/markup.h"
#include "kit/measure_cut.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "chat/timeline/remote_image.h"
#include "chat/timeline/voice_bar.h"
#include "chat/store/voice_player.h"

using namespace Qt::StringLiterals;

namespace RemoteImageLook {

namespace {

// The chip's greatest width. In a narrower row the text column alone gives way: it is the chip's
// width less 94 for padding, button, icon and gaps, so 186 here.
constexpr int chipWidth = 280;
constexpr int chipPadding = 10;
constexpr int voiceGap = 8;

QColor colour(const Tone &tone)
{
    return tone.resolve();
}

// Text for which lean() has no answer is drawn from left to right.
Qt::LayoutDirection leanOf(const QString &text)
{
    return Markup::lean(text).value_or(false) ? Qt::RightToLeft : Qt::LeftToRight;
}

QFont nameFont()
{
    return TextStyle::weighted(TextStyle::subheadline(), QFont::Medium);
}

// The text gets what the save button, the icon and two gaps of 10 leave. In a chip 280 wide at x 0
// the button covers 238 to 269, the icon 10 to 31 and the text 42 to 227. The trailing flag swaps
// the sides of icon and button.
Parts chipParts(const QRect &chip, const QString &name, bool trailing)
{
    Parts parts;
    const QRect inner = chip.adjusted(chipPadding, chipPadding, -chipPadding, -chipPadding);
    parts.save = QRect(trailing ? inner.left() : inner.right() - controlSide + 1,
        inner.center().y() - controlSide / 2, controlSide, controlSide);
    // The opening area takes the chip's full height, padding included, and stops 4 short of the
    // button: 0 to 233 in the same chip.
    parts.open = trailing
        ? QRect(parts.save.right() + 4, chip.top(), chip.right() - parts.save.right() - 4, chip.height())
        : QRect(chip.left(), chip.top(), parts.save.left() - 4 - chip.left(), chip.height());
    const int iconSide = 22;
    const int textWidth = inner.width() - controlSide - iconSide - 2 * 10;
    const int nameHeight = wrappedHeight(nameFont(), name, textWidth, 2);
    const int detailHeight = QFontMetrics(TextStyle::caption2()).height();
    const int column = nameHeight + 3 + detailHeight;
    const int top = inner.center().y() - column / 2;
    const int iconLeft = trailing ? inner.right() - iconSide + 1 : inner.left();
    parts.icon = QRect(iconLeft, inner.center().y() - iconSide / 2, iconSide, iconSide);
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: an icon ending at
    // 31 puts the text at 42.
    const int textLeft = trailing ? parts.save.right() + 10 : parts.icon.right() + 10 + 1;
    parts.name = QRect(textLeft, top, textWidth, nameHeight);
    parts.detail = QRect(textLeft, top + nameHeight + 3, textWidth, detailHeight);
    return parts;
}

// The chip's first row: icon, name and detail, save button.
int firstRowHeight(const QString &name, int width)
{
    // Has to equal textWidth in chipParts(), with the icon's 22 and both gaps written out: at
    // another width the name could wrap to a different number of lines than the chip has room for.
    const int textWidth = width - 2 * chipPadding - controlSide - 22 - 20;
    const int column
        = wrappedHeight(nameFont(), name, textWidth, 2) + 3 + QFontMetrics(TextStyle::caption2()).height();
    return std::max(controlSide, column);
}

// The voice control or bar under the first row, within the chip's padding.
QSize voiceSize(const RemoteImage &remote, int chipWidth, Voice voice)
{
    // The parameter hides the constant of the same name: this is the chip's real width, which may
    // be below 280.
    const int inner = chipWidth - 2 * chipPadding;
    switch (voice) {
    case Voice::None:
        break;
    case Voice::Control: {
        const QSize button = VoiceControl::size(remote.voiceMessage());
        return {std::min(inner, button.width()), button.height()};
    }
    case Voice::Bar:
        return {inner, VoiceBar::heightFor(inner)};
    }
    // A default QSize counts as empty, and by that chipHeight() and parts() know to leave out the
    // voice part and its gap.
    return {};
}

int chipHeight(const RemoteImage &remote, int width, Voice voice)
{
    const QSize below = voiceSize(remote, width, voice);
    // With a first row of 40 and a bar of 30 the chip is 20 + 40 + 8 + 30 = 98 high; without voice
    // it is 60.
    return 2 * chipPadding + firstRowHeight(remote.name(), width)
        + (below.isEmpty() ? 0 : voiceGap + below.height());
}

} // namespace

int wrappedHeight(const QFont &font, const QString &text, int width, int lines)
{
    const QFontMetrics metrics(font);
    // The rectangle is about a million high, so only the width limits the text. Breaks inside
    // words are allowed, as in drawWrapped(), or the measured and the drawn height would differ
    // for long names.
    const int full = metrics
                         .boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20),
                             int(Qt::TextWordWrap | Qt::TextWrapAnywhere), text)
                         .height();
    return std::min(full, lines * metrics.lineSpacing());
}

int advance(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

int fullAdvance(const QFont &font, const QString &text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

QStringList wordLines(const QFont &font, const QString &whole, int width, int lines)
{
    QStringList out;
    if (whole.isEmpty() || lines < 1)
        return out;
    const QFontMetricsF metrics(font);
    const qreal room = std::max(width, 1);
    // Only what the lines can hold is shaped: a quoted message of megabytes shows a few lines.
    const QString text = MeasureCut::shown(whole, font, room, lines);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap); // an overlong word runs past the line: elided below
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        const int end = line.textStart() + line.textLength();
        // On the last allowed line everything left over is elided, not just this line's share, so
        // the text runs on until the room ends. simplified() turns line breaks in that rest into
        // spaces.
        if (int(out.size()) == lines - 1 && end < text.size()) {
            out.append(metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, room));
            break;
        }
        const QString piece = text.mid(line.textStart(), line.textLength()).trimmed();
        // A piece can still be too wide when it is one long word, which WordWrap leaves whole. It
        // is trimmed first, so the space at a break does not count.
        out.append(metrics.horizontalAdvance(piece) > room ? metrics.elidedText(piece, Qt::ElideRight, room)
                                                           : piece);
    }
    layout.endLayout();
    return out;
}

void drawLines(QPainter &painter, const QRect &rect, const QStringList &lines, const QFont &font,
    const QColor &ink, Qt::LayoutDirection direction)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(ink);
    painter.setLayoutDirection(direction);
    const int spacing = QFontMetrics(font).lineSpacing();
    // visualAlignment() marks its result as absolute, so drawText() does not mirror it a second
    // time for right-to-left text.
    const int flags = int(QStyle::visualAlignment(direction, Qt::AlignLeading) | Qt::AlignTop);
    for (qsizetype at = 0; at < lines.size(); ++at)
        painter.drawText(
            QRect(rect.left(), rect.top() + int(at) * spacing, rect.width(), spacing), flags, lines.at(at));
    painter.restore();
}

void drawWrapped(QPainter &painter, const QRect &rect, const QString &text, const QFont &font,
    const QColor &ink, Qt::LayoutDirection direction, bool elideMiddle)
{
    painter.save();
    painter.setClipRect(rect);
    painter.setFont(font);
    painter.setPen(ink);
    painter.setLayoutDirection(direction);
    const QFontMetrics metrics(font);
    const int lines = std::max(1, rect.height() / std::max(1, metrics.lineSpacing()));
    QString shown = text;
    // Cutting in the middle keeps the end of a file name, with its extension. The lines count as
    // one strip: two lines of 186 give 372, less one average character. Wrapping can waste room at
    // line ends; the clip then cuts what still runs over.
    if (elideMiddle && metrics.horizontalAdvance(text) > rect.width() * lines)
        shown = metrics.elidedText(text, Qt::ElideMiddle, rect.width() * lines - metrics.averageCharWidth());
    painter.drawText(rect,
        int(QStyle::visualAlignment(direction, Qt::AlignLeading) | Qt::AlignTop | Qt::TextWordWrap
            | Qt::TextWrapAnywhere),
        shown);
    painter.restore();
}

void drawSpinner(QPainter &painter, const QRect &box, const QColor &ink, int step)
{
    const int side = 18;
    // center() names a whole pixel, and the added half aims at its middle: in a 60 by 40 box at
    // the origin the spinner covers 20.5 to 38.5 across.
    Spinner::paint(painter,
        QRectF(box.center().x() - side / 2.0 + 0.5, box.center().y() - side / 2.0 + 0.5, side, side), ink,
        step);
}

void drawSymbol(QPainter &painter, const QRect &rect, const QString &name, const QColor &ink,
    Qt::LayoutDirection direction)
{
    Symbols::paint(painter, QRectF(rect), name, ink, direction);
}

QRect centred(const QRect &box, int side)
{
    // The added 1 evens out center(), which rounds down for even sides: 16 in a box of 32 covers 8
    // to 23, with 8 free on both sides.
    return {box.center().x() - side / 2 + 1, box.center().y() - side / 2 + 1, side, side};
}

QSize fitted(QSize size, int width)
{
    // A picture of 340 by 360 at width 170 becomes 170 by 180. The division rounds down, so a very
    // flat picture is held at a height of 1 and does not vanish.
    if (size.width() > width && size.width() > 0)
        size = QSize(width, std::max(1, size.height() * width / size.width()));
    return size;
}

QString openImageText()
{
    return L::t(u"פתיחת תמונה"_s, u"Open image"_s, u"Открыть изображение"_s);
}

QString loadingText()
{
    return L::t(u"טוען…"_s, u"Loading…"_s, u"Загрузка…"_s);
}

QString retryLabel(const RemoteImage &remote)
{
    return remote.retryText();
}

QSize size(const RemoteImage &remote, int width, Voice voice)
{
    switch (remote.state()) {
    case RemoteImage::State::Image:
        return fitted(remote.shownSize(), width);
    case RemoteImage::State::Failed:
        // 16 for the symbol, 6 for the gap and 8 to spare after the text. paint() starts the text
        // at the same 22, so it is elided only when the width caps this sum.
        return {std::min(width, 16 + 6 + advance(TextStyle::caption(), retryLabel(remote)) + 8), controlSide};
    case RemoteImage::State::Waiting:
        return {60, 40};
    case RemoteImage::State::File:
        break;
    }
    const int chip = std::min(width, chipWidth);
    return {chip, chipHeight(remote, chip, voice)};
}

Voice voiceOf(const RemoteImage &remote)
{
    if (remote.state() != RemoteImage::State::File || !remote.isAudio())
        return Voice::None;
    return VoiceControl::showsBar(remote.voiceMessage(), remote.scope()) ? Voice::Bar : Voice::Control;
}

Parts parts(const QRect &box, const RemoteImage &remote, Voice voice)
{
    const QSize below = voiceSize(remote, box.width(), voice);
    if (below.isEmpty())
        return chipParts(box, remote.name(), false);
    const int row = firstRowHeight(remote.name(), box.width());
    // The first row is laid out in a rectangle of its own, so that icon, name and button are
    // centred in it and not in the whole chip. Its bottom padding overlaps the voice part: the
    // opening area would reach row + 19 below the top, while the control starts at row + 18.
    Parts out
        = chipParts(QRect(box.left(), box.top(), box.width(), 2 * chipPadding + row), remote.name(), false);
    out.voice = QRect(
        box.left() + chipPadding, box.top() + chipPadding + row + voiceGap, below.width(), below.height());
    // The opening area ends where the control below begins: a tap lands on one or the other.
    out.open.setBottom(out.voice.top() - 1);
    return out;
}

void paint(QPainter &painter, const QRect &box, const RemoteImage &remote, Voice voice, int spinStep)
{
    const Skin &skin = Skins::current();
    switch (remote.state()) {
    case RemoteImage::State::Image: {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(box), 10, 10);
        painter.save();
        // Intersecting keeps a clip the caller has already set; replacing it would let the picture
        // paint outside that area.
        painter.setClipPath(shape, Qt::IntersectClip);
        painter.drawImage(QRectF(box), remote.picture());
        painter.restore();
        break;
    }
    case RemoteImage::State::Waiting:
        drawSpinner(painter, box, colour(skin.faint), spinStep);
        break;
    case RemoteImage::State::Failed:
        drawSymbol(painter, QRect(box.left(), box.center().y() - 8, 16, 16), u"arrow.clockwise"_s,
            colour(skin.accent));
        painter.setFont(TextStyle::caption());
        painter.setPen(colour(skin.accent));
        painter.drawText(box.adjusted(22, 0, 0, 0), int(Qt::AlignLeft | Qt::AlignVCenter),
            QFontMetrics(TextStyle::caption())
                .elidedText(retryLabel(remote), Qt::ElideMiddle, box.width() - 22));
        break;
    case RemoteImage::State::File: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour(skin.accent.opacity(0.06)));
        painter.drawRoundedRect(QRectF(box), 12, 12);
        const Parts chip = parts(box, remote, voice);
        drawSymbol(painter, chip.icon, remote.isAudio() ? u"waveform"_s : u"doc.fill"_s, colour(skin.accent));
        drawWrapped(
            painter, chip.name, remote.name(), nameFont(), colour(skin.text), leanOf(remote.name()), true);
        drawWrapped(
            painter, chip.detail, remote.detail(), TextStyle::caption2(), colour(skin.dim), Qt::LeftToRight);
        drawSymbol(painter, centred(chip.save, 16), u"square.and.arrow.up"_s, colour(skin.accent));
        if (voice == Voice::Control)
            VoiceControl::paint(painter, chip.voice, remote.voiceMessage());
        break;
    }
    }
}

} // namespace RemoteImageLook
