#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "kit/tone.h"

class QLabel;
class Spinner;
class SymbolView;

// The small views of the enrolment sheet.
namespace AddMachineParts {

// A box of radius 12 in a fill tone, with a 1-pixel border inside its shape when `border` is set.
class Box : public QWidget
{
public:
    Box(std::function<Tone()> fill, std::function<Tone()> border, QWidget *parent = nullptr);
    void setTones(std::function<Tone()> fill, std::function<Tone()> border);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<Tone()> m_fill;
    std::function<Tone()> m_border;
};

// The three steps side by side: a bar each, accent up to the current step, and its label.
class StepHeader : public QWidget
{
public:
    explicit StepHeader(QWidget *parent = nullptr);
    // 0 for the first step.
    void setCurrent(int step);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();

    QList<QWidget *> m_bars;
    QList<QLabel *> m_labels;
    int m_current = -1;
};

// A step's main button: the full width, at least 46 high, its title in the shell colour on the
// accent, faded while disabled, with a spinner before the title while busy.
class PrimaryButton : public QAbstractButton
{
public:
    PrimaryButton(const QString &id, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    void setBusy(bool busy);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLabel *m_title;
    Spinner *m_spinner;
};

// A button drawn as a box holding a symbol and a text, either above one another (the platform
// picker) or side by side (Copy, Send).
class BoxButton : public QAbstractButton
{
public:
    enum class Arrangement { Stacked, Inline };
    BoxButton(Arrangement arrangement, int minimumHeight, QWidget *parent = nullptr);
    // The look: the tone of symbol and text, the fill and the border (none when empty).
    void setLook(const QString &symbol, const QString &text, std::function<Tone()> ink,
        std::function<Tone()> fill, std::function<Tone()> border);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Arrangement m_arrangement;
    int m_minimumHeight;
    QString m_symbol;
    std::function<Tone()> m_ink;
    std::function<Tone()> m_fill;
    std::function<Tone()> m_border;
};

// A symbol before a wrapping text, their first lines level; returns the row and its label.
QWidget *symbolLine(const QString &symbol, const QString &text, const QFont &font, std::function<Tone()> tone,
    QLabel **label = nullptr, QWidget *parent = nullptr);

} // namespace AddMachineParts
