#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>

#include "core/lang.h"
#include "core/run_records.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "app/session.h"
#include "work/detail/project_manage.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_manage_test_file {

namespace {

const QString listPage = u"webapi/projects"_s;
const QString projectPage = u"webapi/projects/42"_s;

class ManageTest : public SignedInTest
{
protected:
    // The page stored for `user` both on disk and in the memo, as a fetch leaves it.
    void cache(const QString &path, const QString &user)
    {
        // The file and the memo entry are made from the same bytes: the memo gets the digest of
        // exactly what was written, so the two describe one version of the page.
        const QByteArray bytes = R"({"runs":[]})";
        ProjectCache::write(bytes, path, user);
        ProjectCache::remember(std::make_shared<const TasksFeed>(), ProjectCache::digest(bytes), path, user,
            Decoder::of<TasksFeed>());
    }
    // Whether anything of the page is left for `user`: the file or the memo entry.
    static bool cached(const QString &path, const QString &user)
    {
        // Either store is enough for true. A false therefore proves that both the file and the
        // memo entry are gone, while a true only proves that at least one of them is left.
        return ProjectCache::read(path, user).has_value()
            || ProjectCache::remembered(path, user, Decoder::of<TasksFeed>()).has_value();
    }

    // The failure of a run, or none when it succeeded.
    std::optional<API::Failed> failureOf(const QString &action, qint64 id = 42)
    {
        // Only API::Failed becomes a value here. An exception of an unrelated type passes through
        // and fails the calling test instead of being read as a success.
        try {
            run(ProjectManage::run(action, id));
        } catch (const API::Failed &failed) {
            return failed;
        }
        return std::nullopt;
    }
};

// ---- what each action word sends

struct PathCase
{
    const char *name;
    QString action;
    QByteArray method;
    QString path;
    QString query;
    std::optional<QJsonObject> body; // none: no body at all
};
class ManagePaths : public ManageTest, public testing::WithParamInterface<PathCase>
{
};

TEST_P(ManagePaths, SendsTheActionOfItsWord)
{
    const PathCase &row = GetParam();
    standin().answer(row.path, 200, R"({"ok":true})");
    EXPECT_FALSE(failureOf(row.action));
    ASSERT_EQ(standin().count(row.path), 1);
    const Standin::Seen seen = standin().last(row.path);
    EXPECT_EQ(seen.method, row.method);
    EXPECT_EQ(seen.query, row.query);
    if (row.body) {
        EXPECT_EQ(seen.header("Content-Type"), "application/json");
        EXPECT_EQ(QJsonDocument::fromJson(seen.body).object(), *row.body);
        // object() returns an empty object for bytes that are not JSON, so the comparison with {}
        // above would also pass for an empty body. This check is the one that tells a sent {} from
        // nothing.
        EXPECT_TRUE(QJsonDocument::fromJson(seen.body).isObject());
    } else {
        EXPECT_TRUE(seen.body.isEmpty());
    }
}

// A word is appended to the project's path as it stands and posted with {}, so pin goes to
// webapi/projects/42/pin. The exact word delete is the exception: it sends DELETE to
// webapi/projects/42 itself, with confirm=delete in the query and no body.
INSTANTIATE_TEST_SUITE_P(Rows, ManagePaths,
    testing::Values(
        PathCase {"archive", u"archive"_s, "POST", u"webapi/projects/42/archive"_s, {}, QJsonObject()},
        PathCase {"restore", u"restore"_s, "POST", u"webapi/projects/42/restore"_s, {}, QJsonObject()},
        PathCase {"delete", u"delete"_s, "DELETE", projectPage, u"confirm=delete"_s, std::nullopt},
        // Only the exact word deletes; anything else is a new service action.
        PathCase {"capitalDelete", u"Delete"_s, "POST", u"webapi/projects/42/Delete"_s, {}, QJsonObject()},
        PathCase {"otherWord", u"pin"_s, "POST", u"webapi/projects/42/pin"_s, {}, QJsonObject()}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the cached pages a success drops

class ManageCache : public ManageTest, public testing::WithParamInterface<const char *>
{
};

TEST_P(ManageCache, DropsOnlyTheListAndTheProjectOfTheSignedInUser)
{
    const QString action = QString::fromLatin1(GetParam());
    standin().answer(action == u"delete"_s ? projectPage : projectPage + u'/' + action, 200, "{}");
    // Near misses of the two dropped paths. Pages below project 42 must survive, and
    // webapi/projects/420 begins with the same characters as webapi/projects/42, so dropping by
    // plain prefix would be caught here.
    const QStringList kept {u"webapi/projects/42/tasks"_s, u"webapi/projects/42/files"_s,
        u"webapi/projects/7"_s, u"webapi/projects/420"_s, u"webapi/tasks"_s};
    for (const QString &path : QStringList {listPage, projectPage} + kept) {
        cache(path, u"demo"_s);
        cache(path, u"other"_s);
    }

    EXPECT_FALSE(failureOf(action));

    EXPECT_FALSE(cached(listPage, u"demo"_s));
    EXPECT_FALSE(cached(projectPage, u"demo"_s));
    for (const QString &path : kept)
        EXPECT_TRUE(cached(path, u"demo"_s)) << path.toStdString();
    // The same paths were cached for a second user, so dropping by path alone would show up here.
    for (const QString &path : QStringList {listPage, projectPage} + kept)
        EXPECT_TRUE(cached(path, u"other"_s)) << "another user's " << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Actions, ManageCache, testing::Values("archive", "restore", "delete"),
    [](const auto &row) { return std::string(row.param); });

// ---- failures: what the caller shows, and the cache left alone

struct FailureCase
{
    const char *name;
    QString action;
    int status;
    QByteArray body;
    QString text;
    // Empty when the refusal was reworded, and also when the reply carried no code.
    QString code;
};
class ManageFailures : public ManageTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(ManageFailures, FailWithTheirTextAndKeepTheCache)
{
    const FailureCase &row = GetParam();
    standin().answer(
        row.action == u"delete"_s ? projectPage : projectPage + u'/' + row.action, row.status, row.body);
    cache(listPage, u"demo"_s);
    cache(projectPage, u"demo"_s);

    const std::optional<API::Failed> failed = failureOf(row.action);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, row.status);
    EXPECT_EQ(failed->text(), row.text);
    EXPECT_EQ(failed->code, row.code);
    EXPECT_TRUE(cached(listPage, u"demo"_s));
    EXPECT_TRUE(cached(projectPage, u"demo"_s));
}

const QString runningWork = u"This project has work running right now. Let it finish, then delete."_s;

// The rewording needs three things at once: status 409, the code project_has_running_work and no
// detail. Near misses change one of them: 423 with the same code, or 409 with project_locked,
// shows the bare code, and a detail is shown as sent. A reply without a readable reason falls back
// to its status, as in HTTP 500.
INSTANTIATE_TEST_SUITE_P(Rows, ManageFailures,
    testing::Values(FailureCase {"runningWork", u"delete"_s, 409, R"({"error":"project_has_running_work"})",
                        runningWork, QString()},
        // The same refusal is worded alike whatever the action.
        FailureCase {"runningWorkOnArchive", u"archive"_s, 409, R"({"error":"project_has_running_work"})",
            runningWork, QString()},
        // The service's own sentence wins over ours.
        FailureCase {"runningWorkWithDetail", u"delete"_s, 409,
            R"({"error":"project_has_running_work","detail":"Two tasks are still running."})",
            u"Two tasks are still running."_s, u"project_has_running_work"_s},
        FailureCase {"otherConflict", u"delete"_s, 409, R"({"error":"project_locked"})", u"project_locked"_s,
            u"project_locked"_s},
        FailureCase {"runningWorkAsAnotherStatus", u"delete"_s, 423,
            R"({"error":"project_has_running_work"})", u"project_has_running_work"_s,
            u"project_has_running_work"_s},
        FailureCase {"serverError", u"restore"_s, 500, "", u"HTTP 500"_s, QString()},
        FailureCase {"notJson", u"archive"_s, 502, "<html>Bad gateway</html>", u"HTTP 502"_s, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ManageTest, AnExpiredSessionIsNotReworded)
{
    // The body carries the very code that is reworded at 409. With 401 the status decides first,
    // so API::Unauthorized is thrown and the cached list stays.
    standin().answer(projectPage, 401, R"({"error":"project_has_running_work"})");
    cache(listPage, u"demo"_s);
    EXPECT_THROW(run(ProjectManage::run(u"delete"_s, 42)), API::Unauthorized);
    EXPECT_TRUE(cached(listPage, u"demo"_s));
}

// ---- the refusal in the interface language at the moment it fails

struct LanguageCase
{
    const char *name;
    L::Language language;
    QString text;
};
class ManageLanguages : public ManageTest, public testing::WithParamInterface<LanguageCase>
{
};

TEST_P(ManageLanguages, RunningWorkReadsInTheInterfaceLanguage)
{
    standin().answer(projectPage, 409, R"({"error":"project_has_running_work"})");
    // The language is switched before the run starts. A sentence fixed when the program starts
    // would stay in one language and fail the other rows.
    L::setCurrent(GetParam().language);
    const std::optional<API::Failed> failed = failureOf(u"delete"_s);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, ManageLanguages,
    testing::Values(LanguageCase {"english", L::Language::En, runningWork},
        LanguageCase {"russian", L::Language::Ru,
            u"В этом проекте сейчас идёт работа. Дождитесь её окончания и затем удалите."_s},
        LanguageCase {
            "hebrew", L::Language::He, u"יש בפרויקט הזה עבודה שרצה עכשיו. תנו לה להסתיים ואז מחקו."_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_manage_test_file
