#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>

#include "kit/ink.h"
#include "kit/tone.h"

// Whether some pixel of the widget is drawn in `tone`. The grab of a widget that paints no
// background of its own is clear around what it draws, so a half-covered edge pixel keeps the
// colour and only its opacity drops.
inline bool drawsIn(QWidget &widget, const Tone &tone)
{
    const QImage image = widget.grab().toImage();
    const QColor want = tone.resolve();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            if (seen.alpha() < 64)
                continue;
            const int distance = std::abs(seen.red() - want.red()) + std::abs(seen.green() - want.green())
                + std::abs(seen.blue() - want.blue());
            if (distance < 24)
                return true;
        }
    }
    return false;
}

// The share of a bar's length painted green, read from its pixels along the middle.
inline double greenShare(QWidget &bar)
{
    const QImage image = bar.grab().toImage();
    const QColor green = Ink::green().resolve();
    const int y = image.height() / 2;
    int filled = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor seen = image.pixelColor(x, y);
        const int distance = std::abs(seen.red() - green.red()) + std::abs(seen.green() - green.green())
            + std::abs(seen.blue() - green.blue());
        if (distance < 60)
            ++filled;
    }
    return image.width() ? double(filled) / image.width() : 0;
}
