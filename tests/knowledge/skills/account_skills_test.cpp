#include "knowledge/skills/account_skills.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/session.h"
#include "core/decode.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/page_stack.h"
#include "knowledge/skills_surface.h"
#include "knowledge/skills_view.h"
#include "net/project_cache.h"
#include "net/screen.h"
#include "support/decode_rows.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/shown_texts.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace account_skills_test {

namespace {

using Skill = AccountSkillsView::Skill;

// Used both to script a failing shelf and to tell the shelf's own reads from requests that a press
// on a row caused.
const QString shelfPath = u"webapi/skills/shelf"_s;

// Fields not set here keep the defaults of Skill. An empty name stands for a skill that has none,
// which makes title() fall back to the id.
Skill skillOf(const QString &id, const QString &name, const QString &group)
{
    Skill skill;
    skill.id = id;
    skill.name = name;
    skill.group = group;
    return skill;
}

// ---- the display name

struct TitleCase
{
    // Becomes the suffix of the test's name, so it must be unique within its table and hold just
    // letters, digits and underscores, or gtest refuses the suite.
    const char *name;
    QString skillName;
    QString id;
    QString title;
};
class AccountSkillTitle : public testing::TestWithParam<TitleCase>
{
};

TEST_P(AccountSkillTitle, FromTheNameElseTheId)
{
    EXPECT_EQ(skillOf(GetParam().id, GetParam().skillName, {}).title(), GetParam().title);
}

// A missing name is replaced by the id, and either one goes through the same steps: dashes and
// underscores turn into spaces, then the first letter is raised. The rest keeps its case, so
// "code-review_flow" reads "Code review flow" and "Q3 plan" stays as it is. Raising uses full
// Unicode casing, where "ß" becomes "SS": the title can be longer than the name, and code must not
// assume equal lengths. With neither name nor id the title is empty.
INSTANTIATE_TEST_SUITE_P(Rows, AccountSkillTitle,
    testing::Values(TitleCase {"idWhenNoName", {}, u"code-review_flow"_s, u"Code review flow"_s},
        TitleCase {"nameRaised", u"weekly report"_s, u"x"_s, u"Weekly report"_s},
        TitleCase {"nameKept", u"Q3 plan"_s, u"x"_s, u"Q3 plan"_s},
        TitleCase {"dashesInNameToo", u"stand-up_notes"_s, u"x"_s, u"Stand up notes"_s},
        TitleCase {"raisingMayLengthen", u"ßtraße"_s, u"x"_s, u"SStraße"_s},
        TitleCase {"hebrewUnchanged", u"סקירת חוזה"_s, u"x"_s, u"סקירת חוזה"_s},
        TitleCase {"nothingAtAll", {}, {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the system skills' groups

struct Expected
{
    // The group text as the rows carry it. The title is the shown form and can differ by more than
    // a capital: "skills" is shown as "Building skills".
    QString key;
    QString title;
    QString icon;
    // Ids and not titles, so that two rows with equal titles can still be told apart when their
    // order is checked.
    QStringList ids;
};
struct SectionsCase
{
    const char *name;
    QList<Skill> rows;
    QList<Expected> groups;
};
class AccountSkillSections : public testing::TestWithParam<SectionsCase>
{
};

// Within a group the rows sort by their shown title, code point by code point. "AB test" comes
// before "Aa test" because "B" (0x42) is below "a" (0x61). The first letter is already raised by
// then, so "twin" equals "Twin", and equal titles keep the order they came in.
TEST_P(AccountSkillSections, KnownGroupsThenExtrasEachSortedByCodePoint)
{
    // The groups are flattened into the shape of the expected rows, with each skill reduced to its
    // id.
    QList<Expected> got;
    for (const AccountSkillsView::ShelfGroup &group : AccountSkillsView::sections(GetParam().rows)) {
        Expected shown {group.key, group.title, group.icon, {}};
        for (const Skill &skill : group.rows)
            shown.ids.append(skill.id);
        got.append(shown);
    }
    // Must stop the test on a mismatch: the loop below indexes the expected list by the positions
    // of the result and would run past its end if the result were longer.
    ASSERT_EQ(got.size(), GetParam().groups.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].key, GetParam().groups[i].key);
        EXPECT_EQ(got[i].title, GetParam().groups[i].title);
        EXPECT_EQ(got[i].icon, GetParam().groups[i].icon);
        EXPECT_EQ(got[i].ids, GetParam().groups[i].ids);
    }
}

// The icon expected for each group that is not in the table of known ones.
const QString grid = u"square.grid.2x2"_s;

// Known groups stand in the table's own order whatever the order of the rows: writing, design,
// zeta comes out as design, writing, zeta. A known group without rows is left out. Unknown groups
// follow, sorted by raw key, so the empty key precedes "Legal", and "Legal" precedes "finance"
// because capitals have lower code points. Keys are matched with their case, so "Design" is an
// unknown group although its title equals that of "design". An unknown key gets its first letter
// raised but keeps its dashes.
INSTANTIATE_TEST_SUITE_P(Rows, AccountSkillSections,
    testing::Values(SectionsCase {"knownInTableOrderThenExtra",
                        {skillOf(u"w"_s, u"w"_s, u"writing"_s), skillOf(u"d"_s, u"d"_s, u"design"_s),
                            skillOf(u"z"_s, u"z"_s, u"zeta"_s)},
                        {{u"design"_s, u"Design"_s, u"paintpalette.fill"_s, {u"d"_s}},
                            {u"writing"_s, u"Writing"_s, u"text.quote"_s, {u"w"_s}},
                            {u"zeta"_s, u"Zeta"_s, grid, {u"z"_s}}}},
        SectionsCase {"ourKeysForEngineeringAndGames",
            {skillOf(u"s"_s, u"s"_s, u"skills"_s), skillOf(u"g"_s, u"g"_s, u"games"_s),
                skillOf(u"e"_s, u"e"_s, u"engineering"_s)},
            {{u"engineering"_s, u"Engineering"_s, u"chevron.left.forwardslash.chevron.right"_s, {u"e"_s}},
                {u"games"_s, u"Games"_s, u"gamecontroller.fill"_s, {u"g"_s}},
                {u"skills"_s, u"Building skills"_s, u"hammer.fill"_s, {u"s"_s}}}},
        SectionsCase {"extrasSorted",
            {skillOf(u"z"_s, u"z"_s, u"zeta"_s), skillOf(u"a"_s, u"a"_s, u"alpha"_s)},
            {{u"alpha"_s, u"Alpha"_s, grid, {u"a"_s}}, {u"zeta"_s, u"Zeta"_s, grid, {u"z"_s}}}},
        // Sorted before the first letter is raised, so the capital goes first.
        SectionsCase {"keysSortedBeforeRaising",
            {skillOf(u"a"_s, u"a"_s, u"alpha"_s), skillOf(u"b"_s, u"b"_s, u"Beta"_s)},
            {{u"Beta"_s, u"Beta"_s, grid, {u"b"_s}}, {u"alpha"_s, u"Alpha"_s, grid, {u"a"_s}}}},
        SectionsCase {"capitalDesignIsNotDesign",
            {skillOf(u"big"_s, u"big"_s, u"Design"_s), skillOf(u"small"_s, u"small"_s, u"design"_s)},
            {{u"design"_s, u"Design"_s, u"paintpalette.fill"_s, {u"small"_s}},
                {u"Design"_s, u"Design"_s, grid, {u"big"_s}}}},
        SectionsCase {"emptyKeyFirstAmongExtras",
            {skillOf(u"f"_s, u"f"_s, u"finance"_s), skillOf(u"n"_s, u"n"_s, {}),
                skillOf(u"g"_s, u"g"_s, u"games"_s), skillOf(u"l"_s, u"l"_s, u"Legal"_s)},
            {{u"games"_s, u"Games"_s, u"gamecontroller.fill"_s, {u"g"_s}}, {{}, {}, grid, {u"n"_s}},
                {u"Legal"_s, u"Legal"_s, grid, {u"l"_s}}, {u"finance"_s, u"Finance"_s, grid, {u"f"_s}}}},
        SectionsCase {"extraTitleKeepsDashes", {skillOf(u"x"_s, u"x"_s, u"data-ops"_s)},
            {{u"data-ops"_s, u"Data-ops"_s, grid, {u"x"_s}}}},
        SectionsCase {"rowsByTitleCaseFirstAndStable",
            {skillOf(u"beta"_s, u"beta"_s, u"design"_s), skillOf(u"aa"_s, u"Aa test"_s, u"design"_s),
                skillOf(u"twin1"_s, u"Twin"_s, u"design"_s), skillOf(u"ab"_s, u"AB test"_s, u"design"_s),
                skillOf(u"alpha"_s, u"Alpha"_s, u"design"_s), skillOf(u"twin2"_s, u"twin"_s, u"design"_s)},
            {{u"design"_s, u"Design"_s, u"paintpalette.fill"_s,
                {u"ab"_s, u"aa"_s, u"alpha"_s, u"beta"_s, u"twin1"_s, u"twin2"_s}}}},
        SectionsCase {"sortedByTitleFromTheId",
            {skillOf(u"daily_stand-up"_s, {}, u"writing"_s), skillOf(u"r"_s, u"Daily review"_s, u"writing"_s),
                skillOf(u"z"_s, u"Daily zen"_s, u"writing"_s)},
            {{u"writing"_s, u"Writing"_s, u"text.quote"_s, {u"r"_s, u"daily_stand-up"_s, u"z"_s}}}},
        // "é" written as e and a combining accent composes to U+00E9, after "f".
        SectionsCase {"composedBeforeComparing",
            {skillOf(u"eclair"_s, u"e\u0301clair"_s, u"research"_s),
                skillOf(u"fig"_s, u"fig"_s, u"research"_s)},
            {{u"research"_s, u"Research"_s, u"magnifyingglass"_s, {u"fig"_s, u"eclair"_s}}}},
        // By code point, not by UTF-16 unit: U+FF21 comes before U+1F600.
        SectionsCase {"codePointsNotUnits",
            {skillOf(u"smile"_s, u"\U0001F600 smile"_s, u"research"_s),
                skillOf(u"wide"_s, u"\uFF21 wide"_s, u"research"_s)},
            {{u"research"_s, u"Research"_s, u"magnifyingglass"_s, {u"wide"_s, u"smile"_s}}}},
        SectionsCase {"nothing", {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// The group titles are looked up in the language current when sections() runs. The results are
// compared after the language has changed twice more, which shows that a title, once made, is
// fixed text.
TEST(AccountSkillGroups, FollowTheLanguageAtEachRead)
{
    L::setCurrent(L::Language::He);
    const auto hebrew = AccountSkillsView::sections({skillOf(u"g"_s, u"g"_s, u"games"_s)});
    L::setCurrent(L::Language::Ru);
    const auto russian = AccountSkillsView::sections({skillOf(u"g"_s, u"g"_s, u"games"_s)});
    // Set back before the first ASSERT, which could return early and leave the tests that follow
    // in Russian.
    L::setCurrent(L::Language::En);
    ASSERT_EQ(hebrew.size(), 1);
    ASSERT_EQ(russian.size(), 1);
    EXPECT_EQ(hebrew[0].title, u"משחקים"_s);
    EXPECT_EQ(russian[0].title, u"Игры"_s);
}

// ---- decoding

struct DecodeCase
{
    const char *name;
    QByteArray body;
    // Empty when the body must decode; otherwise the exact message, with the path from the root to
    // the field at fault.
    std::optional<QString> failure;
    // Both counts are compared just when decoding succeeds, so the failing cases leave them at
    // zero.
    qsizetype own = 0;
    qsizetype system = 0;
};
class AccountShelfDecode : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(AccountShelfDecode, LenientButForTheId)
{
    const auto [shelf, failure] = decodedOrFailure<AccountSkillsView::Shelf>(GetParam().body);
    EXPECT_EQ(failure, GetParam().failure);
    // On a failure there is no shelf to look into, and the message has already been compared.
    if (shelf) {
        EXPECT_EQ(shelf->own.size(), GetParam().own);
        EXPECT_EQ(shelf->system.size(), GetParam().system);
    }
}

// A missing or null list counts as empty, and a null name is accepted. An id that is missing, null
// or of another type fails the whole reply, as does a field of the wrong type such as "yes" for
// locked. List positions in the message count from zero, so "own.0.id" is the first own skill.
// Repeated ids are kept: two entries with "b" count as two.
INSTANTIATE_TEST_SUITE_P(Rows, AccountShelfDecode,
    testing::Values(DecodeCase {"empty", "{}", std::nullopt},
        DecodeCase {"nulls", R"({"own": null, "system": null})", std::nullopt},
        DecodeCase {"idOnly", R"({"own": [{"id": "a", "name": null}], "system": [{"id": "b"}, {"id": "b"}]})",
            std::nullopt, 1, 2},
        DecodeCase {"noId", R"({"own": [{"name": "x"}]})", u"missing own.0.id"_s},
        DecodeCase {"nullId", R"({"system": [{"id": null}]})", u"system.0.id is null, expected String"_s},
        DecodeCase {"numberId", R"({"system": [{"id": 7}]})", u"system.0.id is not String"_s},
        DecodeCase {
            "lockedAsText", R"({"own": [{"id": "a", "locked": "yes"}]})", u"own.0.locked is not Bool"_s},
        DecodeCase {"ownNotAList", R"({"own": {}})", u"own is not Array<AccountSkillsView.Skill>"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct AnswerCase
{
    const char *name;
    QByteArray body;
    std::optional<QString> failure;
    // Whether the decoded answer holds a skill; not looked at when the body fails to decode.
    bool skill;
};
class OwnSkillAnswer : public testing::TestWithParam<AnswerCase>
{
};

// "No such skill" is an ordinary answer: a null and an absent key both decode to an answer with an
// empty optional. A skill that is there but malformed fails the reply, so the two situations stay
// distinct for the page.
TEST_P(OwnSkillAnswer, NoSkillIsNoFailure)
{
    const auto [answer, failure] = decodedOrFailure<OwnSkillView::Answer>(GetParam().body);
    EXPECT_EQ(failure, GetParam().failure);
    if (answer) {
        EXPECT_EQ(answer->skill.has_value(), GetParam().skill);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, OwnSkillAnswer,
    testing::Values(AnswerCase {"nullSkill", R"({"skill": null})", std::nullopt, false},
        AnswerCase {"missingSkill", R"({"other": 1})", std::nullopt, false},
        AnswerCase {"aSkill", R"({"skill": {"id": "a"}})", std::nullopt, true},
        AnswerCase {"skillWithoutId", R"({"skill": {"name": "a"}})", u"missing skill.id"_s, false},
        AnswerCase {"contentAsNumber", R"({"skill": {"id": "a", "content": 3}})",
            u"skill.content is not String"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the own skill's path

struct PathCase
{
    const char *name;
    QString id;
    QString path; // empty: never sent
};
class OwnSkillPath : public testing::TestWithParam<PathCase>
{
};

TEST_P(OwnSkillPath, TheIdIsOneSegment)
{
    EXPECT_EQ(OwnSkillView::path(GetParam().id), GetParam().path);
}

// Characters that carry meaning in a URL are percent-encoded: a bare "?" would begin the query,
// "#" the fragment, and "%" would be read as the start of an escape, so "100%" becomes "100%25".
// In ".." there is nothing to encode, yet as a segment it means the parent path, so it yields an
// empty path just as an empty id does.
INSTANTIATE_TEST_SUITE_P(Rows, OwnSkillPath,
    testing::Values(PathCase {"plain", u"weekly_report"_s, u"webapi/skills/shelf/own/weekly_report"_s},
        PathCase {"space", u"a b"_s, u"webapi/skills/shelf/own/a%20b"_s},
        PathCase {"question", u"a?b"_s, u"webapi/skills/shelf/own/a%3Fb"_s},
        PathCase {"number", u"a#b"_s, u"webapi/skills/shelf/own/a%23b"_s},
        PathCase {"percent", u"100%"_s, u"webapi/skills/shelf/own/100%25"_s},
        // A "/" stays inside the id instead of making a deeper path.
        PathCase {"slash", u"client-intake/v2"_s, u"webapi/skills/shelf/own/client-intake%2Fv2"_s},
        PathCase {"dotDot", u".."_s, {}}, PathCase {"empty", {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the pages against the stand-in

class AccountSkillsPage : public SignedInTest
{
protected:
    // The pages go before the base class's teardown, because they talk to the service that the
    // base provides.
    void TearDown() override
    {
        stack.reset();
        SignedInTest::TearDown();
    }

    // Returns without waiting for the reply. Call settle() before looking for rows, or wait for
    // the failure when the load is meant to fail.
    AccountSkillsView &show()
    {
        page = new AccountSkillsView;
        stack = std::make_unique<PageStack>(page, AccountSkillsView::title(), u"skills"_s);
        stack->resize(480, 2400);
        stack->show();
        return *page;
    }
    bool settle()
    {
        // A value alone is not enough: a shelf remembered from before can be there while the new
        // reply is still on its way.
        return waitUntil([this] { return page->feed().value() && !page->feed().loading(); });
    }
    // The names come in the order of the widget tree, where children follow each other as they
    // were added, so the tests can compare order as well as content. Visibility is asked relative
    // to the page and does not depend on the window being on screen.
    QStringList named(const QString &prefix) const
    {
        QStringList names;
        for (const QWidget *widget : page->findChildren<QWidget *>())
            if (widget->objectName().startsWith(prefix) && widget->isVisibleTo(page))
                names.append(widget->objectName());
        return names;
    }
    QString count(const QString &part) const
    {
        const auto *label = page->findChild<QLabel *>(u"skills.header."_s + part + u".count"_s);
        // Without the label this gives an empty text, so a comparison with "0" fails plainly where
        // a null pointer would crash.
        return label ? label->text() : QString();
    }
    // Searches the whole stack, so it reaches buttons on pushed pages too. The press is handled
    // before click() returns, which is why callers may ask for the stack's current page straight
    // away.
    void click(const QString &name)
    {
        auto *button = stack->findChild<QAbstractButton *>(name);
        // Ends just this helper and not the test that called it; callers therefore check the page
        // they expect next.
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }
    // Null while a page of another type is on top.
    OwnSkillView *ownPage() const { return qobject_cast<OwnSkillView *>(stack->current()); }

    // Not owned here: the stack holds the page, and this pointer turns null when the page is
    // destroyed.
    QPointer<AccountSkillsView> page;
    std::unique_ptr<PageStack> stack;
};

TEST_F(AccountSkillsPage, OwnInReplyOrderSystemInGroups)
{
    show();
    ASSERT_TRUE(settle());
    EXPECT_EQ(named(u"skills.own."_s),
        (QStringList {
            u"skills.own.weekly_report"_s, u"skills.own.client-intake/v2"_s, u"skills.own.סקירת-חוזה"_s}));
    // The known groups in their fixed order, then the others by key. The group with the empty key
    // has the bare prefix as its object name.
    EXPECT_EQ(named(u"skills.group."_s),
        (QStringList {u"skills.group.design"_s, u"skills.group.writing"_s, u"skills.group.research"_s,
            u"skills.group.engineering"_s, u"skills.group.games"_s, u"skills.group.skills"_s,
            u"skills.group."_s, u"skills.group.Legal"_s, u"skills.group.finance"_s}));
    EXPECT_EQ(count(u"own"_s), u"3"_s);
    EXPECT_EQ(count(u"system"_s), u"12"_s);
    EXPECT_EQ(page->findChild<QWidget *>(u"skills.own.empty"_s), nullptr);
    // The shelf never shows what a skill says.
    EXPECT_FALSE(shownTexts(page).contains(u"(private instructions)"_s));
}

TEST_F(AccountSkillsPage, NoOwnSkillsShowsTheHint)
{
    // Signs in with an account that has no own skills, so the hint takes the place of the list.
    signIn(u"recall"_s);
    show();
    ASSERT_TRUE(settle());
    EXPECT_NE(page->findChild<QWidget *>(u"skills.own.empty"_s), nullptr);
    EXPECT_EQ(count(u"own"_s), u"0"_s);
    EXPECT_TRUE(
        shownTexts(page).contains(u"After a job you want done the same way again, tell your assistant: "
                                  u"\"save this as a skill\". It writes the skill and it shows up here."_s));
}

TEST_F(AccountSkillsPage, AFailedFirstLoadStillExplainsThePage)
{
    ProjectCache::clear(); // no shelf remembered from another test
    standin().answer(shelfPath, 500, R"({"detail":"Shelf is resting"})");
    show();
    // settle() would wait in vain here, because it asks for a value in the feed and this load
    // brings none.
    ASSERT_TRUE(waitUntil([this] { return !page->screen()->failure().isEmpty(); }));
    EXPECT_EQ(page->screen()->failure(), u"Shelf is resting"_s);
    EXPECT_TRUE(page->findChild<QWidget *>(u"skills.intro"_s)->isVisible());
    EXPECT_TRUE(page->findChild<QWidget *>(u"skills.own.empty"_s)->isVisible());
    EXPECT_EQ(count(u"own"_s), u"0"_s);
    EXPECT_EQ(count(u"system"_s), u"0"_s);
    EXPECT_TRUE(named(u"skills.group."_s).isEmpty());
    standin().clearScripts();
}

TEST_F(AccountSkillsPage, AnOwnSkillShowsItsWholePromptAndCopiesIt)
{
    show();
    ASSERT_TRUE(settle());
    click(u"skills.own.client-intake/v2"_s);
    OwnSkillView *own = ownPage();
    ASSERT_NE(own, nullptr);
    // The shelf records the raw id, slash included; the encoded form is used in the request alone.
    EXPECT_EQ(page->opened(),
        (AccountSkillsView::Opened {AccountSkillsView::Opened::Kind::Own, u"client-intake/v2"_s}));
    EXPECT_EQ(own->title(), u"client-intake/v2"_s); // the raw id until the skill arrives
    // The content label does not exist until the skill has arrived, so its appearance marks the
    // end of the load.
    ASSERT_TRUE(waitUntil([&] { return own->findChild<QLabel *>(u"skills.own.content"_s) != nullptr; }));
    // The "/" travelled inside the one segment and the stand-in found the skill by it.
    EXPECT_EQ(standin().count(u"webapi/skills/shelf/own/client-intake%2Fv2"_s), 1);
    EXPECT_EQ(own->title(), u"Client intake"_s);
    const QString content = own->findChild<QLabel *>(u"skills.own.content"_s)->text();
    EXPECT_TRUE(content.startsWith(u"Before starting work for a new client"_s));
    EXPECT_TRUE(content.endsWith(u"Write the answers into the client's card."_s));

    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(u"before"_s);
    // Looked up afresh at each use, since a press may put a new button in place of the old one.
    auto copyButton = [&] { return own->findChild<QAbstractButton *>(u"skills.own.copy"_s); };
    EXPECT_EQ(copyButton()->text(), u"Copy"_s);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        // Overwritten before each press, so that the second press has to copy again and cannot
        // pass on the text left by the first.
        clipboard->setText(u"between"_s);
        copyButton()->click();
        // An object handed to deleteLater() remains a child until this event is delivered. Without
        // it the lookup below could find a button that has already been replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(clipboard->text(), content);
        EXPECT_EQ(copyButton()->text(), u"Copied"_s);
    }
    stack->pop();
    EXPECT_FALSE(page->opened());
}

TEST_F(AccountSkillsPage, AnUnknownOwnSkillIsAnEmptyPageTitledWithItsId)
{
    // Built directly, because no row on the shelf leads to an id the service does not know.
    auto *own = new OwnSkillView(u"gone skill"_s);
    stack = std::make_unique<PageStack>(own, QString(), u"skills"_s);
    stack->show();
    // Waits for the end of the load and not for content, which does not come: the feed ends up
    // with a value whose skill is empty, and the page reports no failure.
    ASSERT_TRUE(waitUntil([&] { return !own->feed()->loading(); }));
    ASSERT_TRUE(own->feed()->value());
    EXPECT_EQ(standin().count(u"webapi/skills/shelf/own/gone%20skill"_s), 1);
    EXPECT_EQ(own->title(), u"gone skill"_s);
    EXPECT_TRUE(own->screen()->failure().isEmpty());
    EXPECT_EQ(own->findChild<QWidget *>(u"skills.own.prompt"_s), nullptr);
}

TEST_F(AccountSkillsPage, ASystemSkillSendsNothingAndKeepsItsTextPrivate)
{
    struct Row
    {
        const char *name;
        QString id;
        // Empty when the page is expected to have no group line, as for a skill without a group.
        std::optional<QString> group;
    };
    const Row rows[] {
        {"knownGroup", u"source-triage"_s, u"Research"_s},
        {"extraGroup", u"nda-review"_s, std::nullopt},
        {"noGroup", u"daily_stand-up"_s, std::nullopt},
    };
    show();
    ASSERT_TRUE(settle());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList asked;
        const auto seen
            = QObject::connect(&standin(), &Standin::requestSeen, &standin(), [&asked](const QString &path) {
                  // Back on the shelf, the shelf reads itself again.
                  if (path != shelfPath && path != markPath)
                      asked.append(path);
              });
        click(u"skills.system."_s + row.id);
        auto *system = qobject_cast<SystemSkillView *>(stack->current());
        ASSERT_NE(system, nullptr);
        quietAfter(standin(), 0); // a request sent after the click reaches the service after it
        // The handler holds a reference to a list that lives for one round of the loop, so it must
        // be cut off before the round ends.
        QObject::disconnect(seen);
        EXPECT_EQ(asked, QStringList());
        const auto *group = system->findChild<QWidget *>(u"skills.system.group"_s);
        EXPECT_EQ(group != nullptr, row.group.has_value());
        if (group && row.group) {
            EXPECT_TRUE(shownTexts(group).contains(*row.group));
        }
        EXPECT_FALSE(shownTexts(system).contains(u"(private instructions)"_s));
        EXPECT_EQ(system->findChild<QAbstractButton *>(u"skills.own.copy"_s), nullptr);
        stack->pop();
        EXPECT_FALSE(page->opened());
    }
}

// ---- the surface follows the session

class SkillsSurfaceTest : public SignedInTest
{
};

TEST_F(SkillsSurfaceTest, TheOwnerGetsTheDashboardEveryoneElseTheShelf)
{
    run(Session::shared().signIn(u"demo"_s, u"demo-pass"_s));
    ASSERT_TRUE(Session::shared().isOwner());
    auto surface = std::make_unique<SkillsSurface>();
    EXPECT_NE(surface->findChild<SkillsView *>(), nullptr);
    EXPECT_EQ(surface->findChild<AccountSkillsView *>(), nullptr);
    // Destroyed before the next sign-in, so that the second half judges a newly built surface.
    surface.reset();

    Session::resetForTesting();
    // The role given here is what makes this account a plain member; the check after the sign-in
    // confirms it.
    standin().addUser(u"pat"_s, u"pass"_s, u"user"_s);
    run(Session::shared().signIn(u"pat"_s, u"pass"_s));
    ASSERT_FALSE(Session::shared().isOwner());
    SkillsSurface member;
    EXPECT_EQ(member.findChild<SkillsView *>(), nullptr);
    EXPECT_NE(member.findChild<AccountSkillsView *>(), nullptr);
    Session::resetForTesting();
}

// A new sign-in while the page is up swaps the page for the new account's kind.
TEST_F(SkillsSurfaceTest, FollowsASessionChangeWhileShown)
{
    Session::resetForTesting(); // the session's own link, so that its sign-ins take
    run(Session::shared().signIn(u"demo"_s, u"demo-pass"_s));
    SkillsSurface surface;
    surface.show();
    ASSERT_NE(surface.findChild<SkillsView *>(), nullptr);

    run(Session::shared().signOut());
    standin().addUser(u"pat"_s, u"pass"_s, u"user"_s);
    run(Session::shared().signIn(u"pat"_s, u"pass"_s));
    ASSERT_FALSE(Session::shared().isOwner());
    // The replaced dashboard may still be waiting for its deferred deletion, and findChild() would
    // return it until then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(surface.findChild<SkillsView *>(), nullptr);
    auto *shelf = surface.findChild<AccountSkillsView *>();
    ASSERT_NE(shelf, nullptr);
    // In Qt a child added to a parent that is already shown stays hidden until it is shown itself,
    // so finding the new page does not prove that it can be seen.
    EXPECT_TRUE(shelf->isVisibleTo(&surface));
    Session::resetForTesting();
}

// ---- screenshots

class AccountSkillsShots : public AccountSkillsPage, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(AccountSkillsShots, TheShelfAndAnOwnSkill)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"account-skills"_s);
    show();
    // Resized before settling, so the rows are laid out at the size that is saved.
    stack->resize(480, 1900);
    ASSERT_TRUE(settle());
    shots.save(*stack, u"shelf"_s);
    click(u"skills.own.weekly_report"_s);
    OwnSkillView *own = ownPage();
    ASSERT_NE(own, nullptr);
    // Saving earlier would give a picture of the page without its prompt.
    ASSERT_TRUE(waitUntil([&] { return own->findChild<QLabel *>(u"skills.own.content"_s) != nullptr; }));
    stack->resize(480, 700);
    shots.save(*stack, u"own"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, AccountSkillsShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace account_skills_test
