#include <QByteArray>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "chat/timeline/video_links.h"
#include "net/api.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace files_routes_test_file {

namespace {

// The file routes of the test's own stand-in.
class FilesRoutes : public StandinTest
{
protected:
    struct Answer
    {
        int status = 0;
        QByteArray type;
        QByteArray body;
    };

    // A plain GET with or without the session cookie.
    Answer get(const QString &path, bool signedIn = true)
    {
        QNetworkRequest request(QUrl(standin().base().toString() + u'/' + path));
        if (signedIn)
            request.setRawHeader("Cookie", "qv_web_session=" + standin().sessionFor(u"demo"_s).toLatin1());
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); })) << "no reply within the deadline";
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
    }

private:
    QNetworkAccessManager m_network;
};

// Ogg's page check sum, written out here independently of the stand-in's.
quint32 oggCrc(const QByteArray &bytes)
{
    // The sum starts at zero, takes each byte from its highest bit and is not inverted at the end.
    // For the single byte 0x01, seven shifts bring the bit to the top and the eighth replaces it
    // with 0x04C11DB7.
    quint32 crc = 0;
    for (const char byte : bytes) {
        crc ^= quint32(quint8(byte)) << 24;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

quint32 little32(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    // Goes from the last byte to the first, since the lowest byte is stored first: 78 56 34 12
    // gives 0x12345678. Four bytes must be present from the given position.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// Every page well formed with a true check sum; the first opens the stream with an Opus head, the
// last ends it.
void expectOgg(const QByteArray &bytes)
{
    qsizetype at = 0;
    int pages = 0;
    quint8 lastFlags = 0;
    while (at < bytes.size()) {
        ASSERT_EQ(bytes.mid(at, 4), "OggS") << "page " << pages;
        const int segments = quint8(bytes.at(at + 26));
        // A page is a header of 27 bytes, one length byte per segment, then the segments. Two
        // segments of 255 and 10 bytes make 27 + 2 + 265 = 294.
        qsizetype length = 27 + segments;
        for (int i = 0; i < segments; ++i)
            length += quint8(bytes.at(at + 27 + i));
        // mid() would quietly return a shorter page if the stated lengths ran past the end.
        ASSERT_LE(at + length, bytes.size());
        QByteArray page = bytes.mid(at, length);
        // The stated sum is read before its field is zeroed, because the sum is defined over the
        // page with those four bytes at zero. The page is a copy, so the input keeps its own.
        const quint32 stated = little32(page, 22);
        page.replace(22, 4, QByteArray(4, '\0'));
        EXPECT_EQ(oggCrc(page), stated) << "page " << pages;
        if (pages == 0) {
            // The flags are compared as a whole: the page begins the stream and has no other flag,
            // so a continued page with 0x03 would fail.
            EXPECT_EQ(quint8(page.at(5)), 0x02);
            EXPECT_EQ(page.mid(27 + segments, 8), "OpusHead");
        }
        lastFlags = quint8(page.at(5));
        // The next page must start right here; stray bytes between or after pages fail the OggS
        // check on the next turn.
        at += length;
        ++pages;
    }
    // Empty input never enters the loop and fails here with zero pages.
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(lastFlags, 0x04);
}

// The cross-reference table names where each object starts, and startxref names the table.
void expectPdf(const QByteArray &bytes)
{
    ASSERT_TRUE(bytes.startsWith("%PDF-1."));
    ASSERT_TRUE(bytes.endsWith("%%EOF\n"));
    const qsizetype mark = bytes.lastIndexOf("startxref\n");
    ASSERT_GT(mark, 0);
    // Skips the 10 characters of the startxref line, newline included, and reads the number on the
    // next one. Text that is not a number gives 0, where the file header stands, so the check
    // below fails.
    const qsizetype xref = bytes.mid(mark + 10).split('\n').first().toLongLong();
    ASSERT_EQ(bytes.mid(xref, 5), "xref\n");
    const QList<QByteArray> lines = bytes.mid(xref).split('\n');
    // The line after xref holds the first object number and the count. Object 0 is included in the
    // count but has no body, so a count of 6 means checking objects 1 to 5.
    const int count = lines.at(1).split(' ').at(1).toInt();
    ASSERT_GE(count, 4);
    for (int object = 1; object < count; ++object) {
        // Entries start at index 2 with object 0, so object 3 is at index 5. The first ten digits
        // are its offset: 0000000074 is read as 74.
        const qsizetype offset = lines.at(2 + object).left(10).toLongLong();
        EXPECT_TRUE(bytes.mid(offset).startsWith(QByteArray::number(object) + " 0 obj"))
            << "object " << object;
    }
    // The space at the end matters: without it /Type /Pages would match too, and a file with no
    // page could pass.
    EXPECT_TRUE(bytes.contains("/Type /Page "));
}

// One row of the table below: what to request and what must come back.
struct FileCase
{
    const char *name;
    QString id;
    QByteArray type;
    QString fileName; // as the client reads it from Content-Disposition
    std::function<void(const QByteArray &)> check;
};
class FileRows : public FilesRoutes, public testing::WithParamInterface<FileCase>
{
};

TEST_P(FileRows, ServesRealBytesUnderTheirName)
{
    const FileCase &row = GetParam();
    const Answer plain = get(u"webapi/files/"_s + row.id);
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(plain.type, row.type);
    // A failed ASSERT inside a checker leaves only the checker, so the comparisons below still
    // run.
    row.check(plain.body);

    // The client's own download, as attachments fetch: the same bytes, the name from the header.
    signIn();
    const API::Named named = run(API::fetchNamed(u"webapi/files/"_s + row.id));
    EXPECT_EQ(named.data, plain.body);
    EXPECT_EQ(named.fileName, row.fileName);

    // Played as audio: the same file.
    EXPECT_EQ(get(u"webapi/files/"_s + row.id + u"?playback=1"_s).body, plain.body);
}

void expectImage(const QByteArray &bytes, const char *format, QSize size)
{
    const QImage image = QImage::fromData(bytes, format);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), size);
}

// The last argument turns each row's name into part of the test's name, so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, FileRows,
    testing::Values(FileCase {"png", u"demo-sketch-png"_s, "image/png", u"roof sketch.png"_s,
                        [](const QByteArray &bytes) {
                            expectImage(bytes, "PNG", {160, 100});
                        }},
        FileCase {"jpegWithEncodedName", u"demo-photo-jpg"_s, "image/jpeg", u"גג ישן.jpg"_s,
            [](const QByteArray &bytes) {
                expectImage(bytes, "JPEG", {96, 64});
            }},
        FileCase {"pdf", u"demo-quote-pdf"_s, "application/pdf", u"roof quotes.pdf"_s, expectPdf},
        FileCase {"textWithBothForms", u"demo-notes-txt"_s, "text/plain; charset=utf-8", u"שאלות.txt"_s,
            [](const QByteArray &bytes) {
                EXPECT_TRUE(QString::fromUtf8(bytes).contains(u"לבקש הצעה בכתב"_s));
                // Invalid bytes decode to the replacement character and encode differently: a lone
                // FF would come back as EF BF BD.
                EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes); // valid UTF-8
            }},
        FileCase {"ogg", u"demo-chime-ogg"_s, "audio/ogg", u"voice note.ogg"_s, expectOgg}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(FilesRoutes, UnknownMalformedAndSignedOutAreRefused)
{
    // These requests are signed in, so the 404 is about the path. The 401 further down is for an
    // id that is served when the cookie is sent.
    EXPECT_EQ(get(u"webapi/files/no-such-file"_s).status, 404);
    EXPECT_EQ(get(u"webapi/files/demo-sketch-png/extra"_s).status, 404);
    // The escaped slash stays escaped in the URL, so it reaches the route as part of one path
    // segment.
    EXPECT_EQ(get(u"webapi/files/demo%2Fsketch-png"_s).status, 404);
    EXPECT_EQ(get(u"webapi/files/demo-sketch-png"_s, false).status, 401);
    EXPECT_EQ(get(u"webapi/youtube/qvDemo9none"_s).status, 404);
    EXPECT_EQ(get(u"webapi/youtube/qvDemo0roof"_s, false).status, 401);
}

TEST_F(FilesRoutes, VideoPreviewsReachTheCard)
{
    signIn();
    const auto load = [](const QString &id) { return run(VideoLinks::loadPreview(id, {})); };
    // The extra parentheses are needed because braces do not stop the macro from splitting its
    // arguments at a comma.
    EXPECT_EQ(load(u"qvDemo0roof"_s),
        (VideoLinks::Preview {u"How to read a roofing quote"_s, u"Home Repair Notes"_s}));
    EXPECT_EQ(load(u"qvDemo1tile"_s), (VideoLinks::Preview {u"Tile roof in ten minutes"_s, u""_s}));
    EXPECT_EQ(load(u"qvDemo2gag-"_s), (VideoLinks::Preview {u"איך לבחור קבלן גגות"_s, u"בית ושיפוץ"_s}));
    EXPECT_EQ(load(u"qvDemo9none"_s), std::nullopt);

    // A card that comes back on screen asks again; an unchanged preview comes back as 304.
    EXPECT_EQ(load(u"qvDemo0roof"_s),
        (VideoLinks::Preview {u"How to read a roofing quote"_s, u"Home Repair Notes"_s}));
    // last() looks at the repeated request, which must tell the host what the client already
    // holds. This relies on the first load of the same id above.
    EXPECT_FALSE(standin().last(u"webapi/youtube/qvDemo0roof"_s).header("x-qv-have").isEmpty());
}

} // namespace

} // namespace files_routes_test_file
