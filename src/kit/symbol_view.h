#pragma once

#include <QWidget>

#include <functional>

#include "kit/tone.h"

// One symbol of the table, drawn square in a tone resolved while it paints.
class SymbolView : public QWidget
{
    Q_OBJECT
public:
    SymbolView(const QString &name, int size, std::function<Tone()> tone, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    void setName(const QString &name);
    void setTone(std::function<Tone()> tone);
    // The colour the symbol is drawn in now.
    QColor color() const;

    QSize sizeHint() const override { return {m_size, m_size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    int m_size;
    std::function<Tone()> m_tone;
};
