#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "net/api.h"
#include "standin/chat/video_routes.h"
#include "standin/work/work_project_app.h"
#include "standin/work/work_state.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace work_project_app_test {

namespace {

using rows::PrintTo; // a failing row prints as its name

// Each test starts signed in with the fixture's default account. Requests that should go without a
// session pass false for signedIn.
class ProjectAppService : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        standin::projectPictureRoutes(standin());
        signIn();
    }

    // A request as it goes on the wire; `have` is the digest the client holds, `cookie` the session.
    API::Reply send(
        const QByteArray &method, const QString &path, const QByteArray &have = {}, bool signedIn = true)
    {
        // The null QByteArray means that no body goes out at all, so a POST made through here is
        // an empty one.
        return exchange(method, path, QByteArray(), have, signedIn);
    }

    // `body` goes as JSON unless it is null.
    API::Reply exchange(const QByteArray &method, const QString &path, const QByteArray &body,
        const QByteArray &have, bool signedIn = true)
    {
        // An empty cookie is how a signed-out request is built; the session itself stays open for
        // the calls that follow.
        API::Outgoing request = API::build(path, method, signedIn ? session().cookie : QString());
        // The test is for null and not for empty, so a body of zero length could still be sent as
        // JSON.
        if (!body.isNull()) {
            request.body = body;
            request.hasBody = true;
            request.setHeader("Content-Type", "application/json");
        }
        if (!have.isEmpty())
            request.setHeader("X-QV-Have", have);
        // Refusals thrown by the client become ordinary replies, with the server's reason as the
        // data. Tests can thus compare the status of any outcome in the same way, and BadWrites
        // can check that a reason was given.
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
        }
    }

    API::Reply post(const QString &path, const QJsonObject &body)
    {
        return exchange("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), {});
    }

    // The checklist a write answered with; empty when the write was refused.
    QJsonObject checklistOf(const API::Reply &reply)
    {
        // Each step of the chain yields an empty object if its part is missing, so a refusal whose
        // data is not JSON is harmless here.
        return QJsonDocument::fromJson(reply.data).object().value(u"checklist"_s).toObject();
    }

    // What the next GET of the app shows for the page.
    QJsonObject shownChecklist(qint64 project, const QString &slug)
    {
        // Goes back over the wire and does not read the state, which shows that a write was kept
        // and not merely echoed. An unknown slug gives an empty object.
        const API::Reply reply = send("GET", u"webapi/projects/%1/app"_s.arg(project));
        const QJsonArray pages = QJsonDocument::fromJson(reply.data)
                                     .object()
                                     .value(u"app"_s)
                                     .toObject()
                                     .value(u"pages"_s)
                                     .toArray();
        for (const QJsonValue &page : pages) {
            if (page.toObject().value(u"slug"_s).toString() == slug)
                return page.toObject().value(u"checklist"_s).toObject();
        }
        return {};
    }

    // Hashes the raw bytes of the reply, not the parsed JSON, and writes them as hex, the form
    // sent in X-QV-Have. Any change in the app's reply therefore changes the digest.
    QByteArray digestOf(qint64 project)
    {
        const API::Reply reply = send("GET", u"webapi/projects/%1/app"_s.arg(project));
        return QCryptographicHash::hash(reply.data, QCryptographicHash::Sha256).toHex();
    }

    // A checklist page of the marathon app under a slug of the test's choosing.
    void addChecklistPage(const QString &slug)
    {
        standin::WorkProjectApps &apps = standin().state<standin::WorkProjectApps>();
        // The demo apps must be in place before one is edited, as no request may have caused them
        // to be seeded yet. The flag prevents seeding a second time.
        if (!apps.seeded)
            apps.seed(standin().state<WorkState>().now());
        QJsonObject &app = apps.apps[21];
        // This array is a copy. Appending to it does not touch the app until it is inserted back
        // under "pages" at the end.
        QJsonArray pages = app.value(u"pages"_s).toArray();
        const QJsonObject list {{u"keys"_s, QJsonArray {u"one"_s, u"two"_s}}, {u"done"_s, QJsonArray {}}};
        pages.append(QJsonObject {{u"slug"_s, slug}, {u"title"_s, slug}, {u"checklist"_s, list}});
        app.insert(u"pages"_s, pages);
    }

    QString today()
    {
        const double now = standin().state<WorkState>().now();
        return QDateTime::fromSecsSinceEpoch(qint64(now), QTimeZone::utc()).date().toString(Qt::ISODate);
    }
};

// Ends in a slash so that a test can append the action: check, finish or target.
const QString planPath = u"webapi/projects/21/app/plan/"_s;

// Anything that is not an array gives an empty list, so a missing "done" looks the same as one
// with no entries.
QStringList texts(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list.append(item.toString());
    return list;
}

TEST_F(ProjectAppService, TheSameAppAgainIsNotModified)
{
    const QString path = u"webapi/projects/12/app"_s;
    const API::Reply first = send("GET", path);
    ASSERT_EQ(first.status, 200);
    const QJsonObject app = QJsonDocument::fromJson(first.data).object().value(u"app"_s).toObject();
    EXPECT_EQ(app.value(u"title"_s).toString(), u"Roof repair"_s);
    const QByteArray digest = QCryptographicHash::hash(first.data, QCryptographicHash::Sha256).toHex();

    // The client states what it already holds, and the reply is a bare 304 without data, which
    // spares sending the app again.
    const API::Reply again = send("GET", path, digest);
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.data.isEmpty());
    // Another digest, or one of another project's app, gets the whole reply.
    EXPECT_EQ(send("GET", path, QByteArray(64, 'a')).status, 200);
    // The digest is a real one, but of project 12's reply, so it must not count as a match for
    // project 21.
    EXPECT_EQ(send("GET", u"webapi/projects/21/app"_s, digest).status, 200);
}

// The app's chips are its gallery's and its pages' titles: two reading "Photos" told the user
// nothing about which was which.
TEST_F(ProjectAppService, EveryDemoAppNamesItsChipsApart)
{
    for (const int project : {12, 21, 23}) {
        const API::Reply reply = send("GET", u"webapi/projects/"_s + QString::number(project) + u"/app"_s);
        ASSERT_EQ(reply.status, 200) << project;
        const QJsonObject app = QJsonDocument::fromJson(reply.data).object().value(u"app"_s).toObject();
        QStringList chips;
        // The gallery is optional and adds a chip only when it is an object.
        if (app.value(u"gallery"_s).isObject())
            chips.append(app.value(u"gallery"_s).toObject().value(u"title"_s).toString());
        for (const QJsonValue &page : app.value(u"pages"_s).toArray())
            chips.append(page.toObject().value(u"title"_s).toString());
        // With fewer than two chips the comparison below could not fail, so the test insists on
        // having something to compare.
        ASSERT_GE(chips.size(), 2) << project;
        QStringList seen;
        for (const QString &chip : chips) {
            // Letter case is ignored: "Photos" and "photos" would look like the same chip to a
            // user.
            EXPECT_FALSE(seen.contains(chip, Qt::CaseInsensitive)) << project << " " << chip.toStdString();
            seen.append(chip);
        }
    }
}

TEST_F(ProjectAppService, AProjectWithoutAnAppAnswersNull)
{
    const API::Reply reply = send("GET", u"webapi/projects/15/app"_s);
    ASSERT_EQ(reply.status, 200);
    const QJsonObject body = QJsonDocument::fromJson(reply.data).object();
    // An existing project without an app is a 200 with an explicit null. This keeps it apart from
    // an unknown project, which is a 404.
    EXPECT_TRUE(body.contains(u"app"_s));
    EXPECT_TRUE(body.value(u"app"_s).isNull());
}

struct RefusalCase
{
    const char *name;
    QByteArray method;
    QString path;
    bool signedIn;
    int status;
};
class AppRefusals : public ProjectAppService, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(AppRefusals, AnswerTheirStatus)
{
    const RefusalCase &row = GetParam();
    EXPECT_EQ(send(row.method, row.path, {}, row.signedIn).status, row.status);
}

// The app path takes GET, so a POST there is 405, whereas paths below it that name no action on a
// checklist are 404. Another account's project gets the same 404 as one that does not exist, so
// the answer does not reveal it.
INSTANTIATE_TEST_SUITE_P(Rows, AppRefusals,
    testing::Values(RefusalCase {"unknownProject", "GET", u"webapi/projects/999/app"_s, true, 404},
        RefusalCase {"notANumber", "GET", u"webapi/projects/roof/app"_s, true, 404},
        // The member's own project is unknown to the demo owner.
        RefusalCase {"anotherAccountsProject", "GET", u"webapi/projects/34/app"_s, true, 404},
        RefusalCase {"pageBelowTheApp", "GET", u"webapi/projects/12/app/overview"_s, true, 404},
        RefusalCase {"actionOfAPage", "POST", u"webapi/projects/12/app/overview/check"_s, true, 404},
        RefusalCase {"postToTheApp", "POST", u"webapi/projects/12/app"_s, true, 405},
        RefusalCase {"signedOut", "GET", u"webapi/projects/12/app"_s, false, 401}),
    [](const auto &row) { return std::string(row.param.name); });

struct PictureCase
{
    const char *name;
    QByteArray method;
    QString path;
    int status;
};
class Pictures : public ProjectAppService, public testing::WithParamInterface<PictureCase>
{
};

// The picture host knows nothing of sessions: everyone gets a picture, and only a plain name is one.
TEST_P(Pictures, AnswerAPictureForAPlainNameOnly)
{
    const PictureCase &row = GetParam();
    const API::Reply reply = send(row.method, row.path, {}, false);
    EXPECT_EQ(reply.status, row.status);
    if (row.status == 200) {
        // Decoding the bytes proves that they are an image. The type is image/png in each
        // successful row, even for the name that ends in .jpg.
        const QImage image = QImage::fromData(reply.data);
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(reply.header("content-type"), "image/png");
    }
}

// An encoded slash is treated like a plain one: "a%2Fb.png" is no more a plain name than
// "a/b.png", and both are 404. A proper name with the wrong method is 405.
INSTANTIATE_TEST_SUITE_P(Rows, Pictures,
    testing::Values(PictureCase {"png", "GET", u"pictures/stretch-1.png"_s, 200},
        PictureCase {"jpgName", "GET", u"pictures/hill-1.jpg"_s, 200},
        PictureCase {"otherKind", "GET", u"pictures/notes.txt"_s, 404},
        PictureCase {"deeperPath", "GET", u"pictures/a/b.png"_s, 404},
        PictureCase {"escapedSlash", "GET", u"pictures/a%2Fb.png"_s, 404},
        PictureCase {"climbsOut", "GET", u"pictures/..%2Fsecret.png"_s, 404},
        PictureCase {"post", "POST", u"pictures/stretch-1.png"_s, 405}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectAppService, PicturesOfDifferentNamesLookApart)
{
    const QImage one = QImage::fromData(send("GET", u"pictures/stretch-1.png"_s).data);
    const QImage two = QImage::fromData(send("GET", u"pictures/hill-1.png"_s).data);
    // Both images must have loaded before a pixel is read, since a null image has no pixel at 0,
    // 0.
    ASSERT_FALSE(one.isNull() || two.isNull());
    EXPECT_NE(one.pixel(0, 0), two.pixel(0, 0));
}

TEST_F(ProjectAppService, ATickAnswersTheChecklistAndTheNextReadShowsIt)
{
    // Taken before the first tick, to show at the end that the old digest no longer matches.
    const QByteArray before = digestOf(21);
    // Ticked out of order, the done list still follows the order of the keys.
    const API::Reply roller = post(planPath + u"check"_s, {{u"key"_s, u"foam-roller"_s}, {u"done"_s, true}});
    ASSERT_EQ(roller.status, 200);
    const API::Reply hills = post(planPath + u"check"_s, {{u"key"_s, u"hills"_s}, {u"done"_s, true}});
    ASSERT_EQ(hills.status, 200);
    // The plan starts with warm-up and leg-swings done. The foam roller was ticked before the
    // hills, yet hills comes first here because it stands earlier among the keys.
    const QStringList ticked {u"warm-up"_s, u"leg-swings"_s, u"hills"_s, u"foam-roller"_s};
    EXPECT_EQ(texts(checklistOf(hills).value(u"done"_s)), ticked);

    const API::Reply cleared = post(planPath + u"check"_s, {{u"key"_s, u"warm-up"_s}, {u"done"_s, false}});
    ASSERT_EQ(cleared.status, 200);
    const QStringList left {u"leg-swings"_s, u"hills"_s, u"foam-roller"_s};
    EXPECT_EQ(texts(checklistOf(cleared).value(u"done"_s)), left);
    // Clearing what is not done changes nothing.
    const API::Reply again = post(planPath + u"check"_s, {{u"key"_s, u"warm-up"_s}, {u"done"_s, false}});
    EXPECT_EQ(texts(checklistOf(again).value(u"done"_s)), left);

    // The last write changed nothing, but its answer must still be the full checklist, equal to
    // what a fresh read shows.
    EXPECT_EQ(shownChecklist(21, u"plan"_s), checklistOf(again));
    EXPECT_EQ(send("GET", u"webapi/projects/21/app"_s, before).status, 200); // a new digest
}

TEST_F(ProjectAppService, FinishingSavesTheDayOnceAndCountsTheLog)
{
    const API::Reply first = post(planPath + u"finish"_s, {{u"note"_s, u"Easy legs"_s}});
    ASSERT_EQ(first.status, 200);
    const QJsonObject list = checklistOf(first);
    const QJsonObject finished = list.value(u"finished"_s).toObject();
    EXPECT_EQ(finished.value(u"day"_s).toString(), today());
    EXPECT_EQ(finished.value(u"done"_s).toInt(), 2);
    EXPECT_EQ(finished.value(u"total"_s).toInt(), 6);
    // Two of six tasks are done: 2 / 6 is 33.3 %, stored as 33.
    EXPECT_EQ(finished.value(u"score"_s).toInt(), 33);
    EXPECT_EQ(finished.value(u"note"_s).toString(), u"Easy legs"_s);
    EXPECT_GT(finished.value(u"finished_at"_s).toDouble(), 0);
    // Leg swings are done with a target of 12 × 2.
    EXPECT_EQ(finished.value(u"volume"_s).toInt(), 24);
    const QJsonArray sessions = list.value(u"sessions"_s).toArray();
    // Three earlier sessions are in the demo data and the new one makes four. It is placed first,
    // so the log runs from the newest.
    ASSERT_EQ(sessions.size(), 4);
    EXPECT_EQ(sessions.first().toObject(), finished);
    const QJsonObject stats = list.value(u"stats"_s).toObject();
    EXPECT_EQ(stats.value(u"count"_s).toInt(), 4);
    EXPECT_EQ(stats.value(u"week"_s).toInt(), 4);
    EXPECT_EQ(stats.value(u"streak"_s).toInt(), 4);
    EXPECT_EQ(stats.value(u"best_score"_s).toInt(), 100);
    // The sum is 283 and a quarter of it is 70.75, so the average is rounded and not cut off to
    // 70.
    EXPECT_EQ(stats.value(u"avg_score"_s).toInt(), 71); // (100 + 67 + 83 + 33) / 4
    // The earlier sessions account for 151 minutes. Today's length depends on the clock, so it is
    // taken from the entry itself.
    EXPECT_EQ(stats.value(u"minutes"_s).toInt(), 151 + finished.value(u"minutes"_s).toInt());

    // Saving the same day again replaces its entry instead of adding one.
    ASSERT_EQ(post(planPath + u"check"_s, {{u"key"_s, u"hills"_s}, {u"done"_s, true}}).status, 200);
    const API::Reply second = post(planPath + u"finish"_s, {{u"note"_s, u"Hills too"_s}});
    ASSERT_EQ(second.status, 200);
    const QJsonObject updated = checklistOf(second);
    EXPECT_EQ(updated.value(u"sessions"_s).toArray().size(), 4);
    EXPECT_EQ(updated.value(u"stats"_s).toObject().value(u"count"_s).toInt(), 4);
    EXPECT_EQ(updated.value(u"finished"_s).toObject().value(u"note"_s).toString(), u"Hills too"_s);
    EXPECT_EQ(updated.value(u"finished"_s).toObject().value(u"score"_s).toInt(), 50);
    EXPECT_EQ(shownChecklist(21, u"plan"_s), updated);
}

TEST_F(ProjectAppService, ANoteOfAHundredThousandCharactersIsKeptWhole)
{
    // Each of these letters takes two bytes in UTF-8, so the body is about 200,000 bytes long. A
    // limit on the request or a cut of the note would show up in the comparison.
    const QString note(100000, u'ש');
    ASSERT_EQ(post(planPath + u"finish"_s, {{u"note"_s, note}}).status, 200);
    const QJsonObject shown = shownChecklist(21, u"plan"_s);
    EXPECT_EQ(shown.value(u"finished"_s).toObject().value(u"note"_s).toString(), note);
}

TEST_F(ProjectAppService, TargetsAreStoredUpToTheLargestExactNumber)
{
    // 2^40 does not fit in 32 bits but is well below 2^53, up to which a double holds each integer
    // exactly. It is read back with toInteger because toInt could not hold it. Zero rounds are
    // accepted too.
    const qint64 large = qint64(1) << 40;
    const API::Reply reply
        = post(planPath + u"target"_s, {{u"key"_s, u"stretch"_s}, {u"amount"_s, large}, {u"rounds"_s, 0}});
    ASSERT_EQ(reply.status, 200);
    const QJsonObject target
        = shownChecklist(21, u"plan"_s).value(u"targets"_s).toObject().value(u"stretch"_s).toObject();
    EXPECT_EQ(target.value(u"amount"_s).toInteger(), large);
    EXPECT_EQ(target.value(u"rounds"_s).toInteger(), 0);
    EXPECT_EQ(checklistOf(reply).value(u"targets"_s).toObject().value(u"stretch"_s).toObject(), target);
    // The other targets stay.
    EXPECT_EQ(checklistOf(reply).value(u"targets"_s).toObject().size(), 4);
}

// The body is raw bytes and not a JSON object, so that a row can send text that does not parse or
// a list where an object is expected.
struct BadWriteCase
{
    const char *name;
    QString tail; // after webapi/projects/21/app/
    QByteArray body;
    int status;
};
class BadWrites : public ProjectAppService, public testing::WithParamInterface<BadWriteCase>
{
};

// A refused write leaves the app as it was: the client's digest still matches.
TEST_P(BadWrites, AreRefusedAndChangeNothing)
{
    const BadWriteCase &row = GetParam();
    const QByteArray before = digestOf(21);
    const API::Reply reply = exchange("POST", u"webapi/projects/21/app/"_s + row.tail, row.body, {});
    EXPECT_EQ(reply.status, row.status);
    if (row.status == 400) {
        EXPECT_FALSE(reply.data.isEmpty()); // the refusal says why
    }
    // A 304 means that the whole reply is byte for byte what it was before the write, which covers
    // more than comparing single fields would.
    EXPECT_EQ(send("GET", u"webapi/projects/21/app"_s, before).status, 304);
}

// Faults in the body give 400 and faults in the path 404. Amounts and rounds must be whole numbers
// that are not negative and that a double holds exactly, so -1, 1.5, "3" and 1e300 are each
// refused.
INSTANTIATE_TEST_SUITE_P(Rows, BadWrites,
    testing::Values(BadWriteCase {"unknownKey", u"plan/check"_s, R"({"key": "swim", "done": true})", 400},
        BadWriteCase {"doneAsText", u"plan/check"_s, R"({"key": "hills", "done": "yes"})", 400},
        BadWriteCase {"keyMissing", u"plan/check"_s, R"({"done": true})", 400},
        BadWriteCase {"notJson", u"plan/check"_s, "key=hills", 400},
        BadWriteCase {"bodyAList", u"plan/finish"_s, "[]", 400},
        BadWriteCase {"noteANumber", u"plan/finish"_s, R"({"note": 5})", 400},
        BadWriteCase {
            "negativeAmount", u"plan/target"_s, R"({"key": "hills", "amount": -1, "rounds": 1})", 400},
        BadWriteCase {
            "fractionOfARound", u"plan/target"_s, R"({"key": "hills", "amount": 1, "rounds": 1.5})", 400},
        BadWriteCase {
            "amountAsText", u"plan/target"_s, R"({"key": "hills", "amount": "3", "rounds": 1})", 400},
        BadWriteCase {
            "beyondExact", u"plan/target"_s, R"({"key": "hills", "amount": 1e300, "rounds": 1})", 400},
        BadWriteCase {
            "targetOfNoTask", u"plan/target"_s, R"({"key": "swim", "amount": 1, "rounds": 1})", 400},
        BadWriteCase {"unknownSlug", u"nothing/check"_s, R"({"key": "hills", "done": true})", 404},
        BadWriteCase {"pageWithoutChecklist", u"runs/check"_s, R"({"key": "hills", "done": true})", 404},
        BadWriteCase {"unknownAction", u"plan/undo"_s, R"({"key": "hills"})", 404},
        BadWriteCase {"slugThatClimbs", u"..%2Fplan/check"_s, R"({"key": "hills", "done": true})", 404},
        BadWriteCase {"deeperPath", u"plan/check/more"_s, R"({"key": "hills", "done": true})", 404}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectAppService, AReadOfAWriteIsRefused)
{
    // The path is a real action, so GET is refused for its method with 405. The POST below is well
    // formed but goes to a project that has no app, hence 404.
    EXPECT_EQ(send("GET", planPath + u"check"_s).status, 405);
    EXPECT_EQ(
        post(u"webapi/projects/15/app/plan/check"_s, {{u"key"_s, u"a"_s}, {u"done"_s, true}}).status, 404);
}

// The slug and its escaped form are both written out, so the expected encoding does not come from
// the code under test.
struct SlugCase
{
    const char *name;
    QString slug; // the page's slug
    QString segment; // as it goes in the path
};
class EncodedSlugs : public ProjectAppService, public testing::WithParamInterface<SlugCase>
{
};

TEST_P(EncodedSlugs, NameOnePage)
{
    const SlugCase &row = GetParam();
    // The page has to exist before the request, and its checklist starts with nothing done. A
    // single tick of "two" is then the entire list.
    addChecklistPage(row.slug);
    const API::Reply reply = post(
        u"webapi/projects/21/app/%1/check"_s.arg(row.segment), {{u"key"_s, u"two"_s}, {u"done"_s, true}});
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(texts(shownChecklist(21, row.slug).value(u"done"_s)), QStringList {u"two"_s});
    // The plan beside it is untouched.
    EXPECT_EQ(
        texts(shownChecklist(21, u"plan"_s).value(u"done"_s)), (QStringList {u"warm-up"_s, u"leg-swings"_s}));
}

// Non-Latin letters are escaped byte by byte from UTF-8, two bytes for each Hebrew letter.
// "..%2Fx" works here because a page really bears that slug, while "..%2Fplan" among the bad
// writes names no page and is not resolved to the plan.
INSTANTIATE_TEST_SUITE_P(Rows, EncodedSlugs,
    testing::Values(SlugCase {"slash", u"a/b"_s, u"a%2Fb"_s}, SlugCase {"space", u"my day"_s, u"my%20day"_s},
        SlugCase {"percent", u"100%"_s, u"100%25"_s},
        SlugCase {"hebrew", u"אימון"_s, u"%D7%90%D7%99%D7%9E%D7%95%D7%9F"_s},
        SlugCase {"climbing", u"../x"_s, u"..%2Fx"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectAppService, ASlugWithASlashIsNotTwoSegments)
{
    // The page exists, so the 404 comes from the path alone: a bare slash makes two segments, and
    // just the escaped form names this page.
    addChecklistPage(u"a/b"_s);
    EXPECT_EQ(
        post(u"webapi/projects/21/app/a/b/check"_s, {{u"key"_s, u"two"_s}, {u"done"_s, true}}).status, 404);
}

// The quotes page's file is a file of the project: the app's file button downloads it.
TEST_F(ProjectAppService, ThePageFileDownloads)
{
    const API::Reply app = send("GET", u"webapi/projects/12/app"_s);
    const QJsonArray pages
        = QJsonDocument::fromJson(app.data).object().value(u"app"_s).toObject().value(u"pages"_s).toArray();
    // Zero means that no page had a file; the assertion below then stops the test before the
    // download is tried.
    qint64 fileId = 0;
    for (const QJsonValue &page : pages) {
        if (page.toObject().contains(u"file"_s))
            fileId = page.toObject().value(u"file"_s).toObject().value(u"id"_s).toInteger();
    }
    ASSERT_EQ(fileId, 306);
    const API::Reply file = send("GET", u"webapi/projects/12/files/306"_s);
    EXPECT_EQ(file.status, 200);
    EXPECT_FALSE(file.data.isEmpty());
}

TEST_F(ProjectAppService, TheShortVideoPageAnswersAnyone)
{
    // The fixture does not register the video routes, so this test adds them itself before the
    // first request.
    standin::videoRoutes(standin());
    const API::Reply page = send("GET", u"shorts/StR1desF4st"_s, {}, false);
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.header("content-type").startsWith("text/html"));
    // The id from the path must turn up in the page, which shows that the page was made for this
    // video.
    EXPECT_TRUE(page.data.contains("StR1desF4st"));
    // Nothing but an id of the service's alphabet is a page.
    EXPECT_EQ(send("GET", u"shorts/%3Cb%3E"_s, {}, false).status, 404);
    EXPECT_EQ(send("GET", u"shorts/a%2Fb"_s, {}, false).status, 404);
}

} // namespace

} // namespace work_project_app_test
