#pragma once

#include <QWidget>

// What the window shows while start-up decides who is signed in: the logo, a spinner and the
// product name.
class SplashView : public QWidget
{
    Q_OBJECT
public:
    explicit SplashView(QWidget *parent = nullptr);
};
