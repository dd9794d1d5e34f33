#pragma once

#include <QAbstractButton>

// A row of the console that opens a page: its own layout on the shell colour at half strength,
// the whole rectangle taking taps, with no button chrome.
class RowButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit RowButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
