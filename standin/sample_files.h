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
// For PNGs put together by hand: a big-endian 32-bit number, and one chunk with its length and CRC.
void appendBig32(QByteArray &out, quint32 value);
// For other files put together by hand (WAV, Ogg): a little-endian number of `size` bytes.
void appendLittle(QByteArray &out, quint64 value, int size);
void pngChunk(QByteArray &out, const char *type, const QByteArray &data);
// One A4 page in Helvetica; `content` is the page's text operators ("BT … ET").
QByteArray pdf(const QByteArray &content);
// A silent AVI of uncompressed frames, `frames` of them at `fps`.
QByteArray avi(
    int width, int height, int frames, int fps, const std::function<Rgb(int frame, int x, int y)> &pixel);

} // namespace standin::SampleFiles
