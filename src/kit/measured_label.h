#pragma once

#include <QHash>
#include <QLabel>

// A QLabel that measures its height for a width once, and its size hints once: the page's layouts
// ask again and again while they settle (a card asks its whole column for its hint), and wrapping
// a text anew each time is the costly part. What it remembers is dropped when its text, font,
// contents margins, style or any setting that moves the lines changes. A text set through the
// constructor or setShownText is cut to `shownMost` characters first, and one set through
// QLabel::setText before the label first measures or paints it: a label is not where a text of
// megabytes is read, so text() holds what shows.
class MeasuredLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MeasuredLabel(QWidget *parent = nullptr);
    explicit MeasuredLabel(const QString &text, QWidget *parent = nullptr);

    // What a label in a page shows of a text at most; a longer one ends in an ellipsis.
    static constexpr qsizetype shownMost = 4000;
    // setText with the text cut to `most` characters (one line: MeasureCut::oneLine).
    void setShownText(const QString &text, qsizetype most = shownMost);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Cuts a text longer than it may show that QLabel::setText, which a label cannot catch as it
    // is set, let through.
    void keepShown() const;
    // What the lines depend on besides the font and margins (their changes arrive as events): the
    // label's own setters are not virtual, so these are compared at each question.
    struct Wrapping
    {
        QString text;
        int margin = 0;
        int indent = -1;
        bool wordWrap = false;
        Qt::TextFormat format = Qt::AutoText;
        Qt::Alignment alignment;
        Qt::TextInteractionFlags interaction;
    };
    bool sameWrapping() const;
    // Drops what was measured for another text or setting; true when it did.
    bool forgetIfChanged() const;

    mutable QString m_cut; // the last text cut here, shown as it is
    mutable Wrapping m_wrapping;
    mutable QHash<int, int> m_heights;
    mutable QSize m_hint;
    mutable QSize m_minimumHint;
};
