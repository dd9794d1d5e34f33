#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/decode.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "net/act.h"
#include "net/api.h"
#include "app/session.h"
#include "standin/work/work_projects.h"
#include "work/automations/project_automations_view.h"
#include "work/connections/project_connections_view.h"
#include "work/detail/project_links.h"
#include "work/files/project_notes_view.h"
#include "work/detail/project_workspace_picker.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_links_test_file {

namespace {

constexpr qint64 roof = 12; // the demo's project of "demo", in workspace 31, shared with "member"
const QString details = u"webapi/projects/12/details"_s;

ProjectRow projectOf(const QJsonObject &json)
{
    return ProjectRow::decode(Json(json));
}

QJsonArray connectionsOf(int count)
{
    QJsonArray connections;
    for (int i = 0; i < count; ++i)
        connections.append(QJsonObject {{u"jid"_s, QString::number(i) + u"@s.whatsapp.net"_s},
            {u"name"_s, u"Person "_s + QString::number(i)}, {u"kind"_s, u"person"_s}});
    return connections;
}

QJsonObject automationOf(const QString &key)
{
    return {{u"key"_s, key}, {u"kind"_s, u"manual"_s}, {u"title"_s, key}, {u"description"_s, QString()},
        {u"schedule"_s, QString()}, {u"schedule_spec"_s, QString()}, {u"timezone"_s, u"UTC"_s},
        {u"enabled"_s, true}};
}

// Owns the stack with the card in it. Subclasses with parameters reuse it, so a new helper here is
// available to the table-driven suites as well.
class LinksTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The card is a child of the page in the stack, so the plain pointer is cleared before the
        // stack goes. The widgets are torn down before the base class does its own clean-up.
        m_links = nullptr;
        m_stack.reset();
        SignedInTest::TearDown();
    }

    // The card on a page of its own inside a page stack, handed `project`. The page's reload
    // counts, then reads the project from the stand-in and hands it to the card, as the page does.
    ProjectLinks &card(const QJsonObject &project, bool member = false)
    {
        auto *page = new QWidget;
        // Pins the direction the application has at this moment. A later change of the
        // application's direction does not reach this page, so a test that wants right-to-left
        // sets it up before calling card().
        page->setLayoutDirection(QGuiApplication::layoutDirection());
        m_stack = std::make_unique<PageStack>(page, u"Project"_s, u"project"_s);
        ProjectPageContext context;
        context.id = project.value(u"id"_s).toInteger();
        context.member = member;
        context.act = &m_act;
        context.page = page;
        // The id is captured by value because the project passed to card() may be a temporary that
        // is gone when the reload runs.
        context.reload = [this, id = context.id]() -> QCoro::Task<> {
            // Counted before the request is sent, so a count of 1 means that a reload began, not
            // that the card already shows the new record.
            ++m_reloads;
            // Taken before the wait: if the card is destroyed while the reply is on its way, this
            // turns null and the reply is dropped. After the co_await only local variables are
            // used, not the captures.
            QPointer<ProjectLinks> links(m_links);
            const auto reply
                = co_await API::page<ProjectResponse>(u"webapi/projects/"_s + QString::number(id));
            if (links && reply.value->project)
                links->setProject(*reply.value->project);
        };
        m_links = new ProjectLinks(context, page);
        auto *column = new QVBoxLayout(page);
        column->addWidget(m_links);
        column->addStretch(1);
        m_links->setProject(projectOf(project));
        m_stack->resize(440, 420);
        // The stack has to be shown, since the tests send mouse clicks and ask labels whether they
        // are visible, which is false under a hidden window.
        m_stack->show();
        return *m_links;
    }
    QJsonObject demoRoof()
    {
        const auto *project = standin().state<standin::WorkProjects>().find(roof);
        QJsonObject row = project->fields;
        row.insert(u"id"_s, roof);
        row.insert(u"workspace_id"_s, project->workspace);
        return row;
    }
    QComboBox *box() const { return m_links->findChild<QComboBox *>(u"workspace.picker"_s); }
    // Waits until the picker lists the account's workspaces, then picks the one of id `id`.
    bool pick(qint64 id)
    {
        // The list fills after the card is built, and findData gives -1 until the id is there. A
        // timeout returns false, so callers assert on the result.
        if (!waitUntil([this, id] { return box()->findData(id) >= 0; }))
            return false;
        const int index = box()->findData(id);
        // Setting the index from code does not emit activated, which Qt keeps for a user's choice.
        // The signal is therefore sent by hand to imitate a real pick.
        box()->setCurrentIndex(index);
        Q_EMIT box()->activated(index);
        return true;
    }
    QAbstractButton *entry(const QString &name) const { return m_links->findChild<QAbstractButton *>(name); }
    qint64 storedWorkspace() { return standin().state<standin::WorkProjects>().find(roof)->workspace; }

    // The card holds a pointer to this, so it is declared before m_stack: members are destroyed in
    // reverse order, and the widgets go first.
    Act m_act;
    std::unique_ptr<PageStack> m_stack;
    ProjectLinks *m_links = nullptr;
    int m_reloads = 0;
};

// ---- the four entries

TEST_F(LinksTest, CountsTheLinkedAutomationsAndPeople)
{
    // The record has neither an automations nor a connections key, and a missing list counts as 0.
    card({{u"id"_s, 5}, {u"workspace_id"_s, 31}});
    EXPECT_EQ(entry(u"project.automations"_s)->text(), u"Linked automations (0)"_s);
    EXPECT_EQ(entry(u"project.connections"_s)->text(), u"WhatsApp people & groups (0)"_s);
    EXPECT_EQ(entry(u"project.device"_s)->text(), u"Device"_s);
    EXPECT_EQ(entry(u"project.suppliers"_s)->text(), u"Suppliers & manufacturers"_s);

    // Refilled in place with the next record.
    QAbstractButton *people = entry(u"project.connections"_s);
    m_links->setProject(
        projectOf({{u"id"_s, 5}, {u"automations"_s, QJsonArray {automationOf(u"a"_s), automationOf(u"b"_s)}},
            {u"connections"_s, connectionsOf(3)}}));
    EXPECT_EQ(entry(u"project.connections"_s), people);
    EXPECT_EQ(entry(u"project.automations"_s)->text(), u"Linked automations (2)"_s);
    EXPECT_EQ(people->text(), u"WhatsApp people & groups (3)"_s);
}

TEST_F(LinksTest, EveryEntryDrawsAKnownSymbol)
{
    card({{u"id"_s, 5}});
    for (const QString &name :
        {u"project.automations"_s, u"project.connections"_s, u"project.device"_s, u"project.suppliers"_s}) {
        auto *symbol = m_links->findChild<SymbolView *>(name + u".symbol"_s);
        ASSERT_TRUE(symbol) << name.toStdString();
        EXPECT_TRUE(Symbols::known(symbol->name())) << "the neutral square for " << name.toStdString();
    }
}

TEST_F(LinksTest, TextsInHebrewAndRussian)
{
    L::setCurrent(L::Language::He);
    card({{u"id"_s, 5}, {u"connections"_s, connectionsOf(1)}});
    EXPECT_EQ(entry(u"project.connections"_s)->text(), u"אנשים וקבוצות WhatsApp (1)"_s);
    EXPECT_EQ(entry(u"project.suppliers"_s)->text(), u"ספקים ויצרנים"_s);
    L::setCurrent(L::Language::Ru);
    // Handing over a record after the language changed must rewrite the texts, including the
    // device entry, which carries no count.
    m_links->setProject(projectOf({{u"id"_s, 5}}));
    EXPECT_EQ(entry(u"project.automations"_s)->text(), u"Связанные автоматизации (0)"_s);
    EXPECT_EQ(entry(u"project.device"_s)->text(), u"Устройство"_s);
}

TEST_F(LinksTest, AbsentForAMember)
{
    card({{u"id"_s, 30}}, true);
    // isHidden asks whether the card itself was hidden, so the result does not depend on the state
    // of the widgets around it.
    EXPECT_TRUE(m_links->isHidden());
}

struct EntryCase
{
    // Becomes part of the test's name, so it must be unique in its table and use only letters,
    // digits and underscores.
    const char *name;
    QString entry;
    std::function<bool(QWidget *)> opened;
    QString title;
};
class LinksEntry : public LinksTest, public testing::WithParamInterface<EntryCase>
{
};

TEST_P(LinksEntry, PushesItsPageForTheProject)
{
    card(demoRoof());
    QTest::mouseClick(entry(GetParam().entry), Qt::LeftButton);
    // The page the stack was built with is not counted in the depth, so one pushed page gives 1.
    ASSERT_EQ(m_stack->depth(), 1);
    EXPECT_TRUE(GetParam().opened(m_stack->current()));
    EXPECT_EQ(m_stack->title(), GetParam().title);
    // The screen heads itself, so the stack's bar over it shows only the way back.
    for (QLabel *label : m_stack->findChildren<QLabel *>(u"project.title"_s))
        EXPECT_TRUE(!label->isVisible() || label->text().isEmpty()) << label->text().toStdString();
}

// Device and suppliers open the same view class, so their checks also compare the field, which is
// what tells them apart. The values are built when the tests are registered, before a fixture
// exists, so they cannot depend on fixture state.
INSTANTIATE_TEST_SUITE_P(Rows, LinksEntry,
    testing::Values(EntryCase {"automations", u"project.automations"_s,
                        [](QWidget *page) { return qobject_cast<ProjectAutomationsView *>(page) != nullptr; },
                        ProjectAutomationsView::title()},
        EntryCase {"people", u"project.connections"_s,
            [](QWidget *page) {
                auto *view = qobject_cast<ProjectConnectionsView *>(page);
                return view && view->id() == roof;
            },
            u"People & groups"_s},
        EntryCase {"device", u"project.device"_s,
            [](QWidget *page) {
                auto *view = qobject_cast<ProjectNotesView *>(page);
                return view && view->id() == roof && view->field() == u"device_notes"_s;
            },
            u"Device"_s},
        EntryCase {"suppliers", u"project.suppliers"_s,
            [](QWidget *page) {
                auto *view = qobject_cast<ProjectNotesView *>(page);
                return view && view->id() == roof && view->field() == u"supplier_notes"_s;
            },
            u"Suppliers & manufacturers"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the workspace move

TEST_F(LinksTest, ThePickerShowsTheProjectsWorkspace)
{
    card(demoRoof());
    ASSERT_TRUE(waitUntil([this] { return box()->count() > 0; }));
    // Compared as a number, because the item's data is the workspace id and not its visible name.
    EXPECT_EQ(box()->currentData().toLongLong(), 31);
    // "Shared with me" is no place to move a project to.
    EXPECT_EQ(box()->findData(-1), -1);

    // Without a workspace the picker stands on 0, which no workspace has: it chooses nothing.
    QJsonObject loose = demoRoof();
    loose.remove(u"workspace_id"_s);
    m_links->setProject(projectOf(loose));
    EXPECT_EQ(box()->currentIndex(), -1);
    EXPECT_EQ(standin().count(details), 0) << "showing a workspace moves nothing";
}

TEST_F(LinksTest, PickingAWorkspaceMovesTheProjectThenReloads)
{
    card(demoRoof());
    ASSERT_TRUE(pick(32));
    // No events are processed between the pick and this check, so the action must be marked busy
    // within the signal itself, before a reply can arrive.
    EXPECT_TRUE(m_act.isBusy(u"workspace"_s));
    EXPECT_FALSE(box()->isEnabled());
    // Waits for both: the reload counter alone rises while work may still be running, and the busy
    // flag alone would not prove that a reload took place.
    ASSERT_TRUE(waitUntil([this] { return m_reloads == 1 && !m_act.isBusy(u"workspace"_s); }));
    const QJsonObject sent = QJsonDocument::fromJson(standin().last(details).body).object();
    EXPECT_EQ(sent, (QJsonObject {{u"workspace_id"_s, 32}}));
    EXPECT_TRUE(sent.value(u"workspace_id"_s).isDouble());
    EXPECT_EQ(storedWorkspace(), 32);
    EXPECT_TRUE(m_act.failure().isEmpty());
    EXPECT_TRUE(box()->isEnabled());
    // Needs its own wait, since the counter rises before the project has been read again.
    ASSERT_TRUE(waitUntil([this] { return box()->currentData().toLongLong() == 32; }));
}

TEST_F(LinksTest, AFailedMoveIsThePagesNoteAndKeepsTheWorkspace)
{
    standin().answer(details, 500, R"({"detail":"Workspaces are resting"})", "application/json", 1);
    card(demoRoof());
    ASSERT_TRUE(pick(32));
    ASSERT_TRUE(waitUntil([this] { return !m_act.isBusy(u"workspace"_s); }));
    // The note is the text under "detail" in the reply's body, not a general message for status
    // 500.
    EXPECT_EQ(m_act.failure(), u"Workspaces are resting"_s);
    EXPECT_EQ(m_reloads, 0);
    EXPECT_EQ(storedWorkspace(), 31);
    // pick() had already set the box to 32, so the card has to put it back to 31 after the
    // failure.
    EXPECT_EQ(box()->currentData().toLongLong(), 31) << "the picker does not pretend the move happened";
}

TEST_F(LinksTest, ASecondPickWhileTheFirstMoveRunsDoesNothing)
{
    standin().delay(details, 300, 1);
    card(demoRoof());
    ASSERT_TRUE(pick(32));
    // The first move has disabled the box, but pick() emits the signal directly and so still
    // reaches the card. With one request sent and 32 stored, the second pick was dropped, not
    // queued.
    ASSERT_TRUE(pick(31));
    ASSERT_TRUE(waitUntil([this] { return m_reloads == 1 && !m_act.isBusy(u"workspace"_s); }));
    EXPECT_EQ(standin().count(details), 1);
    EXPECT_EQ(storedWorkspace(), 32);
}

// ---- the stand-in's details: one change per request, owner only

struct DetailsCase
{
    const char *name;
    QByteArray body;
    int status;
    // Left empty for a refused request. The test then expects the row's fields to be the same as
    // before.
    std::function<bool(const standin::WorkProjects::Project &)> changed;
};
class LinksDetails : public LinksTest, public testing::WithParamInterface<DetailsCase>
{
};

// Takes its arguments by value, so the coroutine keeps its own copies while it is suspended. A
// refusal comes back as its status and a success as 200; other exceptions pass through to the
// caller.
QCoro::Task<int> post(QString path, QByteArray body)
{
    try {
        co_await API::post(path, QJsonDocument::fromJson(body).object());
    } catch (const API::Failed &failed) {
        co_return failed.status;
    }
    co_return 200;
}

TEST_P(LinksDetails, ChangesTheRowOrRefuses)
{
    const DetailsCase &row = GetParam();
    const standin::WorkProjects::Project before = *standin().state<standin::WorkProjects>().find(roof);
    EXPECT_EQ(run(post(details, row.body)), row.status);
    const standin::WorkProjects::Project &after = *standin().state<standin::WorkProjects>().find(roof);
    if (row.changed)
        EXPECT_TRUE(row.changed(after));
    else
        EXPECT_EQ(after.fields, before.fields);
}

// The first link with this jid decides, so a second one with another role would go unseen. The
// cases that add or replace a link check the length of the list too.
bool holdsLink(const standin::WorkProjects::Project &project, const QString &jid, const QString &role)
{
    for (const QJsonValue &link : project.fields.value(u"connections"_s).toArray()) {
        if (link.toObject().value(u"jid"_s).toString() == jid)
            return link.toObject().value(u"role"_s).toString() == role;
    }
    return false;
}

// The link counts start from two on the demo's row: a new jid makes 3, linking a known jid again
// keeps 2, and unlinking leaves 1. An empty rule is accepted, but leaving the key out is refused
// with 400. A body with two changes is refused as a whole, so neither note is stored.
INSTANTIATE_TEST_SUITE_P(Rows, LinksDetails,
    testing::Values(DetailsCase {"workspace", R"({"workspace_id":32})", 200,
                        [](const auto &project) { return project.workspace == 32; }},
        DetailsCase {"sharedWithMe", R"({"workspace_id":-1})", 400, {}},
        DetailsCase {"othersWorkspace", R"({"workspace_id":41})", 400, {}},
        DetailsCase {"workspaceAsText", R"({"workspace_id":"32"})", 400, {}},
        DetailsCase {"deviceNotes", R"({"device_notes":"Two cracked tiles"})", 200,
            [](const auto &project) {
                return project.fields.value(u"device_notes"_s).toString() == u"Two cracked tiles"_s;
            }},
        DetailsCase {"supplierNotesEmptied", R"({"supplier_notes":""})", 200,
            [](const auto &project) {
                // An empty text is a valid change that clears the note. This also holds if the key
                // is removed, since a missing value reads as an empty string.
                return project.fields.value(u"supplier_notes"_s).toString().isEmpty();
            }},
        DetailsCase {"link",
            R"({"connection":{"query":"levi","jid":"447700900124@s.whatsapp.net","role":"builder","rule":""}})",
            200,
            [](const auto &project) {
                return holdsLink(project, u"447700900124@s.whatsapp.net"_s, u"builder"_s)
                    && project.fields.value(u"connections"_s).toArray().size() == 3;
            }},
        DetailsCase {"linkAgainReplaces",
            R"({"connection":{"query":"tom","jid":"447700900123@s.whatsapp.net","role":"roofer","rule":""}})",
            200,
            [](const auto &project) {
                return holdsLink(project, u"447700900123@s.whatsapp.net"_s, u"roofer"_s)
                    && project.fields.value(u"connections"_s).toArray().size() == 2;
            }},
        DetailsCase {"linkUnknown",
            R"({"connection":{"query":"x","jid":"nobody@s.whatsapp.net","role":"","rule":""}})", 404, {}},
        DetailsCase {"linkWithoutRule",
            R"({"connection":{"query":"x","jid":"447700900124@s.whatsapp.net","role":""}})", 400, {}},
        DetailsCase {"unlink", R"({"remove_connection":"120363025@g.us"})", 200,
            [](const auto &project) { return project.fields.value(u"connections"_s).toArray().size() == 1; }},
        DetailsCase {"unlinkNotLinked", R"({"remove_connection":"447700900124@s.whatsapp.net"})", 404, {}},
        DetailsCase {"twoChanges", R"({"device_notes":"a","supplier_notes":"b"})", 400, {}},
        DetailsCase {"unknownKey", R"({"title":"New"})", 400, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// The project is shared with this account, yet changing it gives 403, while an id that does not
// exist gives 404.
TEST_F(LinksTest, AMemberCannotChangeTheDetails)
{
    signIn(u"member"_s);
    EXPECT_EQ(run(post(details, R"({"device_notes":"mine now"})")), 403);
    EXPECT_EQ(run(post(u"webapi/projects/999/details"_s, R"({"device_notes":"x"})")), 404);
}

// ---- screenshots

class LinksShots : public LinksTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(LinksShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    // Made before the card, which reads the application's layout direction only once, while it is
    // being built.
    const Shots shots(GetParam(), u"projectLinks"_s, dataFolder() + u"/shots"_s);
    card(demoRoof());
    // Gives the picker time to fill so that the picture shows a workspace. The result is not
    // checked, and the picture is taken after a timeout too.
    waitUntil([this] { return box()->count() > 0; });
    m_stack->resize(420, 340);
    shots.save(*m_stack, u"card"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, LinksShots,
    testing::Values(ShotCase {"enDay", L::Language::En, false}, ShotCase {"enNight", L::Language::En, true},
        ShotCase {"heDay", L::Language::He, false}, ShotCase {"heNight", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_links_test_file
