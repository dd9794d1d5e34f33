#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtEndian>

#include <array>

#include "standin/reply.h"
#include "standin/sample_files.h"
#include "standin/standin.h"

using namespace Qt::StringLiterals;

// The files and video previews the demo's messages point at: webapi/files/<id> answers real bytes
// of a few kinds, so that previews, players and "open with" all have something true to chew on,
// and webapi/youtube/<id> answers the title and channel of a few linked videos.
namespace standin {
namespace {

using Seen = Standin::Seen;

struct DemoFile
{
    QByteArray mime;
    QByteArray disposition;
    QByteArray bytes;
};

// ---- check sums

// CRC-32 as Ogg pages use it (not reflected, polynomial 0x04C11DB7, no final inversion).
quint32 oggCrc(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> out {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n << 24;
            for (int k = 0; k < 8; ++k)
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            out[n] = c;
        }
        return out;
    }();
    quint32 crc = 0;
    for (const char byte : bytes)
        crc = (crc << 8) ^ table[((crc >> 24) ^ quint8(byte)) & 0xFF];
    return crc;
}

// ---- the files

// A 160×100 colour gradient.
QByteArray png()
{
    return SampleFiles::png(160, 100, [](int x, int y) -> SampleFiles::Rgb {
        return {quint8(40 + x), quint8(90 + y), quint8(200 - x / 2)};
    });
}

// A 96×64 baseline JPEG of a gradient.
QByteArray jpeg()
{
    static const char bytes[]
        = "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xdb\x00\x43"
          "\x00\x10\x0b\x0c\x0e\x0c\x0a\x10\x0e\x0d\x0e\x12\x11\x10\x13\x18\x28\x1a\x18\x16\x16\x18\x31\x23"
          "\x25\x1d\x28\x3a\x33\x3d\x3c\x39\x33\x38\x37\x40\x48\x5c\x4e\x40\x44\x57\x45\x37\x38\x50\x6d\x51"
          "\x57\x5f\x62\x67\x68\x67\x3e\x4d\x71\x79\x70\x64\x78\x5c\x65\x67\x63\xff\xdb\x00\x43\x01\x11\x12"
          "\x12\x18\x15\x18\x2f\x1a\x1a\x2f\x63\x42\x38\x42\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63"
          "\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63"
          "\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\xff\xc0\x00\x11\x08\x00\x40\x00\x60\x03"
          "\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xc4\x00\x17\x00\x01\x01\x01\x01\x00\x00\x00\x00\x00\x00"
          "\x00\x00\x00\x00\x00\x00\x00\x03\x02\x05\xff\xc4\x00\x16\x10\x01\x01\x01\x00\x00\x00\x00\x00\x00"
          "\x00\x00\x00\x00\x00\x00\x00\x00\x11\x12\xff\xc4\x00\x17\x01\x01\x01\x01\x01\x00\x00\x00\x00\x00"
          "\x00\x00\x00\x00\x00\x00\x00\x00\x04\x03\x05\xff\xc4\x00\x15\x11\x01\x01\x00\x00\x00\x00\x00\x00"
          "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x12\xff\xda\x00\x0c\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00"
          "\xec\x52\xa7\x4a\xe6\x4b\xa1\x6a\x52\xa7\x4a\x49\x6a\x52\xa7\x4a\x49\x6a\x52\xa7\x4a\x49\x6a\x52"
          "\xa7\x4a\x49\x6a\x52\xa7\x4a\x49\x6c\x52\xa7\x4a\xa2\x51\xda\x94\xa9\xd2\x92\x5a\x94\xa9\xd2\x92"
          "\x5a\x94\xa9\xd2\x92\x5a\x94\xa9\xd2\x92\x5a\x94\xa9\xd2\x92\x5a\x74\xac\x68\xd3\x79\x47\x6d\xd2"
          "\xb1\xa3\x44\x96\xdd\x2b\x1a\x34\x49\x6d\xd2\xb1\xa3\x44\x96\xdd\x2b\x1a\x34\x49\x6d\xd2\xb1\xa3"
          "\x44\x96\x9d\x2a\x74\xad\xe5\x15\xa9\x4a\x9d\x29\x25\xa9\x4a\x9d\x29\x25\xa9\x4a\x9d\x29\x25\xa9"
          "\x4a\x9d\x29\x25\xa9\x4a\x9d\x29\x25\xbf\xff\xd9";
    return QByteArray(bytes, sizeof(bytes) - 1);
}

// One A4 page with two lines of text.
QByteArray pdf()
{
    return SampleFiles::pdf("BT /F1 20 Tf 72 760 Td (Roof quotes: three offers) Tj 0 -32 Td /F1 12 Tf "
                            "(Tiles 18,400 - Metal 21,900 - Shingles 14,250) Tj ET");
}

QByteArray text()
{
    return u"Roof — what to ask each contractor\n"
           "1. Warranty on labour and on materials\n"
           "2. Who removes the old tiles\n"
           "3. Start date and how long it takes\n"
           "גג: לבקש הצעה בכתב\n"_s.toUtf8();
}

QByteArray oggPage(quint8 flags, quint64 granule, quint32 sequence, const QList<QByteArray> &packets)
{
    QByteArray segments;
    QByteArray data;
    for (const QByteArray &packet : packets) {
        // Lacing: runs of 255 and a final value below 255 (a packet of a multiple of 255 ends in 0).
        qsizetype left = packet.size();
        while (left >= 255) {
            segments.append(char(255));
            left -= 255;
        }
        segments.append(char(left));
        data += packet;
    }
    QByteArray page("OggS\0", 5);
    page.append(char(flags));
    SampleFiles::appendLittle(page, granule, 8);
    SampleFiles::appendLittle(page, 0x51564F47, 4); // stream serial number
    SampleFiles::appendLittle(page, sequence, 4);
    SampleFiles::appendLittle(page, 0, 4); // check sum, filled in below
    page.append(char(segments.size()));
    page += segments + data;
    const quint32 crc = oggCrc(page);
    for (int i = 0; i < 4; ++i)
        page[22 + i] = char((crc >> (8 * i)) & 0xFF);
    return page;
}

// One second of silence in Ogg Opus, mono: the two header pages and 50 frames of 20 ms.
QByteArray ogg()
{
    constexpr quint64 preSkip = 312;
    constexpr int frames = 50;
    QByteArray head("OpusHead", 8);
    head.append(char(1)); // version
    head.append(char(1)); // channels
    SampleFiles::appendLittle(head, preSkip, 2);
    SampleFiles::appendLittle(head, 48000, 4); // the recording's rate
    SampleFiles::appendLittle(head, 0, 2); // output gain
    head.append(char(0)); // channel mapping family
    const QByteArray vendor = "hollowquay standin";
    QByteArray tags("OpusTags", 8);
    SampleFiles::appendLittle(tags, quint64(vendor.size()), 4);
    tags += vendor;
    SampleFiles::appendLittle(tags, 0, 4); // no comments
    // A frame of zero bytes after its table-of-contents byte (full band, 20 ms, mono) decodes as
    // silence.
    const QList<QByteArray> silence(frames, QByteArray(1, char(0xF8)));
    // The last page's position counts every decoded sample, the skipped ones included.
    return oggPage(0x02, 0, 0, {head}) + oggPage(0x00, 0, 1, {tags})
        + oggPage(0x04, frames * 960, 2, silence);
}

// The demo's files by id; the names exercise both forms of the header, a plain quoted name and an
// encoded UTF-8 one.
const QHash<QString, DemoFile> &files()
{
    static const QHash<QString, DemoFile> all {
        {u"demo-sketch-png"_s, {"image/png", R"(inline; filename="roof sketch.png")", png()}},
        {u"demo-photo-jpg"_s,
            {"image/jpeg", "inline; filename*=UTF-8''%D7%92%D7%92%20%D7%99%D7%A9%D7%9F.jpg", jpeg()}},
        {u"demo-quote-pdf"_s, {"application/pdf", R"(attachment; filename="roof quotes.pdf")", pdf()}},
        {u"demo-notes-txt"_s,
            {"text/plain; charset=utf-8",
                "attachment; filename=\"notes.txt\"; filename*=UTF-8''%D7%A9%D7%90%D7%9C%D7%95%D7%AA.txt",
                text()}},
        {u"demo-chime-ogg"_s, {"audio/ogg", R"(inline; filename="voice note.ogg")", ogg()}},
    };
    return all;
}

// Title and channel of the videos the demo links to.
const QHash<QString, QJsonObject> &videos()
{
    static const QHash<QString, QJsonObject> all {
        {u"qvDemo0roof"_s,
            {{u"title"_s, u"How to read a roofing quote"_s}, {u"author"_s, u"Home Repair Notes"_s}}},
        {u"qvDemo1tile"_s, {{u"title"_s, u"Tile roof in ten minutes"_s}, {u"author"_s, u""_s}}},
        {u"qvDemo2gag-"_s, {{u"title"_s, u"איך לבחור קבלן גגות"_s}, {u"author"_s, u"בית ושיפוץ"_s}}},
    };
    return all;
}

// The one segment after `prefix`, or empty when the path has more (or nothing) below it.
QString idOf(const Seen &seen, QStringView prefix)
{
    const QString id = seen.path.mid(prefix.size());
    return id.contains(u'/') ? QString() : id;
}

Reply file(const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const auto found = files().constFind(idOf(seen, u"webapi/files/"));
    if (found == files().cend())
        return Reply::failure(404, u"not_found"_s, u"No such file"_s);
    return {200, found->mime, found->bytes, {{"Content-Disposition", found->disposition}}, false};
}

Reply video(const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const auto found = videos().constFind(idOf(seen, u"webapi/youtube/"));
    if (found == videos().cend())
        return Reply::failure(404, u"not_found"_s, u"No such video"_s);
    return Reply::page(QJsonDocument(*found).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

} // namespace

void chatFilesRoutes(Standin &standin, const Standin::Demo &)
{
    standin.route(u"webapi/files/*"_s, file);
    standin.route(u"webapi/youtube/*"_s, video);
}

} // namespace standin
