#include "work/gallery/gallery_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/lang.h"
#include "net/api.h"
#include "support/replies_received.h"
#include "support/request_mark.h"
#include "support/run_task.h"
#include "work/gallery_items.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace gallery_model_test_file {

namespace {

// Turns kinds into their words, so that one comparison covers both the content and the order.
QStringList raws(const QList<GalleryKind> &kinds)
{
    QStringList out;
    for (const GalleryKind &kind : kinds)
        out << kind.raw();
    return out;
}

// Keeps order and repeats, so an item listed twice or out of place fails the comparison.
QList<qint64> ids(const QList<ProjectGallery::Item> &items)
{
    QList<qint64> out;
    for (const auto &one : items)
        out << one.id;
    return out;
}

// One shelf "a" with every kind out of order, an unknown kind, a duplicate id, and a shelf "b".
ProjectGallery sample()
{
    ProjectGallery gallery;
    // Id 2 comes first as a rejected image and again as an approved doc. The expected images,
    // approved counts and status(2) all rest on the first one winning.
    gallery.items = {galleryItem(1, u"a"_s, u"voice"_s, u"approved"_s),
        galleryItem(2, u"a"_s, u"image"_s, u"rejected"_s),
        galleryItem(3, u"a"_s, u"hologram"_s, u"approved"_s), galleryItem(4, u"a"_s, u"image"_s, u"new"_s),
        galleryItem(2, u"a"_s, u"doc"_s, u"approved"_s), galleryItem(5, u"b"_s, u"short"_s, u"weird"_s),
        galleryItem(6, u"b"_s, u"video"_s, u"approved"_s), galleryItem(7, QString(), u"doc"_s)};
    return gallery;
}

struct QueryCase
{
    const char *name;
    QString shelf;
    QStringList kinds;
    QList<qint64> images;
    // Approved items, then all items. On shelf "a" the ids 1 and 3 are approved among 1, 2, 3 and
    // 4, which gives {2, 4}; the second item with id 2 counts in neither number.
    std::pair<int, int> approved;
};

class GalleryQueries : public testing::TestWithParam<QueryCase>
{
};

TEST_P(GalleryQueries, DeriveFromTheItems)
{
    GalleryModel model(7);
    model.setGallery(sample());
    const QueryCase &row = GetParam();
    // The kinds come in the order of GalleryKind::all(), not of the items: the voice item stands
    // first in the sample, yet image is expected before voice.
    EXPECT_EQ(raws(model.kinds(row.shelf)), row.kinds);
    EXPECT_EQ(ids(model.items(row.shelf, GalleryKind::Image)), row.images);
    EXPECT_EQ(model.approved(row.shelf), row.approved);
}

// The row's name becomes the end of the test's name, where GoogleTest takes only ASCII letters,
// digits and underscores, and no name twice in one suite.
INSTANTIATE_TEST_SUITE_P(Rows, GalleryQueries,
    testing::Values(
        // The duplicate of 2 (a doc) loses to the first; the unknown kind counts in approved only.
        QueryCase {"mixedShelf", u"a"_s, {u"image"_s, u"voice"_s}, {2, 4}, {2, 4}},
        QueryCase {"otherWordsAreNoVerdict", u"b"_s, {u"short"_s, u"video"_s}, {}, {1, 2}},
        QueryCase {"noShelf", QString(), {u"doc"_s}, {}, {0, 1}},
        QueryCase {"unknownShelf", u"zz"_s, {}, {}, {0, 0}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(GalleryKinds, FixedOrderAndWireWords)
{
    EXPECT_EQ(
        raws(GalleryKind::all()), (QStringList {u"short"_s, u"video"_s, u"image"_s, u"voice"_s, u"doc"_s}));
    // Each known word must lead back to its own kind, since galleries carry kinds as words.
    for (const GalleryKind &kind : GalleryKind::all())
        EXPECT_EQ(GalleryKind::from(kind.raw()), kind);
    // Words match by exact case, and an empty word is no kind; both give nullopt instead of a
    // default kind.
    EXPECT_EQ(GalleryKind::from(u"Image"_s), std::nullopt);
    EXPECT_EQ(GalleryKind::from(QString()), std::nullopt);
}

TEST(GalleryModelBasics, StatusOfTheFirstItemWithTheId)
{
    GalleryModel model(7);
    model.setGallery(sample());
    EXPECT_EQ(model.status(2), u"rejected"_s);
    // An unknown id reads as an empty string, not as a failure. QString's comparison does not tell
    // a null string from an empty one.
    EXPECT_EQ(model.status(99), QString());
}

// The thumbnail differs from the full file only by the query "?thumb=1", and a negative id goes
// into the path with its sign.
struct PathCase
{
    const char *name;
    qint64 project;
    qint64 id;
    bool thumb;
    QString path;
};

class GalleryPaths : public testing::TestWithParam<PathCase>
{
};

TEST_P(GalleryPaths, AddressTheMedia)
{
    GalleryModel model(GetParam().project);
    EXPECT_EQ(model.path(GetParam().id, GetParam().thumb), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Rows, GalleryPaths,
    testing::Values(PathCase {"full", 7, 12, false, u"webapi/projects/7/media/12"_s},
        PathCase {"thumb", 7, 12, true, u"webapi/projects/7/media/12?thumb=1"_s},
        PathCase {"negative", 3, -5, false, u"webapi/projects/3/media/-5"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Inputs of the naming rule. A suggested name with a dot wins; otherwise the title gets an
// extension from the kind, jpg for an image and mp4 for the other kinds in the rows, the unknown
// one included; with no usable title the stem is "file".
struct NameCase
{
    const char *name;
    QString suggested;
    QString kind;
    QString title;
    QString expected;
};

class GalleryFileNames : public testing::TestWithParam<NameCase>
{
};

TEST_P(GalleryFileNames, FollowTheTable)
{
    const NameCase &row = GetParam();
    EXPECT_EQ(
        GalleryModel::fileName(row.suggested, galleryItem(1, {}, row.kind, {}, row.title)), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, GalleryFileNames,
    testing::Values(NameCase {"suggested", u"clip.mp4"_s, u"video"_s, u"T"_s, u"clip.mp4"_s},
        NameCase {"slashInSuggested", u"a/b.png"_s, u"image"_s, {}, u"a-b.png"_s},
        NameCase {"imageTitle", {}, u"image"_s, u"Logo/final"_s, u"Logo-final.jpg"_s},
        NameCase {"voiceNoTitle", {}, u"voice"_s, {}, u"file.mp4"_s},
        NameCase {"suggestedWithoutDot", u"clip"_s, u"short"_s, u"Intro"_s, u"Intro.mp4"_s},
        NameCase {"unknownKind", {}, u"hologram"_s, u"x"_s, u"x.mp4"_s},
        NameCase {"dotDotSuggested", u".."_s, u"image"_s, u".."_s, u"file.jpg"_s},
        NameCase {"dotTitle", {}, u"video"_s, u"."_s, u"file.mp4"_s},
        NameCase {"slashTitle", {}, u"image"_s, u"/"_s, u"-.jpg"_s},
        NameCase {"controlCharacters", u"a\nb\u0001.png"_s, u"image"_s, {}, u"a-b-.png"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(GalleryFileNameLimits, LongTitlesFitTheFileSystem)
{
    // The limit is in bytes, not characters: 300 Hebrew letters take 600 bytes in UTF-8. The cut
    // has to come out of the title, as the extension must survive.
    const QString name = GalleryModel::fileName({}, galleryItem(1, {}, u"image"_s, {}, QString(300, u'ש')));
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(name.endsWith(u".jpg"_s));
}

constexpr qint64 projectId = 7;

QString statusPath(qint64 id)
{
    return u"webapi/projects/%1/media/%2/status"_s.arg(projectId).arg(id);
}

QStringList sentStatuses(Standin &standin, qint64 id)
{
    QStringList out;
    for (const auto &seen : standin.seen(statusPath(id)))
        out << QJsonDocument::fromJson(seen.body).object().value(u"status"_s).toString();
    return out;
}

class GalleryModelLive : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        ProjectGallery gallery;
        // Item 12 starts as rejected, so both an approval and its rollback change what status()
        // returns. Its title has a slash, which the download tests see again as "Logo-final".
        gallery.items = {galleryItem(12, u"a"_s, u"image"_s, u"rejected"_s, u"Logo/final"_s),
            galleryItem(13, u"a"_s, u"voice"_s, {}, {})};
        model.setGallery(gallery);
    }
    GalleryModel model {projectId};
    // Made with the fixture, so it exists before any test sends a request.
    const RepliesReceived replies;
};

TEST_F(GalleryModelLive, SecondPressOfTheSameVerdictWithdrawsIt)
{
    standin().answer(statusPath(12), 200, "{}");
    model.mark(12, u"approved"_s);
    EXPECT_EQ(model.status(12), u"approved"_s); // shown at once
    // Pressing the verdict an item already has turns it back to "new", and that goes to the
    // service as a verdict of its own.
    model.mark(12, u"approved"_s);
    EXPECT_EQ(model.status(12), u"new"_s);
    // Both replies have to be in before the last checks, which then also show that a late success
    // leaves the newer status alone.
    ASSERT_TRUE(replies.waitFor(statusPath(12), 2));
    EXPECT_EQ(sentStatuses(standin(), 12), (QStringList {u"approved"_s, u"new"_s}));
    EXPECT_EQ(model.status(12), u"new"_s);
    EXPECT_EQ(model.failure(), QString());
}

TEST_F(GalleryModelLive, MarkingAnUnknownItemSendsNothing)
{
    model.mark(99, u"approved"_s);
    // Straight after mark() the count would be 0 even with a request on its way, so the count is
    // read only after this call.
    sendAMark(standin());
    EXPECT_EQ(standin().count(u"webapi/projects/7/media/99/status"_s), 0);
}

struct RollbackCase
{
    const char *name;
    int status; // 0: the connection drops; below 0: no sign-in
    QByteArray body;
    QString failure;
    // The expected session().expired after the failure; of these rows only the 401 raises it.
    int expired;
};

// WithParamInterface adds the rows to an existing fixture. TestWithParam would bring in
// testing::Test a second time.
class GalleryRollback : public GalleryModelLive, public testing::WithParamInterface<RollbackCase>
{
};

TEST_P(GalleryRollback, PutsTheConfirmedStatusBack)
{
    const RollbackCase &row = GetParam();
    if (row.status == 0)
        standin().drop(statusPath(12), 1);
    else if (row.status < 0)
        session().cookie.clear(); // the sign-in dropped before the verdict went
    else
        standin().answer(statusPath(12), row.status, row.body, "application/json", 1);
    model.mark(12, u"approved"_s);
    // Rejected is the status from SetUp, so reading it again means the approval was taken back.
    // The two checks below follow without a wait: the model must have set the failure text and
    // ended the session by then.
    ASSERT_TRUE(waitUntil([&] { return model.status(12) == u"rejected"_s; }));
    EXPECT_EQ(model.failure(), row.failure);
    EXPECT_EQ(session().expired, row.expired);
}

// A 500 with a "detail" shows that text, and a 500 without one still rolls back but leaves the
// failure empty. The 401, the missing cookie and the dropped connection share one text.
INSTANTIATE_TEST_SUITE_P(Rows, GalleryRollback,
    testing::Values(RollbackCase {"serverReason", 500, R"({"detail":"Locked by the agent"})",
                        u"Locked by the agent"_s, 0},
        RollbackCase {"noReasonNoText", 500, "{}", QString(), 0},
        // A verdict lost to a dropped sign-in says so, as any verdict that did not reach the service.
        RollbackCase {"unauthorized", 401, R"({"error":"unauthorized"})", u"Cannot reach the server."_s, 1},
        RollbackCase {"signedOut", -1, {}, u"Cannot reach the server."_s, 0},
        RollbackCase {"lostConnection", 0, {}, u"Cannot reach the server."_s, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// An older verdict's late failure must not undo a newer one that the service took.
TEST_F(GalleryModelLive, VerdictsOfOneItemGoInOrder)
{
    // The first verdict's reply is held for an hour, in effect until releaseHeld(). The two
    // answers below serve one request each, in turn: the first verdict gets the 500, the second
    // the 200.
    standin().delay(statusPath(12), 3'600'000, 1);
    standin().answer(statusPath(12), 500, R"({"detail":"Busy"})", "application/json", 1);
    standin().answer(statusPath(12), 200, "{}", "application/json", 1);
    model.mark(12, u"approved"_s);
    model.mark(12, u"new"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().count(statusPath(12)) == 1; }));
    sendAMark(standin());
    EXPECT_EQ(standin().count(statusPath(12)), 1); // the second waits for the first's answer
    EXPECT_EQ(model.status(12), u"new"_s);
    standin().releaseHeld();
    ASSERT_TRUE(replies.waitFor(statusPath(12), 2));
    // The first verdict's "Busy" is not reported, because a newer verdict had already replaced it.
    EXPECT_TRUE(model.failure().isEmpty());
    EXPECT_EQ(sentStatuses(standin(), 12), (QStringList {u"approved"_s, u"new"_s}));
    EXPECT_EQ(model.status(12), u"new"_s);
}

TEST_F(GalleryModelLive, LastVerdictFailingGoesBackToTheLastConfirmed)
{
    // Here the first verdict succeeds and the second fails. The status goes from rejected to
    // approved, which is confirmed, then to new, and has to fall back to approved.
    standin().answer(statusPath(12), 200, "{}", "application/json", 1);
    standin().answer(statusPath(12), 500, R"({"detail":"Busy"})", "application/json", 1);
    model.mark(12, u"approved"_s);
    model.mark(12, u"new"_s);
    ASSERT_TRUE(waitUntil([&] { return model.failure() == u"Busy"_s; }));
    EXPECT_EQ(model.status(12), u"approved"_s); // what the service took, not the status before it
}

TEST_F(GalleryModelLive, AssetCarriesCookieAndUserAgent)
{
    const auto request = model.asset(12);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->url(), API::url(u"webapi/projects/7/media/12"_s));
    EXPECT_EQ(request->rawHeader("Cookie"), "qv_web_session=" + session().cookie.toUtf8());
    EXPECT_EQ(request->rawHeader("User-Agent"), API::userAgent().toUtf8());
    // Without a cookie asset() gives no request at all, rather than one that the service would
    // turn down.
    session().cookie.clear();
    EXPECT_FALSE(model.asset(12));
}

TEST_F(GalleryModelLive, DownloadWithoutCookieFailsBeforeAnyRequest)
{
    session().cookie.clear();
    // The exception leaves the coroutine through run(). The zero count below shows that the cookie
    // is checked before anything is sent.
    EXPECT_THROW(run(model.download(model.gallery().items.first())), API::Unauthorized);
    EXPECT_EQ(standin().count(u"webapi/projects/7/media/12"_s), 0);
}

TEST_F(GalleryModelLive, DownloadStreamsIntoItsOwnFolderAndReplacesTheLastOne)
{
    const QString path = u"webapi/projects/7/media/12"_s;
    // The server's name holds a slash, which must not become a subfolder: "a/b.png" is saved as
    // "a-b.png". The folder's name joins the project and the item, 7 and 12.
    standin().setDownload(path, "first", R"(attachment; filename="a/b.png")");
    const QUrl first = run(model.download(model.gallery().items.first()));
    EXPECT_EQ(QFileInfo(first.toLocalFile()).fileName(), u"a-b.png"_s);
    EXPECT_EQ(QFileInfo(first.toLocalFile()).dir().dirName(), u"gallery-share-7-12"_s);
    EXPECT_TRUE(first.toLocalFile().startsWith(AppPaths::scratch()));
    EXPECT_EQ(standin().last(path).header("Cookie"), "qv_web_session=" + session().cookie.toUtf8());

    // Three MiB with no suggested name: the content must arrive whole, and the file name falls
    // back to the item's title.
    const QByteArray big(3 * 1024 * 1024, 'v');
    standin().setDownload(path, big, {});
    const QUrl second = run(model.download(model.gallery().items.first()));
    EXPECT_EQ(QFileInfo(second.toLocalFile()).fileName(), u"Logo-final.jpg"_s);
    QFile file(second.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), big);
    // Hidden files are listed too, so neither the first copy, "a-b.png", nor a leftover temporary
    // file can go unnoticed.
    EXPECT_EQ(QDir(QFileInfo(second.toLocalFile()).path()).entryList(QDir::Files | QDir::Hidden),
        QStringList {u"Logo-final.jpg"_s});
}

// A copy in the item's folder under a longer name than the rule gives (254 bytes) is replaced
// whole by the next download, which opens under the rule's name.
TEST_F(GalleryModelLive, ACopyUnderAnEarlierLongNameGivesWayToTheNextDownload)
{
    const QString path = u"webapi/projects/7/media/12"_s;
    // 250 letters and ".png" make 254 bytes, just within the usual limit of 255, so the file can
    // be planted under this name.
    const QString earlier = QString(250, u'a') + u".png"_s;
    const QString folder = AppPaths::scratch() + u"/gallery-share-7-12"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile planted(folder + u'/' + earlier);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("earlier");
    planted.close();
    standin().setDownload(path, "again", (u"attachment; filename=\""_s + earlier + u'"').toUtf8());

    const QUrl url = run(model.download(model.gallery().items.first()));

    // The rule shortens the name to 200 bytes and keeps the extension: 196 letters and 4 bytes for
    // ".png".
    const QString name = QString(196, u'a') + u".png"_s;
    EXPECT_EQ(url.toLocalFile(), folder + u'/' + name);
    QFile copy(url.toLocalFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "again");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {name});
}

TEST_F(GalleryModelLive, DownloadFailureWritesNoFile)
{
    const QString path = u"webapi/projects/7/media/12"_s;
    standin().answer(path, 404, R"({"detail":"Gone"})", "application/json", 1);
    // A try block instead of EXPECT_THROW, because the status and the reason of the exception are
    // checked as well. The reason stays empty although the body has a "detail".
    try {
        run(model.download(model.gallery().items.first()));
        FAIL() << "no failure";
    } catch (const API::Failed &failed) {
        EXPECT_EQ(failed.status, 404);
        EXPECT_EQ(failed.reason, QString());
    }
    // Not even the item's folder may be there after a failed download.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::scratch() + u"/gallery-share-7-12"_s));
}

struct ExpiryCase
{
    const char *name;
    bool signInMeanwhile;
    int expired;
};

class GalleryDownloadExpiry : public GalleryModelLive, public testing::WithParamInterface<ExpiryCase>
{
};

// A 401 ends the session only when the download carried the current cookie.
TEST_P(GalleryDownloadExpiry, ComparesTheCookie)
{
    // The download's own 60 s without progress must outlast the held reply on a loaded machine:
    // at the usual test clock it would be 600 ms, a stall away from the 300 ms hold.
    Clock::shared().setScale(0.05);
    // At 0.05 the 60 s limit becomes 3 s, ten times the hold.
    const QString path = u"webapi/projects/7/media/12"_s;
    standin().answer(path, 401, R"({"error":"unauthorized"})", "application/json", 1);
    standin().delay(path, 300, 1);
    bool unauthorized = false;
    // The model and the flag are passed as parameters, which the coroutine's frame keeps across
    // its suspension; captures would live in the lambda object instead.
    auto download = [](GalleryModel *model, bool *flag) -> QCoro::Task<> {
        try {
            co_await model->download(model->gallery().items.first());
        } catch (const API::Unauthorized &) {
            *flag = true;
        }
    };
    auto pending = download(&model, &unauthorized);
    // The request must have arrived, and so carry the old cookie, before a new sign-in replaces
    // that cookie. The held reply leaves the time for it.
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 1; }));
    if (GetParam().signInMeanwhile)
        signIn(u"member"_s);
    ASSERT_TRUE(waitUntil([&] { return unauthorized; }));
    // Both rows see Unauthorized. With the same cookie the session counts as expired (1); after
    // the new sign-in the late 401 belongs to the old cookie and leaves the new session alone (0).
    EXPECT_EQ(session().expired, GetParam().expired);
}

INSTANTIATE_TEST_SUITE_P(Rows, GalleryDownloadExpiry,
    testing::Values(ExpiryCase {"sameSession", false, 1}, ExpiryCase {"newerSession", true, 0}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace gallery_model_test_file
