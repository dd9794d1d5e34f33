#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// A view laid over the whole of a window (an image or a file shown large): it follows the window's
// size, keeps Tab among its own controls so that nothing covered beneath takes the focus, closes on
// Escape before any shortcut of the window, and gives the focus back where it was when it closes.
class WindowOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit WindowOverlay(QWidget *window);

    // Closes it once: hidden, the focus returned, closed() emitted, then deleted.
    void dismiss();
    // The close button's name, in the interface language.
    static QString closeText();

Q_SIGNALS:
    void closed();

protected:
    // The controls Tab goes round, in order.
    virtual QList<QWidget *> focusOrder() const = 0;
    // What takes the focus when the overlay appears.
    virtual QWidget *initialFocus() { return this; }

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focusBefore;
    bool m_dismissed = false;
};
