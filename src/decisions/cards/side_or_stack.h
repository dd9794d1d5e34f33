#pragma once

#include <QWidget>

class QBoxLayout;

// Two parts side by side when the row is wide enough for both at their natural widths (with at
// least `gap` between them), otherwise one above the other. The choice follows the row's width.
class SideOrStack : public QWidget
{
    Q_OBJECT
public:
    struct Spacing
    {
        int side; // between the parts side by side, besides the gap
        int gap; // the least free room between them side by side
        int stacked; // between the parts stacked
        Qt::Alignment sideAlign; // how the parts sit in the row side by side
        bool split = false; // side by side, the parts share the width rather than keep to the ends
    };

    SideOrStack(QWidget *first, QWidget *second, Spacing spacing, QWidget *parent = nullptr);

    bool stacked() const;
    // The width the two need side by side.
    int sideBySideWidth() const;

    // The widest line a part holds, unwrapped.
    static int naturalWidth(const QWidget *widget);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);

    QWidget *m_first;
    QWidget *m_second;
    Spacing m_spacing;
    QBoxLayout *m_layout;
};
