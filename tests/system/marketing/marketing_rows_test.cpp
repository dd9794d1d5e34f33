/*
 * Checks how automation and device records become what a list row shows: tones, time and note
 * lines, states, status words, symbols and the visibility of the row's parts. Most tables call the
 * static functions of AutomationRow and DeviceRow directly; other tests fill a real row and look
 * up its child widgets by object name. The current language is shared by the whole process, so a
 * test sets it before it asks for text or builds a row, and the common fixture puts English back
 * afterwards.
 */
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "support/printers.h"
#include "system/marketing/automation_row.h"
#include "system/marketing/device_row.h"

using namespace Qt::StringLiterals;

namespace marketing_rows_test {

namespace {

class MarketingRowLanguage : public testing::Test
{
protected:
    // Tests such as DeviceRowState expect English without setting it, so a language left over from
    // an earlier test would break them. TearDown also runs when an assertion has ended the test
    // early.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

struct ToneCase
{
    const char *name;
    QString state;
    // A function, because the table is built before the test runs: the skin's colours are read
    // when the test calls it, from the same current skin that stateTone sees.
    std::function<Tone()> tone;
};

// Takes its parameter through WithParamInterface since the language fixture already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class AutomationStateTone : public MarketingRowLanguage, public testing::WithParamInterface<ToneCase>
{
};

TEST_P(AutomationStateTone, FollowsTheWholeWord)
{
    EXPECT_EQ(AutomationRow::stateTone(GetParam().state), GetParam().tone());
}

// Matching is by exact word, so "Running" with a capital is unknown. Unknown and empty states get
// the same faint tone as "stopped".
INSTANTIATE_TEST_SUITE_P(Rows, AutomationStateTone,
    testing::Values(ToneCase {"running", u"running"_s, [] { return Ink::green(); }},
        ToneCase {"scheduled", u"scheduled"_s, [] { return Skins::current().accent; }},
        ToneCase {"paused", u"paused"_s, [] { return Ink::amber(); }},
        ToneCase {"stopped", u"stopped"_s, [] { return Skins::current().faint; }},
        ToneCase {"empty", QString(), [] { return Skins::current().faint; }},
        ToneCase {"unknown", u"Running"_s, [] { return Skins::current().faint; }}),
    [](const auto &row) { return std::string(row.param.name); });

// A fixed present moment keeps the ages exact: a run at rowNow - 30 reads "just now" and one at
// rowNow - 600 reads "10m ago". It is a double, so the rows cast it to qint64 before subtracting.
constexpr double rowNow = 1772724600;

struct AutomationCase
{
    const char *name;
    L::Language language;
    std::function<void(MarketingAutomation &)> make;
    QString lastRun;
    // Nothing here means that the row has no note line, which differs from a note with empty text.
    std::optional<QString> note;
};

class AutomationRowText : public MarketingRowLanguage, public testing::WithParamInterface<AutomationCase>
{
};

TEST_P(AutomationRowText, LastRunAndNoteLine)
{
    // Must come before the calls below, which choose their wording by the language current at that
    // moment.
    L::setCurrent(GetParam().language);
    MarketingAutomation item;
    item.id = u"a"_s;
    GetParam().make(item);
    EXPECT_EQ(AutomationRow::lastRun(item, rowNow), GetParam().lastRun);
    EXPECT_EQ(AutomationRow::note(item), GetParam().note);
}

// A last run that is unset or negative gives an empty text even with a length of 30 seconds. The
// separator appears only when there is a length to put after it. For the note, the stopped note
// goes before the schedule.
INSTANTIATE_TEST_SUITE_P(Rows, AutomationRowText,
    testing::Values(AutomationCase {"neverRanWhateverItsLength", L::Language::En,
                        [](auto &a) { a.lastSecs = 30; }, QString(), std::nullopt},
        AutomationCase {"negativeLastRun", L::Language::En,
            [](auto &a) {
                a.lastRun = -1;
                a.lastSecs = 30;
            },
            QString(), std::nullopt},
        AutomationCase {"justNowTook30s", L::Language::En,
            [](auto &a) {
                a.lastRun = qint64(rowNow) - 30;
                a.lastSecs = 30;
            },
            u"just now · took 30s"_s, std::nullopt},
        AutomationCase {"noLengthNoSeparator", L::Language::En,
            [](auto &a) { a.lastRun = qint64(rowNow) - 600; }, u"10m ago"_s, std::nullopt},
        AutomationCase {"hebrewSeparator", L::Language::He,
            [](auto &a) {
                a.lastRun = qint64(rowNow) - 30;
                a.lastSecs = 30;
            },
            u"לפני רגע · נמשכה 30 שניות"_s, std::nullopt},
        AutomationCase {"russianSeparator", L::Language::Ru,
            [](auto &a) {
                a.lastRun = qint64(rowNow) - 30;
                a.lastSecs = 30;
            },
            u"только что · заняло 30 с"_s, std::nullopt},
        AutomationCase {"stoppedNoteWins", L::Language::En,
            [](auto &a) {
                a.stoppedNote = u"Lost the phone"_s;
                a.schedule = u"Daily"_s;
            },
            QString(), u"Lost the phone"_s},
        AutomationCase {"scheduleAlone", L::Language::He,
            [](auto &a) {
                a.schedule = u"Daily"_s;
                // In Hebrew the twin replaces the plain text, but only because the plain schedule
                // is filled in as well; the next row shows what happens without it.
                a.scheduleHe = u"כל יום"_s;
            },
            QString(), u"כל יום"_s},
        AutomationCase {"bothEmptyEvenWithTwins", L::Language::He,
            [](auto &a) {
                // The plain texts decide whether there is a note at all. With both empty, the
                // Hebrew twins are ignored and no note results.
                a.scheduleHe = u"כל יום"_s;
                a.stoppedNoteHe = u"נעצר"_s;
            },
            QString(), std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// The device line and the planned move, as a row shows them.
TEST_F(MarketingRowLanguage, AutomationRowShowsThePlannedMoveOnlyWhenPresent)
{
    AutomationRow row;
    MarketingAutomation item;
    item.id = u"a"_s;
    row.setAutomation(item);
    // The row is never shown on screen, so isVisible would be false for each child. isVisibleTo
    // tells whether the child would appear if the row did.
    EXPECT_FALSE(row.findChild<SymbolView *>(u"automation.arrow"_s)->isVisibleTo(&row));
    EXPECT_TRUE(row.findChild<SymbolView *>(u"automation.branch"_s)->isVisibleTo(&row))
        << "an empty device name keeps the device line";
    EXPECT_EQ(row.findChild<QLabel *>(u"automation.device"_s)->text(), QString());
    // A present but empty name still counts as a planned move: presence, not content, brings up
    // the arrow and the planned label.
    item.plannedDeviceName = QString();
    row.setAutomation(item);
    EXPECT_TRUE(row.findChild<SymbolView *>(u"automation.arrow"_s)->isVisibleTo(&row));
    EXPECT_TRUE(row.findChild<QLabel *>(u"automation.planned"_s)->isVisibleTo(&row));
    EXPECT_EQ(row.findChild<SymbolView *>(u"automation.arrow"_s)->name(), u"arrow.right"_s);
    // This label's object name ends in the automation's id, "a" here. It stays hidden because the
    // item has never run.
    EXPECT_FALSE(row.findChild<QLabel *>(u"mkt.auto.lastrun.a"_s)->isVisibleTo(&row));
    // The language changes before the second row is built and filled. Its arrow then points left,
    // the reading direction of Hebrew.
    L::setCurrent(L::Language::He);
    AutomationRow hebrew;
    hebrew.setAutomation(item);
    EXPECT_EQ(hebrew.findChild<SymbolView *>(u"automation.arrow"_s)->name(), u"arrow.left"_s);
    // The row is filled a second time with a changed item, so setAutomation has to refresh a row
    // already in use.
    item.state = u"running"_s;
    hebrew.setAutomation(item);
    EXPECT_EQ(hebrew.findChild<Pill *>(u"automation.state"_s)->text(), u"רץ עכשיו"_s);
}

struct DeviceCase
{
    const char *name;
    std::function<void(MarketingDevice &)> make;
    DeviceRow::State state;
    QString line; // the holder line, the waiting part or the idle text the row shows
};

class DeviceRowState : public MarketingRowLanguage, public testing::WithParamInterface<DeviceCase>
{
};

// The reason is the same in each case and does not appear in the expected lines, which are built
// from who holds the device.
MarketingDevice::Now holder(QString who)
{
    MarketingDevice::Now now;
    now.who = std::move(who);
    now.why = u"Posting"_s;
    return now;
}

// Checks the state twice: as stateOf computes it, and as the filled row shows it through the
// visibility of its paused, held and idle parts.
TEST_P(DeviceRowState, ShowsTheFirstStateThatApplies)
{
    MarketingDevice device;
    device.id = u"d"_s;
    GetParam().make(device);
    EXPECT_EQ(DeviceRow::stateOf(device), GetParam().state);
    DeviceRow row;
    row.setDevice(device);
    const bool paused = row.findChild<QWidget *>(u"device.paused"_s)->isVisibleTo(&row);
    const bool held = row.findChild<QWidget *>(u"device.held"_s)->isVisibleTo(&row);
    const bool idle = row.findChild<QLabel *>(u"device.idle"_s)->isVisibleTo(&row);
    EXPECT_EQ(paused, GetParam().state == DeviceRow::State::Paused);
    EXPECT_EQ(held, GetParam().state == DeviceRow::State::Held);
    // Idle and Rail share one label and differ only in its text.
    EXPECT_EQ(idle, GetParam().state == DeviceRow::State::Idle || GetParam().state == DeviceRow::State::Rail);
    // Stays empty when the row is paused or has no state, so those cases expect an empty line.
    QString line;
    if (held) {
        line = row.findChild<QLabel *>(u"device.holder"_s)->text();
        // The waiting part is a label of its own and counts only when visible. "Now: Morning" and
        // "· 3 waiting" join into "Now: Morning · 3 waiting".
        if (row.findChild<QLabel *>(u"device.waiting"_s)->isVisibleTo(&row))
            line += u' ' + row.findChild<QLabel *>(u"device.waiting"_s)->text();
    } else if (idle) {
        line = row.findChild<QLabel *>(u"device.idle"_s)->text();
    }
    EXPECT_EQ(line, GetParam().line);
}

// The order of precedence is paused, then held, then the text of an idle device. An idle phone
// shows "Idle" when connected and its rail text otherwise, even if that text is empty. An idle
// cloud or computer shows no line.
INSTANTIATE_TEST_SUITE_P(Rows, DeviceRowState,
    testing::Values(DeviceCase {"pausedWinsOverAHolder",
                        [](auto &d) {
                            d.paused = true;
                            d.now = holder(u"Morning"_s);
                            d.waitingCount = 3;
                        },
                        DeviceRow::State::Paused, QString()},
        DeviceCase {"holderNoneWaiting", [](auto &d) { d.now = holder(u"Morning"_s); },
            DeviceRow::State::Held, u"Now: Morning"_s},
        DeviceCase {"holderThreeWaiting",
            [](auto &d) {
                d.now = holder(u"Morning"_s);
                d.waitingCount = 3;
            },
            DeviceRow::State::Held, u"Now: Morning · 3 waiting"_s},
        DeviceCase {"holderNegativeWaiting",
            [](auto &d) {
                d.now = holder(u"Morning"_s);
                // A negative count hides the waiting part just as zero does.
                d.waitingCount = -2;
            },
            DeviceRow::State::Held, u"Now: Morning"_s},
        DeviceCase {"holderOnACloud",
            [](auto &d) {
                d.kind = u"cloud"_s;
                // A holder without a name still holds the device, and the line keeps its prefix:
                // "Now: ". A cloud can be held too, though it has no idle line.
                d.now = holder(QString());
            },
            DeviceRow::State::Held, u"Now: "_s},
        DeviceCase {"idlePhoneConnected",
            [](auto &d) {
                d.kind = u"phone"_s;
                d.connected = true;
                // Filled in to show that a connected phone ignores it; the next case has the same
                // text without the connection and does show it.
                d.rail = u"Open the app"_s;
            },
            DeviceRow::State::Idle, u"Idle"_s},
        DeviceCase {"idlePhoneNotConnected",
            [](auto &d) {
                d.kind = u"phone"_s;
                d.rail = u"Open the app"_s;
            },
            DeviceRow::State::Rail, u"Open the app"_s},
        DeviceCase {"emptyRailKeepsTheLine", [](auto &d) { d.kind = u"browser"_s; }, DeviceRow::State::Rail,
            QString()},
        DeviceCase {"idleCloudHasNoLine",
            [](auto &d) {
                d.kind = u"cloud"_s;
                d.connected = true;
            },
            DeviceRow::State::None, QString()},
        DeviceCase {"capitalPhoneIsAComputer", [](auto &d) { d.kind = u"Phone"_s; }, DeviceRow::State::None,
            QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// A long name and role wrap onto more lines and are never cut short.
TEST_F(MarketingRowLanguage, DeviceNameAndRoleAreShownWhole)
{
    MarketingDevice device;
    device.id = u"d"_s;
    device.name = u"The second phone of the marketing team in the Haifa office on the third floor"_s;
    device.role = u"Posts the morning stories and answers the comments of the weekend campaign"_s;
    DeviceRow row;
    row.setDevice(device);
    for (const char *id : {"device.name", "device.role"}) {
        const auto *text = row.findChild<ClampedText *>(QString::fromLatin1(id));
        // Asserted because the pointer is used right below; the streamed id tells which of the two
        // labels was missing.
        ASSERT_NE(text, nullptr) << id;
        const QStringList lines = text->shownLines(160);
        EXPECT_GT(lines.size(), 1) << id;
        // Joining the lines with single spaces must give back the full text, so a dropped word or
        // an ellipsis would fail. This relies on the samples having single spaces and on lines
        // breaking at them.
        EXPECT_EQ(lines.join(u' '), text->text()) << id;
    }
}

struct WordCase
{
    const char *name;
    L::Language language;
    QString status;
    QString word;
};

class DeviceStatusWord : public MarketingRowLanguage, public testing::WithParamInterface<WordCase>
{
};

TEST_P(DeviceStatusWord, MatchesExactly)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(DeviceRow::statusWord(GetParam().status), GetParam().word);
}

// Known words are translated; anything else comes back unchanged, trailing space included:
// "connected " stays as it is and "asleep" stays English in Hebrew. A known word that has no
// Russian text falls back to its English wording.
INSTANTIATE_TEST_SUITE_P(Rows, DeviceStatusWord,
    testing::Values(WordCase {"connected", L::Language::En, u"connected"_s, u"Connected"_s},
        WordCase {"capital", L::Language::En, u"Connected"_s, u"Connected"_s},
        WordCase {"trailingSpace", L::Language::En, u"connected "_s, u"connected "_s},
        WordCase {"empty", L::Language::En, QString(), QString()},
        WordCase {"offlineRussian", L::Language::Ru, u"offline"_s, u"Не в сети"_s},
        WordCase {
            "notYetRussianStaysEnglish", L::Language::Ru, u"not connected yet"_s, u"Not connected yet"_s},
        WordCase {"notReachableHebrew", L::Language::He, u"not reachable"_s, u"לא זמין"_s},
        WordCase {"unknownWord", L::Language::He, u"asleep"_s, u"asleep"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct KindCase
{
    const char *name;
    QString kind;
    QString symbol;
};

class DeviceKindSymbol : public testing::TestWithParam<KindCase>
{
};

TEST_P(DeviceKindSymbol, NamesTheKind)
{
    MarketingDevice device;
    device.kind = GetParam().kind;
    EXPECT_EQ(DeviceRow::kindSymbol(device), GetParam().symbol);
}

// Kinds are matched with their case, and "Phone" or an empty kind falls back to the computer's
// symbol.
INSTANTIATE_TEST_SUITE_P(Rows, DeviceKindSymbol,
    testing::Values(KindCase {"phone", u"phone"_s, u"iphone"_s},
        KindCase {"browser", u"browser"_s, u"safari"_s}, KindCase {"cloud", u"cloud"_s, u"cloud"_s},
        KindCase {"capitalPhone", u"Phone"_s, u"desktopcomputer"_s},
        KindCase {"empty", QString(), u"desktopcomputer"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The pill's tone follows the connection alone, never the status word.
TEST_F(MarketingRowLanguage, DevicePillToneFollowsTheConnection)
{
    DeviceRow row;
    MarketingDevice device;
    device.id = u"d"_s;
    device.connected = true;
    // Contradicts the connection on purpose, so that the pill's text and its tone cannot both come
    // from the same field.
    device.status = u"offline"_s;
    row.setDevice(device);
    // Pill keeps its tone private; a row drawn for each connection differs only where it should.
    const QImage green = row.findChild<Pill *>(u"device.status"_s)->grab().toImage();
    // Only the connection changes between the two pictures. The status word and so the text stay
    // the same, which leaves the tone to explain the difference.
    device.connected = false;
    row.setDevice(device);
    const QImage amber = row.findChild<Pill *>(u"device.status"_s)->grab().toImage();
    EXPECT_EQ(row.findChild<Pill *>(u"device.status"_s)->text(), u"Offline"_s);
    EXPECT_NE(green, amber);
    device.status = u"connected"_s;
    // The device is still not connected, yet the text becomes "Connected": the wording follows the
    // status word alone.
    row.setDevice(device);
    EXPECT_EQ(row.findChild<Pill *>(u"device.status"_s)->text(), u"Connected"_s);
}

} // namespace

} // namespace marketing_rows_test
