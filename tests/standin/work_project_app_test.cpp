#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "net/api.h"
#include "standin/work_project_app.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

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
        API::Outgoing request = API::build(path, method, signedIn ? session().cookie : QString());
        if (!have.isEmpty())
            request.setHeader("X-QV-Have", have);
        try {
            return run(API::exchange(std::move(request)));
        } catch (const API::Failed &failed) {
            API::Reply refused;
            refused.status = failed.status;
            return refused;
        } catch (const API::Unauthorized &) {
            API::Reply refused;
            refused.status = 401;
            return refused;
        }
    }
};

TEST_F(ProjectAppService, TheSameAppAgainIsNotModified)
{
    const QString path = u"webapi/projects/12/app"_s;
    const API::Reply first = send("GET", path);
    ASSERT_EQ(first.status, 200);
    const QJsonObject app = QJsonDocument::fromJson(first.data).object().value(u"app"_s).toObject();
    EXPECT_EQ(app.value(u"title"_s).toString(), u"Roof repair"_s);
    const QByteArray digest = QCryptographicHash::hash(first.data, QCryptographicHash::Sha256).toHex();

    const API::Reply again = send("GET", path, digest);
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.data.isEmpty());
    // Another digest, or one of another project's app, gets the whole reply.
    EXPECT_EQ(send("GET", path, QByteArray(64, 'a')).status, 200);
    EXPECT_EQ(send("GET", u"webapi/projects/21/app"_s, digest).status, 200);
}

TEST_F(ProjectAppService, AProjectWithoutAnAppAnswersNull)
{
    const API::Reply reply = send("GET", u"webapi/projects/15/app"_s);
    ASSERT_EQ(reply.status, 200);
    const QJsonObject body = QJsonDocument::fromJson(reply.data).object();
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
    friend void PrintTo(const RefusalCase &row, std::ostream *out) { *out << row.name; }
};
class AppRefusals : public ProjectAppService, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(AppRefusals, AnswerTheirStatus)
{
    const RefusalCase &row = GetParam();
    EXPECT_EQ(send(row.method, row.path, {}, row.signedIn).status, row.status);
}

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
    friend void PrintTo(const PictureCase &row, std::ostream *out) { *out << row.name; }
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
        const QImage image = QImage::fromData(reply.data);
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(reply.header("content-type"), "image/png");
    }
}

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
    ASSERT_FALSE(one.isNull() || two.isNull());
    EXPECT_NE(one.pixel(0, 0), two.pixel(0, 0));
}

} // namespace
