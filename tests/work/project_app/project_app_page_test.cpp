#include <QAbstractButton>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/lang.h"
#include "kit/project_markdown_view.h"
#include "kit/symbol_view.h"
#include "net/act.h"
#include "net/project_cache.h"
#include "work/project_app/checklist_score.h"
#include "work/project_app/finish_button.h"
#include "work/project_app/project_app_page.h"
#include "work/project_app/project_app_view.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_app_page_test_file {

namespace {

constexpr qint64 projectId = 12;
// The id is written out in the path, so it has to change together with projectId, or the scripted
// answers would no longer match the request.
const QString appPath = u"webapi/projects/12/app"_s;

// The done keys are meant to be a subset of keys; whatever is in keys alone is still to be ticked.
ProjectChecklist checklistOf(const QStringList &keys, const QStringList &done)
{
    ProjectChecklist list;
    list.keys = keys;
    list.done = done;
    return list;
}

ProjectRow::File fileOf(qint64 id, const QString &name, const QString &type, qint64 size)
{
    ProjectRow::File file;
    file.id = id;
    file.name = name;
    file.contentType = type;
    file.size = size;
    return file;
}

ProjectApp::Page pageOf(const QString &title, const QString &subtitle = {})
{
    ProjectApp::Page page;
    page.slug = u"plan"_s;
    page.title = title;
    page.subtitle = subtitle;
    // The body has task lines whether or not a test adds a checklist. That lets the pieces test
    // show that ticking depends on the checklist field and not on the text.
    page.bodyMd = u"- [ ] **Squats**\n- [ ] **Plank**"_s;
    return page;
}

class ProjectAppPageTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The pages were built with a raw pointer to the screen, so they go first, and both go
        // before the base ends the session.
        m_pages.clear();
        m_screen.reset();
        SignedInTest::TearDown();
    }

    // The screen is made on first use and shared by later pages of the same test. The returned
    // reference survives further calls: a growing vector moves the unique_ptrs, not the pages they
    // own.
    ProjectAppPage &build(const ProjectApp::Page &page)
    {
        if (!m_screen)
            m_screen = std::make_unique<ProjectAppView>(projectId, 0);
        auto view = std::make_unique<ProjectAppPage>(page, m_screen.get());
        view->resize(600, 900);
        view->show();
        m_pages.push_back(std::move(view));
        return *m_pages.back();
    }

    // A null widget counts as not shown, so a piece that was never created and one that is hidden
    // give the same answer. isVisible() also needs the parents to be shown, which is why build()
    // shows the page.
    static bool shown(const QWidget *widget) { return widget && !widget->isHidden() && widget->isVisible(); }
    static bool shows(ProjectAppPage &page, const QString &name)
    {
        return shown(page.findChild<QWidget *>(name));
    }
    // Null until the page has had a checklist.
    static ChecklistScore *score(ProjectAppPage &page) { return page.findChild<ChecklistScore *>(); }
    // The page's own finish button, not the one that closes the score card.
    static FinishButton *finishButton(ProjectAppPage &page)
    {
        ChecklistScore *card = score(page);
        for (FinishButton *button : page.findChildren<FinishButton *>()) {
            // Without a score card the first finish button found is the page's own. With one,
            // buttons inside the card are passed over, and null means that no other exists.
            if (!card || !card->isAncestorOf(button))
                return button;
        }
        return nullptr;
    }

    // Declared before the pages, so that even without TearDown the pages would be destroyed first,
    // as members go in reverse order.
    std::unique_ptr<ProjectAppView> m_screen;
    std::vector<std::unique_ptr<ProjectAppPage>> m_pages;
};

// ---- which pieces a page has

struct PiecesCase
{
    const char *name;
    // The flags below say which optional pieces this record should bring. The header and the
    // markdown have no flag because they are expected in all the rows.
    ProjectApp::Page page;
    bool subtitle;
    bool updated;
    bool health;
    bool checklist;
    bool file;
};
class ProjectAppPagePieces : public ProjectAppPageTest, public testing::WithParamInterface<PiecesCase>
{
};

// The score card, the finish button and the ticks in the markdown share one flag: they appear
// together when the record has a checklist and are absent together when it has none.
TEST_P(ProjectAppPagePieces, EachPresentFieldAddsItsPiece)
{
    const PiecesCase &row = GetParam();
    ProjectAppPage &page = build(row.page);
    EXPECT_TRUE(shows(page, u"project.app.page.header"_s));
    EXPECT_TRUE(shows(page, u"project.app.markdown"_s));
    EXPECT_EQ(shows(page, u"project.app.page.subtitle"_s), row.subtitle);
    EXPECT_EQ(shows(page, u"project.app.page.updated"_s), row.updated);
    EXPECT_EQ(shows(page, u"project.app.health"_s), row.health);
    EXPECT_EQ(shown(score(page)), row.checklist);
    EXPECT_EQ(shown(finishButton(page)), row.checklist);
    EXPECT_EQ(shows(page, u"project.app.file"_s), row.file);
    EXPECT_FALSE(shows(page, u"project.app.write.failure"_s));
    auto *markdown = page.findChild<ProjectMarkdownView *>(u"project.app.markdown"_s);
    ASSERT_TRUE(markdown);
    EXPECT_EQ(markdown->checks().has_value(), row.checklist);
}

// Has no body either, yet the markdown piece is still expected to be shown.
ProjectApp::Page titled()
{
    ProjectApp::Page page;
    page.slug = u"only"_s;
    page.title = u"Only a title"_s;
    return page;
}
ProjectApp::Page dated()
{
    ProjectApp::Page page = pageOf(u"Plan"_s, u"For the week"_s);
    page.updatedAt = 1772841600; // 7 Mar 2026
    return page;
}
ProjectApp::Page everything()
{
    ProjectApp::Page page = dated();
    page.checklist = checklistOf({u"a"_s, u"b"_s}, {u"a"_s});
    page.file = fileOf(3, u"plan.pdf"_s, u"application/pdf"_s, 2048);
    // The optional needs a value before the next line can reach into it. Default workouts are
    // enough, since only the panel's presence and place are checked.
    page.health = HealthView();
    page.health->workouts = {HealthView::Workout(), HealthView::Workout()};
    return page;
}
// One key is listed but the body has two task lines, so the count of keys need not match the text
// for the pieces to appear.
ProjectApp::Page checklistOnly()
{
    ProjectApp::Page page = pageOf(u"Plan"_s);
    page.checklist = checklistOf({u"a"_s}, {});
    return page;
}

INSTANTIATE_TEST_SUITE_P(Rows, ProjectAppPagePieces,
    testing::Values(PiecesCase {"titleOnly", titled(), false, false, false, false, false},
        PiecesCase {"dated", dated(), true, true, false, false, false},
        PiecesCase {"checklist", checklistOnly(), false, false, false, true, false},
        PiecesCase {"everything", everything(), true, true, true, true, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectAppPageTest, PiecesComeInTheirOrder)
{
    ProjectAppPage &page = build(everything());
    // Gives the widget's top edge in page coordinates, so pieces nested at different depths can be
    // compared. A missing piece gives -1, which no piece below the top edge can have.
    auto top = [&page](QWidget *widget) { return widget ? widget->mapTo(&page, QPoint()).y() : -1; };
    const auto placed = [&] {
        return QList<int> {top(page.findChild<QWidget *>(u"project.app.page.header"_s)),
            top(page.findChild<QWidget *>(u"project.app.health"_s)), top(score(page)),
            top(page.findChild<QWidget *>(u"project.app.markdown"_s)), top(finishButton(page)),
            top(page.findChild<QWidget *>(u"project.app.file"_s))};
    };
    // Until the layout has placed them all in order; a failure shows where they stand.
    waitUntil([&] {
        const QList<int> now = placed();
        // adjacent_find looks for a neighbouring pair that does not strictly rise, and reaching
        // the end means there is none. Tops of 0, 80, 80 and 300 would stop at the two 80s and
        // keep waiting.
        return *std::min_element(now.begin(), now.end()) >= 0
            && std::adjacent_find(now.begin(), now.end(), [](int a, int b) { return a >= b; }) == now.end();
    });
    // The result of the wait is ignored on purpose: the positions are read again, and the loops
    // below name the piece that is missing or out of place.
    const QList<int> tops = placed();
    for (qsizetype i = 0; i < tops.size(); ++i)
        EXPECT_GE(tops[i], 0) << "piece " << i << " is missing";
    for (qsizetype i = 1; i < tops.size(); ++i)
        EXPECT_LT(tops[i - 1], tops[i]) << "piece " << i;
}

// Follows one page through four records: no checklist, one with nothing done, one with "a" done,
// and none again. The widgets must survive the changes, because a rebuilt page would lose state
// such as its place while being read.
TEST_F(ProjectAppPageTest, ANewRecordUpdatesInPlace)
{
    ProjectAppPage &page = build(pageOf(u"Plan"_s));
    auto *markdown = page.findChild<ProjectMarkdownView *>(u"project.app.markdown"_s);
    EXPECT_FALSE(score(page));

    ProjectApp::Page ticked = checklistOnly();
    page.setPage(ticked);
    // The card did not exist before this record, so setPage has to create it on demand.
    ASSERT_TRUE(score(page));
    EXPECT_EQ(page.findChild<ProjectMarkdownView *>(u"project.app.markdown"_s), markdown);
    ChecklistScore *card = score(page);
    ticked.checklist->done = QStringList {u"a"_s};
    page.setPage(ticked);
    // The same pointer shows that the tick went into the existing card and did not replace it.
    EXPECT_EQ(score(page), card);
    EXPECT_EQ(card->list().done, QStringList {u"a"_s});
    // Stops the test before the next line reads an empty optional.
    ASSERT_TRUE(markdown->checks());
    EXPECT_EQ(markdown->checks()->list.done, QStringList {u"a"_s});

    ticked.checklist.reset();
    page.setPage(ticked);
    // Asks whether the card is shown, not whether it exists, so both hiding and removing it are
    // accepted. The old pointer is not used from here on for the same reason.
    EXPECT_FALSE(shown(score(page)));
    EXPECT_FALSE(markdown->checks());
}

// ---- direction

struct DirectionCase
{
    const char *name;
    QString title;
    QString subtitle;
    Qt::LayoutDirection direction;
};
class ProjectAppPageDirection : public ProjectAppPageTest, public testing::WithParamInterface<DirectionCase>
{
};

// The rule is checked twice: as the static function of the record, and as the direction the built
// header, score card and finish button really have.
TEST_P(ProjectAppPageDirection, FollowsTheTitleThenTheSubtitle)
{
    const DirectionCase &row = GetParam();
    ProjectApp::Page record = pageOf(row.title, row.subtitle);
    record.checklist = checklistOf({u"a"_s}, {});
    EXPECT_EQ(ProjectAppPage::direction(record), row.direction);
    ProjectAppPage &page = build(record);
    EXPECT_EQ(page.findChild<QWidget *>(u"project.app.page.header"_s)->layoutDirection(), row.direction);
    EXPECT_EQ(score(page)->layoutDirection(), row.direction);
    EXPECT_EQ(finishButton(page)->layoutDirection(), row.direction);
    // The app's own panel follows the interface, here English.
    record.health = HealthView();
    // Adds the health panel to the page already built. In the Hebrew rows the panel must stay left
    // to right inside a page that runs right to left.
    page.setPage(record);
    EXPECT_EQ(page.findChild<QWidget *>(u"project.app.health"_s)->layoutDirection(), Qt::LeftToRight);
}

// The first row has 6 Hebrew letters in the title against 13 Latin ones in the subtitle and still
// runs right to left, so letters are not simply counted across both. The second has an English
// title, but 16 Hebrew letters below it against 4 above turn the page. Text without letters stays
// left to right.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectAppPageDirection,
    testing::Values(DirectionCase {"hebrewTitleFirst", u"תוכנית"_s, u"Week one of many"_s, Qt::RightToLeft},
        DirectionCase {"hebrewHeavierSubtitle", u"Plan"_s, u"שבוע ראשון בתוכנית"_s, Qt::RightToLeft},
        DirectionCase {"english", u"Plan"_s, u"Week one"_s, Qt::LeftToRight},
        DirectionCase {"digitsOnly", u"2026"_s, u"1-2 · 3"_s, Qt::LeftToRight}),
    [](const auto &row) { return std::string(row.param.name); });

// The reverse of the mix above: an English record under a Hebrew interface. The panel turns right
// to left while the header keeps the direction of its title.
TEST_F(ProjectAppPageTest, HealthFollowsTheHebrewInterface)
{
    L::setCurrent(L::Language::He);
    // The application's layout direction is set along with the language, and before the page is
    // built, so that the panel is created under both.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    ProjectApp::Page record = pageOf(u"Health"_s, u"Steps and sleep"_s);
    record.health = HealthView();
    record.health->week = HealthView::Window();
    ProjectAppPage &page = build(record);
    EXPECT_EQ(page.findChild<QWidget *>(u"project.app.health"_s)->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page.findChild<QWidget *>(u"project.app.page.header"_s)->layoutDirection(), Qt::LeftToRight);
}

// ---- the file button

struct FileLookCase
{
    const char *name;
    QString type;
    QString symbol;
};
class ProjectAppPageFileSymbol : public ProjectAppPageTest, public testing::WithParamInterface<FileLookCase>
{
};

// The symbol is chosen from the content type and not from the file name, which here has no
// extension. "application/pdf" contains the lower-case letters and gets the rich document;
// "application/PDF" and an empty type get the plain one.
TEST_P(ProjectAppPageFileSymbol, PdfAnywhereInTheTypeCaseSensitive)
{
    ProjectApp::Page record = pageOf(u"Plan"_s);
    record.file = fileOf(3, u"plan"_s, GetParam().type, 10);
    ProjectAppPage &page = build(record);
    auto *symbol = page.findChild<SymbolView *>(u"project.app.file.symbol"_s);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->name(), GetParam().symbol);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProjectAppPageFileSymbol,
    testing::Values(FileLookCase {"pdf", u"application/pdf"_s, u"doc.richtext"_s},
        FileLookCase {"markdown", u"text/markdown"_s, u"doc"_s},
        FileLookCase {"capitals", u"application/PDF"_s, u"doc"_s},
        FileLookCase {"none", QString(), u"doc"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct FileTextCase
{
    const char *name;
    L::Language language;
    qint64 size;
    QString detail;
};
class ProjectAppPageFileText : public ProjectAppPageTest, public testing::WithParamInterface<FileTextCase>
{
};

TEST_P(ProjectAppPageFileText, SizeThenOpenFile)
{
    // Set before the page is built, so that the labels are written in this language from the
    // start.
    L::setCurrent(GetParam().language);
    ProjectApp::Page record = pageOf(u"Plan"_s);
    record.file = fileOf(3, u"<b>plan</b>.pdf"_s, u"application/pdf"_s, GetParam().size);
    ProjectAppPage &page = build(record);
    auto *name = page.findChild<QLabel *>(u"project.app.file.name"_s);
    auto *detail = page.findChild<QLabel *>(u"project.app.file.detail"_s);
    ASSERT_TRUE(name && detail);
    EXPECT_EQ(name->textFormat(), Qt::PlainText); // a name from the service is never markup
    // The tags must come back unchanged as part of the text, neither stripped nor escaped.
    EXPECT_EQ(name->text(), u"<b>plan</b>.pdf"_s);
    EXPECT_EQ(detail->text(), GetParam().detail);
}

// Units step at 1024: 2048 bytes read as 2 KB, while 512 stays in bytes. The unit is the same in
// the three languages and just the words after the dot change.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectAppPageFileText,
    testing::Values(FileTextCase {"english", L::Language::En, 2048, u"2 KB · Open file"_s},
        FileTextCase {"hebrew", L::Language::He, 2048, u"2 KB · פתח קובץ"_s},
        FileTextCase {"russian", L::Language::Ru, 512, u"512 B · Открыть файл"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- through the screen: ticks, the file's spinner, the failure on every tab

QByteArray twoPageApp()
{
    // The answer describes two pages of which just the first has a checklist and a file. The
    // second gives the failure test a tab that had no part in the fetch.
    const QJsonObject checklist {{u"keys"_s, QJsonArray {u"a"_s, u"b"_s}}, {u"done"_s, QJsonArray()}};
    const QJsonObject file {{u"id"_s, 5}, {u"name"_s, u"plan.pdf"_s},
        {u"content_type"_s, u"application/pdf"_s}, {u"size"_s, 2048}};
    const QJsonArray pages {QJsonObject {{u"slug"_s, u"plan"_s}, {u"title"_s, u"Plan"_s},
                                {u"body_md"_s, u"- [ ] **Squats**\n- [ ] **Plank**"_s},
                                {u"checklist"_s, checklist}, {u"file"_s, file}},
        QJsonObject {{u"slug"_s, u"notes"_s}, {u"title"_s, u"Notes"_s}, {u"body_md"_s, u"Notes."_s}}};
    return QJsonDocument(
        QJsonObject {{u"app"_s, QJsonObject {{u"title"_s, u"Training"_s}, {u"pages"_s, pages}}}})
        .toJson(QJsonDocument::Compact);
}

TEST_F(ProjectAppPageTest, AFailedFileFetchShowsOnEveryTabWithItsSpinnerGone)
{
    standin().answer(appPath, 200, twoPageApp());
    const QString filePath = u"webapi/projects/12/files/5"_s;
    // The reply is held back so that the spinner can be seen and the second click arrives while
    // the first fetch is still under way.
    standin().delay(filePath, 200, 1);
    standin().answer(filePath, 500, R"({"detail":"The file is resting"})", "application/json", 1);
    ProjectAppView view(projectId, 0);
    view.resize(640, 800);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.app().has_value(); }));
    // Tabs are named after the page's slug, so "plan" and "notes" here come from the scripted
    // answer.
    auto *plan = view.findChild<QScrollArea *>(u"project.app.page.plan"_s);
    auto *notes = view.findChild<QScrollArea *>(u"project.app.page.notes"_s);
    ASSERT_TRUE(plan && notes);
    auto *button = plan->findChild<QAbstractButton *>(u"project.app.file"_s);
    auto *spinner = plan->findChild<QWidget *>(u"project.app.file.busy"_s);
    ASSERT_TRUE(button && spinner);

    button->click();
    // Checked straight after the click, with no events run in between: the spinner must start at
    // once and not when the reply comes.
    EXPECT_FALSE(spinner->isHidden());
    button->click(); // a second tap while it is fetched does nothing
    // An empty busy set means the action has ended, whether it succeeded or failed. The failure
    // text is in place by then.
    ASSERT_TRUE(waitUntil([&] { return view.act().busy().isEmpty(); }));
    EXPECT_TRUE(spinner->isHidden());
    // The service saw one request, which proves that the second click was dropped rather than
    // queued.
    EXPECT_EQ(standin().count(filePath), 1);
    for (QScrollArea *tab : {plan, notes}) {
        auto *failure = tab->findChild<QLabel *>(u"project.app.write.failure"_s);
        ASSERT_TRUE(failure);
        // One of the two tabs is not in front, and isVisible() would be false for its label.
        // isHidden() looks at the label's own state, so it works for both.
        EXPECT_FALSE(failure->isHidden()) << tab->objectName().toStdString();
        // The text is the "detail" value from the body of the 500 answer, shown as it came.
        EXPECT_EQ(failure->text(), u"The file is resting"_s);
    }
}

TEST_F(ProjectAppPageTest, TheScoreAndTheFinishButtonOpenTheSameSheet)
{
    standin().answer(appPath, 200, twoPageApp());
    ProjectAppView view(projectId, 0);
    view.resize(640, 800);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.app().has_value(); }));
    auto *plan = view.findChild<QScrollArea *>(u"project.app.page.plan"_s);
    auto *page = plan->findChild<ProjectAppPage *>();
    ASSERT_TRUE(page);
    FinishButton *own = finishButton(*page);
    ASSERT_TRUE(own);
    own->click();
    ASSERT_TRUE(view.sheet());
    // The sheet's id is "f" followed by the slug of the page, so the page "plan" gives "fplan".
    EXPECT_EQ(view.sheet()->id(), u"fplan"_s);
    // Cleared so that the next button has to open the sheet itself; otherwise the check below
    // would pass on the sheet left by this one.
    view.setSheet(std::nullopt);
    // Goes over the remaining finish buttons of the page, which finishButton() leaves out.
    for (FinishButton *button : page->findChildren<FinishButton *>()) {
        if (button == own)
            continue;
        button->click(); // the one closing the score card
        ASSERT_TRUE(view.sheet());
        EXPECT_EQ(view.sheet()->id(), u"fplan"_s);
        view.setSheet(std::nullopt);
    }
}

// ---- screenshots (for looking, not asserting)

QByteArray shotApp(bool hebrew, bool saved)
{
    const QString body = hebrew
        ? u"## אימון בוקר\n\n- [ ] **סקוואט** — 3 סטים של 12\n- [ ] **פלאנק** — דקה\n"
          u"- [ ] **לאנג'ים** — 10 לכל רגל\n- [ ] **מתיחות**\n\nשתו מים בין הסטים."_s
        : u"## Morning session\n\n- [ ] **Squats** — 3 sets of 12\n- [ ] **Plank** — one minute\n"
          u"- [ ] **Lunges** — 10 each leg\n- [ ] **Stretch**\n\nDrink water between sets."_s;
    // The four keys stand for the four task lines of the body. Midday has two of them done and the
    // saved day three; just the first has a target, 12 in 3 rounds, as its line in the text says.
    QJsonObject checklist {{u"day"_s, u"2026-03-07"_s},
        {u"keys"_s, QJsonArray {u"sq"_s, u"pl"_s, u"lu"_s, u"st"_s}},
        {u"done"_s, saved ? QJsonArray {u"sq"_s, u"pl"_s, u"lu"_s} : QJsonArray {u"sq"_s, u"pl"_s}},
        {u"amounts"_s, hebrew ? QJsonArray {u"חזרות"_s, u"סטים"_s} : QJsonArray {u"reps"_s, u"sets"_s}},
        {u"targets"_s, QJsonObject {{u"sq"_s, QJsonObject {{u"amount"_s, 12}, {u"rounds"_s, 3}}}}},
        {u"history"_s,
            QJsonArray {QJsonObject {{u"day"_s, u"2026-03-05"_s}, {u"done"_s, 4}, {u"total"_s, 4}},
                QJsonObject {{u"day"_s, u"2026-03-06"_s}, {u"done"_s, 2}, {u"total"_s, 4}}}}};
    if (saved) {
        // The saved result agrees with the ticks: 3 of 4 done gives a score of 75. Its time,
        // 1772900000, falls on 7 March at 16:13 UTC, the same day as the checklist.
        checklist.insert(u"finished"_s,
            QJsonObject {{u"day"_s, u"2026-03-07"_s}, {u"done"_s, 3}, {u"total"_s, 4}, {u"score"_s, 75},
                {u"minutes"_s, 35}, {u"note"_s, u"Felt strong"_s}, {u"finished_at"_s, 1772900000}});
        checklist.insert(u"stats"_s,
            QJsonObject {{u"count"_s, 9}, {u"week"_s, 4}, {u"streak"_s, 3}, {u"avg_score"_s, 81},
                {u"best_score"_s, 100}, {u"minutes"_s, 310}});
    }
    const QJsonObject page {{u"slug"_s, u"plan"_s},
        {u"title"_s, hebrew ? u"תוכנית אימונים"_s : u"Training plan"_s},
        {u"subtitle"_s, hebrew ? u"ארבעה תרגילים ביום"_s : u"Four exercises a day"_s},
        {u"icon"_s, u"🏋️"_s}, {u"updated_at"_s, 1772841600}, {u"body_md"_s, body},
        {u"checklist"_s, checklist},
        {u"file"_s,
            QJsonObject {{u"id"_s, 5}, {u"name"_s, hebrew ? u"תוכנית.pdf"_s : u"plan.pdf"_s},
                {u"content_type"_s, u"application/pdf"_s}, {u"size"_s, 48213}}}};
    return QJsonDocument(
        QJsonObject {{u"app"_s,
            QJsonObject {{u"title"_s, hebrew ? u"כושר"_s : u"Fitness"_s}, {u"pages"_s, QJsonArray {page}}}}})
        .toJson(QJsonDocument::Compact);
}

class ProjectAppPageShots : public ProjectAppPageTest, public testing::WithParamInterface<ShotCase>
{
};

// Takes three pictures for a look: the page at midday, the same page finished with a failed file
// fetch, and a health page built by hand.
TEST_P(ProjectAppPageShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"project-app-page"_s, dataFolder() + u"/shots"_s);
    const bool hebrew = GetParam().language == L::Language::He;
    for (const bool saved : {false, true}) {
        standin().clearScripts();
        standin().answer(appPath, 200, shotApp(hebrew, saved));
        // The second pass opens the same project with a different answer. Without clearing the
        // cache, the screen could be filled with the record of the first pass and the wait below
        // would end too early.
        ProjectCache::clear();
        ProjectAppView view(projectId, 0);
        view.resize(640, 1400);
        view.show();
        ASSERT_TRUE(waitUntil([&] { return view.app().has_value(); }));
        if (saved) {
            // A refused file brings the failure line into the saved picture. The wait is for the
            // failure text itself, so the picture is not taken while the fetch is still running.
            standin().answer(u"webapi/projects/12/files/5"_s, 500, R"({"detail":"The file is resting"})");
            view.findChild<QAbstractButton *>(u"project.app.file"_s)->click();
            ASSERT_TRUE(waitUntil([&] { return !view.act().failure().isEmpty(); }));
        }
        shots.save(view, saved ? u"saved"_s : u"midday"_s);
    }
    ProjectApp::Page record
        = pageOf(hebrew ? u"בריאות"_s : u"Health"_s, hebrew ? u"צעדים ושינה"_s : u"Steps and sleep"_s);
    // Default values fill the panel with its sections without needing any health data from the
    // service. Week, month, activity and workouts are set so that the picture shows more than an
    // empty panel.
    record.health = HealthView();
    record.health->week = HealthView::Window();
    record.health->month = HealthView::Window();
    record.health->by_activity = {HealthView::Activity()};
    record.health->workouts = {HealthView::Workout(), HealthView::Workout(), HealthView::Workout()};
    ProjectAppPage &page = build(record);
    // build() gives the page 600 by 900, which is more height than this short page needs.
    page.resize(640, 480);
    shots.save(page, u"health"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ProjectAppPageShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace project_app_page_test_file
