#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QTextLayout>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "core/markup.h"
#include "kit/link_view.h"
#include "kit/tone.h"

// One styled text (the runs of an inline step): wrapped to as many lines as it needs, aligned to
// the leading edge of the widget's layout direction (the page's, unless the caller sets its own),
// with extra space between lines, optionally struck through, links in the skin's accent handed to
// openAddress when clicked. The text runs in the direction its words lean to once leanLike has
// been told so, else in the layout direction. Its height follows its width, and a width it was
// measured at is not measured again.
class StyledLabel : public LinkView
{
    Q_OBJECT
public:
    explicit StyledLabel(QWidget *parent = nullptr);
    StyledLabel(Markup::Styled text, QFont font, QWidget *parent = nullptr);
    ~StyledLabel() override;

    const Markup::Styled &text() const { return m_text; }
    void setText(Markup::Styled text);
    // Runs the text in the direction its own words lean to (none: the layout direction); the
    // lines stay aligned to the layout direction's leading edge.
    void leanLike(const QString &text);
    Qt::LayoutDirection textDirection() const { return m_textDirection.value_or(layoutDirection()); }
    void setTextFont(const QFont &font);
    // The colour of the text, read at every paint; the skin's text colour unless set.
    void setTone(std::function<QColor()> tone);
    // A tone resolved against the label as it paints, so it takes night tones in a night area.
    void setTone(std::function<Tone()> tone);
    // Points added between lines.
    void setLineSpacing(qreal spacing);
    // No taller than this many lines: the rest is cut off at the bottom edge.
    void setMaximumLines(int lines);
    // A line through every line of the text in this colour; none when unset.
    void setStrike(std::function<std::optional<QColor>()> strike);

    QUrl linkAt(const QPointF &point) const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool scrollAt(QPointF point, qreal dx) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Laid;
    const Laid &laid(int width) const;
    int naturalWidth() const;
    // The size hint's height at its width: laid out for a short text, counted for a long one.
    int hintHeight(int width) const;
    void changed();
    // The part of the text that can show at `width`: all of it, or its beginning (a text of
    // megabytes is not shaped to show three lines of it), with the formats of its first `shown`
    // characters.
    QString shownText(int width) const;
    QList<QTextLayout::FormatRange> shownFormats(const QColor &link, qsizetype shown) const;

    Markup::Styled m_text;
    std::optional<Qt::LayoutDirection> m_textDirection;
    QFont m_font;
    qreal m_spacing = 0;
    int m_maximumLines = 0; // 0: as many as the text needs
    std::function<QColor()> m_tone;
    std::function<std::optional<QColor>()> m_strike;
    mutable std::unique_ptr<Laid> m_laid;
    mutable QHash<int, int> m_heights; // heights at a few other widths
    mutable std::optional<int> m_naturalWidth; // of the size hint, once measured
};
