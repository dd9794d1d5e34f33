#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

// Remembers the measured size of a text for the whole process. Chat content is laid out again
// and again while lists scroll and bubbles appear; a text measured once at a width answers later
// questions at that width from the table. Thread-safe; the lock is held only around lookups and
// stores, never while a text is measured.
class TextSizeMemo
{
public:
    // `block` is the position of the measured part within `text`; the font stands for every
    // setting that changes the text's size (family, size, weight, style).
    TextSizeMemo(QString text, int block, const QFont &font, std::optional<int> lineLimit);

    // The same text, font and line limit for another block of the text (the text is not hashed
    // again).
    TextSizeMemo forBlock(int block) const;

    // The size under a proposal; an absent width or height asks for the ideal size in that
    // dimension. `measure` runs, outside the lock, only when the table does not know the answer.
    QSizeF sizeThatFits(std::optional<qreal> width, std::optional<qreal> height,
        const std::function<QSizeF()> &measure) const;

    // Past this many entries the next store empties the table first.
    static constexpr qsizetype limit = 4000;
    static qsizetype entries();
    static void forgetAll();

private:
    QString m_text;
    size_t m_textHash = 0; // the text is long and the key is asked for often: hash it once
    int m_block = 0;
    QString m_font;
    std::optional<int> m_lineLimit;
};
