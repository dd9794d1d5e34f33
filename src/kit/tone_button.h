#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QString>

#include <functional>

#include "kit/tone.h"

class QPainter;

// A rounded button in one tone of the look: filled with it when prominent, else tinted with it;
// an optional symbol leads its text (on the right in a right-to-left layout). Keyboard focus
// draws a ring; a disabled button fades.
class ToneButton : public QAbstractButton
{
public:
    struct Look
    {
        QString symbol; // none when empty
        bool prominent = false;
        std::function<Tone()> tone;
        QFont font;
        int height = 30;
        int pad = 12;
    };

    explicit ToneButton(Look look, QWidget *parent = nullptr);

    // The colours of its face and of its text and symbol now.
    QColor face() const;
    QColor ink() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    const Look &look() const { return m_look; }
    // The face in the button's state (lighter under the pointer when prominent, darker while
    // pressed) with corners of `radius`, and the keyboard's focus ring inside it; a disabled
    // button leaves `painter` faded for whatever is drawn on the face after it.
    void paintFace(QPainter &painter, double radius) const;

private:
    int symbolRoom() const;

    Look m_look;
    bool m_keyboardFocus = false;
};
