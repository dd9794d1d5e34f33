#pragma once

#include <QLayout>
#include <QList>

// Places its items left to right at their size hints and wraps them onto further lines, like
// words in a paragraph; `spacing()` apart on a line and between lines. Every line starts at the
// left edge whatever the direction, an item is never shrunk, and one wider than the line stands
// alone and overflows to the right.
class Flow : public QLayout
{
public:
    // The line width measured against when nobody offers one.
    static constexpr int openWidth = 320;

    explicit Flow(int spacing, QWidget *parent = nullptr);
    ~Flow() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // The height of the lines wrapped at `lineWidth`.
    int measure(int lineWidth) const;

    QList<QLayoutItem *> m_items;
};
