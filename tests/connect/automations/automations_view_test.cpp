#include "connect/automations/automations_view.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

#include "app/segmented_picker.h"
#include "connect/automations/automation_rows.h"
#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "net/screen.h"
#include "support/run_task.h"
#include "support/shown_texts.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace {

// Reading the lists and creating from a suggestion share this path, so requests() tells them apart
// by method.
const QString mainPath = u"webapi/automations"_s;
const QString archivePath = u"webapi/automations/archive"_s;

// Compared as whole lists, so the order of the tabs counts as well. This one must stay above
// sixTabs, which is built from it when the program starts.
const QStringList fiveTabs {u"mine"_s, u"system"_s, u"once"_s, u"ideas"_s, u"archive"_s};
const QStringList sixTabs = fiveTabs + QStringList {u"sysauto"_s};

// A main reply with every list empty and, when given, this system list.
QByteArray emptyReply(const char *systemJobs = nullptr)
{
    // The object is left open here so that the system list can still be added, and is closed on
    // return. Null leaves the key out, while "[]" sends an empty list; the page treats the two
    // differently.
    QByteArray body = R"({"automations":[],"schedules":[],"one_offs":[],"recommendations":[])";
    if (systemJobs)
        body += R"(,"system_automations":)" + QByteArray(systemJobs);
    return body + "}";
}

// A null card gives a null control, so a test can look for a button without checking the card
// first.
QAbstractButton *control(const QWidget *card, const QString &name)
{
    return card ? card->findChild<QAbstractButton *>(name) : nullptr;
}

class AutomationsViewTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The page may be null when a test builds cards only. Otherwise writes under way end
        // before the page is destroyed, and the page goes before the base class tears down its
        // part.
        if (page)
            waitUntil([this] { return page->act().busy().isEmpty(); });
        page.reset();
        SignedInTest::TearDown();
    }

    // Returns before the main reply is in, so a test can look at the first state. Call settle()
    // before relying on rows.
    AutomationsView &show()
    {
        page = std::make_unique<AutomationsView>();
        page->resize(640, 4000);
        page->show();
        return *page;
    }
    // The main reply is in and its rows are on screen.
    bool settle()
    {
        return waitUntil(
            [this] {
                // A write's key stays busy until its reload ends, so after a click this waits for
                // the write and the fresh lists together.
                return page && page->feed().value() && !page->feed().loading()
                    && page->act().busy().isEmpty();
            },
            3000);
    }
    // Runs the event loop until the row is there, so other work may move on during the call. Gives
    // null when the wait runs out.
    QWidget *card(const QString &key)
    {
        QWidget *found = nullptr;
        waitUntil([&] { return (found = page->rows()->card(key)) != nullptr; });
        return found;
    }
    // A failed assertion here leaves this helper but not the calling test, which goes on with the
    // old tab.
    void pick(const QString &tab)
    {
        auto *segment = page->picker()->findChild<QAbstractButton *>(u"automations.tabs."_s + tab);
        ASSERT_NE(segment, nullptr) << tab.toStdString();
        segment->click();
        ASSERT_EQ(page->tab(), tab);
    }
    int requests(const QString &path, const QByteArray &method = "GET")
    {
        int count = 0;
        for (const Standin::Seen &seen : standin().seen(path))
            count += seen.method == method ? 1 : 0;
        return count;
    }

    // Null until show() is called.
    std::unique_ptr<AutomationsView> page;
};

TEST_F(AutomationsViewTest, OpensOnMineWithTheSystemTabOnlyWhileTheReplyHasIt)
{
    show();
    EXPECT_EQ(page->tab(), u"mine"_s);
    ASSERT_TRUE(settle());
    EXPECT_EQ(page->tabs(), sixTabs) << "the owner's reply carries the server's jobs";

    pick(u"sysauto"_s);
    ASSERT_NE(card(u"sysauto-daily-picks"_s), nullptr);

    // A reply without the key drops the segment; the tab stays and shows the panel with no jobs.
    standin().answer(mainPath, 200, emptyReply());
    // The refresh is made while the tab whose segment is about to go is the open one, which is why
    // the tab and the segments are checked apart.
    run(page->refresh());
    EXPECT_EQ(page->tabs(), fiveTabs);
    EXPECT_EQ(page->tab(), u"sysauto"_s);
    EXPECT_TRUE(page->rows()->keys().isEmpty());
    EXPECT_NE(page->states()->findChild<QWidget *>(u"sysauto.header"_s), nullptr);
    EXPECT_TRUE(shownTexts(page->states()).contains(u"No system automations"_s));

    // An empty list is a list: the segment is back.
    standin().clearScripts();
    // The list has no jobs this time either, but the key is there, and the key decides whether the
    // segment shows.
    standin().answer(mainPath, 200, emptyReply("[]"));
    run(page->refresh());
    EXPECT_EQ(page->tabs(), sixTabs);
}

TEST_F(AutomationsViewTest, NoReplyYetShowsFiveTabsAndTheMinePlaceholder)
{
    // Holds the main reply back so that the page is seen before any data. The placeholder of Mine
    // stands already then, and not just after an empty reply.
    standin().delay(mainPath, 2000, 1);
    show();
    EXPECT_EQ(page->tabs(), fiveTabs);
    const QList<Placeholder *> shown = page->states()->findChildren<Placeholder *>();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->titleLabel()->text(), u"No automations of your own yet."_s);
}

// Each tab lists its records in reply order; empty lists other than Mine say nothing.
TEST_F(AutomationsViewTest, EachTabListsItsRowsAndEmptyStates)
{
    show();
    ASSERT_TRUE(settle());
    const struct
    {
        QString tab;
        // A row's key is a prefix for its kind and the record's id. The one-off with id
        // "once-call" is therefore "once-once-call", while a suggestion such as "rec-inbox" goes
        // by its id alone.
        QStringList keys;
    } cases[] = {
        {u"mine"_s, {u"auto-7"_s, u"auto-12"_s, u"auto-31"_s}},
        {u"system"_s,
            {u"sched-sch-morning"_s, u"sched-weekly report"_s, u"sched-sch-trial"_s, u"sched-sch-service"_s,
                u"sched-local/next"_s}},
        {u"once"_s,
            {u"once-תזכורת-רופא"_s, u"once-once-call"_s, u"once-once-parcel"_s, u"once-once-report"_s}},
        {u"ideas"_s, {u"rec-inbox"_s, u"rec-invoices"_s, u"rec-bare"_s}},
        {u"sysauto"_s, {u"sysauto-daily-picks"_s, u"sysauto-nightly-backup"_s, u"sysauto-log-cleanup"_s}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.tab.toStdString());
        pick(row.tab);
        EXPECT_EQ(page->rows()->keys(), row.keys);
        EXPECT_EQ(page->states()->findChildren<Placeholder *>().size(), 0);
    }

    standin().answer(mainPath, 200, emptyReply());
    run(page->refresh());
    // "sysauto" is left out because this reply has no system list, so its segment is not offered.
    // The other four are empty, and Mine alone answers with a placeholder.
    for (const QString &tab : {u"mine"_s, u"system"_s, u"once"_s, u"ideas"_s}) {
        SCOPED_TRACE(tab.toStdString());
        pick(tab);
        EXPECT_TRUE(page->rows()->keys().isEmpty());
        EXPECT_EQ(page->states()->findChildren<Placeholder *>().size(), tab == u"mine"_s ? 1 : 0);
    }
}

TEST_F(AutomationsViewTest, SixtyOneOneOffsShowSixtyRows)
{
    // Signs in as another user before the page is made, so that its first load already gets that
    // user's lists.
    signIn(u"many"_s);
    show();
    ASSERT_TRUE(settle());
    // The feed keeps the 61 records and the limit of 60 applies to the rows, so both sizes are
    // checked.
    ASSERT_EQ(page->feed().value()->oneOffs.size(), 61);
    EXPECT_EQ(page->tabs(), fiveTabs) << "only the owner is sent the server's jobs";
    pick(u"once"_s);
    EXPECT_EQ(page->rows()->keys().size(), 60);
}

TEST_F(AutomationsViewTest, ArchiveLoadsOnceWhenItsTabFirstOpens)
{
    show();
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests(archivePath), 0) << "not before its tab opens";

    // Without the delay the archive could be in before the loading sign is looked for.
    standin().delay(archivePath, 300, 1);
    pick(u"archive"_s);
    EXPECT_NE(page->states()->findChild<QWidget *>(u"automations.archiveLoading"_s), nullptr);
    ASSERT_TRUE(waitUntil([this] { return page->rows()->keys().size() == 4; }));
    EXPECT_EQ(page->states()->findChild<QWidget *>(u"automations.archiveLoading"_s), nullptr);

    // Leaving the tab and coming back shows the rows already held, so the count of reads stays at
    // one.
    pick(u"mine"_s);
    pick(u"archive"_s);
    EXPECT_EQ(requests(archivePath), 1);
}

// Refresh reads the main reply first and, on the Archive tab only, the archive after it.
TEST_F(AutomationsViewTest, RefreshOrder)
{
    show();
    ASSERT_TRUE(settle());
    QStringList order;
    QObject::connect(&standin(), &Standin::requestSeen, page.get(), [&order](const QString &path) {
        // Other requests may pass through the same signal, so just the automations paths are
        // noted. The archive's path begins with the main one and is caught by the same test.
        if (path.startsWith(u"webapi/automations"_s))
            order.append(path);
    });

    run(page->refresh());
    EXPECT_EQ(order, QStringList {mainPath});

    pick(u"archive"_s);
    // Opening the tab reads the archive by itself. That read must be over before the list is
    // cleared, or it could be counted as part of the refresh.
    ASSERT_TRUE(waitUntil([this] { return !page->archive().loading(); }));
    order.clear();
    standin().delay(mainPath, 200, 1);
    run(page->refresh());
    EXPECT_EQ(order, (QStringList {mainPath, archivePath}));
}

TEST_F(AutomationsViewTest, ArchiveFailureStandsAboveTheRowsItStillHolds)
{
    show();
    ASSERT_TRUE(settle());
    pick(u"archive"_s);
    ASSERT_TRUE(waitUntil([this] { return page->rows()->keys().size() == 4; }));

    // The main reply still succeeds and just the archive fails. The server's "detail" becomes the
    // placeholder's title, and the four rows from the earlier read stay below it.
    standin().answer(archivePath, 500, R"({"detail":"Archive is resting"})");
    run(page->refresh());
    const QList<Placeholder *> shown = page->states()->findChildren<Placeholder *>();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->titleLabel()->text(), u"Archive is resting"_s);
    EXPECT_EQ(page->rows()->keys().size(), 4);
    EXPECT_TRUE(page->screen()->failure().isEmpty()) << "the frame is not affected";
}

// What each row offers, by the record's state.
TEST_F(AutomationsViewTest, RowControlsFollowTheRecord)
{
    show();
    ASSERT_TRUE(settle());
    const struct
    {
        QString tab;
        QString key;
        // The switch has different words by tab: Pause or Resume for a schedule, Cancel or Restore
        // for a one-off. Own automations have none.
        QString switchText; // empty: no switch button
        bool deletes;
        QString extra; // a text the card must show
    } cases[] = {
        {u"mine"_s, u"auto-7"_s, {}, true, u"14 runs"_s},
        {u"mine"_s, u"auto-31"_s, {}, true, u"0 runs"_s},
        {u"system"_s, u"sched-sch-morning"_s, u"Pause"_s, true, {}},
        {u"system"_s, u"sched-weekly report"_s, u"Resume"_s, true, {}},
        {u"system"_s, u"sched-sch-service"_s, {}, false,
            u"Managed by the service; ask an administrator to change it."_s},
        {u"once"_s, u"once-תזכורת-רופא"_s, u"Cancel"_s, true, {}},
        {u"once"_s, u"once-once-call"_s, u"Restore"_s, true, {}},
        {u"once"_s, u"once-once-parcel"_s, {}, true, {}},
        {u"once"_s, u"once-once-report"_s, {}, true, {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.key.toStdString());
        pick(row.tab);
        QWidget *shown = card(row.key);
        ASSERT_NE(shown, nullptr);
        QAbstractButton *toggle = control(shown, u"automations.switch"_s);
        // A missing switch is read as an empty text, which is what an empty switchText stands for.
        EXPECT_EQ(toggle ? toggle->text() : QString(), row.switchText);
        EXPECT_EQ(control(shown, u"automations.delete"_s) != nullptr, row.deletes);
        if (!row.extra.isEmpty()) {
            EXPECT_TRUE(shownTexts(shown).contains(row.extra));
        }
    }

    // A next run without a zone is shown as sent.
    pick(u"system"_s);
    const QLabel *next = card(u"sched-local/next"_s)->findChild<QLabel *>(u"automations.next"_s);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->text().startsWith(u"\u2192 "_s));
    // The arrow and the space are 2 characters. The time is 19: 10 for the date, 1 for the "T" and
    // 8 for the clock. A zone or a reformatted time would change the sum.
    EXPECT_EQ(next->text().size(), 2 + 19) << "yyyy-MM-ddTHH:mm:ss as received";
}

// A switch and a delete of one item are guarded apart.
TEST_F(AutomationsViewTest, BusyKeysDisableOnlyTheirControl)
{
    show();
    ASSERT_TRUE(settle());
    pick(u"system"_s);
    // Keeps the write under way while the controls are looked at.
    standin().delay(u"webapi/automations/system/sch-morning/enabled"_s, 400, 1);
    QWidget *shown = card(u"sched-sch-morning"_s);
    control(shown, u"automations.switch"_s)->click();
    ASSERT_TRUE(page->act().isBusy(u"en-sch-morning"_s));
    // Fetched again because a card can be drawn anew when its state changes, and the earlier
    // pointer would then lead to a widget that is gone.
    shown = card(u"sched-sch-morning"_s);
    EXPECT_FALSE(control(shown, u"automations.switch"_s)->isEnabled());
    EXPECT_TRUE(control(shown, u"automations.delete"_s)->isEnabled());
    // The key carries the item's id, so the switch of another schedule stays usable.
    EXPECT_TRUE(control(card(u"sched-sch-trial"_s), u"automations.switch"_s)->isEnabled());

    ASSERT_TRUE(settle());
    // The reload shows the effect.
    EXPECT_EQ(control(card(u"sched-sch-morning"_s), u"automations.switch"_s)->text(), u"Resume"_s);
    // The key is free again once the reload has ended, so the new card's switch can be pressed.
    EXPECT_TRUE(control(card(u"sched-sch-morning"_s), u"automations.switch"_s)->isEnabled());
}

TEST_F(AutomationsViewTest, DeleteAsksFirstAndCancelWritesNothing)
{
    show();
    ASSERT_TRUE(settle());
    // click() returns with the question still open, so opening it must not block. The answer comes
    // through its buttons.
    control(card(u"auto-12"_s), u"automations.delete"_s)->click();
    // doomed() holds the automation the question is about, and is empty when no question is open.
    // Its system flag is false here because the row is one of the user's own.
    ASSERT_TRUE(page->doomed());
    EXPECT_EQ(page->doomed()->id, u"12"_s);
    EXPECT_FALSE(page->doomed()->system);
    auto *question = qobject_cast<QMessageBox *>(page->confirmation());
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isModal());
    EXPECT_EQ(question->text(), u"Delete this automation?"_s);
    // The title is shown so that the user sees which automation is meant.
    EXPECT_EQ(question->informativeText(), u"New lead to sheet"_s);

    question->findChild<QPushButton *>(u"automations.delete.cancel"_s)->click();
    // Cancel clears both the automation and the question, starts no write and leaves no key busy.
    EXPECT_FALSE(page->doomed());
    EXPECT_EQ(page->confirmation(), nullptr);
    EXPECT_EQ(requests(u"webapi/automations/12"_s, "DELETE"), 0);
    EXPECT_TRUE(page->act().busy().isEmpty());

    // The next delete asks about its own automation.
    control(card(u"auto-31"_s), u"automations.delete"_s)->click();
    // Shows that nothing of the cancelled question is carried over: the id is now 31 and not 12.
    ASSERT_TRUE(page->doomed());
    EXPECT_EQ(page->doomed()->id, u"31"_s);
}

TEST_F(AutomationsViewTest, ConfirmedDeleteClosesAtOnceAndReloadsOnlyTheMainReply)
{
    show();
    ASSERT_TRUE(settle());
    pick(u"archive"_s);
    ASSERT_TRUE(waitUntil([this] { return page->rows()->keys().size() == 4; }));
    // Taken after the archive's own load, so that any later read would show up as a difference.
    const int archiveReads = requests(archivePath);
    // A refresh on the Archive tab reads the archive as well, so the delete is made from another
    // tab.
    pick(u"system"_s);

    // Holds the DELETE back so that the page can be checked after the question has closed and
    // before the write ends.
    standin().delay(u"webapi/automations/system/sch-trial"_s, 300, 1);
    control(card(u"sched-sch-trial"_s), u"automations.delete"_s)->click();
    ASSERT_NE(page->confirmation(), nullptr);
    page->confirmation()->findChild<QPushButton *>(u"automations.delete.confirm"_s)->click();
    EXPECT_EQ(page->confirmation(), nullptr) << "the question does not wait for the write";
    EXPECT_FALSE(page->doomed());
    EXPECT_TRUE(page->act().isBusy(u"del-sch-trial"_s));
    // The card is still listed while the write runs, with its delete button off. It goes with the
    // reload that follows.
    EXPECT_FALSE(control(card(u"sched-sch-trial"_s), u"automations.delete"_s)->isEnabled());

    ASSERT_TRUE(settle());
    EXPECT_EQ(requests(u"webapi/automations/system/sch-trial"_s, "DELETE"), 1);
    EXPECT_FALSE(page->rows()->keys().contains(u"sched-sch-trial"_s));
    EXPECT_EQ(requests(archivePath), archiveReads) << "writes leave the archive alone";
}

TEST_F(AutomationsViewTest, AFailedWriteIsTheNoteAndTheListsStay)
{
    show();
    ASSERT_TRUE(settle());
    const QStringList before = page->rows()->keys();
    // Counts reads by GET, so the later POST to the same path does not blur the comparison.
    const int reads = requests(mainPath);
    standin().answer(u"webapi/automations/7/run"_s, 409, "");
    control(card(u"auto-7"_s), u"automations.run"_s)->click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(page->screen()->note(), u"HTTP 409"_s);
    // The failure shows as a note on the page's frame, and the rows are left as they were before
    // the press.
    EXPECT_EQ(page->rows()->keys(), before);
    EXPECT_EQ(requests(mainPath), reads) << "nothing reloads after a failed write";

    // Turning a suggestion on posts it, reloads and drops the idea.
    standin().clearScripts();
    pick(u"ideas"_s);
    control(card(u"rec-invoices"_s), u"automations.create"_s)->click();
    // A second press while the first create is under way must send nothing, which the single POST
    // below confirms.
    control(card(u"rec-invoices"_s), u"automations.create"_s)->click();
    EXPECT_TRUE(page->screen()->note().isEmpty()) << "the note goes when the next write starts";
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests(mainPath, "POST"), 1);
    EXPECT_FALSE(page->rows()->keys().contains(u"rec-invoices"_s));
    pick(u"mine"_s);
    // Mine held three automations before. The one made from the suggestion is the fourth.
    EXPECT_EQ(page->rows()->keys().size(), 4);
}

// The server's texts: Hebrew fields in Hebrew, English twins otherwise (an empty one included).
TEST_F(AutomationsViewTest, SystemJobTextsByLanguage)
{
    AutomationsFeed::SystemJob job;
    job.id = u"j"_s;
    job.name = u"גיבוי"_s;
    // Empty but set: in the other languages the title is then empty and does not fall back to the
    // Hebrew name.
    job.nameEn = u""_s;
    job.schedule = u"כל לילה"_s;
    job.action = u"מגבה"_s;
    job.actionEn = u""_s;
    const struct
    {
        L::Language language;
        QString title;
        // The record has no English twin for the schedule here, so the Hebrew text is expected in
        // each language.
        QString schedule;
        bool action;
        QString header;
    } cases[] = {
        {L::Language::He, u"גיבוי"_s, u"כל לילה"_s, true, u"אוטומציות מערכת"_s},
        {L::Language::En, {}, u"כל לילה"_s, false, u"System Automations"_s},
        {L::Language::Ru, {}, u"כל לילה"_s, false, u"Системные автоматизации"_s},
    };
    for (const auto &row : cases) {
        // The language is a global setting, so it is switched before the cards of this round are
        // built.
        L::setCurrent(row.language);
        // The card comes back without a parent, so the test owns it and deletes it at the end of
        // the round.
        std::unique_ptr<QWidget> shown(AutomationCards::systemJob(job));
        const QStringList said = shownTexts(shown.get());
        EXPECT_EQ(shown->findChild<ClampedText *>(u"sysauto.title"_s)->text(), row.title);
        EXPECT_TRUE(said.contains(row.schedule));
        EXPECT_EQ(said.contains(u"מגבה"_s), row.action);
        std::unique_ptr<QWidget> header(AutomationCards::systemHeader());
        EXPECT_TRUE(shownTexts(header.get()).contains(row.header));
    }
}

TEST_F(AutomationsViewTest, SystemJobLines)
{
    AutomationsFeed::SystemJob job;
    job.id = u"j"_s;
    job.name = u"n"_s;
    // Gives the text of the picks line, or an empty string when the card has no such line.
    const auto picks = [](const AutomationsFeed::SystemJob &of) {
        std::unique_ptr<QWidget> shown(AutomationCards::systemJob(of));
        const QWidget *line = shown->findChild<QWidget *>(u"sysauto.picks"_s);
        return line ? shownTexts(line).join(QString()) : QString();
    };
    // The day decides whether there is a line, and readyToday decides its wording: "Today's picks
    // are ready" when true, "Last picks from" when it is unset.
    job.readyToday = true;
    EXPECT_EQ(picks(job), QString()) << "no day, no line";
    job.readyDay = u"2026-12-18"_s;
    EXPECT_EQ(picks(job), u"Today's picks are ready (2026-12-18)"_s);
    job.readyToday.reset();
    EXPECT_EQ(picks(job), u"Last picks from 2026-12-18"_s);

    // The run-times line stays, empty, and an unreadable time is shown as sent.
    std::unique_ptr<QWidget> bare(AutomationCards::systemJob(job));
    // Both labels must exist even without times, as their text is read without a check for null.
    EXPECT_EQ(bare->findChild<QLabel *>(u"sysauto.last"_s)->text(), QString());
    EXPECT_EQ(bare->findChild<QLabel *>(u"sysauto.next"_s)->text(), QString());
    // This cannot be read as a time, so it is shown after the arrow just as it was sent.
    job.nextRunAt = u"tomorrow"_s;
    job.error = u"Disk full"_s;
    std::unique_ptr<QWidget> failed(AutomationCards::systemJob(job));
    EXPECT_EQ(failed->findChild<QLabel *>(u"sysauto.next"_s)->text(), u"\u2192 tomorrow"_s);
    EXPECT_TRUE(shownTexts(failed.get()).contains(u"Last run failed: Disk full"_s));
}

TEST_F(AutomationsViewTest, ArchiveRowPillAndLines)
{
    const struct
    {
        // The known reasons get a label of their own. One that is not known, such as "moved-on",
        // is shown as sent, and an empty one still has its pill, with no text in it.
        QString reason;
        QString label;
    } cases[] = {
        {u"expired"_s, u"Expired"_s},
        {u"deleted"_s, u"Deleted"_s},
        {u"finished"_s, u"Finished"_s},
        {u"Expired"_s, u"Expired"_s},
        {u"moved-on"_s, u"moved-on"_s},
        {u""_s, u""_s},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.reason.toStdString());
        AutomationsArchive::Row archived;
        archived.id = u"a"_s;
        archived.archiveReason = row.reason;
        std::unique_ptr<QWidget> shown(AutomationCards::archived(archived));
        const Pill *reason = shown->findChild<Pill *>(u"automations.reason"_s);
        // Checked before the text is read, so a card without the pill fails here and does not
        // crash the test.
        ASSERT_NE(reason, nullptr);
        EXPECT_EQ(reason->text(), row.label);
    }

    AutomationsArchive::Row archived;
    archived.id = u"a"_s;
    archived.schedule = u"Hourly"_s;
    // Not a readable date, so it follows the word "Archived" unchanged.
    archived.archivedAt = u"last week"_s;
    // A status alone does not bring the last-run line: without a time for that run the label is
    // not created.
    archived.lastStatus = u"success"_s;
    std::unique_ptr<QWidget> shown(AutomationCards::archived(archived));
    EXPECT_EQ(shown->findChild<QLabel *>(u"automations.archivedAt"_s)->text(), u"Archived last week"_s);
    EXPECT_EQ(shown->findChild<QLabel *>(u"automations.lastRun"_s), nullptr) << "no last run, no third line";
}

TEST_F(AutomationsViewTest, SuggestionLines)
{
    AutomationsFeed::Recommendation idea;
    idea.id = u"r"_s;
    idea.title = u"t"_s;
    std::unique_ptr<QWidget> bare(AutomationCards::suggestion(idea, {}));
    // A suggestion with no impact has no pill, and one with neither trigger nor action has no flow
    // line.
    EXPECT_TRUE(shownPills(bare.get()).isEmpty());
    EXPECT_EQ(bare->findChild<QLabel *>(u"automations.flow"_s), nullptr);

    // Set but empty is not the same as absent: the pill is now there, with an empty text.
    idea.impact = u""_s;
    idea.action = u"Send it"_s;
    std::unique_ptr<QWidget> half(AutomationCards::suggestion(idea, {}));
    EXPECT_EQ(shownPills(half.get()), QStringList {QString()}) << "an empty impact is still a pill";
    EXPECT_EQ(half->findChild<QLabel *>(u"automations.flow"_s), nullptr) << "only one of the two";

    // The flow line needs both parts to be set, not to have text. With an empty trigger it reads
    // as a space, the arrow and the action.
    idea.trigger = u""_s;
    std::unique_ptr<QWidget> both(AutomationCards::suggestion(idea, {}));
    EXPECT_EQ(both->findChild<QLabel *>(u"automations.flow"_s)->text(), u" \u2192 Send it"_s);
}

// Adds the look as a parameter, so that the same walk through the page is repeated for each one.
class AutomationsShots : public AutomationsViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(AutomationsShots, EveryTabAndTheQuestion)
{
    // Skipped unless the variable is set, so a normal run writes no pictures.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"automations"_s, dataFolder() + u"/shots"_s);
    show();
    // show() makes the page 4000 high. The pictures use a height of 1100.
    page->resize(640, 1100);
    ASSERT_TRUE(settle());
    for (const QString &tab : sixTabs) {
        pick(tab);
        if (tab == u"archive"_s) {
            // The archive is read when its tab first opens, so the picture waits for its rows. The
            // other tabs are filled from the main reply, which is already in.
            ASSERT_TRUE(waitUntil([this] { return !page->rows()->keys().isEmpty(); }));
        }
        shots.save(*page, tab);
    }
    pick(u"mine"_s);
    control(card(u"auto-12"_s), u"automations.delete"_s)->click();
    ASSERT_NE(page->confirmation(), nullptr);
    shots.save(*page->confirmation(), u"delete"_s);
    // Closes the question without deleting anything, after its picture has been saved.
    page->confirmation()->reject();
}

INSTANTIATE_TEST_SUITE_P(Looks, AutomationsShots, testing::ValuesIn(everyLook()), shotName);

} // namespace
