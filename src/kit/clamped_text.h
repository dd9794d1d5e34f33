#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "kit/skin.h"

// Plain text wrapped to at most a number of lines, aligned to the leading edge of the widget's
// layout direction. When it needs more lines it first shrinks, down to a share of its size (none
// unless set), and then the last line is cut short with an ellipsis.
class ClampedText : public QWidget
{
    Q_OBJECT
public:
    ClampedText(const QFont &font, Tone Skin::*tone, int lines, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // Draws in `tone` whatever the skin (text over a picture).
    void setFixedTone(const Tone &tone);
    // The colour the text is drawn in now.
    QColor color() const;
    // The smallest share of the font's size the text may shrink to, 1 for none.
    void setShrinkLimit(qreal share);
    // Each line centred across the width instead of at the leading edge.
    void setCentred(bool centred);
    // The text reads in its own direction (what someone said, in whatever language) while it
    // stays at the widget's leading edge; otherwise it reads in the widget's direction.
    void setOwnDirection(bool own);
    // The direction the text is laid out and drawn in: its own lean (Bidi::direction) when it
    // reads in its own direction, else the widget's.
    Qt::LayoutDirection textDirection() const;

    // The font the text is drawn in at `width`: the largest size from full down to the limit at
    // which it takes at most the allowed lines.
    QFont fittedFont(int width) const;
    // The lines as shown at `width`.
    QStringList shownLines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The part of the text that can show in `font` at `width`: a text of megabytes is laid out
    // as its beginning.
    QString laid(const QFont &font, int width) const;
    QList<std::pair<int, int>> spans(const QString &laid, const QFont &font, int width) const;
    QStringList shown(const QFont &font, int width) const;

    QFont m_font;
    QString m_text;
    Tone Skin::*m_tone;
    std::optional<Tone> m_fixedTone;
    int m_lines;
    qreal m_shrinkLimit = 1.0;
    bool m_centred = false;
    bool m_ownDirection = false;
    // The text's own lean, read once per text from what can show: a text of megabytes is not
    // read again on every measure and paint.
    Qt::LayoutDirection m_lean = Qt::LeftToRight;
    mutable QHash<int, QFont> m_fits;
    // The lines shown at a width, broken once: layouts ask for heights and paints draw again and
    // again at the same few widths.
    mutable QHash<int, QStringList> m_shown;
    // The size hint, worked out once per text.
    mutable std::optional<QSize> m_hint;
    void forget();
};
