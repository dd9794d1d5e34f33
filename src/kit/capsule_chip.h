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
    // Shows `look` in place: a row that changes a count or a title keeps its chips, and the row is
    // laid out again only when the chip's size changed.
    void setLook(Look look);
    // The colour of the chip's text and symbol now.
    QColor ink() const;

    // Measured once per look and font: a row asks each chip again at every layout.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Titles longer than this are shown cut, and only what is shown is measured.
    static constexpr qsizetype titleMost = 60;

    static constexpr int padX = 14;
    static constexpr int padY = 9;

protected:
    void nextCheckState() override { }
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int symbolSize() const;
    int leadWidth() const;
    QSize measure() const;

    Look m_look;
    QString m_title; // the title as shown
    int m_spacing;
    mutable QSize m_hint;
};
