#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "core/clock.h"
#include "core/project_markdown.h"
#include "net/api.h"
#include "standin/work/project_app_demo.h"
#include "standin/work/work_project_app.h"
#include "standin/work/work_projects.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"
#include "work/project_app/exercise_media.h"
#include "work/records/project_app_records.h"

using namespace Qt::StringLiterals;

namespace project_app_demo_test_file {

namespace {

using rows::PrintTo; // a failing row prints as its name

QString appPath(qint64 project)
{
    return u"webapi/projects/"_s + QString::number(project) + u"/app"_s;
}

QList<ProjectTask> tasksOf(const ProjectApp::Page &page)
{
    QList<ProjectTask> tasks;
    for (const ProjectMarkdown::Block &block : ProjectMarkdown::parse(page.bodyMd))
        tasks += block.tasks;
    return tasks;
}

class ProjectAppDemo : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        // The picture loads' only wait on the clock is their time-out, which must not fire here.
        Clock::shared().setScale(1.0);
        signIn();
    }

    std::optional<ProjectApp> appOf(qint64 project)
    {
        return run(API::page<ProjectAppResponse>(appPath(project)), std::chrono::milliseconds(5000))
            .value->app;
    }
    // The app summary of the project's row, as the projects page shows it.
    QJsonObject summaryOf(qint64 project)
    {
        const standin::WorkProjects::Project *row = standin().state<standin::WorkProjects>().find(project);
        return row ? row->fields.value(u"app"_s).toObject() : QJsonObject();
    }
};

struct DemoCase
{
    const char *name;
    qint64 project;
};
class DemoApps : public ProjectAppDemo, public testing::WithParamInterface<DemoCase>
{
};

// The card on the project screen promises what the app screen then shows: the same titles, tabs and
// gallery, and a gallery whose items sit on its own shelves.
TEST_P(DemoApps, DecodeAndKeepTheRowsPromise)
{
    const qint64 project = GetParam().project;
    const std::optional<ProjectApp> app = appOf(project);
    ASSERT_TRUE(app);
    const QJsonObject summary = summaryOf(project);
    ASSERT_FALSE(summary.isEmpty());
    EXPECT_EQ(app->title, summary.value(u"title"_s).toString());
    EXPECT_EQ(app->subtitle, summary.value(u"subtitle"_s).toString());
    QStringList tabs;
    QSet<QString> slugs;
    for (const ProjectApp::Page &page : app->pages) {
        tabs.append(page.title);
        slugs.insert(page.slug);
        EXPECT_GT(page.updatedAt, 0) << page.slug.toStdString();
    }
    EXPECT_EQ(tabs, summary.value(u"tabs"_s).toVariant().toStringList());
    EXPECT_EQ(app->pages.size(), summary.value(u"pages"_s).toInt());
    EXPECT_EQ(slugs.size(), app->pages.size()) << "two pages share a slug";

    const ProjectGallery gallery = app->gallery.value_or(ProjectGallery {});
    EXPECT_EQ(gallery.items.size(), summary.value(u"gallery_items"_s).toInt());
    EXPECT_EQ(gallery.title, summary.value(u"gallery_title"_s).toString());
    QSet<QString> shelves;
    for (const ProjectGallery::Shelf &shelf : gallery.groups)
        shelves.insert(shelf.key);
    QSet<qint64> ids;
    static const QStringList kinds {u"short"_s, u"video"_s, u"image"_s, u"voice"_s, u"doc"_s};
    // The roof's gallery keeps one item on a shelf that does not exist and one of a kind the app
    // does not know, on purpose; no other odd ones.
    int orphans = 0;
    int unknown = 0;
    for (const ProjectGallery::Item &item : gallery.items) {
        ids.insert(item.id);
        orphans += item.grp.isEmpty() || shelves.contains(item.grp) ? 0 : 1;
        unknown += kinds.contains(item.kind) ? 0 : 1;
    }
    EXPECT_LE(orphans, 1);
    EXPECT_LE(unknown, 1);
    EXPECT_EQ(ids.size(), gallery.items.size()) << "two items share an id";
    for (const ProjectGallery::Shelf &shelf : gallery.groups)
        EXPECT_TRUE(!shelf.cover || ids.contains(*shelf.cover)) << shelf.key.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Projects, DemoApps,
    testing::Values(
        DemoCase {"roofRepair", 12}, DemoCase {"marathonTraining", 21}, DemoCase {"potteryShop", 23}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectAppDemo, AProjectWithoutAnAppAnswersNone)
{
    ASSERT_TRUE(summaryOf(15).isEmpty());
    EXPECT_FALSE(appOf(15));
}

// Every task of the checklist has its key, every target names one, and the photos are https on
// the picture host, where the task parser finds them.
TEST_F(ProjectAppDemo, TheChecklistPageTiesEveryTaskToItsKey)
{
    const std::optional<ProjectApp> app = appOf(21);
    ASSERT_TRUE(app);
    const ProjectApp::Page *plan = nullptr;
    for (const ProjectApp::Page &page : app->pages) {
        if (page.checklist)
            plan = &page;
    }
    ASSERT_TRUE(plan);
    const ProjectApp::Checklist &list = *plan->checklist;
    const QList<ProjectTask> tasks = tasksOf(*plan);
    ASSERT_EQ(tasks.size(), list.keys.size());
    for (auto it = list.targets.cbegin(); it != list.targets.cend(); ++it)
        EXPECT_TRUE(list.keys.contains(it.key())) << it.key().toStdString();
    for (const QString &done : list.done)
        EXPECT_TRUE(list.keys.contains(done)) << done.toStdString();
    int videos = 0;
    int photos = 0;
    for (const ProjectTask &task : tasks) {
        videos += task.videoId ? 1 : 0;
        if (task.imageUrl) {
            ++photos;
            EXPECT_TRUE(task.imageUrl->toString().startsWith(standin::projectPictureHost))
                << task.title.toStdString();
        }
    }
    EXPECT_GE(videos, 2);
    EXPECT_GE(photos, 2);
}

// The task photos of the demo come from the stand-in once their host is pointed at it, through
// the loader the exercise cards use.
TEST_F(ProjectAppDemo, TaskPhotosLoadFromThePictureHost)
{
    standin::projectPictureRoutes(standin());
    const std::optional<ProjectApp> app = appOf(21);
    ASSERT_TRUE(app);
    QList<QUrl> photos;
    for (const ProjectApp::Page &page : app->pages) {
        for (const ProjectTask &task : tasksOf(page)) {
            if (task.imageUrl)
                photos.append(
                    QUrl(standin().base().toString() + u"/pictures/"_s + task.imageUrl->fileName()));
        }
    }
    ASSERT_FALSE(photos.isEmpty());
    QObject owner;
    auto loaded = std::make_shared<QList<QImage>>();
    for (const QUrl &photo : photos)
        loadTaskPicture(
            photo, ExerciseCard::pictureSize * 2, &owner, [loaded](QImage image) { loaded->append(image); });
    ASSERT_TRUE(waitUntil([&] { return loaded->size() == photos.size(); }));
    for (const QImage &image : *loaded)
        EXPECT_EQ(image.size(), ExerciseCard::pictureSize * 2);

    // A card gone before its picture arrives is not called back.
    const QString first = u"pictures/"_s + photos.first().fileName();
    auto gone = std::make_unique<QObject>();
    bool called = false;
    standin().delay(first, 200, 1);
    loadTaskPicture(
        photos.first(), ExerciseCard::pictureSize, gone.get(), [&called](QImage) { called = true; });
    ASSERT_TRUE(waitUntil([&] { return standin().count(first) == 2; }));
    gone.reset();
    // A probe answered well after the first answer was written: by the time it is in, so is that.
    bool probed = false;
    standin().delay(u"pictures/probe.png"_s, 500, 1);
    loadTaskPicture(QUrl(standin().base().toString() + u"/pictures/probe.png"_s), ExerciseCard::pictureSize,
        &owner, [&probed](QImage) { probed = true; });
    ASSERT_TRUE(waitUntil([&] { return probed; }));
    EXPECT_FALSE(called);
}

} // namespace

} // namespace project_app_demo_test_file
