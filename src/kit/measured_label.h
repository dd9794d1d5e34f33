#pragma once

#include <QHash>
#include <QLabel>

// A QLabel that measures its height for a width once: the page's layouts ask again and again at
// the same width while they settle, and wrapping a text anew each time is the costly part. What
// it remembers is dropped when its text, font, contents margins, style or any setting that moves
// the lines changes.
class MeasuredLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MeasuredLabel(QWidget *parent = nullptr);
    explicit MeasuredLabel(const QString &text, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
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

    mutable Wrapping m_wrapping;
    mutable QHash<int, int> m_heights;
};
