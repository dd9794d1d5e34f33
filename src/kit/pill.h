#pragma once

#include <QWidget>

#include <functional>

#include "kit/tone.h"

// A small capsule label for a status or a short tag, in one signal colour. A long text first
// shrinks to three quarters of its size, then is cut at its end; it never wraps.
class Pill : public QWidget
{
    Q_OBJECT
public:
    Pill(const QString &text, const Tone &tone, QWidget *parent = nullptr);
    // A server status word: its translation, in the colour of the word as sent.
    static Pill *status(const QString &word, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    void setTone(const Tone &tone);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Pill(const QString &text, std::function<Tone()> tone, QWidget *parent);

    QString m_text;
    QString m_shown; // its beginning: a pill shows one short line, and measures only that
    std::function<Tone()> m_tone;
};
