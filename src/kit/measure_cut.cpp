#include "kit/measure_cut.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "core/bidi.h"
#include "core/graphemes.h"

using namespace Qt::StringLiterals;

namespace MeasureCut {

namespace {

// Glyphs no wider than any other in the fonts we draw with, in the scripts the app is written in.
const QString narrowGlyphs = u" .,:;'!|ijlftIr\u05F3\u05D5\u05D9"_s;

constexpr char16_t firstStrongIsolate = 0x2068;

qreal narrowest(const QFont &font)
{
    const QFontMetricsF metrics(font);
    qreal least = metrics.averageCharWidth();
    for (const QChar glyph : narrowGlyphs) {
        const qreal advance = metrics.horizontalAdvance(glyph);
        if (advance > 0)
            least = std::min(least, advance);
    }
    return std::max<qreal>(least, 1);
}

} // namespace

QString head(const QString &text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    QString out = Graphemes::shortened(text, most);
    // An isolate opened before the cut and closed after it would reach past the ellipsis to the
    // end of the paragraph; closing it keeps what follows the text in its own direction.
    int open = 0;
    for (const QChar c : QStringView(out)) {
        const char16_t u = c.unicode();
        if (u == Bidi::leftToRightIsolate || u == Bidi::rightToLeftIsolate || u == firstStrongIsolate)
            ++open;
        else if (u == Bidi::popIsolate && open > 0)
            --open;
    }
    out += QString(open, QChar(Bidi::popIsolate));
    return out;
}

qsizetype fitting(const QFont &font, qreal width, int lines)
{
    if (lines <= 0)
        return tallest;
    const qsizetype perLine = qsizetype(std::ceil(std::max<qreal>(width, 1) / narrowest(font))) + 1;
    return std::min(2 * perLine * lines, tallest);
}

QString shown(const QString &text, const QFont &font, qreal width, int lines)
{
    // A text shorter than any line holds needs no font to tell.
    if (text.size() <= lines)
        return text;
    return head(text, fitting(font, width, lines));
}

bool fitsOneLine(const QString &text, const QFont &font, int width)
{
    // More characters than a line can hold never fit on it, however narrow they are.
    if (text.size() > fitting(font, width, 1))
        return false;
    return QFontMetrics(font).horizontalAdvance(text) <= width;
}

int oneLineWidth(const QString &text, const QFont &font, int widest)
{
    if (text.size() > fitting(font, widest, 1))
        return widest;
    return std::min(QFontMetrics(font).horizontalAdvance(text), widest);
}

int hintWidth(const QString &text, const QFont &font, int columns)
{
    return oneLineWidth(text, font, columns * QFontMetrics(font).averageCharWidth());
}

qsizetype guessedLines(QStringView text, qreal average, qreal width, qsizetype most)
{
    const qreal perLine = std::max<qreal>(1, std::floor(width / std::max<qreal>(1, average)));
    text = text.first(std::min(text.size(), most));
    qsizetype lines = 0;
    for (qsizetype from = 0; from <= text.size();) {
        qsizetype end = text.indexOf(u'\n', from);
        if (end < 0)
            end = text.size();
        lines += std::max<qsizetype>(1, qsizetype(std::ceil(qreal(end - from) / perLine)));
        from = end + 1;
    }
    return lines;
}

} // namespace MeasureCut
