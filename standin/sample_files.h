#pragma once

#include <QByteArray>
#include <QList>

#include <array>
#include <functional>

// Real bytes of small files for the stand-in's downloads, written without Qt Gui: an RGB PNG from
// a pixel function, and a one-page PDF from its content stream.
namespace standin::SampleFiles {

using Rgb = std::array<quint8, 3>;

QByteArray png(int width, int height, const std::function<Rgb(int x, int y)> &pixel);
// One A4 page in Helvetica; `content` is the page's text operators ("BT … ET").
QByteArray pdf(const QByteArray &content);

} // namespace standin::SampleFiles
