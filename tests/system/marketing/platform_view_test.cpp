/*
 * Drives one platform's page against a scripted test server: the page loads a reply, lists devices
 * and automations, polls again while shown, and attaches a device through a sheet. A test scripts
 * replies first where it needs them, opens the page in a stack, waits for the reply, then acts and
 * reads the result from widgets, from the page's state or from the requests the server saw. The
 * clock runs at normal speed except where polling itself is tested, so that no poll falls between
 * the steps of the other tests.
 */
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "kit/lazy_rows.h"
#include "kit/page_stack.h"
#include "net/screen.h"
#include "support/json_text.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/shots.h"
#include "system/marketing/attach_device_sheet.h"
#include "system/marketing/automation_row.h"
#include "system/marketing/device_row.h"
#include "system/marketing/platform_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace platform_view_test {

namespace {

const QString linkedinPath = u"webapi/marketing/platforms/linkedin"_s;
const QString linkedinDevices = u"webapi/marketing/platforms/linkedin/devices"_s;

class PlatformViewTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        Clock::shared().setScale(1); // no poll comes between a script and the write it is for
    }
    void TearDown() override
    {
        // Back to normal speed before the stack goes, and the page goes before the signed-in state
        // under it is torn down.
        Clock::shared().setScale(1);
        stack.reset();
        SignedInTest::TearDown();
    }
    PlatformView &open(const QString &id = u"linkedin"_s)
    {
        // The stack takes the page, so view is a borrowed pointer, good until stack.reset() or the
        // next open(). The window size counts too: loaded() waits for a made row per listed one,
        // and the lists make rows as they lay out.
        auto *page = new PlatformView(id);
        stack = std::make_unique<PageStack>(page, page->title(), u"platform"_s);
        stack->resize(720, 1400);
        stack->show();
        view = page;
        return *page;
    }
    // The page's reply is in and its few rows are made: a list makes its rows as it lays out.
    bool loaded()
    {
        return waitUntil([&] {
            // value() alone is not enough: a reply may be in while the lists have yet to lay out,
            // and deviceRows() would then be short.
            return view->feed().value() != nullptr && !view->feed().loading()
                && view->deviceRows().size() == view->deviceList()->rows().size()
                && view->automationRows().size() == view->automationList()->rows().size();
        });
    }
    QList<QJsonObject> posts(const QString &path = linkedinDevices) { return postedBodies(standin(), path); }
    AttachDeviceSheet *openSheet()
    {
        view->findChild<QAbstractButton *>(u"device-add"_s)->click();
        return view->sheet();
    }
    QPushButton *saveOf(AttachDeviceSheet *sheet) const
    {
        return sheet->findChild<QPushButton *>(u"device-attach.save"_s);
    }
    // The note carries a failed write, while screen()->failure() carries a failed load; the tests
    // keep the two apart.
    QString note() const { return view->screen()->note(); }
    QString countOf(const QString &group) const
    {
        // An absent label gives an empty string, which cannot be taken for a shown count of 0.
        auto *count = view->findChild<QWidget *>(group)->findChild<QLabel *>(u"marketing.section.count"_s);
        return count ? count->text() : QString();
    }

    std::unique_ptr<PageStack> stack;
    PlatformView *view = nullptr;
};

TEST_F(PlatformViewTest, ShowsDevicesThenAutomationsWithTheirCounts)
{
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(view->title(), u"LinkedIn"_s);
    ASSERT_EQ(view->deviceRows().size(), 4);
    ASSERT_EQ(view->automationRows().size(), 2);
    EXPECT_EQ(countOf(u"devices"_s), u"4"_s);
    EXPECT_EQ(countOf(u"automations"_s), u"2"_s);
    EXPECT_TRUE(view->findChild<QWidget *>(u"device-d-pixel"_s));
    EXPECT_TRUE(view->findChild<QWidget *>(u"automation-a-morning"_s));
    EXPECT_FALSE(view->findChild<QWidget *>(u"automations.empty"_s)->isVisibleTo(view));
    EXPECT_EQ(view->screen()->failure(), QString());
}

TEST_F(PlatformViewTest, NoAutomationsShowsTheCardAndNoDevicesTheButtonAlone)
{
    // A reply with a head alone: missing lists are read as empty ones, so both counts are 0 and
    // not absent.
    standin().setPage(u"webapi/marketing/platforms/x"_s, R"({"platform":{"name":"X"}})");
    open(u"x"_s);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(countOf(u"devices"_s), u"0"_s);
    EXPECT_EQ(countOf(u"automations"_s), u"0"_s);
    EXPECT_TRUE(view->findChild<QWidget *>(u"automations.empty"_s)->isVisibleTo(view));
    EXPECT_TRUE(view->findChild<QWidget *>(u"device-add"_s)->isVisibleTo(view));
}

struct TitleCase
{
    const char *name;
    QByteArray reply;
    QString title;
};

class PlatformTitle : public PlatformViewTest, public testing::WithParamInterface<TitleCase>
{
};

// The head's name, an empty one included, else the id; the head's other fields change nothing.
TEST_P(PlatformTitle, FollowsTheHeadsName)
{
    // The id "p 1" has its space written as %20, so the scripted path ends in p%20 followed by 1.
    standin().setPage(u"webapi/marketing/platforms/p%201"_s, GetParam().reply);
    open(u"p 1"_s);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(view->title(), GetParam().title);
    EXPECT_EQ(stack->title(), GetParam().title);
}

// An empty name wins over the id, and a head with no name in it counts as an empty name; the reply
// without a head is the one that falls back to "p 1".
INSTANTIATE_TEST_SUITE_P(Rows, PlatformTitle,
    testing::Values(TitleCase {"name", R"({"platform":{"name":"Threads"}})", u"Threads"_s},
        TitleCase {"emptyName", R"({"platform":{"name":""}})", QString()},
        TitleCase {"noHead", R"({})", u"p 1"_s},
        TitleCase {
            "headWithoutName", R"({"platform":{"logo":"x","account":"@a","url":"https://a"}})", QString()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PlatformViewTest, BeforeTheFirstReplyThereIsNoContentAndAFailureShows)
{
    // Scripted before open(), because the page may send its first request as soon as it is shown.
    standin().answer(linkedinPath, 500, R"({"detail":"Resting"})");
    open();
    ASSERT_TRUE(waitUntil([&] { return !view->screen()->failure().isEmpty(); }));
    EXPECT_EQ(view->screen()->failure(), u"Resting"_s);
    EXPECT_EQ(view->title(), u"linkedin"_s);
    EXPECT_FALSE(view->findChild<QWidget *>(u"device-add"_s)->isVisibleTo(view->screen()));
}

// A later failed poll leaves the page as it was, with no text.
TEST_F(PlatformViewTest, AFailedPollKeepsTheLastGoodPage)
{
    open();
    ASSERT_TRUE(loaded());
    standin().answer(linkedinPath, 500, R"({"detail":"Resting"})");
    // Waiting for the reload to finish makes sure the failed reply has been handled; without that,
    // an unchanged page would prove nothing.
    QCoro::waitFor(view->reload());
    EXPECT_EQ(view->screen()->failure(), QString());
    EXPECT_EQ(view->deviceRows().size(), 4);
    EXPECT_TRUE(view->findChild<QWidget *>(u"device-add"_s)->isVisible());
}

TEST_F(PlatformViewTest, PollsEveryFifteenSecondsWhileShown)
{
    // At this scale the fifteen seconds between polls take 75 ms. Two more answers after the first
    // count show that polling repeats and was not a single late reply.
    Clock::shared().setScale(0.005);
    open();
    ASSERT_TRUE(loaded());
    const int first = standin().answered(linkedinPath);
    ASSERT_TRUE(waitUntil([&] { return standin().answered(linkedinPath) >= first + 2; }));
    stack->hide();
    QCoreApplication::processEvents();
    const int stopped = standin().answered(linkedinPath);
    quietAfter(standin(), 2 * PlatformView::pollEvery);
    // One request may have been on its way when the page was hidden, so a single extra answer is
    // allowed. A page still polling would bring about two in the two periods waited.
    EXPECT_LE(standin().answered(linkedinPath), stopped + 1);
}

// An id that cannot stand in a path shows a failure and sends nothing.
TEST_F(PlatformViewTest, ARefusedIdSendsNothing)
{
    // Requests seen before this point are wiped, so that the counts below belong to this page.
    standin().clearSeen();
    open(u".."_s);
    EXPECT_TRUE(waitUntil([&] { return !view->screen()->failure().isEmpty(); }));
    // Joined to the path, ".." would climb from webapi/marketing/platforms to webapi/marketing, so
    // both are checked. A slash inside an id is no reason to refuse it: it is encoded as %2F and
    // stays within one segment.
    EXPECT_EQ(standin().count(u"webapi/marketing/platforms"_s), 0);
    EXPECT_EQ(standin().count(u"webapi/marketing"_s), 0);
    EXPECT_TRUE(PlatformView::pagePath(u".."_s).isEmpty());
    EXPECT_EQ(PlatformView::pagePath(u"a/b"_s), u"webapi/marketing/platforms/a%2Fb"_s);
}

TEST_F(PlatformViewTest, AttachPicksTheFirstChoiceAndSendsTheRoleUntrimmed)
{
    open();
    ASSERT_TRUE(loaded());
    AttachDeviceSheet *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->pick(), u"c-ipad"_s);
    ASSERT_TRUE(saveOf(sheet)->isEnabled());
    sheet->findChild<QListWidget *>(u"device-attach.choices"_s)->setCurrentRow(1);
    EXPECT_EQ(sheet->pick(), u"c-mac"_s);
    sheet->findChild<QLineEdit *>(u"device-attach.role"_s)->setText(u" likes "_s);
    saveOf(sheet)->click();
    EXPECT_FALSE(view->sheet());
    // The demo has four devices; the fifth appears after the write went through and the page was
    // loaded again.
    ASSERT_TRUE(waitUntil([&] { return view->deviceRows().size() == 5; })) << "success reloads the page";
    ASSERT_EQ(posts().size(), 1);
    EXPECT_EQ(posts()[0], (QJsonObject {{u"device"_s, u"c-mac"_s}, {u"role"_s, u" likes "_s}}));
}

struct ChoicesCase
{
    const char *name;
    QByteArray reply;
    QString pick;
    // Save follows the pick: with no choice there is nothing to attach and the button stays off.
    bool saves;
};

class AttachChoices : public PlatformViewTest, public testing::WithParamInterface<ChoicesCase>
{
};

TEST_P(AttachChoices, PickTheFirstOrNone)
{
    standin().setPage(u"webapi/marketing/platforms/x"_s, GetParam().reply);
    open(u"x"_s);
    ASSERT_TRUE(loaded());
    AttachDeviceSheet *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->pick(), GetParam().pick);
    EXPECT_EQ(saveOf(sheet)->isEnabled(), GetParam().saves);
    sheet->findChild<QPushButton *>(u"device-attach.cancel"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !view->sheet(); }));
    EXPECT_TRUE(posts(u"webapi/marketing/platforms/x/devices"_s).isEmpty()) << "Cancel sends nothing";
}

INSTANTIATE_TEST_SUITE_P(Rows, AttachChoices,
    testing::Values(ChoicesCase {"none", R"({"device_choices":[]})", QString(), false},
        ChoicesCase {"one", R"({"device_choices":[{"id":"c1","name":"iPad","name_he":""}]})", u"c1"_s, true},
        ChoicesCase {"three", R"({"device_choices":[{"id":"c1"},{"id":"c2"},{"id":"c3"}]})", u"c1"_s, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PlatformViewTest, AnUntouchedRoleIsSentEmpty)
{
    open();
    ASSERT_TRUE(loaded());
    saveOf(openSheet())->click();
    // The second part waits for the write to finish, so that the test does not end with a reply
    // still on its way.
    ASSERT_TRUE(waitUntil([&] { return posts().size() == 1 && !view->act().isBusy(u"attach"_s); }));
    EXPECT_EQ(posts()[0], (QJsonObject {{u"device"_s, u"c-ipad"_s}, {u"role"_s, QString()}}));
    EXPECT_EQ(posts()[0].keys().size(), 2);
}

// A failed attach used to lose the pick and the role; the next sheet now opens with them.
TEST_F(PlatformViewTest, AFailedAttachIsTheNoteAndKeepsTheEntries)
{
    open();
    ASSERT_TRUE(loaded());
    // The last argument lets the scripted reply serve a single request, so the second Save below
    // gets the normal reply and succeeds.
    standin().answer(linkedinDevices, 500, R"({"detail":"Phone is busy"})", "application/json", 1);
    AttachDeviceSheet *sheet = openSheet();
    sheet->findChild<QListWidget *>(u"device-attach.choices"_s)->setCurrentRow(2);
    sheet->findChild<QLineEdit *>(u"device-attach.role"_s)->setText(u"nights"_s);
    saveOf(sheet)->click();
    ASSERT_TRUE(waitUntil([&] { return !view->act().isBusy(u"attach"_s) && !note().isEmpty(); }));
    EXPECT_EQ(note(), u"Phone is busy"_s);
    EXPECT_EQ(view->deviceRows().size(), 4);
    sheet = openSheet();
    ASSERT_TRUE(sheet);
    // Row 2, picked before the failure, and not the first choice c-ipad that a fresh sheet would
    // show.
    EXPECT_EQ(sheet->pick(), u"c-cloud3"_s);
    EXPECT_EQ(sheet->role(), u"nights"_s);
    saveOf(sheet)->click();
    ASSERT_TRUE(waitUntil([&] { return view->deviceRows().size() == 5; }));
    EXPECT_EQ(note(), QString()) << "the next attach clears the note";
}

// A Save while the first attach runs used to close the sheet and drop the entries: Save now waits.
TEST_F(PlatformViewTest, SaveWaitsWhileAnAttachRuns)
{
    open();
    ASSERT_TRUE(loaded());
    // The reply to the first attach is held for 400 ms, which is the time there is to open and
    // check the second sheet while the write runs.
    standin().delay(linkedinDevices, 400, 1);
    saveOf(openSheet())->click();
    // Read with no wait in between: the write has to count as busy by the time the click returns,
    // or a quick second tap could start another.
    ASSERT_TRUE(view->act().isBusy(u"attach"_s));
    AttachDeviceSheet *sheet = openSheet();
    ASSERT_TRUE(sheet);
    sheet->findChild<QLineEdit *>(u"device-attach.role"_s)->setText(u"second"_s);
    EXPECT_FALSE(saveOf(sheet)->isEnabled());
    // Calls the page's method directly, past the disabled button, so save() itself must turn down
    // a second run.
    view->save(sheet->pick(), u"second"_s); // as a tap that came anyway
    EXPECT_TRUE(sheet->isVisible()) << "the sheet stays open with its entries";
    ASSERT_TRUE(waitUntil([&] { return !view->act().isBusy(u"attach"_s); }));
    EXPECT_TRUE(saveOf(sheet)->isEnabled());
    EXPECT_EQ(sheet->role(), u"second"_s);
    EXPECT_EQ(posts().size(), 1);
}

TEST_F(PlatformViewTest, RussianNamesTheSections)
{
    // Set before the page is made, so that its texts are built in this language.
    L::setCurrent(L::Language::Ru);
    open();
    ASSERT_TRUE(loaded());
    auto titleOf = [&](const QString &group) {
        return view->findChild<QWidget *>(group)->findChild<QLabel *>(u"marketing.section.title"_s)->text();
    };
    EXPECT_EQ(titleOf(u"devices"_s), u"Устройства"_s);
    EXPECT_EQ(titleOf(u"automations"_s), u"Автоматизации"_s);
    EXPECT_EQ(view->findChild<QAbstractButton *>(u"device-add"_s)->text(), u"Add device"_s);
}

// Odd replies show every row and never crash: hundreds of devices and automations, repeated ids,
// a long reason, names of marks alone, a huge waiting count, a thousand choices.
TEST_F(PlatformViewTest, BadInputShowsEveryRow)
{
    QJsonArray devices;
    for (int i = 0; i < 500; ++i) {
        // Rows 0 and 1 share the id "same"; later ones use their index, so row 4 is d4 as long as
        // the repeat is kept.
        QJsonObject device {{u"id"_s, i < 2 ? u"same"_s : u"d%1"_s.arg(i)}, {u"name"_s, u"Phone %1"_s.arg(i)},
            {u"kind"_s, u"phone"_s}};
        if (i == 3)
            device.insert(u"name"_s, u"\u0301\u0302"_s);
        if (i == 4) {
            device.insert(u"now"_s, QJsonObject {{u"who"_s, u"x"_s}, {u"why"_s, QString(10000, u'w')}});
            // 2^62 is 4611686018427387904, and the label checked below has to show it digit for
            // digit, with no grouping.
            device.insert(u"waiting_count"_s, QJsonValue(qint64(1) << 62));
        }
        devices.append(device);
    }
    QJsonArray automations;
    for (int i = 0; i < 100; ++i)
        automations.append(QJsonObject {{u"id"_s, u"a%1"_s.arg(i)}, {u"name"_s, u"Automation %1"_s.arg(i)}});
    QJsonArray choices;
    for (int i = 0; i < 1000; ++i)
        choices.append(QJsonObject {{u"id"_s, u"c%1"_s.arg(i)}, {u"name"_s, u"Choice %1"_s.arg(i)}});
    standin().setPage(u"webapi/marketing/platforms/big"_s,
        jsonText({{u"devices"_s, devices}, {u"automations"_s, automations}, {u"device_choices"_s, choices}}));
    open(u"big"_s);
    // loaded() would also wait for a made row per listed device, and a list that makes rows as it
    // lays out need not make all 500.
    ASSERT_TRUE(waitUntil([&] { return view->feed().value() != nullptr; }));
    EXPECT_EQ(view->deviceList()->rows().size(), 500);
    EXPECT_EQ(view->automationList()->rows().size(), 100);
    // made() is asked for a row that has to exist already, so row 4 is scrolled into view first.
    ASSERT_TRUE(view->deviceList()->scrollToRow(4));
    auto *odd = qobject_cast<DeviceButton *>(view->deviceList()->made(PlatformView::deviceKey(u"d4"_s)));
    ASSERT_TRUE(odd);
    EXPECT_EQ(
        odd->row()->findChild<QLabel *>(u"device.waiting"_s)->text(), u"· 4611686018427387904 waiting"_s);
    AttachDeviceSheet *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QListWidget *>(u"device-attach.choices"_s)->count(), 1000);
}

class PlatformShots : public PlatformViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(PlatformShots, PageAndAttachSheet)
{
    // Comes first, so that a run without pictures does not open the page for nothing.
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"marketing"_s, QString());
    open();
    ASSERT_TRUE(loaded());
    shots.save(*stack, u"platform"_s);
    AttachDeviceSheet *sheet = openSheet();
    ASSERT_TRUE(sheet);
    shots.save(*sheet, u"attach-sheet"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, PlatformShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace platform_view_test
