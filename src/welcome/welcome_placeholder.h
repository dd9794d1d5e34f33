#pragma once

#include <QWidget>

// Stands where the welcome chapters go until they are built: the product's name, a line that
// the tour is not available yet and the way on to the sign-in page.
class WelcomePlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomePlaceholder(QWidget *parent = nullptr);

Q_SIGNALS:
    // `qv.onboarded` is now set.
    void onboarded();

protected:
    void paintEvent(QPaintEvent *event) override;
};
