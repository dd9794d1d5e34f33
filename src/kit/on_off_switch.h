#pragma once

#include <QAbstractButton>

#include <optional>

#include "kit/tone.h"

// A painted on/off switch: an accent track (or the tint it is given) with the knob at the trailing
// end when on, a faint track with the knob at the leading end when off. What it shows changes only through
// `setOn`, never by a click: a click (or Space) asks for the other state through `turned`, and
// the owner sets the state once the service has agreed. While busy it refuses input and looks
// disabled, but keeps the keyboard's focus. Screen readers hear its accessible name and its
// checked state.
class OnOffSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    // `id` becomes the object name and the accessible name.
    explicit OnOffSwitch(const QString &id, QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return isChecked(); }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The track's colour when on, in place of the skin's accent.
    void setTint(const Tone &tint);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void turned(bool wanted);

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::optional<Tone> m_tint;
    bool m_busy = false;
    bool m_keyboardFocus = false;
};
