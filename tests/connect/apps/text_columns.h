#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QLabel>

#include <algorithm>
#include <cstdlib>
#include <utility>

// The columns of a label's grab that its text is drawn in, as [first, last]: the pixels nearer the
// text colour than the ground, which is what most of the grab shows.
inline std::pair<int, int> textColumns(QLabel &label)
{
    const QImage image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    const QColor ground(
        std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](const auto &a, const auto &b) {
            return a.second < b.second;
        })->first);
    const QColor ink = label.palette().color(QPalette::WindowText);
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor seen = image.pixelColor(x, y);
            if (distance(seen, ink) < distance(seen, ground)) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}
