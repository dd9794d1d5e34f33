#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

#include "kit/tone.h"

// A spinning activity indicator in a tone resolved as it paints; it turns only while shown.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    Spinner(int size, std::function<Tone()> tone, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {m_size, m_size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    int m_step = 0;
    std::function<Tone()> m_tone;
    QTimer m_turn;
};

// What the window shows while start-up decides who is signed in: the logo, a spinner and the
// product name.
class SplashView : public QWidget
{
    Q_OBJECT
public:
    explicit SplashView(QWidget *parent = nullptr);
};
