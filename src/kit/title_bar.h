#pragma once

#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;

// The small inline title over a page, on the skin's shell colour, with room at either end for
// controls of the page.
class TitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit TitleBar(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QLabel *titleLabel() const { return m_title; }
    // Takes the title's place in the middle (a title that opens something); the title label hides.
    void setCenter(QWidget *widget);
    // Placed at the leading end, after those added before.
    void addLeading(QWidget *widget);
    // Placed at the trailing end.
    void addTrailing(QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QGridLayout *m_grid;
    QHBoxLayout *m_leading;
    QHBoxLayout *m_trailing;
};
