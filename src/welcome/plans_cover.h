#pragma once

#include <functional>

#include "kit/window_overlay.h"

class PlansView;
class QPushButton;

// The plans page over the whole window, under its bar: the title, and "Close" while someone is
// signed in (a visitor leaves by "I already have an account" instead).
class PlansCover : public WindowOverlay
{
    Q_OBJECT
public:
    // `onSignIn` runs after the cover has closed, when a visitor presses "I already have an account".
    PlansCover(QWidget *window, std::function<void()> onSignIn);

    PlansView *page() const { return m_page; }

protected:
    QList<QWidget *> focusOrder() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void renderBar();

    QPushButton *m_close;
    PlansView *m_page;
};
