#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <optional>

#include "core/lang.h"
#include "net/api.h"
#include "platform/network_path.h"
#include "app/session.h"
#include "chat/store/attachment_cache.h"
#include "chat/store/chat_store.h"
#include "chat/timeline/remote_image.h"
#include "chat/store/transcript.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace remote_image_test_file {

namespace {

using State = RemoteImage::State;

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A QImage made from a size alone has undefined pixels, so it is filled before encoding.
    image.fill(Qt::darkCyan);
    return encoded(image, "PNG");
}

// A JPEG whose header claims 20,000 × 20,000 pixels: decoded whole it would take 1.6 GB.
QByteArray hugeJpeg()
{
    QImage image(160, 160, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes = encoded(image, "JPEG");
    // After the two marker bytes come two of length and one of precision, which puts the height at
    // offset 5 and the width at offset 7. The compressed data stays that of 160 × 160 pixels.
    const qsizetype frame = bytes.indexOf("\xff\xc0"); // start of frame: length, precision, height, width
    for (const qsizetype at : {frame + 5, frame + 7}) {
        // JPEG stores these numbers high byte first: 20000 is 0x4E20, so 0x4E is written before
        // 0x20.
        bytes[at] = char(20000 >> 8);
        bytes[at + 1] = char(20000 & 0xFF);
    }
    return bytes;
}

class RemoteImageTest : public StandinTest
{
protected:
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        // Expected texts such as "Load attachment" and "1.2 MB" depend on language and decimal
        // sign, so both are set here instead of being taken from the machine.
        L::setCurrent(L::Language::En);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        signIn();
        store().activate();
    }
    void TearDown() override
    {
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        QLocale::setDefault(QLocale::system());
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }

    static ChatStore &store() { return ChatStore::shared(); }
    QString account() { return session().user; }

    // Source is filled by position: file id, label, MIME type, size, path. With the last left out,
    // the file is asked for by its id.
    static RemoteImage::Source sourceOf(const QString &fileID, std::optional<qint64> size = std::nullopt)
    {
        return {fileID, {}, {}, size, std::nullopt};
    }
    // Shows the view and waits until the fetch has ended one way or the other.
    static bool settled(RemoteImage &image)
    {
        // A cached file or a refused id ends Waiting inside this call; a download needs the event
        // loop that waitUntil() runs. True also covers a failure, so callers still check the
        // state.
        image.appear();
        return waitUntil([&] { return image.state() != State::Waiting; });
    }
};

TEST_F(RemoteImageTest, AFileInTheCacheShowsWithoutARequest)
{
    const auto stored = AttachmentCache::store(png(40, 20), u"plan.png"_s, u"kept-1"_s, account());
    ASSERT_TRUE(stored);
    RemoteImage image(store(), sourceOf(u"kept-1"_s));
    image.appear();
    // At once, not after a round trip: a row made again lays out with its picture.
    EXPECT_EQ(image.state(), State::Image);
    EXPECT_FALSE(image.loading());
    EXPECT_EQ(image.file(), stored);
    EXPECT_EQ(image.name(), u"plan.png"_s);
    // The 40 × 20 picture is scaled up to the full width of 340, a factor of 8.5, which makes the
    // height 170 and stays under the limit of 360.
    EXPECT_EQ(image.shownSize(), QSize(340, 170));
    EXPECT_EQ(standin().count(u"webapi/files/kept-1"_s), 0);
}

struct FetchCase
{
    const char *name;
    QString fileID;
    QByteArray (*bytes)(); // served for the id in place of the demo file; none: the demo's file
    QByteArray disposition;
    QString mime;
    // The size the source claims, not one measured from the bytes. It appears in the detail as
    // given, and without it the detail is the extension alone.
    std::optional<qint64> size;
    State state;
    QString stored;
    QString detail;
    bool audio;
};

// The fixture already brings testing::Test as a base, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second one.
class RemoteImageFetched : public RemoteImageTest, public testing::WithParamInterface<FetchCase>
{
};

TEST_P(RemoteImageFetched, TakesTheServicesNameAndShowsPictureOrFile)
{
    const FetchCase &row = GetParam();
    if (row.bytes)
        standin().setDownload(u"webapi/files/"_s + row.fileID, row.bytes(), row.disposition);
    RemoteImage image(store(), {row.fileID, {}, row.mime, row.size, std::nullopt});
    ASSERT_TRUE(settled(image));
    EXPECT_EQ(image.state(), row.state);
    EXPECT_EQ(image.name(), row.stored);
    EXPECT_EQ(image.detail(), row.detail);
    EXPECT_EQ(image.isAudio(), row.audio);
    EXPECT_FALSE(image.loading());
    EXPECT_FALSE(image.failed());
    // Stored for the next view of the same file, which then asks nothing.
    EXPECT_EQ(AttachmentCache::cached(row.fileID, account()), image.file());
    if (row.state == State::Image) {
        const QSize shown = image.shownSize();
        EXPECT_TRUE(shown.width() == 340 || shown.height() == 360) << shown.width() << "x" << shown.height();
        // The decoded picture may have up to twice the 340 × 360 of the shown box in each
        // direction, however large the file is.
        EXPECT_LE(image.picture().width(), 680);
        EXPECT_LE(image.picture().height(), 720);
    } else {
        EXPECT_TRUE(image.picture().isNull());
        EXPECT_TRUE(image.shownSize().isEmpty());
    }
}

// Whether a row is a picture is settled by decoding: the corrupt file has the PNG signature, the
// type and the extension, yet ends as State::File. Its 18 bytes are the 8 of the signature and 10
// of text. Sizes count in thousands, so 2048 gives "2.0 kB" and 1234567 gives "1.2 MB".
INSTANTIATE_TEST_SUITE_P(Kinds, RemoteImageFetched,
    testing::Values(FetchCase {"png", u"demo-sketch-png"_s, nullptr, {}, {}, {}, State::Image,
                        u"roof sketch.png"_s, u"PNG"_s, false},
        FetchCase {"jpeg_with_an_encoded_hebrew_name", u"demo-photo-jpg"_s, nullptr, {}, {}, 2048,
            State::Image, u"גג ישן.jpg"_s, u"JPG · 2.0 kB"_s, false},
        FetchCase {"pdf", u"demo-quote-pdf"_s, nullptr, {}, u"application/pdf"_s, 1234567, State::File,
            u"roof quotes.pdf"_s, u"PDF · 1.2 MB"_s, false},
        FetchCase {"ogg_by_its_stored_name", u"demo-chime-ogg"_s, nullptr, {}, {}, {}, State::File,
            u"voice note.ogg"_s, u"OGG"_s, true},
        FetchCase {"corrupt_png_is_a_file", u"broken"_s,
            [] { return QByteArray("\x89PNG\r\n\x1a\nnot really", 18); },
            R"(attachment; filename="broken.png")", u"image/png"_s, 18, State::File, u"broken.png"_s,
            u"PNG · 18 bytes"_s, false},
        // Decoded small from the start: whole, it would be refused as too large and show as a file.
        FetchCase {"huge_jpeg_decodes_small", u"huge"_s, hugeJpeg, R"(inline; filename="wall.jpg")", {}, {},
            State::Image, u"wall.jpg"_s, u"JPG"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(RemoteImageTest, AProjectChatAsksWithItsScopeAndStoresUnderItsOwnKey)
{
    ChatStore &project = ChatStore::project(7);
    // SetUp() activated the shared store alone; a project's store is a separate one.
    project.activate();
    RemoteImage image(project, sourceOf(u"demo-quote-pdf"_s));
    ASSERT_TRUE(settled(image));
    EXPECT_EQ(image.state(), State::File);
    EXPECT_EQ(standin().last(u"webapi/files/demo-quote-pdf"_s).queryItem(u"project_id"_s), u"7"_s);
    // The same file id is present under the project's key and absent under the plain account, so
    // the two chats do not see each other's copies.
    EXPECT_TRUE(AttachmentCache::cached(u"demo-quote-pdf"_s, ChatScope {7}.storageKey(account())));
    EXPECT_FALSE(AttachmentCache::cached(u"demo-quote-pdf"_s, account()));
}

TEST_F(RemoteImageTest, AGivenPathIsFetchedAsItIsAndKeysTheCache)
{
    const QString path = u"webapi/exports/report"_s;
    standin().setDownload(path, "%PDF-1.4\n", R"(attachment; filename="report.pdf")");
    RemoteImage image(store(), {u"f-9"_s, u"report"_s, u"audio/ogg"_s, {}, path});
    ASSERT_TRUE(settled(image));
    EXPECT_EQ(image.state(), State::File);
    EXPECT_EQ(image.name(), u"report.pdf"_s);
    EXPECT_FALSE(image.isAudio()); // a file fetched by path is never played
    EXPECT_EQ(standin().count(u"webapi/files/f-9"_s), 0);
    // The path takes the place of the id as cache key too; "f-9" plays no part in the request.
    EXPECT_TRUE(AttachmentCache::cached(path, account()));
}

TEST_F(RemoteImageTest, AnIdThatWouldChangeThePathIsNeverRequested)
{
    // As a path segment ".." would be folded away, turning webapi/files/.. into webapi/ and so
    // into another request.
    RemoteImage image(store(), sourceOf(u".."_s));
    image.appear();
    // Refused before anything is sent: a request would still be waiting for its answer here.
    EXPECT_EQ(image.state(), State::Failed);
    EXPECT_FALSE(image.retryable());
    EXPECT_FALSE(image.loading());
}

// An answer of the service stays a failure until the retry button: neither the network nor the
// socket nor the app coming back asks again.
TEST_F(RemoteImageTest, AnHttpErrorIsNotRetriedByItself)
{
    RemoteImage image(store(), sourceOf(u"missing"_s));
    ASSERT_TRUE(settled(image));
    EXPECT_EQ(image.state(), State::Failed);
    EXPECT_FALSE(image.retryable());

    // From here on come the triggers that do start a new fetch after a transport failure; after an
    // HTTP error they must all pass without effect.
    NetworkPath::shared().setForTesting(false);
    NetworkPath::shared().setForTesting(true);
    store().connectSocket();
    ASSERT_TRUE(store().connected());
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // A fetch would have set loading before its first wait.
    EXPECT_FALSE(image.loading());
    EXPECT_EQ(image.state(), State::Failed);
    EXPECT_EQ(standin().count(u"webapi/files/missing"_s), 1);

    standin().setDownload(u"webapi/files/missing"_s, "found now", R"(attachment; filename="late.txt")");
    // The button works although retryable() is false: that flag holds back the triggers that fire
    // by themselves, not an explicit retry().
    image.retry();
    EXPECT_TRUE(image.loading());
    ASSERT_TRUE(waitUntil([&] { return image.state() == State::File; }));
    EXPECT_EQ(image.name(), u"late.txt"_s);
}

enum class Trigger { Connected, Network, AppActive, RetryButton };

struct TransportCase
{
    const char *name;
    Trigger trigger;
};

class RemoteImageTransport : public RemoteImageTest, public testing::WithParamInterface<TransportCase>
{
};

TEST_P(RemoteImageTransport, IsFetchedAgainWhenTheWayBackOpens)
{
    // Drops one request without an answer, which is a transport failure; the second is served,
    // hence the count of 2 at the end.
    standin().drop(u"webapi/files/demo-sketch-png"_s, 1);
    RemoteImage image(store(), sourceOf(u"demo-sketch-png"_s));
    ASSERT_TRUE(settled(image));
    EXPECT_EQ(image.state(), State::Failed);
    EXPECT_TRUE(image.retryable());
    EXPECT_FALSE(image.loading());

    switch (GetParam().trigger) {
    case Trigger::Connected:
        store().connectSocket();
        break;
    case Trigger::Network:
        NetworkPath::shared().setForTesting(false);
        // Losing the network must not start a fetch; its return does.
        EXPECT_FALSE(image.loading());
        NetworkPath::shared().setForTesting(true);
        break;
    case Trigger::AppActive:
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        break;
    case Trigger::RetryButton:
        image.retry();
        break;
    }
    // Checked without waiting: the trigger itself has to put the view back from Failed to Waiting.
    EXPECT_TRUE(image.loading());
    EXPECT_EQ(image.state(), State::Waiting);
    ASSERT_TRUE(waitUntil([&] { return image.state() == State::Image; }));
    EXPECT_EQ(standin().count(u"webapi/files/demo-sketch-png"_s), 2);
}

INSTANTIATE_TEST_SUITE_P(Triggers, RemoteImageTransport,
    testing::Values(TransportCase {"socket_connects", Trigger::Connected},
        TransportCase {"network_returns", Trigger::Network},
        TransportCase {"app_becomes_active", Trigger::AppActive},
        TransportCase {"retry_button", Trigger::RetryButton}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(RemoteImageTest, NoServiceAtAllIsATransportFailure)
{
    // Replaced only after SetUp() has signed in, so that it is the download that finds no service.
    API::setBaseForTesting(nothingAnswers());
    RemoteImage image(store(), sourceOf(u"demo-sketch-png"_s));
    ASSERT_TRUE(settled(image));
    EXPECT_EQ(image.state(), State::Failed);
    EXPECT_TRUE(image.retryable());
}

// Counts the replies of the app's network session for one path of this test's stand-in that are
// gone. A reply is deleted only once the coroutine that awaited it has run on (its resumption is
// queued after the reply finishes), so by then the view has taken, or dropped, the answer. Any
// other reply is left out: one an earlier test left in flight to its stand-in ends when it ends,
// which may be in the middle of this test.
struct Finished
{
    int count = 0;
    QObject context; // ends the connections with this counter
    // Must be built before the request it is to count has finished, since it learns of replies
    // through that signal. The lambdas keep `this`, and the QObject member rules out copying, so
    // the counter stays at the address they know.
    Finished(const QUrl &service, const QString &path)
    {
        QObject::connect(&API::network(), &QNetworkAccessManager::finished, &context,
            [this, service, path](QNetworkReply *reply) {
                const QUrl asked = reply->url();
                if (asked.host() != service.host() || asked.port() != service.port()
                    || !asked.path().endsWith(u'/' + path))
                    return;
                QObject::connect(reply, &QObject::destroyed, &context, [this] { ++count; });
            });
    }
};

TEST_F(RemoteImageTest, LeavingTheScreenCancelsTheDownloadAsARetryableFailure)
{
    // Long enough that the switch, a round trip of its own, comes while the download is held.
    standin().delay(u"webapi/files/demo-sketch-png"_s, 1500, 1);
    Finished finished(standin().base(), u"webapi/files/demo-sketch-png"_s);
    RemoteImage image(store(), sourceOf(u"demo-sketch-png"_s));
    image.appear();
    ASSERT_TRUE(image.loading());
    image.disappear();
    // The failure is there as soon as disappear() returns, while the answer is still held back.
    EXPECT_EQ(image.state(), State::Failed);
    EXPECT_TRUE(image.retryable());
    EXPECT_FALSE(image.loading());

    // The late answer lands nowhere.
    ASSERT_TRUE(waitUntil([&] { return finished.count == 1; }));
    EXPECT_EQ(image.state(), State::Failed);
    EXPECT_FALSE(AttachmentCache::cached(u"demo-sketch-png"_s, account()));

    // The delay covered one request, so this second download is answered without it.
    image.appear();
    ASSERT_TRUE(waitUntil([&] { return image.state() == State::Image; }));
}

// Pins the download's stamp: the answer of a download given up when the row left the screen must
// not land over the one its return started.
TEST_F(RemoteImageTest, TheAnswerOfAGivenUpDownloadCannotLandOverTheNewOne)
{
    const QString path = u"webapi/files/f-late"_s;
    standin().answer(path, 200, png(40, 20), "image/png", 1);
    standin().delay(path, 200, 1);
    standin().answer(path, 404, "{}", "application/json", 1);
    Finished finished(standin().base(), path);
    RemoteImage image(store(), sourceOf(u"f-late"_s));
    image.appear();
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 1; }));
    image.disappear();
    image.appear();
    // The 404 overtakes the delayed picture. Failed alone is also what disappear() leaves behind,
    // so the text below tells the two failures apart.
    ASSERT_TRUE(waitUntil([&] { return image.state() == State::Failed && !image.loading(); }));
    EXPECT_EQ(image.failure(), u"HTTP 404"_s);
    // Both replies must be gone before the last checks; until then the late picture could still
    // land and be stored.
    ASSERT_TRUE(waitUntil([&] { return finished.count == 2; }));
    EXPECT_EQ(image.state(), State::Failed);
    EXPECT_EQ(image.failure(), u"HTTP 404"_s);
    EXPECT_FALSE(AttachmentCache::cached(u"f-late"_s, account()));
}

// The view used to wait on its spinner for good: the dropped download left no failure for any
// trigger to retry.
TEST_F(RemoteImageTest, ASwitchOfUserMidDownloadDropsTheBytesAndFetchesAgainForTheNewUser)
{
    standin().delay(u"webapi/files/demo-sketch-png"_s, 150, 1);
    Finished finished(standin().base(), u"webapi/files/demo-sketch-png"_s);
    RemoteImage image(store(), sourceOf(u"demo-sketch-png"_s));
    image.appear();
    ASSERT_TRUE(image.loading());
    signIn(u"member"_s);

    ASSERT_TRUE(waitUntil([&] { return finished.count == 1; }));
    EXPECT_EQ(image.state(), State::Failed);
    EXPECT_TRUE(image.retryable());
    EXPECT_FALSE(image.loading());
    // The bytes were asked for as one user and arrived under another, so neither may have them in
    // the cache.
    EXPECT_FALSE(AttachmentCache::cached(u"demo-sketch-png"_s, u"demo"_s));
    EXPECT_FALSE(AttachmentCache::cached(u"demo-sketch-png"_s, u"member"_s));

    // The dropped download left a retryable failure, which is what lets this trigger fetch again,
    // now as the new user.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil([&] { return image.state() == State::Image; }));
    EXPECT_TRUE(AttachmentCache::cached(u"demo-sketch-png"_s, u"member"_s));
    EXPECT_FALSE(AttachmentCache::cached(u"demo-sketch-png"_s, u"demo"_s));
}

TEST_F(RemoteImageTest, WithoutAUserNothingIsAskedOrStored)
{
    session().user.clear();
    session().cookie.clear();
    RemoteImage image(store(), sourceOf(u"demo-sketch-png"_s));
    // Having no user ends in Failed too; a view left in Waiting would make this wait fail.
    ASSERT_TRUE(settled(image));
    EXPECT_EQ(image.state(), State::Failed);
    EXPECT_FALSE(image.retryable());
    EXPECT_EQ(standin().count(u"webapi/files/demo-sketch-png"_s), 0);
}

struct AudioCase
{
    const char *name;
    QString label;
    QString mime;
    std::optional<QString> path;
    bool audio;
};

class RemoteImageAudio : public RemoteImageTest, public testing::WithParamInterface<AudioCase>
{
};

TEST_P(RemoteImageAudio, ByTypeElseByTheNamesExtension)
{
    const AudioCase &row = GetParam();
    // No appear() here: the answer comes from the source alone, before any file is known.
    RemoteImage image(store(), {u"f-1"_s, row.label, row.mime, {}, row.path});
    EXPECT_EQ(image.isAudio(), row.audio);
}

// An audio type decides at once; a general one such as application/octet-stream leaves it to the
// extension, whose case does not matter. A path overrules both: "voice.ogg" with an audio type is
// still no audio.
INSTANTIATE_TEST_SUITE_P(Rows, RemoteImageAudio,
    testing::Values(AudioCase {"audio_mime", u"note"_s, u"audio/ogg"_s, {}, true},
        AudioCase {"extension_in_capitals", u"VOICE.OGG"_s, {}, {}, true},
        AudioCase {"m4a", u"memo.m4a"_s, u"application/octet-stream"_s, {}, true},
        AudioCase {"with_a_path_never", u"voice.ogg"_s, u"audio/ogg"_s, u"webapi/x/1"_s, false},
        AudioCase {"pdf", u"x.pdf"_s, {}, {}, false},
        AudioCase {"a_dot_file_has_no_extension", u".ogg"_s, {}, {}, false},
        AudioCase {"no_name", {}, {}, {}, false}),
    [](const auto &row) { return std::string(row.param.name); });

struct DetailCase
{
    const char *name;
    QString wanted; // the name the file was stored under
    QByteArray bytes;
    std::optional<qint64> size;
    QString detail;
};

class RemoteImageDetail : public RemoteImageTest, public testing::WithParamInterface<DetailCase>
{
};

TEST_P(RemoteImageDetail, IsTheStoredExtensionAndTheSize)
{
    const DetailCase &row = GetParam();
    // Put into the cache first, so that appear() finds it and the detail can be read without a
    // download.
    ASSERT_TRUE(AttachmentCache::store(row.bytes, row.wanted, u"f-2"_s, account()));
    RemoteImage image(store(), sourceOf(u"f-2"_s, row.size));
    image.appear();
    ASSERT_NE(image.state(), State::Waiting);
    EXPECT_EQ(image.detail(), row.detail);
}

// The separator comes with the size, so a name without extension gives " · 1.2 MB" with nothing
// before it, and with neither the detail is empty. The claimed size is shown even where the bytes
// differ: "words" has 5 and the row says 512.
INSTANTIATE_TEST_SUITE_P(Rows, RemoteImageDetail,
    testing::Values(DetailCase {"no_extension_with_size", {}, "words", 1234567, u" · 1.2 MB"_s},
        DetailCase {"no_extension_no_size", {}, "words", {}, {}},
        DetailCase {"extension_in_capitals", u"Quote.Pdf"_s, "%PDF", {}, u"PDF"_s},
        DetailCase {"small", u"a.txt"_s, "words", 512, u"TXT · 512 bytes"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct RetryCase
{
    const char *name;
    QString label;
    L::Language language;
    QString text;
};

class RemoteImageRetry : public RemoteImageTest, public testing::WithParamInterface<RetryCase>
{
};

TEST_P(RemoteImageRetry, IsTheLabelOrLoadAttachment)
{
    const RetryCase &row = GetParam();
    // Set before the view is made and its text read; TearDown() puts English back for the next
    // test.
    L::setCurrent(row.language);
    RemoteImage image(store(), {u"f-3"_s, row.label, {}, {}, std::nullopt});
    EXPECT_EQ(image.retryText(), row.text);
}

// A label wins over the language: under Hebrew the file name is shown as it is, and the translated
// text appears only where there is no label.
INSTANTIATE_TEST_SUITE_P(Rows, RemoteImageRetry,
    testing::Values(RetryCase {"label", u"roof quotes.pdf"_s, L::Language::He, u"roof quotes.pdf"_s},
        RetryCase {"english", {}, L::Language::En, u"Load attachment"_s},
        RetryCase {"hebrew", {}, L::Language::He, u"טעינת קובץ"_s},
        RetryCase {"russian", {}, L::Language::Ru, u"Загрузить файл"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace remote_image_test_file
