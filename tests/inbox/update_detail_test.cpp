#include "inbox/update_detail.h"

#include <QLabel>

#include "inbox/update_rows.h"
#include "inbox_fixture.h"
#include "kit/ink.h"
#include "kit/tone_button.h"
#include "core/word.h"
#include "net/act.h"

using namespace Qt::StringLiterals;

namespace update_detail_test {

namespace {

// Fills only what layout() and pills() need. Status and action stay at their defaults, so a test
// that wants an alarm or an approval sets it afterwards.
UpdateReport plain(const QString &title, const QString &body)
{
    UpdateReport report;
    report.id = 1;
    report.title = title;
    report.body = body;
    report.category = u"briefings"_s;
    return report;
}

struct LayoutCase
{
    const char *name;
    QString title;
    QString body;
    Qt::LayoutDirection expected;
};

class Layout : public testing::TestWithParam<LayoutCase>
{
};

// Title and body often use different scripts in these rows, so a result shows which of the two
// decided.
TEST_P(Layout, FollowsTheLettersAReaderSees)
{
    EXPECT_EQ(plain(GetParam().title, GetParam().body).layout(), GetParam().expected);
}

// The title decides only when the body is empty. In lettersOnlyPast480 the Hebrew title does not
// help: the body is not empty, its first 480 characters are dashes, and the Hebrew word behind
// them comes too late, so the result is left to right. In markupNotCounted the first Latin letter
// is the b of a tag, and it must not win over the Hebrew text it wraps.
INSTANTIATE_TEST_SUITE_P(Rows, Layout,
    testing::Values(LayoutCase {"englishBody", u"שלום"_s, u"Three meetings today"_s, Qt::LeftToRight},
        LayoutCase {
            "hebrewFirstLetterWins", u"Title"_s, u"שלום and many more English words here"_s, Qt::RightToLeft},
        LayoutCase {"emptyBodyTakesTheTitle", u"הבוקר שלך"_s, u""_s, Qt::RightToLeft},
        LayoutCase {"noLetters", u"Title"_s, u"12:30 — 4,200"_s, Qt::LeftToRight},
        LayoutCase {"lettersOnlyPast480", u"כותרת"_s, QString(480, u'-') + u"שלום"_s, Qt::LeftToRight},
        LayoutCase {"linkTargetNotCounted", u"T"_s,
            u"[שלום](https://example.com/a-long-english-address-of-many-letters) ok"_s, Qt::RightToLeft},
        LayoutCase {"markupNotCounted", u"T"_s, u"<b>שלום</b> עולם"_s, Qt::RightToLeft},
        LayoutCase {"russianIsLeftToRight", u"T"_s, u"Всё идёт по плану"_s, Qt::LeftToRight}),
    [](const auto &row) { return std::string(row.param.name); });

struct PillCase
{
    const char *name;
    QString category;
    QString status;
    std::optional<QString> approval; // the state of a workspace approval
    QStringList expected;
};

class Pills : public testing::TestWithParam<PillCase>
{
protected:
    // The language is shared by the whole process and another test here switches it to Russian, so
    // it is set again before each row. The expected texts are the English ones.
    void SetUp() override { L::setCurrent(L::Language::En); }
};

TEST_P(Pills, NameTypeApprovalAndAlarm)
{
    UpdateReport report = plain(u"T"_s, u"B"_s);
    report.category = GetParam().category;
    report.status = GetParam().status;
    // Without an approval the report keeps no action at all, which is a different case from an
    // action already decided. Only the state varies between the rows.
    if (GetParam().approval)
        report.action = UpdateReport::Action {u"workspace_approval"_s, u"a"_s, *GetParam().approval, {}, {}};
    QStringList texts;
    for (const UpdateLook::PillLook &pill : UpdateLook::pills(report))
        texts.append(pill.text);
    // The lists are compared as a whole, so the order counts as well: type first, then the waiting
    // approval, then the alarm.
    EXPECT_EQ(texts, GetParam().expected);
}

// A pill for the approval appears only while it is pending; "approved" adds none. The statuses
// "done" and "new" raise no alarm, while "at_risk" and "failed" do. A category without a name of
// its own, such as "travel", is shown as General and not by its key.
INSTANTIATE_TEST_SUITE_P(Rows, Pills,
    testing::Values(PillCase {"doneHasOnlyTheType", u"sales"_s, u"done"_s, std::nullopt, {u"Sales"_s}},
        PillCase {"atRiskAndPendingHasThree", u"project_progress"_s, u"at_risk"_s, u"pending"_s,
            {u"Progress"_s, u"Waiting for you"_s, u"at risk"_s}},
        PillCase {
            "doneAndPending", u"system"_s, u"done"_s, u"pending"_s, {u"System"_s, u"Waiting for you"_s}},
        PillCase {"decidedApprovalHasNoPill", u"system"_s, u"new"_s, u"approved"_s, {u"System"_s}},
        PillCase {
            "unknownTypeIsGeneral", u"travel"_s, u"failed"_s, std::nullopt, {u"General"_s, u"failed"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// Here the language is not set through L::setCurrent but left to be worked out from the stored
// choice and the device's list. The third row has both, English stored on a Hebrew device, and the
// stored one wins.
TEST_F(InboxTest, ThePendingPillSpeaksTheStoredLanguageElseTheDevices)
{
    struct Row
    {
        std::optional<QString> stored;
        QStringList device;
        QString expected;
    };
    for (const Row &row : {Row {u"ru"_s, {u"en-US"_s}, u"Ждёт вашего решения"_s},
             Row {std::nullopt, {u"he-IL"_s}, u"ממתין לאישורך"_s},
             Row {u"en"_s, {u"he-IL"_s}, u"Waiting for you"_s}}) {
        L::setDeviceLanguagesForTesting(row.device);
        // The rows share one settings store. Without the removal, the second row would still find
        // the "ru" left by the first and never get to the device's Hebrew.
        if (row.stored)
            Defaults::set(u"qv.lang"_s, *row.stored);
        else
            Defaults::remove(u"qv.lang"_s);
        EXPECT_EQ(UpdateLook::pendingText(), row.expected);
    }
}

class Detail : public InboxTest
{
protected:
    // Fetches the report as the service holds it at this moment and shows it on a new page.
    // Changes made to the service afterwards are therefore unknown to the page, which is what the
    // conflict tests build on. References and widget pointers from an earlier open() must not be
    // used after the next one.
    UpdateDetail &open(qint64 id)
    {
        std::optional<UpdateReport> report = run(UpdateReport::fetch(id));
        EXPECT_TRUE(report);
        // Destroys the earlier page before the new one is built. Assigning alone would build the
        // new stack first, and two would exist for a moment.
        stack.reset();
        stack = std::make_unique<PageStack>(new QWidget, u"Updates"_s, u"updates"_s);
        // The callback only records. A test can then tell that the page reported a decision, how
        // often, and with which state.
        detail
            = new UpdateDetail(*report, [this](const UpdateReport::Action &action) { told.append(action); });
        stack->push(detail, UpdateDetail::title(), u"update"_s);
        stack->resize(480, 900);
        stack->show();
        return *detail;
    }
    // Searches the whole tree below the stack by object name and gives null when nothing matches,
    // so the tests use it both to reach a widget and to show that one is absent.
    template <typename T = QWidget> T *find(const QString &name) const { return stack->findChild<T *>(name); }
    bool settled() const { return detail->act().busy().isEmpty(); }
    // Clicks and then waits until the act is no longer busy, so the caller sees the finished
    // outcome. The assertions end only this helper, not the test that called it. A test that must
    // look at the page while the request is still running calls click() itself.
    void press(const QString &button)
    {
        auto *control = find<ToneButton>(button);
        ASSERT_TRUE(control);
        control->click();
        ASSERT_TRUE(waitUntil([this] { return settled(); }));
    }
    // Gives a copy kept in `held`, not the entry in the service's list, because QJsonArray hands
    // objects out by value. Changes reach the service only through put(). An id that is not in the
    // list leaves `held` as the last call set it.
    QJsonObject &stored(qint64 id)
    {
        for (QJsonValueRef one : reports().reports) {
            if (one.toObject().value(u"id"_s).toInteger() == id) {
                held = one.toObject();
                return held;
            }
        }
        return held;
    }
    // Overwrites the entry in its place, so the order and length of the list stay the same. An
    // unknown id changes nothing.
    void put(qint64 id, const QJsonObject &report)
    {
        for (qsizetype i = 0; i < reports().reports.size(); ++i) {
            if (reports().reports.at(i).toObject().value(u"id"_s).toInteger() == id)
                reports().reports.replace(i, report);
        }
    }

    UpdateDetail *detail = nullptr;
    // Collects over the whole test and is not emptied by open().
    QList<UpdateReport::Action> told;
    QJsonObject held;
};

// Four reports cover the forms of the card: 62 is pending and has both buttons, 67 is decided and
// shows its time, 30 has expired and shows a verdict but no time, and 69 carries no action and
// gets no card.
TEST_F(Detail, ShowsTheReportAndItsSource)
{
    open(62);
    EXPECT_EQ(find<QLabel>(u"updates.detail.title"_s)->text(), u"המטבח: בסיכון"_s);
    EXPECT_EQ(detail->findChild<QWidget *>(u"updates.detail.body"_s)->parentWidget()->layoutDirection(),
        Qt::RightToLeft);
    EXPECT_TRUE(find(u"updates.source.project"_s));
    EXPECT_TRUE(find(u"updates.source.schedule"_s));
    EXPECT_TRUE(find(u"updates.decision.approve"_s) && find(u"updates.decision.decline"_s));
    EXPECT_EQ(find<QLabel>(u"updates.decision.member"_s)->text(), u"noa"_s);

    open(67);
    EXPECT_FALSE(find(u"updates.source.project"_s));
    EXPECT_FALSE(find(u"updates.source.schedule"_s));
    EXPECT_FALSE(find(u"updates.decision.approve"_s));
    EXPECT_EQ(find<QLabel>(u"updates.decision.verdict"_s)->text(), u"Approved"_s);
    EXPECT_TRUE(find(u"updates.decision.time"_s));

    open(30);
    EXPECT_EQ(find<QLabel>(u"updates.decision.verdict"_s)->text(), Word::of(u"expired"_s));
    EXPECT_FALSE(find(u"updates.decision.time"_s));

    open(69);
    EXPECT_FALSE(find(u"updates.decision"_s)) << "a report without an action has no approval card";
}

// The request carries the verb "approve", while the state that comes back is "approved". The page
// takes over the action from the reply, tells it once, and swaps the buttons for the verdict.
TEST_F(Detail, ApprovingPostsTheWordAndShowsTheVerdict)
{
    open(70);
    press(u"updates.decision.approve"_s);
    const Standin::Seen seen = standin().last(u"webapi/updates/70/decision"_s);
    EXPECT_EQ(QJsonDocument::fromJson(seen.body).object(), (QJsonObject {{u"decision"_s, u"approve"_s}}));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().state, u"approved"_s);
    ASSERT_TRUE(detail->decided());
    EXPECT_EQ(*detail->decided(), told.first());
    EXPECT_FALSE(find(u"updates.decision.approve"_s));
    EXPECT_EQ(find<QLabel>(u"updates.decision.verdict"_s)->text(), u"Approved"_s);
    EXPECT_TRUE(find(u"updates.decision.time"_s));
    // The decision is held apart, in decided(). The report() of the page still says pending, so
    // code that wants the current state has to ask decided() first.
    EXPECT_FALSE(detail->report().action->state != u"pending"_s) << "the report as opened stays as it was";
}

// A 409: the approval was decided elsewhere, and the report as the service has it now tells how.
struct ConflictCase
{
    const char *name;
    // Takes a Detail because Conflict is declared further down and itself needs this type as its
    // parameter. The rows cast back to Conflict where they need its public helpers.
    std::function<void(Detail &)> arrange;
    std::optional<QString> decided; // the state taken over; none: the decision failed
    QString failure;
};

// The rows' lambdas are not members, so they cannot reach the protected stored() and put(); the
// public methods here pass the calls on. report() also hides the fixture's function of the same
// name, which makes a new report instead of looking one up.
class Conflict : public Detail, public testing::WithParamInterface<ConflictCase>
{
public:
    void arrangeRow() { GetParam().arrange(*this); }
    QJsonObject &report(qint64 id) { return stored(id); }
    void replace(qint64 id, const QJsonObject &object) { put(id, object); }
};

TEST_P(Conflict, IsReconciledFromTheFreshReport)
{
    open(70);
    standin().answer(u"webapi/updates/70/decision"_s, 409,
        R"({"detail":"Decided elsewhere","error":"conflict"})", "application/json", 1);
    // Must come after open(): the page has to show 70 as still pending while the service already
    // holds something else. The 409 is scripted for one reply only.
    arrangeRow();
    press(u"updates.decision.decline"_s);
    if (GetParam().decided) {
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told.first().state, *GetParam().decided);
        EXPECT_TRUE(detail->act().failure().isEmpty());
        EXPECT_FALSE(find(u"updates.decision.failure"_s));
        EXPECT_FALSE(find(u"updates.decision.approve"_s));
    } else {
        EXPECT_TRUE(told.isEmpty());
        EXPECT_FALSE(detail->decided());
        // Where the fresh read succeeds but brings no action, the text of the 409 is kept. Where
        // the read itself fails, its own text is shown instead, as in the readFails row.
        EXPECT_EQ(detail->act().failure(), GetParam().failure);
        ASSERT_TRUE(find<QLabel>(u"updates.decision.failureText"_s));
        EXPECT_EQ(find<QLabel>(u"updates.decision.failureText"_s)->text(), GetParam().failure);
        auto *approve = find<ToneButton>(u"updates.decision.approve"_s);
        ASSERT_TRUE(approve);
        // A failed decision leaves the approval open, so the user must be able to press again.
        EXPECT_TRUE(approve->isEnabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Conflict,
    testing::Values(ConflictCase {"freshReportCarriesTheAction",
                        [](Detail &t) {
                            auto &c = static_cast<Conflict &>(t);
                            QJsonObject report = c.report(70);
                            // Both objects are copies. The changed action has to be inserted into
                            // the report again, and the report put back into the list, before the
                            // service answers with it.
                            QJsonObject action = report.value(u"action"_s).toObject();
                            action.insert(u"state"_s, u"declined"_s);
                            report.insert(u"action"_s, action);
                            c.replace(70, report);
                        },
                        u"declined"_s, {}},
        ConflictCase {"freshReportWithoutAction",
            [](Detail &t) {
                auto &c = static_cast<Conflict &>(t);
                QJsonObject report = c.report(70);
                report.remove(u"action"_s);
                c.replace(70, report);
            },
            std::nullopt, u"Decided elsewhere"_s},
        ConflictCase {"reportGone",
            [](Detail &t) {
                auto &c = static_cast<Conflict &>(t);
                QJsonArray left;
                for (const QJsonValue &one : std::as_const(c.reports().reports)) {
                    if (one.toObject().value(u"id"_s).toInteger() != 70)
                        left.append(one);
                }
                c.reports().reports = left;
            },
            std::nullopt, u"Decided elsewhere"_s},
        ConflictCase {"readFails",
            [](Detail &t) {
                t.server().answer(
                    u"webapi/updates"_s, 500, R"({"detail":"Reports are resting"})", "application/json", 1);
            },
            std::nullopt, u"Reports are resting"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The user presses approve, yet the page tells "declined" with its member: after a conflict the
// service's state counts, not the button pressed. No failure is shown, because the decision was
// found.
TEST_F(Detail, TheStandinDecidesElsewhereOnDemand)
{
    open(62);
    reports().conflictNext = true;
    press(u"updates.decision.approve"_s);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().state, u"declined"_s);
    EXPECT_EQ(told.first().member, std::optional<QString>(u"noa"_s));
    EXPECT_TRUE(detail->act().failure().isEmpty());
}

// A reply of 200 is not enough. Without an action in it there is no verdict to show, so it counts
// as a failure and the approval stays open.
TEST_F(Detail, AReplyWithoutActionFailsAndKeepsTheButtons)
{
    open(70);
    standin().answer(u"webapi/updates/70/decision"_s, 200, R"({})", "application/json", 1);
    press(u"updates.decision.approve"_s);
    EXPECT_TRUE(told.isEmpty());
    EXPECT_FALSE(detail->decided());
    EXPECT_FALSE(detail->act().failure().isEmpty());
    EXPECT_TRUE(find(u"updates.decision.approve"_s));

    // The next press clears the failure while it runs.
    standin().delay(u"webapi/updates/70/decision"_s, 300, 1);
    // Uses click() and not press(), since press() would return only after the delayed reply. The
    // button is looked up anew in the wait below, so no pointer is kept while the page changes.
    find<ToneButton>(u"updates.decision.approve"_s)->click();
    EXPECT_TRUE(detail->act().failure().isEmpty());
    ASSERT_TRUE(waitUntil([&] {
        return find(u"updates.decision.approve"_s)
            && !find<ToneButton>(u"updates.decision.approve"_s)->isEnabled();
    }));
    find<ToneButton>(u"updates.decision.decline"_s)->click();
    ASSERT_TRUE(waitUntil([this] { return settled(); }));
    // The two requests are the press answered with an empty object and the delayed one. The click
    // on decline in between would have made a third.
    EXPECT_EQ(standin().count(u"webapi/updates/70/decision"_s), 2) << "a press while one runs sends nothing";
    ASSERT_EQ(told.size(), 1);
}

// The language is set before open() so that the page is built with the Russian words.
TEST_F(Detail, RussianCarriesItsOwnWords)
{
    L::setCurrent(L::Language::Ru);
    open(70);
    EXPECT_EQ(find<ToneButton>(u"updates.decision.approve"_s)->text(), u"Одобрить"_s);
    EXPECT_EQ(find<ToneButton>(u"updates.decision.decline"_s)->text(), u"Отклонить"_s);
    press(u"updates.decision.approve"_s);
    EXPECT_EQ(find<QLabel>(u"updates.decision.verdict"_s)->text(), u"Одобрено"_s);
    open(68);
    EXPECT_EQ(detail->report().layout(), Qt::LeftToRight);
}

// No reply arrives, so there is no detail from the service to show and the text is the app's own.
TEST_F(Detail, NoServiceSaysSo)
{
    open(70);
    standin().drop(u"webapi/updates/70/decision"_s, 2);
    press(u"updates.decision.approve"_s);
    EXPECT_EQ(detail->act().failure(), u"Cannot reach the server."_s);
}

} // namespace

} // namespace update_detail_test
