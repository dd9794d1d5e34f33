#include "standin/chat/video_routes.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "standin/reply.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

using Seen = Standin::Seen;

constexpr int pictureWidth = 480;
constexpr int pictureHeight = 360;
constexpr int block = 8;

// Bits written most significant first, with the 0x00 that must follow every 0xFF of entropy data.
class BitWriter
{
public:
    void put(quint32 bits, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = quint8((m_byte << 1) | ((bits >> i) & 1));
            if (++m_filled == 8)
                flushByte();
        }
    }
    // The last byte is padded with one-bits, as the format asks.
    QByteArray finish()
    {
        while (m_filled != 0)
            put(1, 1);
        return m_out;
    }

private:
    void flushByte()
    {
        m_out.append(char(m_byte));
        if (m_byte == 0xFF)
            m_out.append('\0');
        m_byte = 0;
        m_filled = 0;
    }

    QByteArray m_out;
    quint8 m_byte = 0;
    int m_filled = 0;
};

void appendSegment(QByteArray &out, quint8 marker, const QByteArray &body)
{
    out.append(char(0xFF));
    out.append(char(marker));
    const int length = int(body.size()) + 2;
    out.append(char(length >> 8));
    out.append(char(length & 0xFF));
    out += body;
}

void appendWord(QByteArray &out, int value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

struct Rgb
{
    double r;
    double g;
    double b;
};

Rgb mix(const Rgb &from, const Rgb &to, double t)
{
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t};
}

// A baseline JPEG in which every 8×8 block is one flat colour: only the DC coefficients carry
// data, so the coder needs no transform and two tiny Huffman tables, and any decoder reads it.
QByteArray flatBlockJpeg(const Rgb &from, const Rgb &to)
{
    QByteArray out("\xFF\xD8", 2);
    appendSegment(out, 0xE0, QByteArray("JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14));
    // One quantisation table of ones: the DC values go through unchanged.
    appendSegment(out, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame(1, char(8));
    appendWord(frame, pictureHeight);
    appendWord(frame, pictureWidth);
    frame.append(char(3));
    for (char component = 1; component <= 3; ++component)
        frame.append(component).append(char(0x11)).append('\0'); // no subsampling, table 0
    appendSegment(out, 0xC0, frame);
    // DC: the twelve size categories, each a four-bit code equal to its category.
    QByteArray dc(1, '\0');
    QByteArray counts(16, '\0');
    counts[3] = char(12);
    dc += counts;
    for (char category = 0; category < 12; ++category)
        dc.append(category);
    appendSegment(out, 0xC4, dc);
    // AC: end-of-block alone, coded as one zero bit.
    QByteArray ac(1, char(0x10));
    QByteArray one(16, '\0');
    one[0] = char(1);
    ac += one;
    ac.append('\0');
    appendSegment(out, 0xC4, ac);
    QByteArray scan(1, char(3));
    for (char component = 1; component <= 3; ++component)
        scan.append(component).append('\0'); // Huffman tables 0 and 0
    scan += QByteArray("\x00\x3F\x00", 3);
    appendSegment(out, 0xDA, scan);

    BitWriter bits;
    std::array<int, 3> previous {};
    const int across = pictureWidth / block;
    const int down = pictureHeight / block;
    for (int y = 0; y < down; ++y) {
        for (int x = 0; x < across; ++x) {
            const double t = (double(x) / (across - 1) + double(y) / (down - 1)) / 2;
            const Rgb c = mix(from, to, t);
            const std::array<double, 3> ycc {0.299 * c.r + 0.587 * c.g + 0.114 * c.b,
                128 - 0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b,
                128 + 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b};
            for (std::size_t k = 0; k < 3; ++k) {
                // A flat block's DC coefficient is eight times its level-shifted value.
                const int value = int(std::lround(8 * (std::clamp(ycc[k], 0.0, 255.0) - 128)));
                const int diff = value - previous[k];
                previous[k] = value;
                int category = 0;
                for (int magnitude = std::abs(diff); magnitude > 0; magnitude >>= 1)
                    ++category;
                bits.put(quint32(category), 4);
                if (category > 0)
                    bits.put(quint32(diff < 0 ? diff + (1 << category) - 1 : diff), category);
                bits.put(0, 1); // end of block
            }
        }
    }
    out += bits.finish();
    out += QByteArray("\xFF\xD9", 2);
    return out;
}

// The picture of one video: a gradient whose colours follow the id, so cards look apart.
QByteArray videoThumbnail(const QString &id)
{
    // FNV-1a, not qHash: the same id gives the same picture on every machine.
    quint32 seed = 2166136261u;
    for (const QChar c : id)
        seed = (seed ^ c.unicode()) * 16777619u;
    const auto channel = [seed](int shift) { return 40.0 + double((seed >> shift) % 176); };
    const Rgb from {channel(0), channel(8), channel(16)};
    const Rgb to {255 - from.g / 2, 255 - from.b / 2, 255 - from.r / 2};
    return flatBlockJpeg(from, to);
}

Reply thumbnail(const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const QStringList parts = seen.path.split(u'/');
    if (parts.size() != 3 || parts.at(1).isEmpty() || parts.at(2) != u"hqdefault.jpg"_s)
        return {404, "text/plain", "Not Found", {}, false};
    return {200, "image/jpeg", videoThumbnail(parts.at(1)), {}, false};
}

// The short-video page: a plain page that names the video, enough for a browser to show
// something. Only ids of the video service's alphabet are pages, so nothing typed in a path
// reaches the markup.
Reply shortPage(const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    static const QRegularExpression shortPath(uR"(^shorts/([A-Za-z0-9_-]{1,64})$)"_s);
    const QRegularExpressionMatch match = shortPath.match(seen.path);
    if (!match.hasMatch())
        return {404, "text/plain", "Not Found", {}, false};
    const QByteArray id = match.captured(1).toLatin1();
    QByteArray page = "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Short ";
    page += id + "</title></head>\n<body><p>Short video " + id + "</p></body></html>\n";
    return {200, "text/html; charset=utf-8", page, {}, false};
}

} // namespace

void videoRoutes(Standin &standin)
{
    standin.route(u"vi/*"_s, thumbnail, Standin::Access::Anyone);
    standin.route(u"shorts/*"_s, shortPage, Standin::Access::Anyone);
}

} // namespace standin
