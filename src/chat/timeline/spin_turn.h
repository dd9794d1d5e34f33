#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The clock of a spinner drawn inside a painted control or a delegate with Spinner::paint: its
// step moves on at the kit spinner's pace only while the control wants it, the view is shown and
// motion is not reduced, so a hidden row or a still screen costs no repaints.
class SpinTurn final : public QObject
{
    Q_OBJECT
public:
    // `view`'s showing and hiding start and stop the turning; each step repaints it, or calls
    // `onStep` in its place.
    explicit SpinTurn(QWidget *view, std::function<void()> onStep = {});

    // Whether something the view draws is busy now.
    void setWanted(bool wanted);
    bool wanted() const { return m_wanted; }
    bool isTurning() const { return m_timer.isActive(); }
    // What Spinner::paint draws now.
    int step() const { return m_step; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void follow();

    QPointer<QWidget> m_view;
    std::function<void()> m_onStep;
    QBasicTimer m_timer;
    int m_step = 0;
    bool m_wanted = false;
};
