#pragma once

#include <QAbstractButton>
#include <QString>

// A chip shaped as a capsule: in the accent while checked, faintly frosted otherwise. From the
// leading edge it shows a symbol or an icon text, a title, and a trailing note (a count) drawn
// fainter. Its checked state is its owner's to set; a click only asks for it.
class CapsuleChip : public QAbstractButton
{
    Q_OBJECT
public:
    struct Look
    {
        QString symbol; // a symbol name; empty for none
        QString icon; // an icon given as text, when there is no symbol; may be empty
        QString title;
        QString trailing; // drawn at 65 % opacity; empty for none
        bool operator==(const Look &) const = default;
    };

    // `spacing`: between the chip's parts.
    CapsuleChip(Look look, int spacing, QWidget *parent = nullptr);

    const Look &look() const { return m_look; }
    // The colour of the chip's text and symbol now.
    QColor ink() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int padX = 14;
    static constexpr int padY = 9;

protected:
    void nextCheckState() override { }
    void paintEvent(QPaintEvent *event) override;

private:
    int symbolSize() const;
    int leadWidth() const;

    Look m_look;
    int m_spacing;
};
