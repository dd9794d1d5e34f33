#pragma once

#include <QAbstractButton>

#include <functional>

#include "kit/tone.h"

// A button that is only a symbol: drawn `size` pixels wide in the middle of its frame (44 × 44
// unless told otherwise), in a tone resolved as it paints; faded while disabled. Screen readers
// hear its accessible name.
class SymbolButton : public QAbstractButton
{
    Q_OBJECT
public:
    SymbolButton(const QString &name, int size, std::function<Tone()> tone, QWidget *parent = nullptr);

    void setSymbol(const QString &name, std::function<Tone()> tone);
    const QString &symbol() const { return m_name; }
    void setFrame(QSize frame);

    QSize sizeHint() const override { return m_frame; }
    QSize minimumSizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QString m_name;
    int m_size;
    std::function<Tone()> m_tone;
    QSize m_frame {44, 44};
    bool m_keyboardFocus = false;
};
