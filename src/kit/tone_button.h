#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QString>

#include <functional>

#include "kit/tone.h"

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

private:
    int symbolRoom() const;

    Look m_look;
    bool m_keyboardFocus = false;
};
