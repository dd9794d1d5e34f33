#include "plugins/builds/build_log.h"
#include "plugins/builds/build_detail_view.h"
#include "plugins/builds/build_log_view.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/page_stack.h"
#include "kit/placeholder.h"
#include "kit/pill.h"
#include "kit/project_markdown_view.h"
#include "net/api.h"
#include "net/screen.h"
#include "app/mac_page.h"
#include "plugins/plugins.h"
#include "standin/plugins/plugins_routes.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace build_log_test {

namespace {

const QString buildsPath = u"webapi/builds"_s;

BuildLogPayload decoded(const QByteArray &text)
{
    return BuildLogPayload::decode(Json::parse(text));
}

// ---- records and texts

struct DecodeCase
{
    const char *name;
    QByteArray json;
    QString failure; // empty: decodes
};

class BuildLogDecode : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(BuildLogDecode, WholeOrNotAtAll)
{
    const DecodeCase &row = GetParam();
    try {
        // Only whether decode throws is checked here, not what the payload holds. A row that
        // should fail but decodes is caught by the next line, since its failure text is not empty.
        const BuildLogPayload payload = decoded(row.json);
        EXPECT_TRUE(row.failure.isEmpty()) << "decoded, expected " << row.failure.toStdString();
    } catch (const Decode::Error &error) {
        EXPECT_EQ(Decode::describe(error), row.failure);
    }
}

// Null is accepted for count, labels and changes but not for build, and an absent build reads as
// "missing" where a null one reads as "is null". A number counts as Int when it has no fraction,
// so 3.0 decodes and 3.5 does not. Paths count from zero: builds.0.labels.1 is the second label of
// the first build. One bad element fails the whole reply, while unknown keys are ignored.
INSTANTIATE_TEST_SUITE_P(Rows, BuildLogDecode,
    testing::Values(DecodeCase {"empty", "{}", QString()},
        DecodeCase {
            "nulls", R"({"count":null,"builds":[{"build":3,"labels":null,"changes":null}]})", QString()},
        DecodeCase {"wholeDouble", R"({"builds":[{"build":3.0}]})", QString()},
        DecodeCase {"noBuild", R"({"builds":[{"shipped_at":5}]})", u"missing builds.0.build"_s},
        DecodeCase {"nullBuild", R"({"builds":[{"build":null}]})", u"builds.0.build is null, expected Int"_s},
        DecodeCase {"fractionBuild", R"({"builds":[{"build":3.5}]})", u"builds.0.build is not Int"_s},
        DecodeCase {"textDate", R"({"builds":[{"build":3,"shipped_at":"812"}]})",
            u"builds.0.shipped_at is not Double"_s},
        DecodeCase {"numberLabel", R"({"builds":[{"build":3,"labels":["a",4]}]})",
            u"builds.0.labels.1 is not String"_s},
        DecodeCase {"textTask", R"({"builds":[{"build":3,"changes":[{"task_id":"42"}]}]})",
            u"builds.0.changes.0.task_id is not Int"_s},
        DecodeCase {"unknownKeys", R"({"later":1,"builds":[{"build":3,"colour":"red"}]})", QString()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(BuildLogRecords, IdentitiesAndFirstLabel)
{
    BuildChange change;
    // The id is the task id, a dash and the time. With no task it starts with -1, and the time
    // defaults to 0.0, hence the two dashes' worth of text in "-1-0.0".
    EXPECT_EQ(change.id(), u"-1-0.0"_s);
    change.taskId = 42;
    change.at = 1.5;
    EXPECT_EQ(change.id(), u"42-1.5"_s);
    change.at = 812.0;
    // A whole time keeps its ".0", so 812.0 gives "42-812.0" and not "42-812"; very large values
    // switch to exponent form.
    EXPECT_EQ(change.id(), u"42-812.0"_s);
    change.at = 1e300;
    EXPECT_EQ(change.id(), u"42-1e+300"_s);

    BuildEntry entry;
    EXPECT_EQ(entry.firstLabel(), std::nullopt);
    // Only the first label is looked at. It is empty here, so the result is nullopt although
    // "later" follows it.
    entry.labels = QStringList {QString(), u"later"_s};
    EXPECT_EQ(entry.firstLabel(), std::nullopt) << "an empty first label hides the later ones";
    entry.labels = QStringList {u"hotfix"_s, u"later"_s};
    EXPECT_EQ(entry.firstLabel(), u"hotfix"_s);
}

TEST(BuildLogTexts, InstalledBuildNumber)
{
    // The whole text must be one integer that fits qint64, with an optional sign; otherwise the
    // result is 0. So "5.7", a lone "+" and "57 " with its trailing space give 0, and so do twenty
    // nines, which overflow, while the largest qint64 still parses.
    const struct
    {
        QString text;
        qint64 number;
    } rows[] = {{u"57"_s, 57}, {u"+57"_s, 57}, {u"-3"_s, -3}, {u"5.7"_s, 0}, {QString(), 0}, {u"+"_s, 0},
        {u"57 "_s, 0}, {u"99999999999999999999"_s, 0}, {u"9223372036854775807"_s, 9223372036854775807}};
    for (const auto &row : rows)
        EXPECT_EQ(BuildText::parsedBuild(row.text), row.number) << row.text.toStdString();
}

TEST(BuildLogTexts, InEveryLanguage)
{
    L::setCurrent(L::Language::En);
    EXPECT_EQ(BuildText::more(1), u"and 1 more"_s);
    EXPECT_EQ(BuildText::build(57), u"Build 57"_s);
    EXPECT_EQ(
        BuildLogView::summary(0), u"0 builds, newest first. Tap a build for everything that went into it."_s);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(BuildText::more(2), u"и ещё 2"_s);
    EXPECT_EQ(BuildText::title(), u"Журнал сборок"_s);
    L::setCurrent(L::Language::He);
    // U+200F is the right-to-left mark. It comes before the rest of the text, so a Hebrew line
    // that starts with a digit, such as the summary for 3, still takes right-to-left direction.
    EXPECT_TRUE(BuildText::more(2).startsWith(QChar(0x200F)));
    EXPECT_TRUE(BuildText::more(2).endsWith(u'2'));
    EXPECT_TRUE(BuildLogView::summary(3).startsWith(u"\u200F3 "_s));
    EXPECT_EQ(BuildText::onThisPhone(), u"מותקנת אצלך"_s);
    // The last check needs English, and ending on it leaves English set for the tests that run
    // later. EXPECT failures do not end the test, so this line is reached even after a mismatch
    // above.
    L::setCurrent(L::Language::En);
    EXPECT_EQ(BuildDetailView::taskTitle(42), u"Task #42"_s);
}

TEST(BuildDetailBody, ReportThenHeadline)
{
    BuildChange change;
    EXPECT_EQ(BuildDetailView::body(change), QString());
    change.headline = u"Headline"_s;
    EXPECT_EQ(BuildDetailView::body(change), u"Headline"_s);
    // Assigning a null QString still gives the optional report a value. The body goes by whether a
    // report is present, not by whether it has text.
    change.report = QString();
    EXPECT_EQ(BuildDetailView::body(change), QString()) << "an empty report still wins over the headline";
    change.report = u"# Report"_s;
    EXPECT_EQ(BuildDetailView::body(change), u"# Report"_s);
}

// ---- the pages against the stand-in

QJsonObject entryJson(int build, int changes, QJsonArray labels = {})
{
    QJsonArray list;
    // Task ids and times both rise with i, so the changes of one build have distinct ids: three
    // changes get tasks 100, 101 and 102.
    for (int i = 0; i < changes; ++i)
        list.append(QJsonObject {{u"task_id"_s, 100 + i}, {u"headline"_s, u"Change "_s + QString::number(i)},
            {u"at"_s, 1'781'000'000.0 + i}});
    QJsonObject out {{u"build"_s, build}, {u"shipped_at"_s, 1'781'000'000.0}};
    // With no changes or labels the key is left out altogether, so such entries also cover absent
    // keys. A list holding one empty label is not empty and is still sent.
    if (changes > 0)
        out.insert(u"changes"_s, list);
    if (!labels.isEmpty())
        out.insert(u"labels"_s, labels);
    return out;
}

QByteArray bodyOf(const QJsonArray &builds)
{
    return QJsonDocument(QJsonObject {{u"builds"_s, builds}}).toJson(QJsonDocument::Compact);
}

class BuildLogPage : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin::pluginsRoutes(standin(), Standin::Demo());
        API::setVersionForTesting(u"1.0"_s, u"57"_s);
    }
    void TearDown() override
    {
        stack.reset();
        API::setVersionForTesting(u"1.0"_s, u"1"_s);
        SignedInTest::TearDown();
    }
    BuildLogView &show()
    {
        // The fixture watches the page through a QPointer and owns only the stack, which receives
        // the page on the next line.
        page = new BuildLogView;
        stack = std::make_unique<PageStack>(page, BuildText::title(), u"builds"_s);
        stack->resize(520, 1800);
        stack->show();
        return *page;
    }
    // The reply is in and every row of this short log is laid out.
    bool settle()
    {
        return waitUntil(
            [this] {
                // A value alone is not enough, as a feed can hold one while it loads again. An
                // empty log also settles, because zero rows match zero entries; the placeholder
                // test relies on that.
                return page->feed().value() && !page->feed().loading()
                    && page->list()->rows().size() == page->list()->entries().size();
            },
            3000);
    }
    // The lookup is by build number, not by position.
    BuildRow *row(qint64 build) const { return page->list()->row(build); }
    // The search covers all descendants with that object name. With no match the list is empty, so
    // a single comparison checks both how many labels there are and what they say.
    QStringList texts(QWidget *root, const QString &name) const
    {
        QStringList out;
        for (QLabel *label : root->findChildren<QLabel *>(name))
            out.append(label->text());
        return out;
    }

    QPointer<BuildLogView> page;
    std::unique_ptr<PageStack> stack;
};

TEST_F(BuildLogPage, BeforeAReplyOnlyTheSummary)
{
    // The reply is held back before the page is shown, and nothing below waits, so the checks see
    // the page as it is before any data.
    standin().delay(buildsPath, 2000, 1);
    show();
    EXPECT_EQ(page->findChild<QLabel *>(u"builds.summary"_s)->text(),
        u"0 builds, newest first. Tap a build for everything that went into it."_s);
    // isVisibleTo asks whether the placeholder would show whenever the page does, so the result
    // does not depend on the window being on screen.
    EXPECT_FALSE(page->findChild<Placeholder *>(u"builds.empty"_s)->isVisibleTo(page));
    EXPECT_TRUE(page->list()->entries().isEmpty());
}

TEST_F(BuildLogPage, AnEmptyLogShowsItsPlaceholder)
{
    // The reply has no builds key at all, which decodes to an empty list and not to a failure.
    standin().answer(buildsPath, 200, R"({"count":0})");
    show();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(page->findChild<Placeholder *>(u"builds.empty"_s)->isVisibleTo(page));
    EXPECT_EQ(
        page->findChild<Placeholder *>(u"builds.empty"_s)->titleLabel()->text(), u"No builds logged yet"_s);
}

TEST_F(BuildLogPage, RowsInTheServersOrderWithTheirChanges)
{
    // Not newest first: the page keeps the order it is given.
    standin().answer(buildsPath, 200,
        bodyOf({entryJson(12, 3), entryJson(57, 4), entryJson(60, 0, {QString(), u"later"_s}),
            entryJson(61, 0, {u"hotfix"_s})}));
    show();
    ASSERT_TRUE(settle());
    QList<qint64> order;
    for (const BuildEntry &entry : page->list()->entries())
        order.append(entry.build);
    EXPECT_EQ(order, (QList<qint64> {12, 57, 60, 61}));
    // Nine characters cover exactly "4 builds,", the part that depends on the count.
    EXPECT_EQ(page->findChild<QLabel *>(u"builds.summary"_s)->text().left(9), u"4 builds,"_s);

    EXPECT_EQ(row(12)->findChildren<QWidget *>(u"builds.row.change"_s).size(), 3);
    EXPECT_TRUE(texts(row(12), u"builds.row.more"_s).isEmpty()) << "three changes: no more line";
    EXPECT_EQ(row(57)->findChildren<QWidget *>(u"builds.row.change"_s).size(), 3);
    // A row shows at most three changes and counts the rest: 4 - 3 gives "and 1 more".
    EXPECT_EQ(texts(row(57), u"builds.row.more"_s), QStringList {u"and 1 more"_s});

    // The running build (57) is marked; the others are not.
    EXPECT_NE(row(57)->findChild<Pill *>(u"builds.row.installed"_s), nullptr);
    EXPECT_TRUE(row(57)->installed());
    EXPECT_EQ(row(12)->findChild<Pill *>(u"builds.row.installed"_s), nullptr);

    // No changes: the no-report line, and the first label only when it has text.
    EXPECT_EQ(texts(row(60), u"builds.row.noReport"_s), QStringList {BuildText::noReport()});
    // Build 60 has the labels "" and "later". The empty first one hides the second, so no label
    // widget is made.
    EXPECT_EQ(row(60)->findChild<ClampedText *>(u"builds.row.label"_s), nullptr);
    auto *label = row(61)->findChild<ClampedText *>(u"builds.row.label"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), u"hotfix"_s);
    EXPECT_EQ(label->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(texts(row(12), u"builds.row.noReport"_s).isEmpty());
    // last() belongs to the final row in page order, here build 61.
    EXPECT_TRUE(row(61)->last());
    EXPECT_FALSE(row(60)->last());
}

TEST_F(BuildLogPage, ARowOpensItsBuildsPage)
{
    // No reply is set, so the entries come from the demo routes added in SetUp.
    show();
    ASSERT_TRUE(settle());
    ASSERT_FALSE(page->list()->entries().isEmpty());
    BuildRow *first = row(page->list()->entries().first().build);
    ASSERT_NE(first, nullptr);
    first->click();
    // The stack is read straight after the click, so the new page must be opened synchronously. If
    // the log were still current, the cast would give null.
    auto *detail = qobject_cast<BuildDetailView *>(stack->current());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->entry(), first->entry());
    EXPECT_EQ(detail->findChild<QLabel *>(u"builds.detail.title"_s)->text(), detail->screen()->windowTitle());
}

TEST_F(BuildLogPage, AFailedLoadKeepsWhatWasShown)
{
    show();
    ASSERT_TRUE(settle());
    const qsizetype before = page->list()->entries().size();
    // The status stays 200 and only the body is bad: build is text where an Int is required. The
    // failure therefore comes from decoding, after a first load that succeeded.
    standin().answer(buildsPath, 200, R"({"builds":[{"build":"x"}]})");
    run(page->reload());
    EXPECT_EQ(page->screen()->failure().isEmpty(), false);
    EXPECT_EQ(page->list()->entries().size(), before);
}

// ---- the build page

class BuildDetailPage : public testing::Test
{
protected:
    // Runs after every test here, although only one changes the version, so build 7 never stays
    // set as the running one.
    void TearDown() override { API::setVersionForTesting(u"1.0"_s, u"1"_s); }
    BuildDetailView &show(const QByteArray &json)
    {
        // A second call replaces the view, and any widget pointer taken from the earlier one is
        // then dangling.
        view = std::make_unique<BuildDetailView>(BuildEntry::decode(Json::parse(json)));
        view->resize(520, 1400);
        view->show();
        return *view;
    }
    std::unique_ptr<BuildDetailView> view;
};

TEST_F(BuildDetailPage, NoChangesShowTheirPlaceholder)
{
    show(R"({"build":7})");
    auto *none = view->findChild<Placeholder *>(u"builds.detail.empty"_s);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->titleLabel()->text(), u"No report was saved for this build."_s);
    EXPECT_EQ(view->findChild<QWidget *>(u"builds.detail.labels"_s), nullptr);
    EXPECT_EQ(view->findChild<QWidget *>(u"builds.install"_s), nullptr);
    EXPECT_EQ(view->screen()->windowTitle(), u"Build 7"_s);
}

TEST_F(BuildDetailPage, LabelsInstallAndChanges)
{
    API::setVersionForTesting(u"1.0"_s, u"7"_s);
    show(R"({"build":7,"labels":["beta",""],"url":"https://builds.example/7","changes":[
        {"task_id":42,"headline":"Head","report":"","request":"Please **do**","at":5},
        {"headline":"Only a headline","request":""}]})");
    // The labels are joined with " · " and empty ones are kept, so "beta" and "" leave a trailing
    // separator.
    EXPECT_EQ(view->findChild<QLabel *>(u"builds.detail.labels"_s)->text(), u"beta · "_s);
    EXPECT_NE(view->findChild<QWidget *>(u"builds.install"_s), nullptr);
    EXPECT_NE(view->findChild<Pill *>(u"builds.detail.installed"_s), nullptr);
    QWidget *first = view->findChild<QWidget *>(u"builds.change.42"_s);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->findChild<Pill *>(u"builds.change.task"_s)->text(), u"Task #42"_s);
    EXPECT_NE(first->findChild<QWidget *>(u"builds.change.divider"_s), nullptr);
    // The report is present but empty, so it wins over "Head" and the body is blank.
    EXPECT_EQ(first->findChild<ProjectMarkdownView *>(u"builds.change.body"_s)->text(), QString());
    // The name carries the task id, not the position: this change is at index 1 but has no task,
    // so its name ends in 0.
    QWidget *second = view->findChild<QWidget *>(u"builds.change.0"_s);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->findChild<Pill *>(u"builds.change.task"_s), nullptr);
    EXPECT_EQ(second->findChild<QWidget *>(u"builds.change.divider"_s), nullptr)
        << "an empty request: no block";
    EXPECT_EQ(
        second->findChild<ProjectMarkdownView *>(u"builds.change.body"_s)->text(), u"Only a headline"_s);
}

TEST_F(BuildDetailPage, OnlyWebAddressesGetAnInstallButton)
{
    // The first two have other schemes, the third has none, and the last is https without a host.
    for (const char *url : {"file:///etc/passwd", "javascript:alert(1)", "not an address", "https://"}) {
        // The address is pasted into the JSON unescaped, so anything added to the list must
        // contain no quote or backslash.
        show(QByteArray(R"({"build":7,"url":")") + url + "\"}");
        EXPECT_EQ(view->findChild<QWidget *>(u"builds.install"_s), nullptr) << url;
    }
    show(R"({"build":7,"url":"http://builds.example/7"})");
    EXPECT_NE(view->findChild<QWidget *>(u"builds.install"_s), nullptr);
}

// The sidebar's builds page is the log, on its own page stack.
TEST(PluginsInstall, TheBuildsPageIsTheLog)
{
    plugins::install();
    // buildsView() hands over a raw pointer and the unique_ptr takes ownership. install() has to
    // come first, as the page is expected to be the plugin's log.
    std::unique_ptr<QWidget> page(MacPage::buildsView());
    auto *stack = qobject_cast<PageStack *>(page.get());
    ASSERT_NE(stack, nullptr);
    EXPECT_NE(qobject_cast<BuildLogView *>(stack->root()), nullptr);
}

// ---- screenshots

class BuildLogShots : public BuildLogPage, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(BuildLogShots, TheLogAndABuild)
{
    // GTEST_SKIP returns from the test body, so nothing below runs, though SetUp and TearDown
    // still do.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    API::setVersionForTesting(u"1.0"_s, u"1"_s); // the stand-in lists the app's own build
    const Shots shots(GetParam(), u"builds"_s);
    show();
    // Overrides the 1800 height given by show(), before settle() waits for the rows.
    stack->resize(520, 1100);
    ASSERT_TRUE(settle());
    shots.save(*stack, u"log"_s);
    // The click opens the last entry's page on the same stack, so the next save captures that
    // page.
    row(page->list()->entries().last().build)->click();
    shots.save(*stack, u"build"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, BuildLogShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace build_log_test
