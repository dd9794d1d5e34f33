/*
 * Builds PNG, PDF and AVI files in memory. PNG and AVI are nested chunks that start with their
 * length, so inner parts are finished first and then wrapped: big-endian with a checksum for PNG,
 * little-endian and padded to even length for AVI. The PDF instead notes where each object starts
 * and lists those offsets at its end. The pixel functions are called once a pixel, from the top
 * row down for PNG and from the bottom row up for AVI.
 */
#include "standin/sample_files.h"

#include <QtEndian>

namespace standin::SampleFiles {

namespace {

// CRC-32 as PNG and zlib use it (reflected, polynomial 0xEDB88320).
quint32 pngCrc(const QByteArray &bytes)
{
    // Built once, on the first call: entry n is the result of shifting the byte n through the
    // polynomial eight times.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> out {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            out[n] = c;
        }
        return out;
    }();
    // Starting from all ones and inverting at the end is part of the format; empty input gives 0.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

} // namespace

void appendBig32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    // The length is given because the bytes may hold zeros: 1 is stored as 00 00 00 01.
    out.append(bytes, 4);
}

// 0x1234 with a size of 2 gives 34 12. Higher bytes that do not fit are cut off, and `size` may be
// 8 at most, the width of the value.
void appendLittle(QByteArray &out, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The length counts the data alone, while the checksum covers the type as well. `type` must be
// four letters ending in a null.
void pngChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    appendBig32(out, quint32(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    out += typed;
    appendBig32(out, pngCrc(typed));
}

QByteArray png(int width, int height, const std::function<Rgb(int x, int y)> &pixel)
{
    QByteArray pixels;
    // Each row is one filter byte and three bytes a pixel, so a 2 by 2 picture takes (2 * 3 + 1) *
    // 2 = 14 bytes.
    pixels.reserve((width * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        pixels.append('\0'); // no filter
        for (int x = 0; x < width; ++x) {
            const Rgb rgb = pixel(x, y);
            pixels.append(char(rgb[0]));
            pixels.append(char(rgb[1]));
            pixels.append(char(rgb[2]));
        }
    }
    QByteArray header;
    appendBig32(header, quint32(width));
    appendBig32(header, quint32(height));
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter set, no interlace
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    pngChunk(out, "IHDR", header);
    pngChunk(out, "IDAT", qCompress(pixels).mid(4)); // qCompress puts the length before the zlib stream
    pngChunk(out, "IEND", {});
    return out;
}

QByteArray pdf(const QByteArray &content)
{
    // An object's number is its place in this list plus one, and the references inside ("2 0 R")
    // are written out by hand. Moving or inserting an object means renumbering them.
    const QList<QByteArray> objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is written, counted from the start of the file: the first is 9,
        // the length of the header line.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // One entry more than there are objects, as entry 0 heads the list of free ones. Readers seek
    // in this table, so each entry must be exactly 20 bytes, with the space before the line break;
    // offset 9 becomes 0000000009.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

namespace {

void little(QByteArray &out, quint32 value, int bytes = 4)
{
    for (int k = 0; k < bytes; ++k)
        out.append(char((value >> (8 * k)) & 0xFF));
}

QByteArray riffChunk(const char *id, const QByteArray &data)
{
    QByteArray out(id, 4);
    little(out, quint32(data.size()));
    out.append(data);
    // The padding byte is not counted in the length: three bytes of data give a length of 3 and a
    // chunk of 12 bytes.
    if (data.size() % 2)
        out.append('\0');
    return out;
}

QByteArray riffList(const char *type, const QByteArray &data)
{
    // The list's type counts as part of its data, so the length includes those four bytes.
    return riffChunk("LIST", QByteArray(type, 4) + data);
}

} // namespace

// `fps` must be above zero, since the frame time is divided by it.
QByteArray avi(
    int width, int height, int frames, int fps, const std::function<Rgb(int frame, int x, int y)> &pixel)
{
    // Four bytes a pixel (blue, green, red and an opaque fourth, which decoders take for alpha):
    // rows need no padding.
    const quint32 frameBytes = quint32(width * height * 4);
    QByteArray main;
    // Whole microseconds: 30 frames a second give 33333.
    little(main, quint32(1000000 / fps)); // microseconds a frame
    little(main, frameBytes * quint32(fps));
    little(main, 0); // padding granularity
    little(main, 0x10); // has an index
    little(main, quint32(frames));
    little(main, 0); // initial frames
    little(main, 1); // streams
    little(main, frameBytes);
    little(main, quint32(width));
    little(main, quint32(height));
    main.append(16, '\0');

    QByteArray stream("vids", 4);
    stream.append("DIB ", 4);
    little(stream, 0); // flags
    little(stream, 0); // priority and language
    little(stream, 0); // initial frames
    little(stream, 1); // scale
    little(stream, quint32(fps)); // rate
    little(stream, 0); // start
    little(stream, quint32(frames)); // length
    little(stream, frameBytes);
    little(stream, 0xFFFFFFFF); // quality
    little(stream, 0); // sample size
    // The picture's rectangle in 16-bit numbers: left, top, right, bottom.
    little(stream, 0, 2);
    little(stream, 0, 2);
    little(stream, quint32(width), 2);
    little(stream, quint32(height), 2);

    QByteArray format;
    // The size of this header, itself included: three numbers of 4 bytes, two of 2, two of 4 and
    // the 16 zeros below.
    little(format, 40);
    little(format, quint32(width));
    little(format, quint32(height)); // positive: rows bottom up
    little(format, 1, 2); // planes
    little(format, 32, 2); // bits a pixel
    little(format, 0); // uncompressed
    little(format, frameBytes);
    format.append(16, '\0');

    const QByteArray header = riffList("hdrl",
        riffChunk("avih", main) + riffList("strl", riffChunk("strh", stream) + riffChunk("strf", format)));

    QByteArray movie("movi", 4);
    QByteArray index;
    for (int frame = 0; frame < frames; ++frame) {
        QByteArray picture;
        picture.reserve(qsizetype(frameBytes));
        for (int y = height - 1; y >= 0; --y) {
            for (int x = 0; x < width; ++x) {
                const Rgb rgb = pixel(frame, x, y);
                picture.append(char(rgb[2])).append(char(rgb[1])).append(char(rgb[0])).append(char(0xFF));
            }
        }
        index.append("00db", 4);
        little(index, 0x10); // a key frame
        // Read before the frame is appended, so it points at the frame's own chunk. The first is
        // at 4, after "movi"; with 2 by 2 pixels (16 bytes) the second is at 4 + 8 + 16 = 28.
        little(index, quint32(movie.size())); // from the list's type
        little(index, frameBytes);
        movie.append(riffChunk("00db", picture));
    }
    // `movie` already begins with its list type, so it is wrapped as a plain chunk; riffList()
    // would put a type in twice.
    return riffChunk(
        "RIFF", QByteArray("AVI ", 4) + header + riffChunk("LIST", movie) + riffChunk("idx1", index));
}

} // namespace standin::SampleFiles
