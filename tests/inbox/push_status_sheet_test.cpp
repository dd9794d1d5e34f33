#include <QAbstractButton>
#include <QJsonDocument>
#include <QLabel>

#include <gtest/gtest.h>

#include "inbox/push_fixture.h"
#include "inbox/push_status_sheet.h"
#include "kit/pill.h"

using namespace Qt::StringLiterals;

namespace push_status_sheet_test {

namespace {

const QString statusPath = u"webapi/push/status"_s;
const QString testPath = u"webapi/push/test"_s;

struct NameCase
{
    const char *name;
    PushCenter::Authorization state;
    QString english;
    QString hebrew;
    // A short code for the state's tone, which states may share: Quiet and Temporary are both
    // `warn`.
    QString word;
};

class PushAuthorizationName : public testing::TestWithParam<NameCase>
{
};

TEST_P(PushAuthorizationName, NamesTheStateInEachLanguage)
{
    L::setCurrent(L::Language::En);
    const PushStatusSheet::Named english = PushStatusSheet::authorizationName(GetParam().state);
    L::setCurrent(L::Language::He);
    const PushStatusSheet::Named hebrew = PushStatusSheet::authorizationName(GetParam().state);
    // The language is shared by the whole process and this suite has no fixture to restore it, so
    // it goes back to English here.
    L::setCurrent(L::Language::En);
    EXPECT_EQ(english.text, GetParam().english);
    EXPECT_EQ(hebrew.text, GetParam().hebrew);
    EXPECT_EQ(english.word, GetParam().word);
}

// The last row casts 9, which none of the other rows' states stands for, and expects the same
// words as for a permission not yet asked.
INSTANTIATE_TEST_SUITE_P(Values, PushAuthorizationName,
    testing::Values(NameCase {"notDetermined", PushCenter::Authorization::NotDetermined, u"Not asked"_s,
                        u"לא נשאל"_s, u"pending"_s},
        NameCase {"denied", PushCenter::Authorization::Denied, u"Blocked"_s, u"חסום"_s, u"blocked"_s},
        NameCase {"authorized", PushCenter::Authorization::Authorized, u"Allowed"_s, u"מאושר"_s, u"ok"_s},
        NameCase {"provisional", PushCenter::Authorization::Provisional, u"Quiet"_s, u"שקט"_s, u"warn"_s},
        NameCase {"ephemeral", PushCenter::Authorization::Ephemeral, u"Temporary"_s, u"זמני"_s, u"warn"_s},
        NameCase {"unknown", PushCenter::Authorization(9), u"Not asked"_s, u"לא נשאל"_s, u"pending"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct ServerCase
{
    const char *name;
    // Without a value no status has been read, which gives the same sentence as a server that can
    // send.
    std::optional<PushStatus> status;
    QString text;
};

class PushServerText : public testing::TestWithParam<ServerCase>
{
};

TEST_P(PushServerText, ReadsTheReasonOnlyWhileTheServiceCannotSend)
{
    L::setCurrent(L::Language::En);
    EXPECT_EQ(PushStatusSheet::serverText(GetParam().status), GetParam().text);
}

const QString canSend = u"The server can send notifications to this account."_s;
const QString noKey = u"The Apple push key is not installed on the server yet."_s;
const QString noTeam = u"The Apple team id is missing from the server settings."_s;

// `configured` decides first: when it is true, a leftover reason is ignored. When it is false, an
// empty reason still reads as able to send, the two key codes share one sentence, and an unknown
// code such as quota is appended to the general sentence as it is.
INSTANTIATE_TEST_SUITE_P(Values, PushServerText,
    testing::Values(ServerCase {"noStatus", std::nullopt, canSend},
        ServerCase {"configuredIgnoresReason", PushStatus {true, u"apns_key_missing"_s, {}}, canSend},
        ServerCase {"emptyReason", PushStatus {false, u""_s, {}}, canSend},
        ServerCase {"keyMissing", PushStatus {false, u"apns_key_missing"_s, {}}, noKey},
        ServerCase {"keyIdMissing", PushStatus {false, u"apns_key_id_missing"_s, {}}, noKey},
        ServerCase {"teamMissing", PushStatus {false, u"apns_team_missing"_s, {}}, noTeam},
        ServerCase {"otherCode", PushStatus {false, u"quota"_s, {}}, u"The server cannot send yet: quota"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct OutcomeCase
{
    const char *name;
    // Kept as raw bytes, so that a row can also hold JSON that is not an object.
    QByteArray reply;
    QString text;
};

// Success needs the JSON value true; the text "true" does not count. Otherwise the first reason
// that is non-empty text is used, so "" and 5 are passed over and quota, standing second, is
// shown.
class PushTestOutcome : public testing::TestWithParam<OutcomeCase>
{
};

const QString sent = u"Sent. The notification should arrive now."_s;
const QString noDevice = u"No device is registered for this account."_s;

TEST_P(PushTestOutcome, SaysWhatBecameOfTheTest)
{
    L::setCurrent(L::Language::En);
    // As the service layer reads it: anything but an object is an empty one.
    EXPECT_EQ(
        PushStatusSheet::testOutcome(QJsonDocument::fromJson(GetParam().reply).object()), GetParam().text);
}

// No results, the reason no_devices and a reply that is not an object all say that no device is
// registered. The list ["quota"] does so too, since its entry is not an object. A list holding an
// empty object is different: there is a result but no reason, which reads like an empty reason in
// the server's status.
INSTANTIATE_TEST_SUITE_P(Values, PushTestOutcome,
    testing::Values(OutcomeCase {"ok", R"({"ok":true})", sent},
        OutcomeCase {"okAsText", R"({"ok":"true","results":[]})", noDevice},
        OutcomeCase {"firstNonEmptyReason",
            R"({"ok":false,"results":[{"reason":""},{"reason":"apns_team_missing"}]})", noTeam},
        OutcomeCase {"reasonNotText", R"({"ok":false,"results":[{"reason":5},{"reason":"quota"}]})",
            u"The server cannot send yet: quota"_s},
        OutcomeCase {"noDevices", R"({"ok":false,"results":[{"reason":"no_devices"}]})", noDevice},
        OutcomeCase {"emptyResults", R"({"ok":false,"results":[]})", noDevice},
        OutcomeCase {"resultsWithoutReasons", R"({"ok":false,"results":[{}]})", canSend},
        OutcomeCase {"resultsNotObjects", R"({"ok":false,"results":["quota"]})", noDevice},
        OutcomeCase {"notAnObject", R"([1,2])", noDevice}),
    [](const auto &row) { return std::string(row.param.name); });

// The sheet against the stand-in.
class PushSheet : public PushTest
{
protected:
    // Opening the sheet asks for permission and registers the device. With the error set before
    // any test does so, no token is sent, and only the entries added by device() are listed.
    void SetUp() override
    {
        PushTest::SetUp();
        // The stand-in's device list stays the test's own.
        registry.registerError = u"This desktop cannot receive remote notifications."_s;
    }

public:
    // The sheet deletes itself once closed, so a test that closes it holds it in a QPointer. One
    // left open is a child of the window and goes with it in TearDown.
    PushStatusSheet *open()
    {
        showWindow();
        auto *sheet = new PushStatusSheet(window.get());
        sheet->open();
        return sheet;
    }
    // The one on screen: a part the sheet drew before goes away only later.
    template <typename T> static T *find(QWidget *sheet, const QString &name)
    {
        // Parts are told apart by visibility, since a replaced part keeps its object name until it
        // is deleted. A null result therefore also serves to check that something is not on
        // screen.
        for (T *found : sheet->findChildren<T *>(name)) {
            if (found->isVisible())
                return found;
        }
        return nullptr;
    }
    // The read ended and its cards are on screen.
    static bool settled(PushStatusSheet *sheet)
    {
        // A read ends with one of two cards, the server's or the read failure's. Both count as
        // settled, so the caller still has to check which one came.
        return !sheet->loading()
            && (find<QWidget>(sheet, u"push.server"_s) || find<QWidget>(sheet, u"push.readFailure"_s));
    }
    // What a label reads, without its direction marks and isolates.
    static QString text(QWidget *sheet, const QString &name)
    {
        auto *label = find<QLabel>(sheet, name);
        // A label that is absent or hidden reads as empty. Waiting for a non-empty text thus waits
        // for the label to appear as well.
        QString shown = label && label->isVisible() ? label->text() : QString();
        // With the invisible marks removed, expected strings can be written plainly, also where
        // Hebrew and Latin text mix.
        shown.removeIf(
            [](QChar c) { return c == u'\u200E' || c == u'\u200F' || (c >= u'\u2066' && c <= u'\u2069'); });
        return shown;
    }
    static QString pill(QWidget *sheet, const QString &name)
    {
        auto *found = find<Pill>(sheet, name);
        return found && found->isVisible() ? found->text() : QString();
    }
    void device(const QString &token)
    {
        // Added on the server, for the user that enter() signs in by default. An open sheet learns
        // of it at its next read.
        server().state<standin::PushDevices>().devices[u"demo"_s].append(QJsonObject {{u"token"_s, token}});
    }
};

TEST_F(PushSheet, ShowsPermissionDevicesAndTheServer)
{
    enter();
    device(u"aa119f3c"_s);
    QPointer<PushStatusSheet> sheet = open();
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(
        waitUntil([&] { return !sheet->loading() && text(sheet, u"push.device.detail"_s) != QString(); }));
    // The failure comes from the registration and the device from the status read. Either may
    // arrive first, so each has its own wait.
    ASSERT_TRUE(waitUntil([&] { return !text(sheet, u"push.failure"_s).isEmpty(); }));
    // Permission was granted even though registering failed, and the sheet shows the two
    // separately.
    EXPECT_EQ(pill(sheet, u"push.permission.state"_s), u"Allowed"_s);
    EXPECT_EQ(text(sheet, u"push.failure"_s), u"This desktop cannot receive remote notifications."_s);
    EXPECT_FALSE(find<QWidget>(sheet, u"push.settings"_s)); // no settings page to open here
    EXPECT_EQ(text(sheet, u"push.device.name"_s), u"Registered device"_s);
    // Only a token was given. Its last four characters are shown, aa119f3c becoming …9f3c, and the
    // remaining parts fall back to general words.
    EXPECT_EQ(text(sheet, u"push.device.detail"_s), u"…9f3c · production · build ?"_s);
    EXPECT_EQ(pill(sheet, u"push.server.state"_s), u"Ready"_s);
    EXPECT_EQ(text(sheet, u"push.server.reason"_s), canSend);

    // Counted just before the click, as opening the sheet has already read the status.
    const int reads = server().count(statusPath);
    find<QAbstractButton>(sheet, u"push.test"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->testing() && !text(sheet, u"push.testResult"_s).isEmpty(); }));
    EXPECT_EQ(text(sheet, u"push.testResult"_s), sent);
    EXPECT_EQ(server().count(statusPath), reads + 1); // a test that was answered reads again
    EXPECT_EQ(server().state<standin::PushDevices>().sent, 1);

    find<QAbstractButton>(sheet, u"push.done"_s)->click();
    // Done has to delete the sheet and not merely hide it; the QPointer turns null only then.
    ASSERT_TRUE(waitUntil([&] { return !sheet; }));
}

// The sheet opened as a window of its own, with a title bar offering to maximise it, and its lower
// half stood empty under its three cards: it is a sheet of its window, as tall as what it shows.
TEST_F(PushSheet, HangsFromItsWindowAsTallAsItsCards)
{
    enter();
    QPointer<PushStatusSheet> sheet = open();
    ASSERT_TRUE(waitUntil([&] { return settled(sheet); }));
    EXPECT_TRUE(sheet->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), window.get());
    QWidget *last = find<QWidget>(sheet, u"push.server"_s);
    ASSERT_TRUE(last);
    // The height is settled by the layout after the cards appear, so it is awaited before anything
    // is measured.
    ASSERT_TRUE(waitUntil([&] { return last->height() > 0 && sheet->height() < 620; }));
    // The card's lower edge in the sheet's own coordinates. A card 120 high with its top at 380
    // ends at 500, and the sheet may then be from 500 to 548 high: no card cut off, and no empty
    // stretch below.
    const int foot = last->mapTo(sheet.data(), QPoint(0, last->height())).y();
    EXPECT_LE(sheet->height() - foot, 48) << "below the last card: " << sheet->height() - foot;
    EXPECT_GE(sheet->height(), foot);
    // Dismissing the sheet must delete it just as Done does.
    sheet->reject();
    ASSERT_TRUE(waitUntil([&] { return !sheet; }));
}

// A desktop no remote notification reaches says so where the permission stands, without an
// "Allowed" and without repeating its registration failure.
TEST_F(PushSheet, ADesktopWithoutRemoteNotificationsSaysWhatItDoes)
{
    // SetUp's registration error still applies. The empty failure text below therefore shows that
    // the sheet holds the error back, not that there was none.
    registry.remote = false;
    enter();
    QPointer<PushStatusSheet> sheet = open();
    ASSERT_TRUE(waitUntil([&] { return settled(sheet); }));
    // The fake grants the permission, but on a desktop that cannot receive anything this takes the
    // place of "Allowed".
    EXPECT_EQ(pill(sheet, u"push.permission.state"_s), u"Not received"_s);
    EXPECT_EQ(text(sheet, u"push.permission.explanation"_s),
        u"This desktop does not receive notifications. A finished task shows in its chat and in Tasks."_s);
    EXPECT_EQ(text(sheet, u"push.failure"_s), QString());
    find<QAbstractButton>(sheet, u"push.done"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet; }));
}

TEST_F(PushSheet, WithoutDeviceOrConfigurationSaysSo)
{
    enter();
    server().state<standin::PushDevices>().configured = false;
    // This code concerns the key's id, yet it is worded like a key that is not installed.
    server().state<standin::PushDevices>().reason = u"apns_key_id_missing"_s;
    PushStatusSheet *sheet = open();
    ASSERT_TRUE(waitUntil([&] { return !sheet->loading() && !text(sheet, u"push.noDevice"_s).isEmpty(); }));
    EXPECT_EQ(text(sheet, u"push.noDevice"_s), u"This device is not registered with the server yet."_s);
    EXPECT_EQ(pill(sheet, u"push.server.state"_s), u"Not ready"_s);
    EXPECT_EQ(text(sheet, u"push.server.reason"_s), noKey);

    // The server can send from here on, so the only obstacle left for the test is that no device
    // is registered.
    server().state<standin::PushDevices>().configured = true;
    find<QAbstractButton>(sheet, u"push.test"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->testing() && !text(sheet, u"push.testResult"_s).isEmpty(); }));
    EXPECT_EQ(text(sheet, u"push.testResult"_s), noDevice);
}

TEST_F(PushSheet, AFailedTestSaysSoAndDoesNotReadAgain)
{
    enter();
    PushStatusSheet *sheet = open();
    ASSERT_TRUE(waitUntil([&] { return settled(sheet); }));
    // Counted after the first read has settled, so that a late count cannot be taken for a second
    // read.
    const int reads = server().count(statusPath);
    // Fails a single request. The sheet answers with its own sentence, and the server's detail is
    // not shown.
    server().answer(testPath, 500, R"({"detail":"nope"})", "application/json", 1);
    find<QAbstractButton>(sheet, u"push.test"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->testing() && !text(sheet, u"push.testResult"_s).isEmpty(); }));
    EXPECT_EQ(text(sheet, u"push.testResult"_s), u"The test could not be sent."_s);
    // Unlike a test that was answered, a failed one leads to no new read of the status.
    EXPECT_EQ(server().count(statusPath), reads);
}

TEST_F(PushSheet, AFailedReadShowsTryAgainAndAStatusWithoutDevicesFails)
{
    enter();
    // The answer is a 200 but has no device list. That counts as a failed read, not as an account
    // without devices, and even the part saying the server is configured is not shown.
    server().answer(statusPath, 200, R"({"configured":true,"reason":""})", "application/json", 1);
    PushStatusSheet *sheet = open();
    ASSERT_TRUE(waitUntil([&] { return settled(sheet); }));
    EXPECT_EQ(text(sheet, u"push.readFailure.text"_s),
        u"Could not read the notification status. Please try again."_s);
    EXPECT_FALSE(find<QWidget>(sheet, u"push.server"_s));

    // The retry is slowed down so that its progress can be seen before the answer replaces it.
    server().delay(statusPath, 300, 1);
    find<QAbstractButton>(sheet, u"push.retry"_s)->click();
    // Nothing read yet: the progress stands in for the failure until the answer.
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(sheet, u"push.progress"_s) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return settled(sheet); }));
    // A read that succeeds clears the failure of the one before.
    EXPECT_TRUE(sheet->failure().isEmpty());
    EXPECT_EQ(pill(sheet, u"push.server.state"_s), u"Ready"_s);
}

// Two reads in flight: the older one, answered last, used to decide what the sheet showed.
TEST_F(PushSheet, OnlyTheNewestReadPublishes)
{
    enter();
    PushStatusSheet *sheet = open();
    ASSERT_TRUE(waitUntil([&] { return settled(sheet); }));
    // Differs from the newer answer in both the configuration and the token, so each check below
    // can tell which of the two was published.
    const QByteArray older = R"({"configured":false,"reason":"quota","devices":[{"token_tail":"old1"}]})";
    server().answer(statusPath, 200, older, "application/json", 1);
    // The scripted answer and the delay each cover one request, the next one. The read after that
    // is answered at once and overtakes it.
    server().delay(statusPath, 400, 1);
    const int reads = server().count(statusPath);
    // Started without waiting for its end, so that it is still in flight when the second read
    // begins.
    QCoro::connect(sheet->load(), sheet, [] {});
    // The older request reaches the service first, so that the script answers it.
    ASSERT_TRUE(waitUntil([&] { return server().count(statusPath) > reads; }));
    device(u"00new2"_s);
    // Runs the newer read to its end while the older answer is held back.
    run(sheet->load());
    ASSERT_TRUE(sheet->status());
    // The tail is the last four characters of the token: 00new2 gives new2.
    EXPECT_EQ(sheet->status()->devices.value(0).tokenTail, u"new2"_s);
    // The older read's answer arrives after the newer one was shown: it is dropped.
    ASSERT_TRUE(waitUntil([&] { return server().answered(statusPath) >= 3; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->status()->devices.value(0).tokenTail, u"new2"_s);
    EXPECT_TRUE(sheet->status()->configured);
    // The dropped read must not leave the sheet looking busy either.
    EXPECT_FALSE(sheet->loading());
}

struct LanguageCase
{
    const char *name;
    L::Language language;
    // Given separately from the language, because the test sets the application's layout direction
    // itself; changing the language is not relied on for it.
    Qt::LayoutDirection direction;
    QString title;
    QString permission;
    QString device;
    QString detail;
    QString server;
};

class PushSheetLanguage : public PushSheet, public testing::WithParamInterface<LanguageCase>
{
};

TEST_P(PushSheetLanguage, ReadsInTheInterfaceLanguage)
{
    enter();
    // Language and direction are set before the sheet is built, so its first texts already use
    // them. Both hold for the whole process, and the base fixture's TearDown puts them back.
    L::setCurrent(GetParam().language);
    QGuiApplication::setLayoutDirection(GetParam().direction);
    device(u"aa119f3c"_s);
    PushStatusSheet *sheet = open();
    ASSERT_TRUE(waitUntil([&] { return settled(sheet); }));
    EXPECT_EQ(sheet->windowTitle(), GetParam().title);
    EXPECT_EQ(pill(sheet, u"push.permission.state"_s), GetParam().permission);
    EXPECT_EQ(text(sheet, u"push.device.name"_s), GetParam().device);
    EXPECT_EQ(text(sheet, u"push.device.detail"_s), GetParam().detail);
    EXPECT_EQ(pill(sheet, u"push.server.state"_s), GetParam().server);
    // The sheet is given no direction here, so it has to take over the application's.
    EXPECT_EQ(sheet->layoutDirection(), GetParam().direction);
}

// The token's tail and `production` stay the same in each row, while the word for the build is
// translated. Hebrew is the one row laid out from right to left.
INSTANTIATE_TEST_SUITE_P(Values, PushSheetLanguage,
    testing::Values(LanguageCase {"english", L::Language::En, Qt::LeftToRight, u"Notifications"_s,
                        u"Allowed"_s, u"Registered device"_s, u"…9f3c · production · build ?"_s, u"Ready"_s},
        LanguageCase {"hebrew", L::Language::He, Qt::RightToLeft, u"התראות"_s, u"מאושר"_s, u"מכשיר רשום"_s,
            u"…9f3c · production · גרסה ?"_s, u"מוכן"_s},
        LanguageCase {"russian", L::Language::Ru, Qt::LeftToRight, u"Уведомления"_s, u"Разрешены"_s,
            u"Зарегистрированное устройство"_s, u"…9f3c · production · сборка ?"_s, u"Готов"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace push_status_sheet_test
