#pragma once

#include <functional>

#include "kit/window_overlay.h"

class QPushButton;

// Stands over the whole window where the plans go, until they are shown in the app: their
// title, a line that they are not here yet, and the way on, which is the sign-in page while
// nobody is signed in, or back.
class PlansCover : public WindowOverlay
{
    Q_OBJECT
public:
    // `onSignIn` is offered while signed out; a signed-in user gets a close button instead.
    PlansCover(QWidget *window, std::function<void()> onSignIn);

protected:
    QList<QWidget *> focusOrder() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_button;
};
