#include "connect/apps/whatsapp_link_page.h"
#include "connect/apps/whatsapp_section.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "net/act.h"
#include "net/api.h"
#include "support/clock_watch.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "support/signed_in_test.h"
#include "connect/apps/text_columns.h"

using namespace Qt::StringLiterals;

namespace whatsapp_test {

namespace {

const QString statusPath = u"webapi/whatsapp/status"_s;
const QString connectPath = u"webapi/whatsapp/connect"_s;
const QString qrPath = u"webapi/whatsapp/qr"_s;
const QString disconnectPath = u"webapi/whatsapp/disconnect"_s;
// The loop waits out each cycle in twelve slices, in app seconds.
constexpr double slice = WhatsAppLinkPage::cycle / 12;

// The turns of the linking loop as they come: 'w' for each slice of its wait asked of the clock,
// 'q' for each read of the code the stand-in sees. One loop reads once, then waits twelve slices,
// then reads again; a second loop beside it puts reads closer together.
class LoopTurns
{
public:
    // Both callbacks write into one string, which keeps waits and reads in the order they
    // happened. Two separate counters would lose that order.
    explicit LoopTurns(Standin &standin)
        : m_waits([this](double seconds) {
            // An exact comparison of doubles works because the value is the same constant handed
            // on. Waits of other lengths are ignored.
            if (seconds == slice)
                m_turns += u'w';
        })
    {
        // The context object ends the connection when this object is destroyed, so no later
        // request can reach a dead string.
        QObject::connect(&standin, &Standin::requestSeen, &m_context, [this](const QString &seen) {
            if (seen == qrPath)
                m_turns += u'q';
        });
    }
    // The callbacks hold this object's address, so a copy would record nothing while the original
    // went on filling its own string.
    LoopTurns(const LoopTurns &) = delete;
    LoopTurns &operator=(const LoopTurns &) = delete;

    int reads() const { return int(m_turns.count(u'q')); }
    // The slices asked between one read and the next, for each pair of reads in turn.
    QList<int> gaps() const
    {
        // The text before the first read and after the last belongs to unfinished waits and is
        // left out. For example, "wqwwqwww" splits into "w", "ww" and "www", and only the middle
        // part counts, giving the single gap 2.
        QList<int> all;
        const QStringList parts = m_turns.split(u'q');
        for (qsizetype i = 1; i + 1 < parts.size(); ++i)
            all << int(parts.at(i).size());
        return all;
    }
    std::string text() const { return m_turns.toStdString(); }

private:
    // Declared before the members whose callbacks write to it, so it is built before them and
    // destroyed after them.
    QString m_turns;
    QObject m_context;
    ClockWatch m_waits;
};

QJsonObject bodyOf(const Standin::Seen &seen)
{
    return QJsonDocument::fromJson(seen.body).object();
}

// A small valid PNG in one colour, built in memory; two colours give two codes that can be told
// apart.
QByteArray pngOf(const QColor &colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class WhatsAppTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // Shortens the app's waits so that linking cycles pass quickly. The clock is shared by the
        // whole process, which is why TearDown sets it back to 1.0.
        Clock::shared().setScale(0.01);
        QObject::connect(&standin(), &Standin::requestSeen, &order, [this](const QString &path) {
            // The prefix is 16 characters long, so "webapi/whatsapp/qr" is kept as "qr". Requests
            // to other endpoints are left out, and the tests can compare the exact order of steps.
            if (path.startsWith(u"webapi/whatsapp/"_s))
                seen << path.mid(16);
        });
    }
    void TearDown() override
    {
        // The page goes first, so its loop is not left running on a clock set back to full length.
        stack.reset();
        Clock::shared().setScale(1.0);
        SignedInTest::TearDown();
    }

    // The slot's linking page on a stack, shown as the section pushes it.
    WhatsAppLinkPage &open(int slot)
    {
        auto *root = new QWidget;
        stack = std::make_unique<PageStack>(root, u"Connections"_s, u"apps"_s);
        stack->resize(420, 700);
        stack->show();
        auto *page = new WhatsAppLinkPage(slot);
        stack->push(page, WhatsAppLinkPage::title(slot), u"whatsapp"_s);
        return *page;
    }

    // Two slices of the loop's wait, one after the other, begun now: a slice under way has ended
    // by then, and a loop still going has asked the clock for its next. Answers how many slices
    // were asked meanwhile besides the test's own two.
    static int slicesAskedMeanwhile()
    {
        // Counts from here on, so slices asked for earlier do not enter the result.
        const ClockWatch waits;
        run(Clock::shared().sleep(slice));
        run(Clock::shared().sleep(slice));
        // The test's own two sleeps are counted as well. With no loop running the count is 2 and
        // the answer 0.
        return waits.of(slice) - 2;
    }
    // A read of the slot's status by the test, sent now: the stand-in has every request the page
    // sent before it by the time it answers.
    static void readStatus(int slot)
    {
        run(API::raw(statusPath + u"?slot="_s + QString::number(slot), "GET", 10));
    }

    QObject order;
    // The last part of each WhatsApp request in order of arrival, including those the test sends
    // itself.
    QStringList seen;
    std::unique_ptr<PageStack> stack;
};

// ---- the section

struct SlotLook
{
    const char *name;
    const char *status; // the slot's status object; empty for none
    bool live;
    // What slot 2's pill should say; slot 1 gets no status in any row and serves as the
    // comparison.
    const char *pill;
};

class WhatsAppSectionLook : public SignedInTest, public testing::WithParamInterface<SlotLook>
{
};

TEST_P(WhatsAppSectionLook, CardFollowsTheStatusObject)
{
    const SlotLook &row = GetParam();
    Act act;
    WhatsAppSection section(&act);
    QMap<int, QJsonObject> slots;
    // An empty text leaves the slot out of the map altogether, which is a different case from an
    // empty status object.
    if (*row.status)
        slots.insert(2, QJsonDocument::fromJson(row.status).object());
    section.setSlots(slots);
    // A child of a window that is not shown counts as invisible, so the check on the disconnect
    // button needs the section on screen.
    section.show();
    for (const int slot : {1, 2}) {
        const bool live = slot == 2 && row.live;
        const QString n = QString::number(slot);
        auto *pill = section.findChild<Pill *>(u"whatsapp.pill"_s + n);
        ASSERT_NE(pill, nullptr);
        EXPECT_EQ(pill->text(), slot == 2 ? QString::fromUtf8(row.pill) : u"Not connected"_s);
        auto *link = section.findChild<QWidget *>(u"whatsapp.link"_s + n);
        ASSERT_NE(link, nullptr);
        // The same control offers to replace the phone on a live slot and to connect one
        // otherwise.
        EXPECT_EQ(link->accessibleName(), live ? u"Replace phone"_s : u"Connect with a QR code"_s);
        auto *disconnect = section.findChild<QPushButton *>(u"whatsapp.disconnect"_s + n);
        ASSERT_NE(disconnect, nullptr);
        EXPECT_EQ(disconnect->isVisible(), live) << "slot " << slot;
    }
}

// Only the JSON value true makes a slot live. With connected sent as the text "true" the card goes
// on to ok and status, and so asks for a scan. The status is compared without regard to case, and
// "qr" without ok counts as not connected.
INSTANTIATE_TEST_SUITE_P(Rows, WhatsAppSectionLook,
    testing::Values(SlotLook {"none", "", false, "Not connected"},
        SlotLook {"connected", R"({"connected":true})", true, "Connected and ready"},
        SlotLook {
            "connectedAsText", R"({"connected":"true","ok":true,"status":"qr"})", false, "Scan the QR code"},
        SlotLook {"connectedAsNumber", R"({"connected":1})", false, "Not connected"},
        SlotLook {"session", R"({"has_session":true})", false, "Reconnecting…"},
        SlotLook {"scanUpperCase", R"({"ok":true,"status":"QR"})", false, "Scan the QR code"},
        SlotLook {"scanNotOk", R"({"status":"qr"})", false, "Not connected"}),
    [](const testing::TestParamInfo<SlotLook> &row) { return std::string(row.param.name); });

class WhatsAppHeading : public SignedInTest, public testing::WithParamInterface<L::Language>
{
protected:
    // Language and direction are shared by the whole process and would carry over into later
    // tests.
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        SignedInTest::TearDown();
    }
};

// The product's Latin name sat on the left of a Hebrew page whose other headers stand right.
TEST_P(WhatsAppHeading, StandsOnTheInterfacesSide)
{
    const bool rtl = GetParam() == L::Language::He;
    L::setCurrent(GetParam());
    QGuiApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    Act act;
    WhatsAppSection section(&act);
    section.resize(520, section.sizeHint().height());
    section.show();
    auto *heading = section.findChild<QLabel *>(u"whatsapp.heading"_s);
    ASSERT_TRUE(heading);
    // The heading needs room to stand on the wrong side; a label as narrow as its text would pass
    // in both languages.
    ASSERT_GT(heading->width(), heading->fontMetrics().horizontalAdvance(heading->text()) + 40);
    const auto [first, last] = textColumns(*heading);
    // Both ends are -1 when no text was found, which the English check below would otherwise
    // accept.
    ASSERT_GE(first, 0);
    if (rtl)
        EXPECT_GE(last, heading->width() - 4);
    else
        EXPECT_LE(first, 3);
}

INSTANTIATE_TEST_SUITE_P(Languages, WhatsAppHeading, testing::Values(L::Language::En, L::Language::He),
    [](const auto &row) { return std::string(row.param == L::Language::He ? "hebrew" : "english"); });

TEST_F(WhatsAppTest, TwoSlotsDisconnectAtOnceAndASecondTapIsDropped)
{
    Act act;
    WhatsAppSection section(&act);
    int changes = 0;
    QObject::connect(&section, &WhatsAppSection::changed, &section, [&changes] { ++changes; });
    // The delay holds both answers back, so the second tap on slot 1 and the tap on slot 2 come
    // while the first request is under way.
    standin().delay(disconnectPath, 150, 2);
    section.disconnectSlot(1);
    section.disconnectSlot(1);
    section.disconnectSlot(2);
    // Each slot has its own busy key, so one slot blocks a repeat of itself but not the other
    // slot.
    EXPECT_TRUE(act.isBusy(u"wa1"_s));
    EXPECT_TRUE(act.isBusy(u"wa2"_s)) << "slot 2 waited for slot 1";
    ASSERT_TRUE(waitUntil([&] { return act.busy().isEmpty(); }));
    // Three calls made two requests: the second one for slot 1 was dropped, not queued.
    EXPECT_EQ(standin().count(disconnectPath), 2);
    // A set, because the order in which the two requests arrive does not matter here.
    QSet<int> slots;
    for (const Standin::Seen &request : standin().seen(disconnectPath))
        slots.insert(bodyOf(request).value(u"slot"_s).toInt());
    EXPECT_EQ(slots, (QSet<int> {1, 2}));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(act.failure().isEmpty());
}

TEST_F(WhatsAppTest, RefusedDisconnectIsTheActsFailureAndChangesNothing)
{
    Act act;
    WhatsAppSection section(&act);
    int changes = 0;
    QObject::connect(&section, &WhatsAppSection::changed, &section, [&changes] { ++changes; });
    standin().answer(disconnectPath, 500, "{}", "application/json", -1);
    section.disconnectSlot(2);
    ASSERT_TRUE(waitUntil([&] { return act.busy().isEmpty(); }));
    standin().clearScripts();
    // The refusal is kept by the act that the section was given, and changed is not sent, so the
    // section's owner has no reason to reload.
    EXPECT_EQ(act.failure(), u"HTTP 500"_s);
    EXPECT_EQ(changes, 0);
}

// ---- the linking page

TEST_F(WhatsAppTest, ConnectedSlotShowsLinkedAtOnceWithoutLinking)
{
    WhatsAppLinkPage &page = open(1);
    ASSERT_TRUE(waitUntil([&] { return page.linked(); }));
    EXPECT_EQ(page.status(), u"Connected."_s);
    readStatus(1);
    EXPECT_EQ(seen, (QStringList {u"status"_s, u"status"_s})) << "linking started over a linked slot";
    EXPECT_TRUE(page.qr().isNull());
    EXPECT_FALSE(page.findChild<QAbstractButton *>(u"whatsapp.newCode"_s)->isVisible());
}

TEST_F(WhatsAppTest, LinksThroughTheCodeAndStops)
{
    WhatsAppLinkPage &page = open(2);
    int linkedSignals = 0;
    QObject::connect(&page, &WhatsAppLinkPage::linkedNow, &page, [&linkedSignals] { ++linkedSignals; });
    ASSERT_TRUE(waitUntil([&] { return !page.qr().isNull(); }));
    EXPECT_FALSE(page.linked());
    // The order matters: the status is read first so that a connected slot is not linked again,
    // and the code is fetched only after a connection was asked for.
    EXPECT_EQ(seen.mid(0, 3), (QStringList {u"status"_s, u"connect"_s, u"qr"_s}));
    // The whole body is compared, so a first connection must not carry the reset flag that a new
    // code sends.
    EXPECT_EQ(bodyOf(standin().last(connectPath)), (QJsonObject {{u"slot"_s, 2}}));
    EXPECT_EQ(page.findChild<QLabel *>(u"whatsapp.status"_s)->isVisible(), true);
    ASSERT_TRUE(waitUntil([&] { return page.linked(); }));
    EXPECT_EQ(page.status(), u"Connected."_s);
    EXPECT_FALSE(page.polling());
    EXPECT_EQ(linkedSignals, 1);
    // Taken right after the link. Over the next two slices neither a wait nor a request may be
    // added.
    const qsizetype requests = seen.size();
    EXPECT_EQ(slicesAskedMeanwhile(), 0) << "the loop waited on after the link";
    EXPECT_EQ(seen.size(), requests) << "the loop ran on after the link";
}

TEST_F(WhatsAppTest, LeavingThePageDuringTheWaitStopsTheLoopAndComingBackStartsAgain)
{
    // Holds the slot at the scan stage, so the loop goes on until the page stops it and not
    // because the phone was linked.
    standin().answer(statusPath, 200, R"({"ok":true,"status":"qr"})", "application/json", -1);
    WhatsAppLinkPage &page = open(2);
    {
        // Hidden while the loop waits out a cycle.
        const ClockWatch waits;
        // The second status read and a slice asked of the clock together show that the loop is in
        // the middle of its wait.
        ASSERT_TRUE(waitUntil([&] { return standin().count(statusPath) >= 2 && waits.of(slice) >= 1; }));
    }
    page.hide();
    EXPECT_FALSE(page.polling());
    // Emptied after hiding, so that whatever arrives from here on was sent by a page no longer on
    // screen.
    seen.clear();
    EXPECT_EQ(slicesAskedMeanwhile(), 0) << "the loop waited on after the page went";
    EXPECT_TRUE(seen.isEmpty()) << seen.join(u' ').toStdString();

    page.show();
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 3; }));
    // Coming back starts from the top with a status read, not from where the wait broke off.
    EXPECT_EQ(seen.mid(0, 3), (QStringList {u"status"_s, u"connect"_s, u"qr"_s}));
    standin().clearScripts();
}

TEST_F(WhatsAppTest, PollReplacesTheRunningLoop)
{
    standin().answer(statusPath, 200, R"({"ok":true,"status":"qr"})", "application/json", -1);
    WhatsAppLinkPage &page = open(2);
    ASSERT_TRUE(waitUntil([&] { return page.polling() && !page.qr().isNull(); }));
    const LoopTurns turns(standin());
    // Three restarts in a row: if poll() left the old loop running, up to four loops would now
    // read the code side by side.
    for (int again = 0; again < 3; ++again)
        page.poll();
    // One loop reads the code, then waits out its twelve slices, then reads again; the loops
    // replaced would read beside it, with fewer slices between two reads. (A loop stopped while
    // its read was on the way may still have that read seen first.)
    ASSERT_TRUE(waitUntil([&] { return turns.reads() >= 7; })) << turns.text();
    // Seven reads give six gaps. Only the last three are compared, since the first ones may still
    // include a read sent by a loop that was replaced.
    const QList<int> gaps = turns.gaps();
    EXPECT_EQ(gaps.mid(gaps.size() - 3), QList<int>({12, 12, 12})) << turns.text();
    EXPECT_TRUE(page.polling());
    standin().clearScripts();
}

struct BadPicture
{
    const char *name;
    QByteArray body;
    const char *type;
    int status;
};

class WhatsAppBadPicture : public WhatsAppTest, public testing::WithParamInterface<BadPicture>
{
};

TEST_P(WhatsAppBadPicture, KeepsThePreviousCode)
{
    standin().answer(statusPath, 200, R"({"ok":true,"status":"qr"})", "application/json", -1);
    // One good picture comes first, so there is a code on the page that the bad answers could
    // wrongly replace.
    standin().answer(qrPath, 200, pngOf(Qt::black), "image/png", 1);
    WhatsAppLinkPage &page = open(2);
    ASSERT_TRUE(waitUntil([&] { return !page.qr().isNull(); }));
    const QImage first = page.qr();
    standin().answer(qrPath, GetParam().status, GetParam().body, GetParam().type, -1);
    const int fetched = standin().count(qrPath);
    // The loop reads one code at a time, so when the second bad answer is asked for, the first has
    // already been dealt with.
    ASSERT_TRUE(waitUntil([&] { return standin().count(qrPath) >= fetched + 2; }));
    EXPECT_EQ(page.qr(), first);
    EXPECT_FALSE(page.findChild<QWidget *>(u"whatsapp.waiting"_s)->isVisible());
    EXPECT_EQ(page.status(), u"Scan the QR code"_s);
    standin().clearScripts();
}

// A picture counts only if it can be decoded, whatever its type says. Thirty bytes cut the PNG
// inside its header chunk, which ends at byte 33, and the large row is four megabytes that are no
// picture at all. A 404 is treated like the others.
INSTANTIATE_TEST_SUITE_P(Rows, WhatsAppBadPicture,
    testing::Values(BadPicture {"empty", QByteArray(), "image/png", 200},
        BadPicture {"text", "not a picture", "image/png", 200},
        BadPicture {"cutPng", pngOf(Qt::white).left(30), "image/png", 200},
        BadPicture {"bigJunk", QByteArray(4 * 1024 * 1024, 'x'), "application/octet-stream", 200},
        BadPicture {"refused", R"({"error":"no_qr"})", "application/json", 404}),
    [](const testing::TestParamInfo<BadPicture> &row) { return std::string(row.param.name); });

TEST_F(WhatsAppTest, NewCodeShowsTheSpinnerUntilTheNextCycle)
{
    standin().answer(statusPath, 200, R"({"ok":true,"status":"qr"})", "application/json", -1);
    WhatsAppLinkPage &page = open(2);
    ASSERT_TRUE(waitUntil([&] { return !page.qr().isNull(); }));
    const QImage first = page.qr();
    const int fetched = standin().count(qrPath);
    page.findChild<QAbstractButton *>(u"whatsapp.newCode"_s)->click();
    // Checked with no wait in between, so the click itself has to remove the old code and bring up
    // the spinner.
    EXPECT_TRUE(page.qr().isNull());
    EXPECT_TRUE(page.findChild<QWidget *>(u"whatsapp.waiting"_s)->isVisible());
    // The first connect came from opening the page, the second from the button, and only the
    // second carries reset.
    ASSERT_TRUE(waitUntil([&] { return standin().count(connectPath) == 2; }));
    EXPECT_EQ(bodyOf(standin().last(connectPath)), (QJsonObject {{u"slot"_s, 2}, {u"reset"_s, true}}));
    ASSERT_TRUE(waitUntil([&] { return !page.qr().isNull(); }));
    // Exactly one more read: the new code comes from the first read after the reset and not from
    // repeated fetching.
    EXPECT_EQ(standin().count(qrPath), fetched + 1) << "the code came back before the next cycle";
    EXPECT_NE(page.qr(), first) << "the reset did not bring a new code";
    standin().clearScripts();
}

TEST_F(WhatsAppTest, LinkedIsFinal)
{
    WhatsAppLinkPage &page = open(1);
    ASSERT_TRUE(waitUntil([&] { return page.linked(); }));
    // From here on the server denies the link, so a page that asked again and believed the answer
    // would lose its linked state.
    standin().answer(
        statusPath, 200, R"({"ok":true,"connected":false,"status":"qr"})", "application/json", -1);
    // Hiding and showing the page and asking for a new code would each restart the linking on a
    // slot that is not linked.
    page.hide();
    page.show();
    page.newCode();
    readStatus(1);
    EXPECT_TRUE(page.linked());
    EXPECT_EQ(page.status(), u"Connected."_s);
    EXPECT_EQ(standin().count(connectPath), 0);
    EXPECT_EQ(standin().count(qrPath), 0);
    standin().clearScripts();
}

TEST_F(WhatsAppTest, SectionPushesTheLinkingPageAndReloadsWhenLinked)
{
    auto *root = new QWidget;
    auto *column = new QVBoxLayout(root);
    Act act;
    auto *section = new WhatsAppSection(&act, root);
    column->addWidget(section);
    stack = std::make_unique<PageStack>(root, u"Connections"_s, u"apps"_s);
    stack->resize(420, 700);
    stack->show();
    int changes = 0;
    QObject::connect(section, &WhatsAppSection::changed, section, [&changes] { ++changes; });
    static_cast<QAbstractButton *>(section->findChild<QWidget *>(u"whatsapp.link2"_s))->click();
    // The root page is not counted, so a depth of 1 means that one page was pushed.
    ASSERT_EQ(stack->depth(), 1);
    EXPECT_EQ(stack->title(), u"WhatsApp · Account 2"_s);
    auto *page = qobject_cast<WhatsAppLinkPage *>(stack->current());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->slot(), 2);
    ASSERT_TRUE(waitUntil([&] { return page->linked(); }));
    // The section passes on the page's success as its own changed signal, once.
    EXPECT_EQ(changes, 1);
}

// ---- screenshots

class WhatsAppShots : public WhatsAppTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(WhatsAppShots, SectionAndLinkingPage)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const ShellStyled styled; // stock controls as the app draws them
    Shots shots(GetParam(), u"whatsapp"_s, QString());
    {
        // Declared before the frame, so it outlives it. The layout makes the section a child of
        // the frame, and the section is destroyed while the act it points to still exists.
        Act act;
        auto *section = new WhatsAppSection(&act);
        QMap<int, QJsonObject> slots;
        slots.insert(1, QJsonObject {{u"connected"_s, true}, {u"ok"_s, true}, {u"status"_s, u"connected"_s}});
        slots.insert(2, QJsonObject {{u"ok"_s, true}, {u"status"_s, u"qr"_s}});
        section->setSlots(slots);
        QWidget frame;
        auto *column = new QVBoxLayout(&frame);
        column->addWidget(section);
        // Takes up the spare height, so the section keeps its natural size at the top of the
        // picture.
        column->addStretch(1);
        frame.resize(420, 320);
        frame.show();
        shots.save(frame, u"section"_s);
    }
    standin().answer(statusPath, 200, R"({"ok":true,"status":"qr"})", "application/json", -1);
    WhatsAppLinkPage &page = open(2);
    ASSERT_TRUE(waitUntil([&] { return !page.qr().isNull() && !page.status().isEmpty(); }));
    shots.save(*stack, u"code"_s);
    standin().clearScripts();
}

INSTANTIATE_TEST_SUITE_P(Looks, WhatsAppShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace whatsapp_test
