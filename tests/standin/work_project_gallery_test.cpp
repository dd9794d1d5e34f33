#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "net/api.h"
#include "standin/work/work_project_gallery.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace work_project_gallery_test {

namespace {

class GalleryMedia : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        signIn();
    }

    // The answer with its status; a failure's body is its reason, a lost connection status 0.
    API::Reply send(const QByteArray &method, const QString &path, const QByteArray &body = QByteArray())
    {
        API::Outgoing request = API::build(path, method, session().cookie);
        // Null and empty differ here. The default QByteArray() sends no body at all, while the ""
        // among the wrong verdicts is empty but not null, so it goes out as an empty body marked
        // as JSON.
        if (!body.isNull()) {
            request.body = body;
            request.hasBody = true;
            request.setHeader("Content-Type", "application/json");
        }
        try {
            return run(API::exchange(std::move(request)));
        } catch (const API::Failed &failed) {
            API::Reply refused;
            refused.status = failed.status;
            refused.data = failed.reason.toUtf8();
            return refused;
        } catch (const API::Unauthorized &) {
            API::Reply refused;
            refused.status = 401;
            return refused;
        } catch (const API::TransportError &) {
            return {};
        }
    }

    // The first item with the id in the gallery of project 12's app, as the next GET shows it.
    QJsonObject itemOf(qint64 id)
    {
        const API::Reply reply = send("GET", u"webapi/projects/12/app"_s);
        const QJsonObject app = QJsonDocument::fromJson(reply.data).object().value(u"app"_s).toObject();
        for (const QJsonValue &item : app.value(u"gallery"_s).toObject().value(u"items"_s).toArray()) {
            if (item.toObject().value(u"id"_s).toInteger() == id)
                return item.toObject();
        }
        // An id that is not in the gallery gives an empty object, whose status reads as an empty
        // string, so a comparison with "approved" fails instead of crashing.
        return {};
    }

    // Takes raw bytes rather than a JSON object so that a test can also send what is not valid
    // JSON, such as a bare word.
    API::Reply mark(qint64 id, const QByteArray &body)
    {
        return send("POST", u"webapi/projects/12/media/%1/status"_s.arg(id), body);
    }
};

struct KindCase
{
    // Becomes the test's suffix through the generator at the end of the table, so it must be
    // unique and made of letters, digits or underscores.
    const char *name;
    qint64 item;
    QByteArray type;
    // AVI and WAVE files both begin with RIFF, so this alone does not tell them apart; the two
    // tests on chunk sizes look at the form type at offset 8.
    QByteArray magic; // the first bytes of the body
    QByteArray disposition;
};

using rows::PrintTo; // a failing row prints as its name

class MediaKinds : public GalleryMedia, public testing::WithParamInterface<KindCase>
{
};

TEST_P(MediaKinds, ServeRealBytesUnderTheirTitle)
{
    const KindCase &row = GetParam();
    const API::Reply reply = send("GET", u"webapi/projects/12/media/%1"_s.arg(row.item));
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("Content-Type"), row.type);
    // The body is binary, so a failure prints only its first 16 bytes, as hex.
    EXPECT_TRUE(reply.data.startsWith(row.magic)) << reply.data.left(16).toHex().toStdString();
    EXPECT_EQ(reply.header("Content-Disposition"), row.disposition);
    // A correct signature can stand in front of broken data, so the picture is also decoded in
    // full.
    if (row.type == "image/png") {
        EXPECT_FALSE(QImage::fromData(reply.data).isNull());
    }
}

// The title appears twice in each disposition. The plain filename keeps ASCII and puts one
// underscore for each Hebrew letter, so words of 3, 2 and 6 letters become "___ __ ______";
// filename* carries the same title as percent-encoded UTF-8. The extension follows the type, and
// an item of unknown kind falls back to .bin and application/octet-stream.
INSTANTIATE_TEST_SUITE_P(Rows, MediaKinds,
    testing::Values(
        KindCase {"image", 1203, "image/png", "\x89PNG\r\n\x1a\n",
            "attachment; filename=\"Drone: north side.png\"; filename*=UTF-8''Drone%3A%20north%20side.png"},
        KindCase {"video", 1205, "video/x-msvideo", "RIFF",
            "attachment; filename=\"Builder's walkthrough.avi\"; "
            "filename*=UTF-8''Builder%27s%20walkthrough.avi"},
        KindCase {"short", 1209, "video/x-msvideo", "RIFF",
            "attachment; filename=\"Tiles going up.avi\"; filename*=UTF-8''Tiles%20going%20up.avi"},
        KindCase {"voice", 1206, "audio/wav", "RIFF",
            "attachment; filename=\"Levi's voicemail.wav\"; filename*=UTF-8''Levi%27s%20voicemail.wav"},
        KindCase {"hebrewVoice", 1210, "audio/wav", "RIFF",
            "attachment; filename=\"___ __ ______.wav\"; "
            "filename*=UTF-8''%D7%AA%D7%95%D7%9D%20%D7%A2%D7%9C%20%D7%94%D7%90%D7%A8%D7%95%D7%91%D7%94.wav"},
        KindCase {"pdf", 1211, "application/pdf", "%PDF-",
            "attachment; filename=\"Scaffolding permit.pdf\"; filename*=UTF-8''Scaffolding%20permit.pdf"},
        KindCase {"text", 1213, "text/plain; charset=utf-8", "Warranty certificate\n",
            "attachment; filename=\"Warranty certificate.txt\"; filename*=UTF-8''Warranty%20certificate.txt"},
        KindCase {"unknownKind", 1207, "application/octet-stream", "medium 1207",
            "attachment; filename=\"3D scan of the attic.bin\"; "
            "filename*=UTF-8''3D%20scan%20of%20the%20attic.bin"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(GalleryMedia, TheWaveIsWholeAndItsSizesAgree)
{
    const QByteArray wav = send("GET", u"webapi/projects/12/media/1206"_s).data;
    // 44 bytes are the RIFF header (12), a fmt chunk with 16 bytes of content (24) and the data
    // chunk's tag and size (8). Stopping here on a shorter body keeps the indexing below in range.
    ASSERT_GE(wav.size(), 44);
    // RIFF stores numbers with the lowest byte first: 10 27 00 00 in hex reads as 0x2710, or
    // 10000. The cast to quint8 comes first because a plain char may be signed and would spread
    // its sign bit over the higher bytes.
    const auto little32 = [&wav](int at) {
        return quint32(quint8(wav[at])) | quint32(quint8(wav[at + 1])) << 8
            | quint32(quint8(wav[at + 2])) << 16 | quint32(quint8(wav[at + 3])) << 24;
    };
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    // A RIFF size leaves out its own tag and size field, hence the 8.
    EXPECT_EQ(little32(4), quint32(wav.size() - 8));
    EXPECT_EQ(wav.mid(36, 4), "data");
    // The samples must run to the very end of the file: a 1044-byte file has to declare 1000 bytes
    // of data.
    EXPECT_EQ(little32(40), quint32(wav.size() - 44));
}

// The clip's chunks fill the file, its frames are whole, and a short stands upright.
TEST_F(GalleryMedia, TheClipsChunksFillTheFile)
{
    for (const auto &[id, upright] : {std::pair {1205, false}, std::pair {1209, true}}) {
        const QByteArray avi = send("GET", u"webapi/projects/12/media/"_s + QString::number(id)).data;
        const auto little32 = [&avi](qsizetype at) {
            return quint32(quint8(avi[at])) | quint32(quint8(avi[at + 1])) << 8
                | quint32(quint8(avi[at + 2])) << 16 | quint32(quint8(avi[at + 3])) << 24;
        };
        ASSERT_GE(avi.size(), 12);
        EXPECT_EQ(avi.mid(8, 4), "AVI ");
        EXPECT_EQ(little32(4), quint32(avi.size() - 8));
        QList<QByteArray> top;
        // The walk starts behind "RIFF", the size and "AVI ", which take 4 bytes each.
        qsizetype at = 12;
        while (at + 8 <= avi.size()) {
            // A LIST chunk is told by the list type that follows its size, any other chunk by its
            // own tag.
            top.append(avi.mid(at, 4) == "LIST" ? avi.mid(at + 8, 4) : avi.mid(at, 4));
            // A chunk's size excludes its 8-byte head. A size that is too large ends the loop with
            // at beyond the end of the file, which the comparison after the loop reports.
            at += 8 + qsizetype(little32(at + 4));
        }
        EXPECT_EQ(at, avi.size());
        EXPECT_EQ(top, (QList<QByteArray> {"hdrl", "movi", "idx1"}));
        // Adding 8 steps over the avih tag and size to the main header's fields, where the frame
        // count is at 16, the width at 32 and the height at 36.
        const qsizetype header = avi.indexOf("avih") + 8;
        const quint32 width = little32(header + 32);
        const quint32 height = little32(header + 36);
        EXPECT_EQ(height > width, upright) << id;
        EXPECT_EQ(
            avi.count("00db") / 2, qsizetype(little32(header + 16))); // a chunk and its index entry each
    }
}

TEST_F(GalleryMedia, TheThumbnailIsASmallerPictureOfTheSameItem)
{
    const API::Reply full = send("GET", u"webapi/projects/12/media/1205"_s);
    const API::Reply thumb = send("GET", u"webapi/projects/12/media/1205?thumb=1"_s);
    ASSERT_EQ(thumb.status, 200);
    EXPECT_EQ(thumb.header("Content-Type"), "image/png");
    // The full item is served as an attachment with a file name; the thumbnail carries no such
    // header.
    EXPECT_TRUE(thumb.header("Content-Disposition").isEmpty());
    const QImage picture = QImage::fromData(thumb.data);
    ASSERT_FALSE(picture.isNull());
    EXPECT_LT(picture.width(), 200);
    EXPECT_NE(thumb.data, full.data);

    // Item 1205 is a video, so its own size cannot be read by QImage; 1203 is a picture, so here
    // the two widths can be compared directly.
    const QImage image = QImage::fromData(send("GET", u"webapi/projects/12/media/1203"_s).data);
    const QImage small = QImage::fromData(send("GET", u"webapi/projects/12/media/1203?thumb=1"_s).data);
    ASSERT_FALSE(small.isNull());
    EXPECT_GT(image.width(), small.width());
}

TEST_F(GalleryMedia, AnItemWithoutAThumbnailHasNone)
{
    EXPECT_EQ(send("GET", u"webapi/projects/12/media/1206?thumb=1"_s).status, 404);
    // The value of thumb counts, not its mere presence: thumb=0 asks for the item itself.
    EXPECT_EQ(send("GET", u"webapi/projects/12/media/1206?thumb=0"_s).status, 200);
}

TEST_F(GalleryMedia, AVerdictShowsInTheNextFetchOfTheApp)
{
    // Each word differs from the one before, so the second and third rounds need a real change of
    // the stored status.
    for (const QByteArray word : {"approved", "rejected", "new"}) {
        const API::Reply reply = mark(1202, "{\"status\":\"" + word + "\"}");
        ASSERT_EQ(reply.status, 200) << word.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(reply.data).object().value(u"status"_s).toString(),
            QString::fromUtf8(word));
        EXPECT_EQ(itemOf(1202).value(u"status"_s).toString(), QString::fromUtf8(word));
    }
    EXPECT_EQ(itemOf(1201).value(u"status"_s).toString(), u"approved"_s) << "another item changed";
}

TEST_F(GalleryMedia, AWrongVerdictIsRefusedAndChangesNothing)
{
    // In order: an unknown word, wrong case, a number, null, no status key, an array, text that is
    // not JSON, and an empty body.
    const QList<QByteArray> bodies {"{\"status\":\"maybe\"}", "{\"status\":\"Approved\"}", "{\"status\":1}",
        "{\"status\":null}", "{}", "[\"approved\"]", "approved", ""};
    for (const QByteArray &body : bodies) {
        EXPECT_EQ(mark(1203, body).status, 400) << body.toStdString();
        EXPECT_EQ(itemOf(1203).value(u"status"_s).toString(), u"approved"_s) << body.toStdString();
    }
    // Both paths exist but take one method each, so the wrong method gives 405 rather than 404.
    EXPECT_EQ(send("GET", u"webapi/projects/12/media/1203/status"_s).status, 405);
    EXPECT_EQ(send("POST", u"webapi/projects/12/media/1203"_s, "{}").status, 405);
}

TEST_F(GalleryMedia, WhatIsNotInTheGalleryIsNotFound)
{
    // Item 1201 does exist in project 12, so the last four paths show that an item is looked up
    // within the project named in the path.
    const QStringList paths {u"webapi/projects/12/media/9999"_s, u"webapi/projects/12/media/9999?thumb=1"_s,
        u"webapi/projects/12/media/abc"_s, u"webapi/projects/12/media/-1201"_s, u"webapi/projects/12/media"_s,
        u"webapi/projects/12/media/1201/other"_s, u"webapi/projects/21/media/1201"_s,
        u"webapi/projects/15/media/1201"_s, u"webapi/projects/23/media/1201"_s,
        u"webapi/projects/999/media/1201"_s};
    for (const QString &path : paths)
        EXPECT_EQ(send("GET", path).status, 404) << path.toStdString();
    EXPECT_EQ(mark(9999, "{\"status\":\"approved\"}").status, 404);
}

TEST_F(GalleryMedia, ScriptedFailuresReachTheMediaAndItsThumbnail)
{
    const QString path = u"webapi/projects/12/media/1201"_s;
    // The script is set on the path without a query, yet it also answers the thumbnail request.
    // The last argument limits it to one request.
    standin().answer(path, 500, R"({"error":"busy","detail":"Try again later."})", "application/json", 1);
    const API::Reply explained = send("GET", path + u"?thumb=1"_s);
    EXPECT_EQ(explained.status, 500);
    // The client takes the refusal's detail as its reason; the bare {} further down leaves the
    // reason empty.
    EXPECT_EQ(explained.data, "Try again later.");
    standin().answer(path, 500, "{}", "application/json", 1);
    const API::Reply bare = send("GET", path);
    EXPECT_EQ(bare.status, 500);
    EXPECT_TRUE(bare.data.isEmpty());
    standin().drop(path, 1);
    EXPECT_EQ(send("GET", path).status, 0);
    EXPECT_EQ(send("GET", path).status, 200) << "the scripts are used up";
    // Last: the client ends its session on a 401.
    standin().answer(path, 401, R"({"error":"unauthorized"})", "application/json", 1);
    EXPECT_EQ(send("GET", path).status, 401);
}

TEST_F(GalleryMedia, NeedsASignedInAccount)
{
    // Built directly rather than through send(), which would attach the session's cookie and turn
    // the expected exception into a 401 reply.
    API::Outgoing request = API::build(u"webapi/projects/12/media/1201"_s, "GET", QString());
    EXPECT_THROW(run(API::exchange(std::move(request))), API::Unauthorized);
}

} // namespace

} // namespace work_project_gallery_test
