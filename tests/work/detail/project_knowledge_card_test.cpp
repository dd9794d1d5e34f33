#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "net/act.h"
#include "net/api.h"
#include "app/session.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "core/defaults.h"
#include "kit/page_stack.h"
#include "work/detail/project_detail.h"
#include "standin/work/work_project_knowledge.h"
#include "standin/work/work_projects.h"
#include "work/detail/project_knowledge_card.h"
#include "work/records/project_records.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"
#include "work/draws_in.h"

using namespace Qt::StringLiterals;

namespace project_knowledge_card_test_file {

namespace {

// The demo's project 12: owned by "demo", shared with "member", two entries (71 by the owner,
// 72 by the member).
constexpr qint64 roof = 12;
const QString roofPage = u"webapi/projects/12"_s;
const QString roofKnowledge = u"webapi/projects/12/knowledge"_s;

// Runs with the interface in `language`, and back in English afterwards.
struct Speaking
{
    // Sets the direction together with the language because TestPage::make() copies the
    // application's direction into its window. A card made before this object keeps the earlier
    // direction.
    explicit Speaking(L::Language language)
    {
        L::setCurrent(language);
        QGuiApplication::setLayoutDirection(language == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    }
    // Goes back to English and left to right, whatever was set before, so two of these must not be
    // nested: the inner one would leave the rest of the outer scope in English.
    ~Speaking()
    {
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

// Text that does not parse gives an empty object here, not an error, so a slip in a test's JSON
// shows up as a project without its fields.
ProjectRow projectOf(const QByteArray &json)
{
    return ProjectRow::decode(Json(QJsonDocument::fromJson(json).object()));
}

// Project 12 with a team and these entries (a JSON list).
ProjectRow projectWith(const QByteArray &knowledge, const QByteArray &team = R"({"role":"owner"})")
{
    // Both arguments are pasted in as raw JSON, so the team may be the word null as well as an
    // object. The default is an owner's team, which keeps the card visible for tests that are not
    // about the team.
    return projectOf(
        R"({"id":12,"title":"Roof repair","team":)" + team + R"(,"knowledge":)" + knowledge + "}");
}

// The three entries differ on purpose: 5 has details and may be deleted, 6 has an empty body and
// may not, and 7 leaves out its author, date and can_delete and has a kind that differs from a
// known one only by its capital.
const QByteArray threeEntries = R"([
    {"id":5,"kind":"decision","title":"Go with North Roofs","body":"Cheapest with a ten-year warranty.",
     "author":{"id":"u-demo","name":"Dana Mizrahi"},"created_at":1697500800,"can_delete":true},
    {"id":6,"kind":"bug","title":"The gutter leaks at the corner","body":"",
     "author":{"id":"u-member","name":"Ilya Sokolov"},"created_at":1697414400,"can_delete":false},
    {"id":7,"kind":"Decision","title":"Capital kinds are notes","body":"Kinds are exact."}])";

// Ends without ever suspending, so the card's reload is over as soon as it is called. The count is
// held by a shared pointer, which the coroutine copies into its frame.
QCoro::Task<> countReload(std::shared_ptr<int> count)
{
    ++*count;
    co_return;
}

// The two numbers differ only while a read is on its way: started 2 with finished 1 means the
// second read has been asked for but has not come back.
struct Reloads
{
    int started = 0;
    int finished = 0;
};

// The page's reload: the project read again from the stand-in and handed to the card.
QCoro::Task<> reloadFromService(
    QString path, std::shared_ptr<QPointer<ProjectKnowledgeCard>> card, std::shared_ptr<Reloads> reloads)
{
    // Counted before the first suspension, so a test can catch the moment between the write's
    // answer and the end of the reload.
    ++reloads->started;
    const API::Typed<ProjectResponse> reply = co_await API::page<ProjectResponse>(path);
    ++reloads->finished;
    // The card may have been destroyed while the read was awaited, which the QPointer shows as
    // null. A reply without a project leaves the card with the list it had.
    if (*card && reply.value && reply.value->project)
        (*card)->setProject(*reply.value->project);
}

// What the page gives the card: a window, a reload (counting, or from the stand-in), an id.
struct TestPage
{
    // Owns the card and its layout through Qt's parent and child ties, so nothing here deletes the
    // card by hand.
    QWidget window;
    Act pageAct;
    std::shared_ptr<int> counted = std::make_shared<int>(0);
    std::shared_ptr<Reloads> reloads = std::make_shared<Reloads>();
    // A shared box around the pointer, because the reload has to be part of the context before the
    // card exists. The reload captures the box while it is empty, and make() fills it once the
    // card is constructed.
    std::shared_ptr<QPointer<ProjectKnowledgeCard>> card = std::make_shared<QPointer<ProjectKnowledgeCard>>();

    // To be called once for a page: a second call would try to give the window another layout,
    // which Qt refuses. The card comes back without a project, so the test still has to call
    // setProject() or run a reload.
    ProjectKnowledgeCard &make(bool fromService, qint64 id = roof)
    {
        ProjectPageContext context;
        context.id = id;
        context.act = &pageAct;
        context.page = &window;
        // The reload from the service takes copies of the path and the shared pointers, so it does
        // not depend on this function's locals or on the TestPage staying where it is.
        if (fromService)
            context.reload = [path = u"webapi/projects/"_s + QString::number(id), card = card,
                                 reloads = reloads] { return reloadFromService(path, card, reloads); };
        else
            context.reload = [count = counted] { return countReload(count); };
        *card = new ProjectKnowledgeCard(context, &window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(*card);
        // Takes up the spare height below the card, so the card is not stretched to fill the tall
        // window and heights measured in it follow its content.
        layout->addStretch(1);
        // Sets the direction on the window itself, fixed at this moment: a later change of the
        // application's direction does not reach a page already made.
        window.setLayoutDirection(QGuiApplication::layoutDirection());
        window.resize(480, 1100);
        return **card;
    }
};

// The entries' rows are placed once the page has laid them out, a moment after a refill: a part
// not there yet is waited for.
template <typename T = QWidget> T *part(QWidget &card, const QString &name)
{
    // The outcome of the wait is not used: the search after it returns null if the part never
    // came. Asking for a part that is not there therefore costs the whole wait.
    waitUntil([&] { return card.findChild<T *>(name) != nullptr; });
    return card.findChild<T *>(name);
}

bool shownIn(QWidget &card, const QString &name)
{
    // False covers both a missing part and a hidden one. Visibility is asked relative to the card,
    // so the answer does not depend on whether the window itself is on the screen.
    QWidget *widget = part(card, name);
    return widget && widget->isVisibleTo(&card);
}

QAbstractButton *button(QWidget &card, const QString &name)
{
    return part<QAbstractButton>(card, name);
}

// A part of the row of entry `id` ("kind", "title", "body", "byline", "delete", "toggle").
template <typename T = QWidget> T *inEntry(QWidget &card, qint64 id, const QString &what)
{
    // Only the row's name carries the id, while the names of the parts inside repeat from row to
    // row. The search therefore starts at the row; searching the whole card would give the first
    // entry's part. The wait applies to the row alone, and its parts are looked up once.
    QWidget *row = part(card, u"project.knowledge.entry."_s + QString::number(id));
    return row ? row->findChild<T *>(u"project.knowledge.entry."_s + what) : nullptr;
}

bool shownInEntry(QWidget &card, qint64 id, const QString &what)
{
    QWidget *widget = inEntry(card, id, what);
    return widget && widget->isVisibleTo(&card);
}

// A missing pill and a pill with no text both give an empty string, so a comparison with a real
// label fails for either.
QString pillText(QWidget &card, qint64 id)
{
    auto *pill = inEntry<Pill>(card, id, u"kind"_s);
    return pill ? pill->text() : QString();
}

// Empty when the label is hidden, even if it still holds an old text, because what counts is what
// the user can see.
QString failureShown(QWidget &card)
{
    auto *label = part<QLabel>(card, u"project.knowledge.failure"_s);
    return label && label->isVisibleTo(&card) ? label->text() : QString();
}

void openForm(QWidget &card)
{
    button(card, u"project.knowledge.add"_s)->click();
}

// Replaces whatever the fields held. The line edit then emits textChanged but not textEdited, as
// with any text set from code, so the card's checks have to hang on the former for the save button
// to follow.
void type(QWidget &card, const QString &title, const QString &details)
{
    part<QLineEdit>(card, u"project.knowledge.title"_s)->setText(title);
    part<QTextEdit>(card, u"project.knowledge.details"_s)->setPlainText(details);
}

QString typedTitle(QWidget &card)
{
    return part<QLineEdit>(card, u"project.knowledge.title"_s)->text();
}

QString typedDetails(QWidget &card)
{
    return part<QTextEdit>(card, u"project.knowledge.details"_s)->toPlainText();
}

// Triggers the menu's action directly, found by the kind's wire name and not its translated label.
// The menu never opens, and the same call works in any interface language.
void chooseKind(QWidget &card, const QString &kind)
{
    part<QAction>(card, u"project.knowledge.kind."_s + kind)->trigger();
}

// The body of the latest request to that path; a body that is not a JSON object reads as an empty
// one.
QJsonObject sentBody(Standin &standin, const QString &path)
{
    return QJsonDocument::fromJson(standin.last(path).body).object();
}

// Letters with marks, both directions, digits and emoji with joiners and modifiers: 10
// user-perceived characters.
const QString mixedTen = u"שָׁלוֹם ab 👩‍👩‍👧👍🏽"_s;

// Starts each test left to right, so a direction left behind by an earlier test cannot change
// where things stand. The direction is set after the base class has done its own setup.
class KnowledgeCardTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

// ---- the byline

struct BylineCase
{
    // Besides being readable, the name becomes part of the test's name, so it must be unique
    // within its table and hold only letters, digits and underscores, as GoogleTest demands.
    const char *name;
    QByteArray entry;
    const char *locale;
    QByteArray zone;
    // The plain text without direction marks, since the static byline() is asked directly and not
    // the label that wraps its result.
    QString byline;
};
class KnowledgeBylines : public testing::TestWithParam<BylineCase>
{
};

// Calls the static function with a locale and a zone of its own, so no card or window is needed
// and the machine's settings do not matter. With no name or no usable date the separator goes too:
// a row with only a name expects "Dana", and one with neither expects an empty string.
TEST_P(KnowledgeBylines, NameAndTheDeviceDayInItsOwnStyle)
{
    const BylineCase &row = GetParam();
    const ProjectKnowledge entry
        = ProjectKnowledge::decode(Json(QJsonDocument::fromJson(row.entry).object()));
    // The interface language has no say: the device's locale writes the day.
    L::setCurrent(L::Language::He);
    // The zone moves the day: midnight UTC on the 17th is 14:00 on the 16th in Honolulu. A
    // fraction is cut down and not rounded up: 1697500799.5 is half a second before midnight and
    // must still give the 16th.
    EXPECT_EQ(
        ProjectKnowledgeCard::byline(entry, QLocale(QString::fromLatin1(row.locale)), QTimeZone(row.zone)),
        row.byline);
    L::setCurrent(L::Language::En);
}

// 1697500800 is 17 October 2023, 00:00 UTC.
INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeBylines,
    testing::Values(
        BylineCase {"americanEnglish", R"({"id":1,"author":{"name":"Dana"},"created_at":1697500800})",
            "en_US", "UTC", u"Dana \u00B7 Oct 17, 2023"_s},
        BylineCase {"britishEnglish", R"({"id":1,"author":{"name":"Dana"},"created_at":1697500800})", "en_GB",
            "UTC", u"Dana \u00B7 17 Oct 2023"_s},
        BylineCase {"russian", R"({"id":1,"author":{"name":"Илья"},"created_at":1697500800})", "ru_RU", "UTC",
            u"Илья \u00B7 17 окт. 2023 г."_s},
        BylineCase {"hebrew", R"({"id":1,"author":{"name":"דנה"},"created_at":1697500800})", "he_IL", "UTC",
            u"דנה \u00B7 17 באוק׳ 2023"_s},
        BylineCase {"german", R"({"id":1,"author":{"name":"Dana"},"created_at":1697500800})", "de_DE", "UTC",
            u"Dana \u00B7 17. Okt. 2023"_s},
        BylineCase {"japanese", R"({"id":1,"author":{"name":"Dana"},"created_at":1697500800})", "ja_JP",
            "UTC", u"Dana \u00B7 2023年10月17日"_s},
        // The device's time zone decides the day: ten hours west it is still the 16th.
        BylineCase {"zoneWest", R"({"id":1,"author":{"name":"Dana"},"created_at":1697500800})", "en_GB",
            "Pacific/Honolulu", u"Dana \u00B7 16 Oct 2023"_s},
        BylineCase {"fraction", R"({"id":1,"author":{"name":"Dana"},"created_at":1697500799.5})", "en_GB",
            "UTC", u"Dana \u00B7 16 Oct 2023"_s},
        BylineCase {"noAuthorNoDate", R"({"id":1,"created_at":0})", "en_GB", "UTC", QString()},
        BylineCase {"noAuthor", R"({"id":1,"created_at":1697500800})", "en_GB", "UTC", u"17 Oct 2023"_s},
        BylineCase {"emptyName", R"({"id":1,"author":{"name":""},"created_at":1697500800})", "en_GB", "UTC",
            u"17 Oct 2023"_s},
        BylineCase {"noDate", R"({"id":1,"author":{"name":"Dana"}})", "en_GB", "UTC", u"Dana"_s},
        BylineCase {"negativeDate", R"({"id":1,"author":{"name":"Dana"},"created_at":-5})", "en_GB", "UTC",
            u"Dana"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- what may be saved

struct LimitCase
{
    const char *name;
    QString title;
    QString details;
    bool savable;
};
class KnowledgeLimits : public KnowledgeCardTest, public testing::WithParamInterface<LimitCase>
{
};

// The same rule is asked at three levels: the static savable(), the state of the save button, and
// add() called past the button. All three must agree, so a change to the limit in one place alone
// fails here.
TEST_P(KnowledgeLimits, SaveFollowsTheTitleAndDetailsCountedInGraphemes)
{
    const LimitCase &row = GetParam();
    EXPECT_EQ(ProjectKnowledgeCard::savable(row.title, row.details), row.savable);

    TestPage page;
    ProjectKnowledgeCard &card = page.make(false);
    // An empty list is enough, but the project needs its team: without one the card stays hidden.
    card.setProject(projectWith("[]"));
    page.window.show();
    openForm(card);
    type(card, row.title, row.details);
    // Read straight after typing with no wait, so the button has to follow the text at once.
    EXPECT_EQ(button(card, u"project.knowledge.save"_s)->isEnabled(), row.savable);

    // A press that reaches the card some other way sends nothing it could not.
    standin().answer(roofKnowledge, 200, R"({"ok":true})");
    card.add();
    // For a title that may not be saved nothing was started, so this returns at once and the count
    // below stays 0.
    waitUntil([&] { return card.act().busy().isEmpty(); });
    EXPECT_EQ(standin().count(roofKnowledge), row.savable ? 1 : 0);
}

// The limits are 160 and 8000 user-perceived characters, not UTF-16 units. mixedTen is 4 Hebrew
// letters with their marks, 2 Latin letters, 2 spaces and 2 emoji, so 16 copies make exactly 160
// and one more letter is refused. "abcd" with CR LF is 6 units but 5 characters, so 1600 copies
// fill 9600 units and still count as 8000.
INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeLimits,
    testing::Values(LimitCase {"plain", u"Use metric units"_s, QString(), true},
        LimitCase {"emptyTitle", QString(), u"Details only"_s, false},
        LimitCase {"spacesOnly", u"    "_s, QString(), false},
        LimitCase {"tabsAndSpaces", u"\t \t"_s, QString(), false},
        // The trim before sending would leave nothing of these.
        LimitCase {"noBreakSpacesOnly", u"\u00A0\u00A0"_s, QString(), false},
        LimitCase {"lineBreakOnly", u"\n"_s, QString(), false},
        LimitCase {"title160", u"a"_s.repeated(160), QString(), true},
        LimitCase {"title161", u"a"_s.repeated(161), QString(), false},
        // Counted untrimmed: 158 letters and two spaces are 160, one more space is too many.
        LimitCase {"title160WithSpaces", u" "_s + u"a"_s.repeated(158) + u" "_s, QString(), true},
        LimitCase {"title161WithSpaces", u"  "_s + u"a"_s.repeated(158) + u" "_s, QString(), false},
        LimitCase {"title160Mixed", mixedTen.repeated(16), QString(), true},
        LimitCase {"title161Mixed", mixedTen.repeated(16) + u"é"_s, QString(), false},
        LimitCase {"details8000", u"Title"_s, u"x"_s.repeated(8000), true},
        LimitCase {"details8001", u"Title"_s, u"x"_s.repeated(8001), false},
        LimitCase {"details8000Mixed", u"Title"_s, mixedTen.repeated(800), true},
        LimitCase {"details8001Mixed", u"Title"_s, mixedTen.repeated(800) + u"👍🏽"_s, false},
        // A line break is one character, CR LF too.
        LimitCase {"details8000Lines", u"Title"_s, u"abcd\r\n"_s.repeated(1600), true}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the entries

struct KindCase
{
    const char *name;
    QString kind;
    QString english;
    QString hebrew;
    bool pink;
};
class KnowledgeKinds : public KnowledgeCardTest, public testing::WithParamInterface<KindCase>
{
};

// Checks the label in both languages and the colour in one. The Hebrew half uses a second card
// made after the switch, so it tests a card built in that language and not one translated while
// shown.
TEST_P(KnowledgeKinds, LabelAndToneOfThePill)
{
    const KindCase &row = GetParam();
    const QByteArray entry = R"([{"id":9,"kind":")" + row.kind.toUtf8() + R"(","title":"An entry"}])";
    TestPage page;
    ProjectKnowledgeCard &card = page.make(false);
    card.setProject(projectWith(entry));
    page.window.show();
    EXPECT_EQ(pillText(card, 9), row.english);
    auto *pill = inEntry<Pill>(card, 9, u"kind"_s);
    ASSERT_TRUE(pill);
    // Asks for both colours, so a pill drawn in both or in neither fails as surely as one in the
    // wrong colour.
    EXPECT_EQ(drawsIn(*pill, Ink::pink()), row.pink);
    EXPECT_EQ(drawsIn(*pill, Skins::current().accent2), !row.pink);

    const Speaking hebrew(L::Language::He);
    TestPage other;
    ProjectKnowledgeCard &inHebrew = other.make(false);
    inHebrew.setProject(projectWith(entry));
    other.window.show();
    EXPECT_EQ(pillText(inHebrew, 9), row.hebrew);
}

INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeKinds,
    testing::Values(KindCase {"decision", u"decision"_s, u"Decision"_s, u"החלטה"_s, false},
        KindCase {"convention", u"convention"_s, u"Convention"_s, u"מוסכמה"_s, false},
        KindCase {"architecture", u"architecture"_s, u"Architecture"_s, u"ארכיטקטורה"_s, false},
        KindCase {"limitation", u"limitation"_s, u"Limitation"_s, u"מגבלה"_s, false},
        KindCase {"bug", u"bug"_s, u"Bug"_s, u"באג"_s, true},
        KindCase {"note", u"note"_s, u"Note"_s, u"הערה"_s, false},
        // Kinds the card does not know are notes, never a blank pill; only "bug" itself is pink.
        KindCase {"capitalBug", u"Bug"_s, u"Note"_s, u"הערה"_s, false},
        KindCase {"unknown", u"sideways"_s, u"Note"_s, u"הערה"_s, false},
        KindCase {"empty", QString(), u"Note"_s, u"הערה"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

struct PresenceCase
{
    const char *name;
    QByteArray team;
    // An empty object still counts as a team; only null hides the card.
    bool shown;
};
class KnowledgePresence : public KnowledgeCardTest, public testing::WithParamInterface<PresenceCase>
{
};

// Visibility is asked relative to the window, because here it is the card itself that may be
// hidden, not a part of it.
TEST_P(KnowledgePresence, OnlyWhileTheProjectHasATeam)
{
    TestPage page;
    ProjectKnowledgeCard &card = page.make(false);
    card.setProject(projectWith(threeEntries, GetParam().team));
    page.window.show();
    EXPECT_EQ(card.isVisibleTo(&page.window), GetParam().shown);
    // The test on the whole project page finds the card by this name.
    EXPECT_EQ(card.objectName(), u"knowledge"_s);
}

INSTANTIATE_TEST_SUITE_P(Rows, KnowledgePresence,
    testing::Values(PresenceCase {"noTeam", "null", false}, PresenceCase {"emptyTeam", "{}", true},
        PresenceCase {"owner", R"({"role":"owner"})", true},
        PresenceCase {"member", R"({"role":"member"})", true}),
    [](const auto &row) { return std::string(row.param.name); });

// The second setProject() goes to the same card, so the test also covers leaving the empty state:
// the count is rewritten, the hint hides and rows appear.
TEST_F(KnowledgeCardTest, AnEmptyListSaysSoAndCountsZero)
{
    TestPage page;
    ProjectKnowledgeCard &card = page.make(false);
    card.setProject(projectWith("[]"));
    page.window.show();
    EXPECT_EQ(part<QLabel>(card, u"project.knowledge.count"_s)->text(), u"0"_s);
    EXPECT_TRUE(shownIn(card, u"project.knowledge.empty"_s));
    EXPECT_EQ(part<QLabel>(card, u"project.knowledge.empty"_s)->text(),
        u"Nothing here yet. Add a decision, or ask the AI in chat to save something for the team."_s);

    card.setProject(projectWith(threeEntries));
    EXPECT_EQ(part<QLabel>(card, u"project.knowledge.count"_s)->text(), u"3"_s);
    EXPECT_FALSE(shownIn(card, u"project.knowledge.empty"_s));
    EXPECT_TRUE(shownInEntry(card, 7, u"title"_s));
}

// Entry 7 says nothing about can_delete, so it also checks that a missing permission counts as a
// refusal.
TEST_F(KnowledgeCardTest, EntriesShowInTheOrderGivenWithDeleteOnlyWhereAllowed)
{
    TestPage page;
    ProjectKnowledgeCard &card = page.make(false);
    card.setProject(projectWith(threeEntries));
    page.window.show();
    QList<int> tops;
    for (const qint64 id : {5, 6, 7}) {
        auto *title = inEntry<DirectedText>(card, id, u"title"_s);
        ASSERT_TRUE(title) << id;
        // Each title sits in a row of its own, so its own y says nothing about the order. Mapping
        // to the card gives the three positions a common origin.
        tops.append(title->mapTo(&card, QPoint()).y());
    }
    EXPECT_LT(tops[0], tops[1]);
    EXPECT_LT(tops[1], tops[2]);
    EXPECT_EQ(inEntry<DirectedText>(card, 6, u"title"_s)->raw(), u"The gutter leaks at the corner"_s);
    EXPECT_TRUE(shownInEntry(card, 5, u"delete"_s));
    EXPECT_FALSE(shownInEntry(card, 6, u"delete"_s));
    EXPECT_FALSE(shownInEntry(card, 7, u"delete"_s));
    // Shown with the marks that keep a name and a day of either direction whole.
    QString shown = inEntry<QLabel>(card, 5, u"byline"_s)->text();
    // A left-to-right mark followed by the start of a left-to-right isolate. The first fixes the
    // line's direction in an English interface, the second keeps the text inside from mixing with
    // its surroundings.
    EXPECT_EQ(shown.first(2), u"\u200E\u2066"_s);
    shown.remove(QRegularExpression(u"[\u200E\u200F\u2066-\u2069]"_s));
    // Both sides use the default locale and time zone, so the comparison holds on any machine,
    // whatever day format it has.
    EXPECT_EQ(shown, ProjectKnowledgeCard::byline(projectWith(threeEntries).knowledge[0]));
    EXPECT_EQ(inEntry<QLabel>(card, 7, u"byline"_s)->text(), QString());
}

// A pressable title was held to one line's height, cutting off the rest of a title that wraps.
TEST_F(KnowledgeCardTest, ATitleThatWrapsGetsTheHeightOfAllItsLines)
{
    TestPage page;
    ProjectKnowledgeCard &card = page.make(false);
    card.setProject(
        projectWith(R"([{"id":2,"kind":"bug","title":"The gutter leaks at the north-east corner when
        it rains hard, and again at the back where the downpipe meets the wall","author":{"name":"Ilya"}}])"));
    // Narrower than the window make() gives, so that the title has to wrap.
    page.window.resize(360, 900);
    page.window.show();
    auto *title = inEntry(card, 2, u"title"_s);
    ASSERT_TRUE(title);
    // Guards the test itself: if the title took two lines or fewer at this width, the checks below
    // could pass without proving anything.
    ASSERT_GT(title->heightForWidth(title->width()), QFontMetrics(title->font()).height() * 2);
    EXPECT_GE(title->height(), title->heightForWidth(title->width()));
    // The byline starts below the title's last line.
    EXPECT_GE(inEntry(card, 2, u"byline"_s)->mapTo(&card, QPoint()).y(),
        title->mapTo(&card, QPoint(0, title->height())).y());
}

// The open state belongs to the entry's id and not to its place in the list. Entry 5 is first when
// it is opened and second after the refill, where entry 8 has taken its old place and must come up
// closed.
TEST_F(KnowledgeCardTest, PressingAnEntryOpensAndClosesItsDetailsAndTheOpenOnesSurviveARefill)
{
    TestPage page;
    ProjectKnowledgeCard &card = page.make(false);
    card.setProject(projectWith(threeEntries));
    page.window.show();
    EXPECT_FALSE(shownInEntry(card, 5, u"body"_s));

    // The closed height once the rows are measured at the column's own width: a first placing at
    // another width (an earlier test's fonts and styles may set one) stands taller than the rows.
    auto *entries = part<QWidget>(card, u"project.knowledge.entries"_s);
    ASSERT_TRUE(waitUntil([&] { return entries->height() == entries->sizeHint().height(); }));
    // Taken before the press and compared with a later height, since the rows are laid out a
    // moment after the body becomes visible.
    const int before = entries->height();
    inEntry<QAbstractButton>(card, 5, u"toggle"_s)->click();
    ASSERT_TRUE(shownInEntry(card, 5, u"body"_s));
    EXPECT_EQ(inEntry<QLabel>(card, 5, u"body"_s)->text(), u"Cheapest with a ten-year warranty."_s);
    EXPECT_TRUE(
        waitUntil([&] { return part<QWidget>(card, u"project.knowledge.entries"_s)->height() > before; }));

    // An entry without details has nothing to open.
    inEntry<QAbstractButton>(card, 6, u"toggle"_s)->click();
    EXPECT_FALSE(shownInEntry(card, 6, u"body"_s));

    // A reload hands a new list: entry 5 stays open, wherever it now stands.
    card.setProject(projectWith(R"([{"id":8,"kind":"note","title":"New first","body":"x"},
        {"id":5,"kind":"decision","title":"Go with North Roofs","body":"Now with a longer reason."}])"));
    // The refill also changes the body, so a row kept as it was would show the old text and fail
    // on the next check.
    ASSERT_TRUE(shownInEntry(card, 5, u"body"_s));
    EXPECT_EQ(inEntry<QLabel>(card, 5, u"body"_s)->text(), u"Now with a longer reason."_s);
    EXPECT_FALSE(shownInEntry(card, 8, u"body"_s));

    // The button is looked up anew: a pointer taken before the refill might belong to a row that
    // no longer exists.
    inEntry<QAbstractButton>(card, 5, u"toggle"_s)->click();
    EXPECT_FALSE(shownInEntry(card, 5, u"body"_s));
}

TEST_F(KnowledgeCardTest, DetailsOf8000MixedDirectionGraphemesShowWholeInTheirOwnDirection)
{
    const QString hebrewFirst = mixedTen.repeated(800);
    // Also 10 characters a copy: four Latin letters, two Hebrew ones, two spaces, one emoji with
    // its skin tone and a full stop. It begins with a Latin letter where the other text begins
    // with a Hebrew one, and that difference decides the direction expected below.
    const QString englishFirst = u"Roof גג 👍🏽."_s.repeated(800);
    // Checks the test's own data first, so a change in how characters are counted shows here and
    // not as a puzzling failure in the card.
    ASSERT_EQ(Graphemes::count(hebrewFirst), 8000);
    ASSERT_EQ(Graphemes::count(englishFirst), 8000);
    QJsonArray entries;
    entries.append(
        QJsonObject {{u"id"_s, 1}, {u"kind"_s, u"note"_s}, {u"title"_s, u"He"_s}, {u"body"_s, hebrewFirst}});
    entries.append(
        QJsonObject {{u"id"_s, 2}, {u"kind"_s, u"note"_s}, {u"title"_s, u"En"_s}, {u"body"_s, englishFirst}});
    TestPage page;
    ProjectKnowledgeCard &card = page.make(false);
    card.setProject(projectWith(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
    page.window.show();
    inEntry<QAbstractButton>(card, 1, u"toggle"_s)->click();
    auto *body = inEntry<QLabel>(card, 1, u"body"_s);
    ASSERT_TRUE(body && body->isVisibleTo(&card));
    EXPECT_EQ(body->text(), hebrewFirst);
    // The interface is English, so right to left can only have come from the text.
    EXPECT_EQ(body->layoutDirection(), Qt::RightToLeft);
    // The row is as tall as all the lines of the details at its width.
    ASSERT_TRUE(waitUntil([&] { return body->height() >= body->heightForWidth(body->width()); }));

    inEntry<QAbstractButton>(card, 1, u"toggle"_s)->click();
    inEntry<QAbstractButton>(card, 2, u"toggle"_s)->click();
    body = inEntry<QLabel>(card, 2, u"body"_s);
    ASSERT_TRUE(body && body->isVisibleTo(&card));
    EXPECT_EQ(body->layoutDirection(), Qt::LeftToRight);
}

// ---- the form

TEST_F(KnowledgeCardTest, CancelClosesTheFormAndKeepsWhatWasTypedAndTheKind)
{
    TestPage page;
    ProjectKnowledgeCard &card = page.make(false);
    card.setProject(projectWith(threeEntries));
    page.window.show();
    EXPECT_TRUE(shownIn(card, u"project.knowledge.add"_s));
    EXPECT_FALSE(shownIn(card, u"project.knowledge.form"_s));

    openForm(card);
    EXPECT_FALSE(shownIn(card, u"project.knowledge.add"_s));
    EXPECT_TRUE(shownIn(card, u"project.knowledge.form"_s));
    // The kind a fresh form starts with, read before anything is chosen.
    EXPECT_EQ(part<QToolButton>(card, u"project.knowledge.kind"_s)->text(), u"Decision"_s);
    chooseKind(card, u"limitation"_s);
    type(card, u"No work on weekends"_s, u"The street's rule."_s);
    button(card, u"project.knowledge.cancel"_s)->click();
    EXPECT_FALSE(shownIn(card, u"project.knowledge.form"_s));
    EXPECT_TRUE(shownIn(card, u"project.knowledge.add"_s));

    openForm(card);
    EXPECT_EQ(typedTitle(card), u"No work on weekends"_s);
    EXPECT_EQ(typedDetails(card), u"The street's rule."_s);
    EXPECT_EQ(part<QToolButton>(card, u"project.knowledge.kind"_s)->text(), u"Limitation"_s);
    // Opening, filling, closing and reopening the form must not reach the service.
    EXPECT_EQ(standin().count(roofKnowledge), 0);
}

// A refill with entries of kinds the card does not know takes nothing from the open form.
TEST_F(KnowledgeCardTest, ARefillWithUnknownKindsKeepsTheFormAndWhatWasTyped)
{
    TestPage page;
    ProjectKnowledgeCard &card = page.make(false);
    card.setProject(projectWith(threeEntries));
    page.window.show();
    openForm(card);
    chooseKind(card, u"bug"_s);
    type(card, u"Half typed"_s, u"and more"_s);
    // Neither kind in the new list is one the card knows, and neither matches the "bug" chosen in
    // the form, so a refill that reset the choice or tied it to the entries would be seen.
    card.setProject(projectWith(R"([{"id":40,"kind":"incident","title":"From another client"},
        {"id":41,"kind":"","title":"No kind at all"}])"));
    EXPECT_EQ(pillText(card, 40), u"Note"_s);
    EXPECT_EQ(pillText(card, 41), u"Note"_s);
    EXPECT_TRUE(shownIn(card, u"project.knowledge.form"_s));
    EXPECT_EQ(typedTitle(card), u"Half typed"_s);
    EXPECT_EQ(typedDetails(card), u"and more"_s);
    EXPECT_EQ(part<QToolButton>(card, u"project.knowledge.kind"_s)->text(), u"Bug"_s);
    EXPECT_TRUE(button(card, u"project.knowledge.save"_s)->isEnabled());
}

// Reads the labels from the menu attached to the button, so both the set of kinds and their order
// are fixed: adding a kind or moving one has to be matched here.
TEST_F(KnowledgeCardTest, TheKindMenuOffersTheSixKindsInOrder)
{
    TestPage page;
    ProjectKnowledgeCard &card = page.make(false);
    card.setProject(projectWith("[]"));
    page.window.show();
    openForm(card);
    QMenu *menu = part<QToolButton>(card, u"project.knowledge.kind"_s)->menu();
    ASSERT_TRUE(menu);
    QStringList offered;
    for (QAction *action : menu->actions())
        offered.append(action->text());
    EXPECT_EQ(offered,
        (QStringList {
            u"Decision"_s, u"Convention"_s, u"Architecture"_s, u"Limitation"_s, u"Bug"_s, u"Note"_s}));
}

struct LanguageCase
{
    const char *name;
    L::Language language;
    QString heading;
    QString add;
    QString save;
    QString titlePlaceholder;
    QString detailsPlaceholder;
    // AlignAbsolute belongs to the Hebrew value: in a right-to-left widget Qt mirrors a plain
    // AlignRight to the left, and the flag stops that. The horizontal mask used in the test keeps
    // the flag, so leaving it out would fail the comparison.
    Qt::Alignment typed;
};
class KnowledgeLanguages : public KnowledgeCardTest, public testing::WithParamInterface<LanguageCase>
{
};

TEST_P(KnowledgeLanguages, TextsAndWhereTypedTextStands)
{
    const LanguageCase &row = GetParam();
    // Declared before the page, so it takes effect before the card is built and is undone only
    // after the page is gone.
    const Speaking speaking(row.language);
    TestPage page;
    ProjectKnowledgeCard &card = page.make(false);
    card.setProject(projectWith("[]"));
    page.window.show();
    EXPECT_EQ(part<QLabel>(card, u"project.knowledge.heading"_s)->text(), row.heading);
    EXPECT_EQ(button(card, u"project.knowledge.add"_s)->text(), row.add);
    openForm(card);
    EXPECT_EQ(button(card, u"project.knowledge.save"_s)->text(), row.save);
    auto *title = part<QLineEdit>(card, u"project.knowledge.title"_s);
    EXPECT_EQ(title->placeholderText(), row.titlePlaceholder);
    EXPECT_EQ(title->alignment() & Qt::AlignHorizontal_Mask, row.typed);
    auto *details = part<QTextEdit>(card, u"project.knowledge.details"_s);
    EXPECT_EQ(details->placeholderText(), row.detailsPlaceholder);
    // A text edit keeps its alignment in the document's default text option and not in a property
    // of the widget, so it is read from there.
    EXPECT_EQ(details->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, row.typed);
}

INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeLanguages,
    testing::Values(
        LanguageCase {"english", L::Language::En, u"Shared knowledge"_s, u"Add to shared knowledge"_s,
            u"Save for the team"_s, u"Title"_s, u"Details (optional)"_s, Qt::AlignLeading},
        LanguageCase {"hebrew", L::Language::He, u"ידע משותף"_s, u"הוסף לידע המשותף"_s, u"שמור לצוות"_s,
            u"כותרת"_s, u"פרטים (לא חובה)"_s, Qt::AlignRight | Qt::AlignAbsolute},
        LanguageCase {"russian", L::Language::Ru, u"Общие знания"_s, u"Добавить в общие знания"_s,
            u"Сохранить для команды"_s, u"Заголовок"_s, u"Подробности (необязательно)"_s, Qt::AlignLeading}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- writes against the stand-in

TEST_F(KnowledgeCardTest, SavingPostsTheTrimmedTitleAndTheDetailsAsTypedThenShowsTheReloadedList)
{
    TestPage page;
    ProjectKnowledgeCard &card = page.make(true);
    run(reloadFromService(roofPage, page.card, page.reloads));
    page.window.show();

    openForm(card);
    chooseKind(card, u"bug"_s);
    type(card, u"  \tThe valve drips  "_s, u"  First line\n\n  second line with\u00A0no-break  "_s);
    button(card, u"project.knowledge.save"_s)->click();
    // The key is taken within the click itself, before control returns to the event loop.
    EXPECT_TRUE(card.act().isBusy(u"knowledge"_s));
    ASSERT_TRUE(waitUntil([&] { return card.act().busy().isEmpty(); }));

    ASSERT_EQ(standin().count(roofKnowledge), 1);
    EXPECT_EQ(standin().last(roofKnowledge).method, "POST");
    // The title loses its surrounding spaces and tab, while the details keep their indents, blank
    // line, no-break space and trailing spaces. Comparing the whole object also fails if another
    // field is sent.
    EXPECT_EQ(sentBody(standin(), roofKnowledge),
        (QJsonObject {{u"kind"_s, u"bug"_s}, {u"title"_s, u"The valve drips"_s},
            {u"body"_s, u"  First line\n\n  second line with\u00A0no-break  "_s}}));
    EXPECT_EQ(page.reloads->finished, 2);
    EXPECT_TRUE(failureShown(card).isEmpty());

    // Closed and emptied, with the kind used last.
    EXPECT_FALSE(shownIn(card, u"project.knowledge.form"_s));
    // Opened again because a closed form proves nothing about its fields.
    openForm(card);
    EXPECT_EQ(typedTitle(card), QString());
    EXPECT_EQ(typedDetails(card), QString());
    EXPECT_EQ(part<QToolButton>(card, u"project.knowledge.kind"_s)->text(), u"Bug"_s);

    // The new entry came with the reload: first, pink, by the signed-in owner.
    const std::optional<ProjectRow> project = run(API::page<ProjectResponse>(roofPage)).value->project;
    // A read made by the test itself, apart from the card's reload. It supplies the id the service
    // gave the new entry, which the test cannot know beforehand.
    ASSERT_TRUE(project && !project->knowledge.isEmpty());
    const ProjectKnowledge &made = project->knowledge.first();
    EXPECT_EQ(made.title, u"The valve drips"_s);
    EXPECT_EQ(pillText(card, made.id), u"Bug"_s);
    EXPECT_TRUE(drawsIn(*inEntry<Pill>(card, made.id, u"kind"_s), Ink::pink()));
    EXPECT_EQ(
        part<QLabel>(card, u"project.knowledge.count"_s)->text(), QString::number(project->knowledge.size()));
    EXPECT_TRUE(shownInEntry(card, made.id, u"delete"_s));
}

TEST_F(KnowledgeCardTest, DeletingSendsTheEntryIdThenShowsTheReloadedList)
{
    TestPage page;
    ProjectKnowledgeCard &card = page.make(true);
    run(reloadFromService(roofPage, page.card, page.reloads));
    page.window.show();
    // The delete button shows because the signed-in user owns the project; the permission came
    // with the entry from the service.
    ASSERT_TRUE(shownInEntry(card, 71, u"delete"_s));

    inEntry<QAbstractButton>(card, 71, u"delete"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return card.act().busy().isEmpty(); }));
    EXPECT_EQ(standin().count(u"webapi/projects/12/knowledge/71"_s), 1);
    EXPECT_EQ(standin().last(u"webapi/projects/12/knowledge/71"_s).method, "DELETE");
    EXPECT_EQ(page.reloads->finished, 2);
    // Uses findChild directly because part() waits for a row to appear, while here it has to go.
    // The wait is needed since the rows are replaced a moment after the refill.
    EXPECT_TRUE(waitUntil([&] { return !card.findChild<QWidget *>(u"project.knowledge.entry.71"_s); }));
    EXPECT_TRUE(failureShown(card).isEmpty());
}

// The one key: held from the press until the reload after the write has ended, and a second
// press meanwhile (save or delete) is dropped.
TEST_F(KnowledgeCardTest, TheKeyIsHeldUntilTheReloadEndsAndASecondPressIsDropped)
{
    TestPage page;
    ProjectKnowledgeCard &card = page.make(true);
    run(reloadFromService(roofPage, page.card, page.reloads));
    page.window.show();
    // The delays are set after the first read, so they meet the save and the reload that follows
    // it. Slowing both leaves time to look at the card in the two stages.
    standin().delay(roofKnowledge, 150, 1);
    standin().delay(roofPage, 400, 1);

    openForm(card);
    type(card, u"Scaffolding from Monday"_s, QString());
    button(card, u"project.knowledge.save"_s)->click();
    // Both buttons are off straight after the click, with no wait: one key covers saving and
    // deleting, so either write blocks the other.
    EXPECT_FALSE(button(card, u"project.knowledge.save"_s)->isEnabled());
    EXPECT_FALSE(inEntry<QAbstractButton>(card, 71, u"delete"_s)->isEnabled());

    // The post is answered and the reload runs: still held.
    ASSERT_TRUE(waitUntil([&] { return page.reloads->started == 2; }));
    EXPECT_EQ(page.reloads->finished, 1);
    EXPECT_TRUE(card.act().isBusy(u"knowledge"_s));
    EXPECT_FALSE(inEntry<QAbstractButton>(card, 71, u"delete"_s)->isEnabled());
    openForm(card);
    type(card, u"A second entry"_s, QString());
    // The new title could be saved as far as its length goes, so it is the held key alone that
    // keeps the button off.
    EXPECT_FALSE(button(card, u"project.knowledge.save"_s)->isEnabled());
    // The first two calls go past the disabled buttons, so the card has to drop them itself. The
    // click is the user's way in, and Qt ignores it on a disabled button.
    card.add();
    card.remove(71);
    inEntry<QAbstractButton>(card, 71, u"delete"_s)->click();

    ASSERT_TRUE(waitUntil([&] { return page.reloads->finished == 2; }));
    ASSERT_TRUE(waitUntil([&] { return card.act().busy().isEmpty(); }));
    // The title typed during the reload is still there, so the button comes back on once the key
    // is free.
    EXPECT_TRUE(button(card, u"project.knowledge.save"_s)->isEnabled());
    EXPECT_TRUE(inEntry<QAbstractButton>(card, 71, u"delete"_s)->isEnabled());
    // One post, no delete and no third read: the presses made meanwhile were dropped, not put off
    // until later.
    EXPECT_EQ(standin().count(roofKnowledge), 1);
    EXPECT_EQ(standin().count(u"webapi/projects/12/knowledge/71"_s), 0);
    EXPECT_EQ(page.reloads->started, 2);
}

struct RefusalCase
{
    const char *name;
    L::Language language;
    // Runs after the card's first read, so it shapes only what the save meets and the card still
    // starts with a full list.
    std::function<void(Standin &)> script;
    QString shown;
};
class KnowledgeSaveRefusals : public KnowledgeCardTest, public testing::WithParamInterface<RefusalCase>
{
};

// One press fails as the row's script says and a second succeeds, which shows that a failure
// leaves the form usable and its text intact.
TEST_P(KnowledgeSaveRefusals, ShowCollabSayInPinkAndKeepTheForm)
{
    const RefusalCase &row = GetParam();
    const Speaking speaking(row.language);
    TestPage page;
    ProjectKnowledgeCard &card = page.make(true);
    run(reloadFromService(roofPage, page.card, page.reloads));
    page.window.show();
    row.script(standin());

    openForm(card);
    chooseKind(card, u"convention"_s);
    type(card, u"Invoices in euros"_s, u"Always."_s);
    button(card, u"project.knowledge.save"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return card.act().busy().isEmpty(); }));
    EXPECT_EQ(failureShown(card), row.shown);
    EXPECT_EQ(page.reloads->started, 1); // no reload after a failure
    EXPECT_TRUE(shownIn(card, u"project.knowledge.form"_s));
    EXPECT_EQ(typedTitle(card), u"Invoices in euros"_s);
    EXPECT_EQ(typedDetails(card), u"Always."_s);
    // The row with an expired sign-in expects no text, so there is no visible label whose colour
    // could be checked.
    if (!row.shown.isEmpty()) {
        auto *failure = part<QLabel>(card, u"project.knowledge.failure"_s);
        EXPECT_TRUE(drawsIn(*failure, Ink::pink()));
    }

    // The next attempt clears the text as it starts.
    signIn(); // after the expired one
    standin().clearScripts();
    standin().state<standin::WorkKnowledge>().limit = 100;
    // Slows the post so that the cleared text can be seen while the write is still running, and
    // not only after it has succeeded.
    standin().delay(roofKnowledge, 200, 1);
    button(card, u"project.knowledge.save"_s)->click();
    EXPECT_TRUE(card.act().isBusy(u"knowledge"_s));
    EXPECT_EQ(failureShown(card), QString());
    ASSERT_TRUE(waitUntil([&] { return card.act().busy().isEmpty(); }));
    EXPECT_EQ(failureShown(card), QString());
    EXPECT_FALSE(shownIn(card, u"project.knowledge.form"_s));
}

// The rows follow the card's choice of words. A known code gives the translated text, whether it
// comes as "error" or alone in "detail", and it wins over a detail beside it. An unknown code
// gives way to the service's own detail, shown untranslated even in Hebrew. With neither, the HTTP
// status is shown, and a dropped connection has a text of its own.
INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeSaveRefusals,
    testing::Values(
        // The stand-in's own refusal once the project holds as many entries as it takes.
        RefusalCase {"fullOnTheService", L::Language::En,
            [](Standin &s) { s.state<standin::WorkKnowledge>().limit = 2; }, u"Shared knowledge is full."_s},
        RefusalCase {"fullInHebrew", L::Language::He,
            [](Standin &s) { s.state<standin::WorkKnowledge>().limit = 2; }, u"הידע המשותף מלא."_s},
        RefusalCase {"fullInRussian", L::Language::Ru,
            [](Standin &s) { s.state<standin::WorkKnowledge>().limit = 0; }, u"Общие знания заполнены."_s},
        RefusalCase {"codeWithDetail", L::Language::En,
            [](Standin &s) {
                s.answer(roofKnowledge, 409, R"({"error":"knowledge_full","detail":"50 entries at most"})",
                    "application/json", 1);
            },
            u"Shared knowledge is full."_s},
        RefusalCase {"reasonAsCode", L::Language::En,
            [](Standin &s) {
                s.answer(roofKnowledge, 409, R"({"detail":"knowledge_full"})", "application/json", 1);
            },
            u"Shared knowledge is full."_s},
        RefusalCase {"unknownCodeShowsTheReason", L::Language::He,
            [](Standin &s) {
                s.answer(roofKnowledge, 422, R"({"error":"too_fast","detail":"Slow down a little."})",
                    "application/json", 1);
            },
            u"Slow down a little."_s},
        RefusalCase {"nothingToSay", L::Language::En,
            [](Standin &s) { s.answer(roofKnowledge, 500, "{}", "application/json", 1); }, u"HTTP 500"_s},
        RefusalCase {"notJson", L::Language::En,
            [](Standin &s) { s.answer(roofKnowledge, 502, "bad gateway", "text/html", 1); }, u"HTTP 502"_s},
        RefusalCase {"dropped", L::Language::En, [](Standin &s) { s.drop(roofKnowledge, 1); },
            u"Cannot reach the server."_s},
        RefusalCase {"droppedInHebrew", L::Language::He, [](Standin &s) { s.drop(roofKnowledge, 1); },
            u"אין חיבור לשרת."_s},
        // An expired sign-in says nothing here: the session deals with it.
        RefusalCase {"signedOut", L::Language::En,
            [](Standin &s) { s.answer(roofKnowledge, 401, "{}", "application/json", 1); }, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// A member sees an entry marked deletable that the service will not let them delete: the
// service's refusal shows, the entry stays and nothing is reloaded.
TEST_F(KnowledgeCardTest, ARefusedDeleteLeavesTheEntryAndSaysWhy)
{
    signIn(u"member"_s);
    TestPage page;
    ProjectKnowledgeCard &card = page.make(false);
    card.setProject(
        projectWith(R"([{"id":71,"kind":"decision","title":"Go with North Roofs","can_delete":true}])",
            R"({"role":"member"})"));
    page.window.show();
    inEntry<QAbstractButton>(card, 71, u"delete"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return card.act().busy().isEmpty(); }));
    EXPECT_EQ(standin().count(u"webapi/projects/12/knowledge/71"_s), 1);
    EXPECT_EQ(failureShown(card), u"Only its author or the project's owner can delete this."_s);
    // The counting reload is used, so a zero here says directly that the failed delete asked for
    // no new list.
    EXPECT_EQ(*page.counted, 0);
    EXPECT_TRUE(shownInEntry(card, 71, u"title"_s));
}

// ---- in the project page

class KnowledgeOnThePage : public KnowledgeCardTest
{
protected:
    void SetUp() override
    {
        KnowledgeCardTest::SetUp();
        ChatStore::resetForTesting();
        Defaults::useFileForTesting(dataFolder() + u"/defaults.ini"_s);
    }
    void TearDown() override
    {
        // The page goes first, while the stores it may still use are as the test left them. Only
        // then are they reset, and the base class finishes last.
        m_stack.reset();
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        // Static, so the folder outlives the test and is removed only when the program ends.
        // Settings written between tests then have a folder that still exists, and not the
        // finished test's data folder.
        static QTemporaryDir after;
        Defaults::useFileForTesting(after.filePath(u"settings.ini"_s));
        KnowledgeCardTest::TearDown();
    }
    // A member and not a local, so TearDown destroys it at the right point even when an ASSERT
    // leaves the test early.
    std::unique_ptr<PageStack> m_stack;
};

// The page hands the card its reload: a saved entry shows in the page's next read of the project,
// and the card's key is held until that read has ended.
TEST_F(KnowledgeOnThePage, ASavedEntryShowsAfterThePageReadsTheProjectAgain)
{
    m_stack = std::make_unique<PageStack>(new QWidget, u"Projects"_s, u"projects"_s);
    m_stack->resize(560, 1400);
    m_stack->show();
    auto *page = new ProjectDetail(roof);
    m_stack->push(page, ProjectDetail::title(), u"project"_s);
    // The count alone says only that the request has arrived; loading() has to be over as well
    // before the card can be expected to hold the project.
    ASSERT_TRUE(waitUntil([&] { return standin().count(roofPage) >= 1 && !page->loading(); }));
    auto *card = page->findChild<ProjectKnowledgeCard *>(u"knowledge"_s);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisibleTo(page));
    EXPECT_TRUE(inEntry(*card, 71, u"title"_s));

    // Taken before the save, because the page may have read the project more than once while
    // opening. The wait below needs a rise, not a fixed number.
    const int reads = standin().count(roofPage);
    // The read is held until the card has been looked at, however long that takes.
    standin().delay(roofPage, 600000, 1);
    openForm(*card);
    type(*card, u"Ladder stays in the shed"_s, QString());
    button(*card, u"project.knowledge.save"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return standin().count(roofPage) > reads; }));
    EXPECT_TRUE(card->act().isBusy(u"knowledge"_s));
    standin().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return card->act().busy().isEmpty(); }));
    ASSERT_TRUE(page->project());
    ASSERT_FALSE(page->project()->knowledge.isEmpty());
    const ProjectKnowledge &made = page->project()->knowledge.first();
    EXPECT_EQ(made.title, u"Ladder stays in the shed"_s);
    EXPECT_EQ(made.author ? made.author->name : QString(), u"Dana Mizrahi"_s);
    EXPECT_TRUE(inEntry(*card, made.id, u"title"_s));
    EXPECT_EQ(part<QLabel>(*card, u"project.knowledge.count"_s)->text(), u"4"_s);
}

// ---- the stand-in's rules

struct ServiceCase
{
    const char *name;
    QString user;
    QByteArray method;
    QString path;
    QJsonObject body;
    int status; // 200, or the refusal's status
    // Stays empty for a write that is taken, which matches the code left untouched when nothing is
    // thrown.
    QString code;
};
class KnowledgeService : public KnowledgeCardTest, public testing::WithParamInterface<ServiceCase>
{
};

// Turns the thrown API::Failed into a plain status, so that one table can hold both outcomes. The
// parameters are taken by value because the coroutine goes on after its caller's expressions have
// ended; the code goes out through the shared pointer since the return value is the status.
QCoro::Task<int> statusOf(QByteArray method, QString path, QJsonObject body, std::shared_ptr<QString> code)
{
    try {
        if (method == "DELETE")
            co_await API::remove(std::move(path));
        else
            co_await API::post(std::move(path), std::move(body));
    } catch (const API::Failed &failed) {
        *code = failed.code;
        co_return failed.status;
    }
    // Stands for success of any kind: it is reached when nothing was thrown and is not the status
    // the service sent.
    co_return 200;
}

TEST_P(KnowledgeService, TakesOrRefusesTheWrite)
{
    const ServiceCase &row = GetParam();
    signIn(row.user);
    auto code = std::make_shared<QString>();
    EXPECT_EQ(run(statusOf(row.method, row.path, row.body, code)), row.status);
    EXPECT_EQ(*code, row.code);
}

// The body is sent even when it is left out here, as an empty string, so the rows without details
// still carry all three fields.
QJsonObject entryBody(const QString &kind, const QString &title, const QString &body = {})
{
    return {{u"kind"_s, kind}, {u"title"_s, title}, {u"body"_s, body}};
}

// The service counts characters as the card does: 16 copies of mixedTen are 160 and pass, and 161
// plain letters do not. The refusals differ by what the user may see: a member gets 403 for the
// owner's entry in a shared project, but 404 for a project not shared with them. An id that is not
// a number is a missing entry too, while deleting the list itself is a wrong method.
INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeService,
    testing::Values(
        ServiceCase {"ownerAdds", u"demo"_s, "POST", roofKnowledge, entryBody(u"note"_s, u"A"_s), 200, {}},
        ServiceCase {"memberAdds", u"member"_s, "POST", roofKnowledge, entryBody(u"bug"_s, u"B"_s), 200, {}},
        ServiceCase {"unknownKind", u"demo"_s, "POST", roofKnowledge, entryBody(u"Bug"_s, u"B"_s), 400,
            u"bad_request"_s},
        ServiceCase {"blankTitle", u"demo"_s, "POST", roofKnowledge, entryBody(u"note"_s, u" \n "_s), 400,
            u"bad_request"_s},
        ServiceCase {"title160", u"demo"_s, "POST", roofKnowledge,
            entryBody(u"note"_s, mixedTen.repeated(16)), 200, {}},
        ServiceCase {"title161", u"demo"_s, "POST", roofKnowledge, entryBody(u"note"_s, u"a"_s.repeated(161)),
            400, u"bad_request"_s},
        ServiceCase {"body8000", u"demo"_s, "POST", roofKnowledge,
            entryBody(u"note"_s, u"T"_s, mixedTen.repeated(800)), 200, {}},
        ServiceCase {"body8001", u"demo"_s, "POST", roofKnowledge,
            entryBody(u"note"_s, u"T"_s, u"b"_s.repeated(8001)), 400, u"bad_request"_s},
        ServiceCase {"ownerDeletesAMembersEntry", u"demo"_s, "DELETE", u"webapi/projects/12/knowledge/72"_s,
            {}, 200, {}},
        ServiceCase {"authorDeletesOwnEntry", u"member"_s, "DELETE", u"webapi/projects/12/knowledge/72"_s, {},
            200, {}},
        ServiceCase {"memberDeletesTheOwnersEntry", u"member"_s, "DELETE",
            u"webapi/projects/12/knowledge/71"_s, {}, 403, u"forbidden"_s},
        ServiceCase {"noSuchEntry", u"demo"_s, "DELETE", u"webapi/projects/12/knowledge/999"_s, {}, 404,
            u"not_found"_s},
        ServiceCase {
            "notANumber", u"demo"_s, "DELETE", u"webapi/projects/12/knowledge/7a"_s, {}, 404, u"not_found"_s},
        ServiceCase {"deleteTheList", u"demo"_s, "DELETE", roofKnowledge, {}, 405, u"method_not_allowed"_s},
        ServiceCase {"notSharedWithThem", u"member"_s, "POST", u"webapi/projects/9/knowledge"_s,
            entryBody(u"note"_s, u"A"_s), 404, u"not_found"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(KnowledgeCardTest, TheServiceTellsEachViewerWhatTheyMayDelete)
{
    standin::WorkProjects &projects = standin().state<standin::WorkProjects>();
    const standin::WorkProjects::Project *project = projects.find(roof);
    ASSERT_TRUE(project);
    const auto deletable = [&](const QString &viewer) {
        QStringList ids;
        for (const QJsonValue &value : standin::knowledgeSeenBy(*project, viewer)) {
            if (value.toObject().value(u"can_delete"_s).toBool())
                ids.append(QString::number(value.toObject().value(u"id"_s).toInteger()));
        }
        return ids;
    };
    // The owner may delete every entry; a member only their own.
    EXPECT_EQ(deletable(u"demo"_s), (QStringList {u"71"_s, u"72"_s, u"73"_s}));
    // Entry 71 is the one the member loses: the owner wrote it, and being in the team is not
    // enough to delete it.
    EXPECT_EQ(deletable(u"member"_s), (QStringList {u"72"_s, u"73"_s}));
}

// ---- screenshots

class KnowledgeShots : public KnowledgeCardTest, public testing::WithParamInterface<ShotCase>
{
};

// The three pictures are steps of one run: the list with an entry open, then the filled form, then
// the form with the failure below it. Moving a step changes the pictures after it.
TEST_P(KnowledgeShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"projectKnowledge"_s, dataFolder() + u"/shots"_s);
    const bool hebrew = GetParam().language == L::Language::He;
    // Either list holds an entry with long details, a title in the other direction, and a kind the
    // card does not know with neither author nor date, so one picture shows the cases most likely
    // to look wrong.
    const QByteArray entries = hebrew
        ? R"([{"id":1,"kind":"decision","title":"הולכים עם גגות הצפון","body":"הזול ביותר, עם אחריות של עשר שנים. North Roofs מתחילים ביום שלישי.","author":{"name":"דנה מזרחי"},"created_at":1697500800,"can_delete":true},
            {"id":2,"kind":"bug","title":"המרזב דולף בפינה","body":"","author":{"name":"Ilya Sokolov"},"created_at":1697414400},
            {"id":3,"kind":"convention","title":"Invoices in euros","body":"","author":{"name":"Dana"},"created_at":1697000000,"can_delete":true},
            {"id":4,"kind":"incident","title":"סוג שהכרטיס לא מכיר","created_at":0}])"
        : R"([{"id":1,"kind":"decision","title":"Go with North Roofs","body":"Cheapest with a ten-year warranty. They start on Tuesday; the scaffolding goes up the day before.","author":{"name":"Dana Mizrahi"},"created_at":1697500800,"can_delete":true},
            {"id":2,"kind":"bug","title":"The gutter leaks at the north-east corner when it rains hard","body":"","author":{"name":"Ilya Sokolov"},"created_at":1697414400},
            {"id":3,"kind":"convention","title":"מחירים בשקלים","body":"","author":{"name":"דנה"},"created_at":1697000000,"can_delete":true},
            {"id":4,"kind":"incident","title":"A kind the card does not know","created_at":0}])";
    TestPage page;
    ProjectKnowledgeCard &card = page.make(false);
    // Makes the window paint its own background, so the saved picture is not left with an
    // unpainted one behind the card.
    page.window.setAutoFillBackground(true);
    card.setProject(projectWith(entries));
    page.window.resize(460, 900);
    page.window.show();
    inEntry<QAbstractButton>(card, 1, u"toggle"_s)->click();
    shots.save(page.window, u"list"_s);

    openForm(card);
    chooseKind(card, u"bug"_s);
    type(card, hebrew ? u"הדלת האחורית לא ננעלת"_s : u"The back door does not lock"_s,
        hebrew ? u"קורה רק כשקר בחוץ.\nצריך להחליף את המנעול."_s
               : u"Only when it is cold outside.\nThe lock needs replacing."_s);
    shots.save(page.window, u"form"_s);

    standin().answer(roofKnowledge, 409, R"({"error":"knowledge_full"})", "application/json", 1);
    button(card, u"project.knowledge.save"_s)->click();
    waitUntil([&] { return card.act().busy().isEmpty(); });
    shots.save(page.window, u"failure"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, KnowledgeShots,
    testing::Values(ShotCase {"enDay", L::Language::En, false}, ShotCase {"enNight", L::Language::En, true},
        ShotCase {"heDay", L::Language::He, false}, ShotCase {"heNight", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_knowledge_card_test_file
