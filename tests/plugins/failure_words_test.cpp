#include <QCoreApplication>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "net/api.h"
#include "net/screen.h"
#include "connect/machines/machine_view.h"
#include "knowledge/skills/skill_detail.h"
#include "plugins/plugins_view.h"
#include "support/run_task.h"
#include "work/detail/project_detail.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace failure_words_test {

namespace {

// One page of each feature, as it reads its server page. The path is asked for late: the
// table is built before the prefixes of other files are.
struct Subject
{
    const char *name;
    QString (*path)();
    std::function<std::unique_ptr<QWidget>()> make;
    // A page whose list holds a row of the wrong kind.
    QByteArray wrongRow;
};

const Subject subjects[] = {
    {"work", [] { return ProjectDetail::path(4242); }, [] { return std::make_unique<ProjectDetail>(4242); },
        R"({"project":{"id":4242,"title":"P","connections":[7]}})"},
    {"connect", [] { return MachineView::machinePath(u"lab-9"_s); },
        [] { return std::make_unique<MachineView>(u"lab-9"_s, u"Lab"_s); },
        R"({"device":{"id":"lab-9"},"recent":[7]})"},
    {"knowledge", [] { return SkillDetailView::itemPath(u"sk_9"_s); },
        [] { return std::make_unique<SkillDetailView>(u"sk_9"_s); }, R"({"skill":{},"neighbours":[7]})"},
    {"plugins", [] { return u"webapi/plugins"_s; }, [] { return std::make_unique<PluginsView>(); },
        R"({"plugins":[7]})"},
};

const QString cannotReach = u"Cannot reach the server."_s;
const QString unexpectedShape = u"The server answered in an unexpected shape: "_s;

// How the service fails, and the text every page shows for it with nothing on screen; an empty
// text is silence.
struct Fault
{
    const char *name;
    std::function<void(Standin &, TestSession &, const Subject &page)> script;
    QString shown;
    bool decoding; // the text starts so and goes on with the page's own coding path
    QString mentions; // a part of that coding path every page names
};

const Fault faults[] = {
    {"refused", [](Standin &, TestSession &, const Subject &) { API::setBaseForTesting(nothingAnswers()); },
        cannotReach, false, {}},
    {"dropped", [](Standin &standin, TestSession &, const Subject &page) { standin.drop(page.path()); },
        cannotReach, false, {}},
    {"serviceWords",
        [](Standin &standin, TestSession &, const Subject &page) {
            standin.answer(page.path(), 500, R"({"error":"busy","detail":"The service is resting."})");
        },
        u"The service is resting."_s, false, {}},
    {"hugeHtml500",
        [](Standin &standin, TestSession &, const Subject &page) {
            standin.answer(page.path(), 500, "<html>" + QByteArray(1 << 20, 'x') + "</html>", "text/html");
        },
        u"HTTP 500"_s, false, {}},
    {"html200",
        [](Standin &standin, TestSession &, const Subject &page) {
            standin.answer(page.path(), 200, "<html><body>Welcome</body></html>", "text/html");
        },
        unexpectedShape, true, {}},
    {"wrongRowDeepInAList",
        [](Standin &standin, TestSession &, const Subject &page) {
            standin.answer(page.path(), 200, page.wrongRow);
        },
        unexpectedShape, true, u".0 is not"_s},
    {"signedOut",
        [](Standin &standin, TestSession &session, const Subject &) { standin.expire(session.cookie); },
        QString(), false, {}},
};

class FailureWords : public SignedInTest, public testing::WithParamInterface<std::tuple<Subject, Fault>>
{
protected:
    void TearDown() override
    {
        page.reset();
        standin().clearScripts();
        SignedInTest::TearDown();
    }
    std::unique_ptr<QWidget> page;
};

// The same failure reads the same on every feature's page, and no page is left spinning.
TEST_P(FailureWords, ReadTheSameOnEveryPage)
{
    const auto &[subject, fault] = GetParam();
    fault.script(standin(), session(), subject);
    page = subject.make();
    page->resize(640, 900);
    page->show();
    auto *screen = page->findChild<Screen *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(screen);
    const bool settled = waitUntil(
        [&] {
            return !screen->loading()
                && (fault.shown.isEmpty() ? session().expired > 0 : !screen->failure().isEmpty());
        },
        3000);
    ASSERT_TRUE(settled) << screen->failure().toStdString();
    if (fault.decoding)
        EXPECT_TRUE(screen->failure().startsWith(fault.shown)) << screen->failure().toStdString();
    else
        EXPECT_EQ(screen->failure(), fault.shown);
    EXPECT_TRUE(screen->failure().contains(fault.mentions)) << screen->failure().toStdString();
    EXPECT_FALSE(screen->loading());
}

INSTANTIATE_TEST_SUITE_P(Pages, FailureWords,
    testing::Combine(testing::ValuesIn(subjects), testing::ValuesIn(faults)), [](const auto &row) {
        return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
    });

} // namespace

} // namespace failure_words_test
