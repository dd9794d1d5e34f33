#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTimeEdit>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/lang.h"
#include "net/act.h"
#include "app/session.h"
#include "work/automations/project_automation_editor.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_automation_editor_test_file {

namespace {

// Holds a language for one scope and goes back to English, not to whatever was set before, even
// when an assertion leaves the test early.
struct Speaking
{
    explicit Speaking(L::Language language) { L::setCurrent(language); }
    ~Speaking() { L::setCurrent(L::Language::En); }
};

// A moment with zero seconds, in UTC unless a zone is named, so the rows can give the instant and
// expect the clock time of another zone.
QDateTime at(int year, int month, int day, int hour, int minute, const char *zone = "UTC")
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(zone));
}

// ---- the schedule text

struct TextCase
{
    const char *name;
    QString mode;
    // An instant, not a clock time: the hour in the text depends on the zone below as well.
    QDateTime date;
    QString weekday;
    // Counts only in the custom mode; the manual row fills it in to show that it is ignored there.
    QString custom;
    QString zone;
    QString text;
};

class ScheduleText : public testing::TestWithParam<TextCase>
{
};

TEST_P(ScheduleText, ReadsTheClockInTheSchedulesZoneWithFixedDigits)
{
    const TextCase &row = GetParam();
    EXPECT_EQ(ProjectAutomationEditor::scheduleText(row.mode, row.date, row.weekday, row.custom, row.zone),
        row.text);
}

// London moves its clocks on 29 March 2026, so 19:05 UTC the day before and 18:05 UTC that day
// both read 19:05. In the Tokyo row 22:05 UTC on Monday 2 March is already 07:05 on Tuesday, yet
// the text says wednesday: the day comes from the weekday given, not from the date. The one-off
// row takes three hours off 19:05:30.250 in Jerusalem and drops the milliseconds, and the Tokyo
// zone beside it has no effect.
INSTANTIATE_TEST_SUITE_P(Rows, ScheduleText,
    testing::Values(
        // Israel: two hours ahead of UTC in winter, three in summer; the clock time is the same.
        TextCase {"jerusalemWinter", u"daily"_s, at(2026, 1, 15, 17, 5), {}, {}, u"Asia/Jerusalem"_s,
            u"daily at 19:05"_s},
        TextCase {"jerusalemSummer", u"daily"_s, at(2026, 7, 15, 16, 5), {}, {}, u"Asia/Jerusalem"_s,
            u"daily at 19:05"_s},
        TextCase {"londonBeforeTheClocksGoForward", u"daily"_s, at(2026, 3, 28, 19, 5), {}, {},
            u"Europe/London"_s, u"daily at 19:05"_s},
        TextCase {"londonAfterTheClocksGoForward", u"daily"_s, at(2026, 3, 29, 18, 5), {}, {},
            u"Europe/London"_s, u"daily at 19:05"_s},
        TextCase {"twoDigitHour", u"daily"_s, at(2026, 3, 2, 7, 5), {}, {}, u"UTC"_s, u"daily at 07:05"_s},
        TextCase {"midnight", u"daily"_s, at(2026, 3, 2, 0, 0), {}, {}, u"UTC"_s, u"daily at 00:00"_s},
        TextCase {"dayAcrossTheDateLine", u"weekly"_s, at(2026, 3, 2, 22, 5), u"wednesday"_s, {},
            u"Asia/Tokyo"_s, u"weekly on wednesday at 07:05"_s},
        TextCase {"monday", u"weekly"_s, at(2026, 3, 2, 19, 5), u"monday"_s, {}, u"UTC"_s,
            u"weekly on monday at 19:05"_s},
        TextCase {"tuesday", u"weekly"_s, at(2026, 3, 2, 19, 5), u"tuesday"_s, {}, u"UTC"_s,
            u"weekly on tuesday at 19:05"_s},
        TextCase {"wednesday", u"weekly"_s, at(2026, 3, 2, 19, 5), u"wednesday"_s, {}, u"UTC"_s,
            u"weekly on wednesday at 19:05"_s},
        TextCase {"thursday", u"weekly"_s, at(2026, 3, 2, 19, 5), u"thursday"_s, {}, u"UTC"_s,
            u"weekly on thursday at 19:05"_s},
        TextCase {"friday", u"weekly"_s, at(2026, 3, 2, 19, 5), u"friday"_s, {}, u"UTC"_s,
            u"weekly on friday at 19:05"_s},
        TextCase {"saturday", u"weekly"_s, at(2026, 3, 2, 19, 5), u"saturday"_s, {}, u"UTC"_s,
            u"weekly on saturday at 19:05"_s},
        TextCase {"sunday", u"weekly"_s, at(2026, 3, 2, 19, 5), u"sunday"_s, {}, u"UTC"_s,
            u"weekly on sunday at 19:05"_s},
        // The moment in UTC whatever zone it was chosen in, whole seconds.
        TextCase {"onceFromAnotherZone", u"once"_s,
            QDateTime(QDate(2026, 7, 1), QTime(19, 5, 30, 250), QTimeZone("Asia/Jerusalem")), {}, {},
            u"Asia/Tokyo"_s, u"2026-07-01T16:05:30Z"_s},
        TextCase {"customAsTyped", u"custom"_s, at(2026, 3, 2, 7, 5), {}, u"  every 3h "_s, u"UTC"_s,
            u"  every 3h "_s},
        TextCase {"customEmpty", u"custom"_s, at(2026, 3, 2, 7, 5), {}, QString(), u"UTC"_s, QString()},
        TextCase {"manual", u"manual"_s, at(2026, 3, 2, 7, 5), {}, u"every 3h"_s, u"UTC"_s, u"manual"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ScheduleTextZones, UnknownZoneReadsTheClockInTheDevicesZone)
{
    const QDateTime moment = at(2026, 7, 15, 16, 5);
    // The expected text is built with this device's own zone, so the test holds wherever it runs.
    const QString device = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    EXPECT_EQ(ProjectAutomationEditor::scheduleText(u"daily"_s, moment, {}, {}, u"Mars/Olympus"_s),
        ProjectAutomationEditor::scheduleText(u"daily"_s, moment, {}, {}, device));
    // The same fallback in the lookup itself, which the zone tests further down use to read the
    // sheet's date.
    EXPECT_EQ(ProjectAutomationEditor::zoneOf(u"Mars/Olympus"_s), QTimeZone::systemTimeZone());
}

struct DayCase
{
    const char *name;
    L::Language language;
    // The English key that is stored in a schedule, the same in all languages; only the name shown
    // follows the language.
    QString weekday;
    QString shown;
};

class WeekdayName : public testing::TestWithParam<DayCase>
{
};

// Monday and Sunday are the two ends of the week, where a count that starts on Sunday or is off by
// one would give the wrong name.
TEST_P(WeekdayName, MondayIsTheLocalesFirstDay)
{
    // Has to be a named variable: a temporary would switch back to English before weekdayName is
    // called.
    Speaking speaking(GetParam().language);
    EXPECT_EQ(ProjectAutomationEditor::weekdayName(GetParam().weekday), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, WeekdayName,
    testing::Values(DayCase {"englishMonday", L::Language::En, u"monday"_s, u"Monday"_s},
        DayCase {"englishSunday", L::Language::En, u"sunday"_s, u"Sunday"_s},
        DayCase {"hebrewMonday", L::Language::He, u"monday"_s, u"יום שני"_s},
        DayCase {"hebrewSunday", L::Language::He, u"sunday"_s, u"יום ראשון"_s},
        DayCase {"russianWednesday", L::Language::Ru, u"wednesday"_s, u"среда"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the sheet

class EditorTest : public SignedInTest
{
protected:
    // Shared with the callback, which holds a reference of its own, so the count stays valid for a
    // sheet that outlives the fixture.
    std::shared_ptr<int> m_saves = std::make_shared<int>(0);

    ProjectAutomationEditor *open(std::optional<ProjectAutomation> automation)
    {
        // The coroutine reaches saves through the lambda object, as captures are not copied into
        // its frame, so the lambda has to live while the body runs. The body counts and returns
        // without suspending.
        auto *editor
            = new ProjectAutomationEditor(21, std::move(automation), [saves = m_saves]() -> QCoro::Task<> {
                  ++*saves;
                  co_return;
              });
        // The sheet is created on the heap and deletes itself once closed. Tests that do not save
        // delete it themselves, and the others hold it in a QPointer.
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->show();
        return editor;
    }

    template <typename T> static T *part(QWidget *editor, const QString &name)
    {
        // Null when the sheet has no such part, which one test uses to check that the title field
        // is absent.
        return editor->findChild<T *>(name);
    }
    static void choose(QWidget *editor, const QString &name, const QString &value)
    {
        auto *box = part<QComboBox>(editor, name);
        // Picks by the value stored with the item, not by the text shown. A value that is not
        // offered gives index -1, which clears the selection.
        box->setCurrentIndex(box->findData(value));
    }
};

ProjectAutomation automation(const QString &key, const QString &kind, const QString &zone)
{
    // The spec and a Hebrew wording of it stand side by side, so a test can tell which of the two
    // the sheet puts in its custom field.
    return {key, u"Backup"_s, QString(), kind, u"0 2 * * *"_s, u"כל לילה"_s, zone, true, std::nullopt};
}

// 21 is the project that open() passes to the sheet. A new automation and a change of schedule go
// to different paths, so reading the last request on one of them also proves which was used.
const QString createPath = u"webapi/projects/21/automations/create"_s;
const QString schedulePath = u"webapi/projects/21/automations/schedule"_s;

struct LimitCase
{
    const char *name;
    QString title;
    QString instruction;
    // Whether the save button is enabled with these texts; no row presses it.
    bool saves;
};

class EditorLimits : public EditorTest, public testing::WithParamInterface<LimitCase>
{
};

TEST_P(EditorLimits, CountsWhatTheUserSees)
{
    QPointer editor = open(std::nullopt);
    part<QLineEdit>(editor, u"project.auto.title"_s)->setText(GetParam().title);
    part<QPlainTextEdit>(editor, u"project.auto.instruction"_s)->setPlainText(GetParam().instruction);
    EXPECT_EQ(part<QAbstractButton>(editor, u"project.auto.save"_s)->isEnabled(), GetParam().saves);
    // Nothing was saved, so the sheet is still open and has to be deleted by hand.
    delete editor;
}

// In a QString one family takes eight units, so 120 of them have size() 960 and must still pass a
// limit of 120.
const QString family = u"👨‍👩‍👧"_s; // one character of five code points
// A plain e and a combining accent, two code points seen as one letter: 500 of them are 1000 units
// long and still fit.
const QString accented = u"e\u0301"_s;

// Titles may have 120 characters and instructions 500. A text of nothing but white space is
// refused, but spaces around other text count: 119 letters and two spaces make 121, one too many.
INSTANTIATE_TEST_SUITE_P(Rows, EditorLimits,
    testing::Values(LimitCase {"atBothLimits", QString(120, u'a'), QString(500, u'b'), true},
        LimitCase {"titleOneOver", QString(121, u'a'), u"b"_s, false},
        LimitCase {"instructionOneOver", u"a"_s, QString(501, u'b'), false},
        LimitCase {"emojiTitleAtLimit", family.repeated(120), u"b"_s, true},
        LimitCase {"emojiTitleOneOver", family.repeated(121), u"b"_s, false},
        LimitCase {"accentedInstructionAtLimit", u"a"_s, accented.repeated(500), true},
        LimitCase {"accentedInstructionOneOver", u"a"_s, accented.repeated(501), false},
        LimitCase {"blankTitle", u"  \n "_s, u"b"_s, false},
        LimitCase {"blankInstruction", u"a"_s, u"\n\n"_s, false},
        LimitCase {"spacesCountToo", QString(119, u'a') + u"  "_s, u"b"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(EditorTest, CreateSendsTheTitleUntrimmedAndClosesAfterTheReload)
{
    QPointer editor = open(std::nullopt);
    part<QLineEdit>(editor, u"project.auto.title"_s)->setText(u"  Rain watch "_s);
    part<QPlainTextEdit>(editor, u"project.auto.instruction"_s)->setPlainText(u"Warn me\n"_s);
    choose(editor, u"project.auto.mode"_s, u"custom"_s);
    // An empty custom schedule does not stop the save; it is sent as an empty string and not left
    // out of the request.
    part<QLineEdit>(editor, u"project.auto.custom"_s)->clear();
    part<QAbstractButton>(editor, u"project.auto.save"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !editor; }));
    EXPECT_EQ(*m_saves, 1);
    const auto body = standin::objectOf(standin().last(createPath).body);
    ASSERT_TRUE(body);
    // The whole object is compared, so a missing or an extra field fails too. The key is empty
    // because the automation is new, and the zone is the device's.
    EXPECT_EQ(*body,
        (QJsonObject {{u"key"_s, QString()}, {u"title"_s, u"  Rain watch "_s},
            {u"instruction"_s, u"Warn me\n"_s}, {u"schedule"_s, QString()},
            {u"timezone"_s, QString::fromUtf8(QTimeZone::systemTimeZoneId())}}));
}

// Enter in the title saves what was typed, as the sheet's default button says; it never cancels.
TEST_F(EditorTest, EnterInTheTitleSaves)
{
    QPointer editor = open(std::nullopt);
    // The key press goes to the title field, so the sheet should be on screen before the field is
    // given the focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    auto *title = part<QLineEdit>(editor, u"project.auto.title"_s);
    title->setText(u"Rain watch"_s);
    part<QPlainTextEdit>(editor, u"project.auto.instruction"_s)->setPlainText(u"Warn me"_s);
    title->setFocus();
    QTest::keyClick(title, Qt::Key_Return);
    // Waits for either ending, so a sheet that closes without saving fails at once with its
    // message and not after the full wait.
    ASSERT_TRUE(waitUntil([&] { return !editor || *m_saves > 0; }));
    EXPECT_EQ(*m_saves, 1) << "Enter closed the sheet without saving";
}

TEST_F(EditorTest, ScheduledAutomationOpensAsItsSpecAndSavesItBackInItsZone)
{
    QPointer editor = open(automation(u"rain-watch"_s, u"recurring"_s, u"Asia/Tokyo"_s));
    EXPECT_EQ(part<QComboBox>(editor, u"project.auto.mode"_s)->currentData().toString(), u"custom"_s);
    EXPECT_EQ(part<QLineEdit>(editor, u"project.auto.custom"_s)->text(), u"0 2 * * *"_s);
    EXPECT_EQ(part<QLabel>(editor, u"project.auto.zone"_s)->text(), u"Asia/Tokyo"_s);
    // An existing automation can only be rescheduled here, so there is no title field, and the
    // request below carries an empty title and instruction.
    EXPECT_FALSE(part<QWidget>(editor, u"project.auto.title"_s));
    part<QAbstractButton>(editor, u"project.auto.save"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !editor; }));
    EXPECT_EQ(*standin::objectOf(standin().last(schedulePath).body),
        (QJsonObject {{u"key"_s, u"rain-watch"_s}, {u"title"_s, QString()}, {u"instruction"_s, QString()},
            {u"schedule"_s, u"0 2 * * *"_s}, {u"timezone"_s, u"Asia/Tokyo"_s}}));
}

struct ZoneCase
{
    const char *name;
    QString key;
    QString kind;
    QString zone;
    // Whether the sheet uses the device's zone in place of the automation's own.
    bool deviceZoneShown;
    // Whether the manual mode is in the list; the row whose key starts with job: expects it to be
    // missing.
    bool manualOffered;
};

class EditorZones : public EditorTest, public testing::WithParamInterface<ZoneCase>
{
};

TEST_P(EditorZones, TimePickerReadsInTheScheduleZone)
{
    const ZoneCase &row = GetParam();
    QPointer editor = open(automation(row.key, row.kind, row.zone));
    const QString device = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    // An unknown zone id is kept and shown as it is. The device's zone stands in only when zoneOf
    // turns the id into a real zone to calculate with.
    EXPECT_EQ(editor->timezone(), row.deviceZoneShown ? device : row.zone);
    EXPECT_EQ(part<QLabel>(editor, u"project.auto.zone"_s)->text(), editor->timezone());
    // findData gives -1 for a mode that is not in the list.
    EXPECT_EQ(part<QComboBox>(editor, u"project.auto.mode"_s)->findData(u"manual"_s) >= 0, row.manualOffered);

    choose(editor, u"project.auto.mode"_s, u"weekly"_s);
    choose(editor, u"project.auto.day"_s, u"wednesday"_s);
    part<QTimeEdit>(editor, u"project.auto.time"_s)->setTime(QTime(19, 5));
    EXPECT_EQ(editor->scheduleText(), u"weekly on wednesday at 19:05"_s);
    // The instant chosen is 19:05 where the schedule runs, not where the device is.
    const QDateTime there = editor->date().toTimeZone(ProjectAutomationEditor::zoneOf(editor->timezone()));
    EXPECT_EQ(there.time(), QTime(19, 5));
    // A second change, now to an hour of one digit, must reach the text as well and keep its
    // leading zero.
    part<QTimeEdit>(editor, u"project.auto.time"_s)->setTime(QTime(7, 5));
    EXPECT_EQ(editor->scheduleText(), u"weekly on wednesday at 07:05"_s);
    delete editor;
}

INSTANTIATE_TEST_SUITE_P(Rows, EditorZones,
    testing::Values(ZoneCase {"recurringInTokyo", u"nightly"_s, u"recurring"_s, u"Asia/Tokyo"_s, false, true},
        ZoneCase {"recurringInLondon", u"nightly"_s, u"recurring"_s, u"Europe/London"_s, false, true},
        ZoneCase {"manualUsesTheDevice", u"digest"_s, u"manual"_s, u"Asia/Tokyo"_s, true, true},
        ZoneCase {"unknownZoneId", u"nightly"_s, u"recurring"_s, u"Mars/Olympus"_s, false, true},
        ZoneCase {"jobHasNoManual", u"job:backup"_s, u"recurring"_s, u"America/New_York"_s, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

// The editor opens an hour from now, seconds and all; picking the minute it already shows sets the
// instant to that minute. The app's clock is moved so that an hour from now is 19:05:40 in Tokyo.
TEST_F(EditorTest, PickingTheMinuteShownDropsTheSeconds)
{
    const QTimeZone tokyo("Asia/Tokyo");
    const QDateTime soon
        = QDateTime::fromMSecsSinceEpoch(qint64(Clock::shared().now() * 1000), QTimeZone::utc())
              .addSecs(3600);
    // The shift in seconds, negative when 19:05:40 has already passed on that day. If the clock
    // says 08:00:00 UTC, an hour on is 18:00:00 in Tokyo and the shift is 3940 seconds.
    const double moved
        = double(soon.msecsTo(QDateTime(soon.toTimeZone(tokyo).date(), QTime(19, 5, 40), tokyo))) / 1000;
    Clock::shared().shift(moved);
    // The clock is shared by the whole process, so it is moved back on leaving the test, also when
    // the assertion below ends it early.
    const auto back = qScopeGuard([moved] { Clock::shared().shift(-moved); });
    QPointer editor = open(automation(u"nightly"_s, u"recurring"_s, u"Asia/Tokyo"_s));
    choose(editor, u"project.auto.mode"_s, u"weekly"_s);
    // Makes sure there are seconds to drop, or the check after it would prove nothing. Compared as
    // text without milliseconds, since the clock may add a fraction.
    ASSERT_EQ(editor->date().toTimeZone(tokyo).time().toString(u"HH:mm:ss"_s), u"19:05:40"_s);
    part<QTimeEdit>(editor, u"project.auto.time"_s)->setTime(QTime(19, 5));
    // Compares the full time, so leftover seconds or milliseconds would fail.
    EXPECT_EQ(editor->date().toTimeZone(tokyo).time(), QTime(19, 5));
    delete editor;
}

TEST_F(EditorTest, OneOffSendsTheChosenMomentInUtc)
{
    QPointer editor = open(automation(u"rain-watch"_s, u"once"_s, u"Asia/Tokyo"_s));
    choose(editor, u"project.auto.mode"_s, u"once"_s);
    auto *moment = part<QDateTimeEdit>(editor, u"project.auto.moment"_s);
    ASSERT_TRUE(moment->isVisible());
    // Counted from the moment the sheet proposes, so the test depends on no fixed date.
    const QDateTime chosen = moment->dateTime().addDays(3);
    moment->setDateTime(chosen);
    const QString sent = editor->scheduleText();
    EXPECT_TRUE(sent.endsWith(u'Z'));
    // Compared in whole seconds, because the text that is sent carries no milliseconds.
    EXPECT_EQ(QDateTime::fromString(sent, Qt::ISODate).toSecsSinceEpoch(), chosen.toSecsSinceEpoch());
    part<QAbstractButton>(editor, u"project.auto.save"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !editor; }));
    const auto body = *standin::objectOf(standin().last(schedulePath).body);
    EXPECT_EQ(body.value(u"schedule"_s).toString(), sent);
    // The moment is written in UTC, yet the automation's own zone is still sent beside it.
    EXPECT_EQ(body.value(u"timezone"_s).toString(), u"Asia/Tokyo"_s);
}

TEST_F(EditorTest, FailedSaveKeepsTheSheetAndSaysWhyInPink)
{
    QPointer editor = open(std::nullopt);
    part<QLineEdit>(editor, u"project.auto.title"_s)->setText(u"Digest"_s);
    part<QPlainTextEdit>(editor, u"project.auto.instruction"_s)->setPlainText(u"Sum up"_s);
    // The last argument makes this answer good for one request: the first save fails, and the
    // second one below goes through.
    standin().answer(
        createPath, 400, R"({"detail":"That schedule is not one we know"})", "application/json", 1);
    part<QAbstractButton>(editor, u"project.auto.save"_s)->click();
    // Disabled from the click on, while the request is under way, so a second click cannot send it
    // twice.
    EXPECT_FALSE(part<QAbstractButton>(editor, u"project.auto.save"_s)->isEnabled());
    // busy() is empty again once the request has ended, whichever way it went.
    ASSERT_TRUE(waitUntil([&] { return editor->act().busy().isEmpty(); }));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(*m_saves, 0);
    // The reason shown is the detail from the server's answer, word for word.
    EXPECT_EQ(part<QLabel>(editor, u"project.auto.failure"_s)->text(), u"That schedule is not one we know"_s);
    EXPECT_EQ(part<QLineEdit>(editor, u"project.auto.title"_s)->text(), u"Digest"_s);
    // The fields were kept, so saving again needs no typing; this time the sheet closes and the
    // callback has run once in all.
    part<QAbstractButton>(editor, u"project.auto.save"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !editor; }));
    EXPECT_EQ(*m_saves, 1);
}

} // namespace

} // namespace project_automation_editor_test_file
