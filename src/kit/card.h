#pragma once

#include <QWidget>

class QVBoxLayout;
class SoftShadow;

// The framed section that pages stack their content in: the skin's panel with a thin border,
// and a faint shadow by day only. It is as tall as its content laid out at its width, however
// many lines its texts wrap to.
class Card : public QWidget
{
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr);

    // The card's content: one column, 10 apart, starting at the leading edge.
    QVBoxLayout *content() const { return m_content; }
    void add(QWidget *widget);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();

    QVBoxLayout *m_content;
    SoftShadow *m_shadow;
};
