#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

// The small inline title over a page, on the skin's shell colour, with room at its trailing end
// for a control of the page.
class TitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit TitleBar(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QLabel *titleLabel() const { return m_title; }
    // Placed at the trailing end.
    void addTrailing(QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QHBoxLayout *m_trailing;
};
