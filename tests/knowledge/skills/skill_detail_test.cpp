#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/bidi.h"
#include "core/decode.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/title_bar.h"
#include "knowledge/skills/skill_detail.h"
#include "net/screen.h"
#include "support/decode_rows.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/shown_texts.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace skill_detail_test {

namespace {

using Payload = SkillDetailPayload;
using Tag = SkillDetailView::Tag;

// ---- decoding

struct DecodeCase
{
    const char *name;
    QByteArray body;
    std::optional<QString> failure; // the description of a reply that must not decode
    // Run only when the body decoded and the row supplied a function; rows that expect a failure
    // pass {} here, and an empty std::function must not be called.
    std::function<void(const Payload &)> check;
};
class SkillDetailDecode : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(SkillDetailDecode, WholeOrNotAtAll)
{
    const DecodeCase &row = GetParam();
    // One side of the pair is what the reply became, the other is why it did not decode. Comparing
    // the failure first also catches a row that decoded though it should not have: its failure
    // would be nullopt where the row has a text.
    const auto [payload, failure] = decodedOrFailure<Payload>(row.body);
    EXPECT_EQ(failure, row.failure);
    if (payload && row.check)
        row.check(*payload);
}

const Payload empty {};

// The rows draw the line between tolerated and refused input. A missing or null value falls back
// to a default, except a neighbour's id, which is required. A value of the wrong JSON type refuses
// the whole reply, and the message gives the dotted path to it, with array positions counted from
// 0, as in neighbours.0.id.
INSTANTIATE_TEST_SUITE_P(Rows, SkillDetailDecode,
    testing::Values(DecodeCase {"emptyObjectIsAllFallbacks", "{}", std::nullopt,
                        [](const Payload &p) {
                            EXPECT_EQ(p.skill, Payload::Full {});
                            EXPECT_FALSE(p.pattern);
                            EXPECT_FALSE(p.maintainer);
                            EXPECT_TRUE(p.neighbours.isEmpty());
                        }},
        DecodeCase {"nullSkillLikeMissing", R"({"skill": null})", std::nullopt,
            [](const Payload &p) { EXPECT_EQ(p, empty); }},
        DecodeCase {"nullPatternIsNone", R"({"pattern": null, "maintainer": null})", std::nullopt,
            [](const Payload &p) { EXPECT_EQ(p, empty); }},
        DecodeCase {"emptyPatternIsAllFallbacks", R"({"pattern": {}, "maintainer": {}})", std::nullopt,
            [](const Payload &p) {
                // An object that is present but empty gives an engaged optional holding defaults,
                // unlike null, which leaves the optional empty. The page can therefore tell "no
                // pattern" from "a pattern with nothing filled in".
                EXPECT_EQ(p.pattern, SkillPattern {});
                EXPECT_EQ(p.maintainer, Payload::Maintainer {});
            }},
        DecodeCase {"patternNotAnObjectFails", R"({"pattern": []})", u"pattern is not SkillPattern"_s, {}},
        DecodeCase {"patternFieldOfWrongTypeFails", R"({"pattern": {"member_count": "2"}})",
            u"pattern.member_count is not Int"_s, {}},
        DecodeCase {"relativeWithoutIdFails", R"({"neighbours": [{"title": "x", "score": 0.5}]})",
            u"missing neighbours.0.id"_s, {}},
        DecodeCase {"relativeWithNullIdFails", R"({"neighbours": [{"id": null}]})",
            u"neighbours.0.id is null, expected String"_s, {}},
        DecodeCase {"relativeWithIdOnly", R"({"neighbours": [{"id": "a"}]})", std::nullopt,
            [](const Payload &p) {
                // Guards the index below. ASSERT_EQ leaves just this lambda, which is enough,
                // because nothing after the call in the test body depends on it.
                ASSERT_EQ(p.neighbours.size(), 1);
                EXPECT_EQ(p.neighbours[0], (Payload::Neighbour {u"a"_s, 0.0, QString()}));
                EXPECT_EQ(SkillDetailView::scoreText(p.neighbours[0].score), u"0.00"_s);
            }},
        DecodeCase {"wholeScoreReadsAsReal", R"({"neighbours": [{"id": "a", "score": 1}]})", std::nullopt,
            [](const Payload &p) {
                ASSERT_EQ(p.neighbours.size(), 1);
                // The JSON number 1 has no fraction, yet it must be accepted where a real is
                // expected; a strict type check would refuse a perfect score.
                EXPECT_EQ(p.neighbours[0].score, 1.0);
                EXPECT_EQ(SkillDetailView::scoreText(p.neighbours[0].score), u"1.00"_s);
            }},
        DecodeCase {"scoreAsTextFails", R"({"neighbours": [{"id": "a", "score": "0.4"}]})",
            u"neighbours.0.score is not Double"_s, {}},
        DecodeCase {"countAsTextFails", R"({"skill": {"reuse": "3"}})", u"skill.reuse is not Int"_s, {}},
        DecodeCase {"nullCountIsZero", R"({"skill": {"reuse": null, "title": "T"}})", std::nullopt,
            [](const Payload &p) {
                // Null counts as 0 and decoding goes on to the title beside it, whereas the text
                // "3" in the row above refuses the reply.
                EXPECT_EQ(p.skill.reuse, 0);
                EXPECT_EQ(p.skill.title, u"T"_s);
            }},
        DecodeCase {"workflowAsTextFails", R"({"skill": {"workflow": "step"}})",
            u"skill.workflow is not Array<String>"_s, {}},
        DecodeCase {"notAnObjectFails", "[]", u"the reply is not an object"_s, {}},
        DecodeCase {"unknownKeysIgnoredAtAnyLevel",
            R"({"x": 1, "skill": {"y": [], "when_to_use": "w"}, "maintainer": {"z": {}, "workaround": ["a", "b"]},
                "neighbours": [{"id": "n", "w": null, "score": 0.8749}]})",
            std::nullopt,
            [](const Payload &p) {
                EXPECT_EQ(p.skill.whenToUse, u"w"_s);
                ASSERT_TRUE(p.maintainer);
                EXPECT_EQ(p.maintainer->workaround, (QStringList {u"a"_s, u"b"_s}));
                ASSERT_EQ(p.neighbours.size(), 1);
                // 0.8749 is rounded once, straight to two decimals. Rounding by way of 0.875 would
                // end in 0.88.
                EXPECT_EQ(SkillDetailView::scoreText(p.neighbours[0].score), u"0.87"_s);
            }}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- what the head and the cluster card say

struct TagCase
{
    const char *name;
    L::Language language;
    // A function rather than a list, because the rows are built while the tests are registered.
    // The texts and colours must be looked up later, once the body has set the language.
    std::function<QList<Tag>()> made;
    std::function<QList<Tag>()> expected; // built in the case's language and skin
};
class SkillDetailTags : public testing::TestWithParam<TagCase>
{
protected:
    // The language is shared by the whole process, so a Hebrew or Russian row would otherwise leak
    // into the tests that run after it.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(SkillDetailTags, TextsAndColours)
{
    // Has to come before both calls below, since each of them picks its words in the language
    // current at that moment.
    L::setCurrent(GetParam().language);
    const QList<Tag> made = GetParam().made();
    const QList<Tag> expected = GetParam().expected();
    // Fatal, because the loop indexes both lists by the size of the first.
    ASSERT_EQ(made.size(), expected.size());
    for (qsizetype i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i].text, expected[i].text) << i;
        EXPECT_TRUE(made[i].tone == expected[i].tone) << made[i].text.toStdString();
    }
}

// Starts from a default skill and lets the row change it, so that a row names just the fields it
// is about and the rest keep the values an empty reply gives.
Payload::Full fullWith(std::function<void(Payload::Full &)> set)
{
    Payload::Full skill;
    set(skill);
    return skill;
}

SkillPattern patternWith(const QString &status, qint64 members, bool mayMint)
{
    SkillPattern pattern;
    pattern.status = status;
    pattern.memberCount = members;
    pattern.mayMint = mayMint;
    return pattern;
}

INSTANTIATE_TEST_SUITE_P(Rows, SkillDetailTags,
    testing::Values(TagCase {"emptySkillIsDimButForWins", L::Language::En,
                        [] { return SkillDetailView::headPills(Payload::Full {}); },
                        [] {
                            const Skin &skin = Skins::current();
                            // The wins pill is green even at 0, while pulls and strikes are dim
                            // until they rise above 0. The gate pill is there in both states; only
                            // its words and colour change.
                            return QList<Tag> {{u"0 pulls"_s, skin.dim}, {u"0 wins"_s, Ink::green()},
                                {u"0 strikes"_s, skin.dim}, {u"Held by the read gate"_s, skin.dim}};
                        }},
        TagCase {"countedSkillTakesItsSignalColours", L::Language::En,
            [] {
                return SkillDetailView::headPills(fullWith([](Payload::Full &s) {
                    s.reuse = 1;
                    s.wins = 3;
                    s.strikes = 2;
                    s.injectable = true;
                    s.demoted = true;
                }));
            },
            [] {
                // One pull takes the singular and three wins the plural. The fifth pill appears
                // because demoted is set; the other skill rows leave it out and expect four.
                return QList<Tag> {{u"1 pull"_s, Ink::amber()}, {u"3 wins"_s, Ink::green()},
                    {u"2 strikes"_s, Ink::pink()}, {u"May take a slot"_s, Ink::green()},
                    {u"Demoted"_s, Ink::pink()}};
            }},
        TagCase {"negativeCountsStayDim", L::Language::En,
            [] {
                return SkillDetailView::headPills(fullWith([](Payload::Full &s) {
                    s.reuse = -4;
                    s.strikes = -1;
                }));
            },
            [] {
                const Skin &skin = Skins::current();
                // The colour asks for more than 0, not for something other than 0, so -4 stays
                // dim. The noun follows the size without its sign: -1 gives "strike" and -4 gives
                // "pulls".
                return QList<Tag> {{u"-4 pulls"_s, skin.dim}, {u"0 wins"_s, Ink::green()},
                    {u"-1 strike"_s, skin.dim}, {u"Held by the read gate"_s, skin.dim}};
            }},
        TagCase {"hebrewCountsFirst", L::Language::He,
            [] { return SkillDetailView::headPills(fullWith([](Payload::Full &s) { s.reuse = 7; })); },
            [] {
                const Skin &skin = Skins::current();
                return QList<Tag> {{u"7 שליפות"_s, Ink::amber()}, {u"0 הצלחות"_s, Ink::green()},
                    {u"0 פסילות"_s, skin.dim}, {u"מוחזק בשער הקריאה"_s, skin.dim}};
            }},
        TagCase {"candidateBelowTheGate", L::Language::En,
            [] { return SkillDetailView::patternPills(patternWith(u"candidate"_s, 3, false)); },
            [] {
                const Skin &skin = Skins::current();
                // The member count takes the skin's accent whatever the status is. The status
                // decides the first pill's colour, and mayMint decides the last pill's words and
                // colour.
                return QList<Tag> {{u"Candidate"_s, Ink::amber()}, {u"3 members"_s, skin.accent},
                    {u"Below the gate"_s, skin.dim}};
            }},
        TagCase {"establishedPassesTheGate", L::Language::Ru,
            [] { return SkillDetailView::patternPills(patternWith(u"established"_s, 1, true)); },
            [] {
                const Skin &skin = Skins::current();
                // A single member needs the Russian singular form, which a rule written for large
                // counts alone would miss.
                return QList<Tag> {{u"Устоявшийся"_s, Ink::green()}, {u"1 участник"_s, skin.accent},
                    {u"Проходит шлюз"_s, Ink::green()}};
            }}),
    [](const auto &row) { return std::string(row.param.name); });

struct DatesCase
{
    const char *name;
    L::Language language;
    Payload::Full skill;
    QString expected;
};
class SkillDetailDates : public testing::TestWithParam<DatesCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// The line is compared whole, so the separators and the spaces left around an empty date are part
// of what is pinned.
TEST_P(SkillDetailDates, DatesAsSentCountInTheLanguagesPlace)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(SkillDetailView::datesLine(GetParam().skill), GetParam().expected);
}

// Both dates are plain text and are never parsed here, which is why a row can pass "yesterday" and
// expect it back unchanged.
Payload::Full dated(const QString &created, const QString &updated, qint64 reflections)
{
    Payload::Full skill;
    skill.created = created;
    skill.updated = updated;
    skill.reflections = reflections;
    return skill;
}

// English and Hebrew inflect the noun after the count, while Russian puts the number behind a
// colon and so needs no plural form. In Hebrew each date is wrapped in a bidi isolate, or its
// digit groups could be reordered within the right-to-left line. An empty date gets no isolate:
// the last row expects nothing but the two spaces around the gap.
INSTANTIATE_TEST_SUITE_P(Rows, SkillDetailDates,
    testing::Values(DatesCase {"emptyDatesStillShown", L::Language::En, Payload::Full {},
                        u"Minted  · updated  · 0 reflections"_s},
        DatesCase {"english", L::Language::En, dated(u"2026-01-02"_s, u"yesterday"_s, 1),
            u"Minted 2026-01-02 · updated yesterday · 1 reflection"_s},
        DatesCase {"russianCountLast", L::Language::Ru, dated(u"2026-01-02"_s, u"2026-02-03"_s, 4),
            u"Создан 2026-01-02 · обновлён 2026-02-03 · рефлексий: 4"_s},
        DatesCase {"hebrewDatesKeepTheirOrder", L::Language::He,
            dated(u"2026-01-02"_s, u"2026-02-03 10:00"_s, 12),
            u"נטבע "_s + Bidi::isolated(u"2026-01-02"_s) + u" · עודכן "_s
                + Bidi::isolated(u"2026-02-03 10:00"_s) + u" · 12 הרהורים"_s},
        DatesCase {"hebrewEmptyDates", L::Language::He, Payload::Full {}, u"נטבע  · עודכן  · 0 הרהורים"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the page against the stand-in

const QString demoSkill = u"sk_01"_s;

QString itemPath(const QString &id)
{
    return SkillDetailView::itemPath(id);
}

// Each test uses either page or stack. The helpers return plain pointers into what these members
// hold, and those pointers end with the test.
class SkillDetailPage : public SignedInTest
{
protected:
    // The widgets are destroyed before the base class tears down, so that no page is still alive,
    // perhaps with a load under way, while the signed-in setup is being undone.
    void TearDown() override
    {
        stack.reset();
        page.reset();
        SignedInTest::TearDown();
    }

    // The page starts loading as soon as it is shown, so loading() is already true when this
    // returns. A second call in one test would destroy the first page and leave its pointer
    // dangling.
    SkillDetailView *open(const QString &id)
    {
        page = std::make_unique<SkillDetailView>(id);
        page->resize(420, 800);
        page->show();
        return page.get();
    }

    // Says only that the load has ended, within the waiting limit, not that it succeeded. Callers
    // go on to check failure() or payload(). The result must be looked at, since a timeout comes
    // back as false and does not fail the test by itself.
    static bool settled(const SkillDetailView *view)
    {
        return waitUntil([view] { return !view->loading(); });
    }

    // Looked up by object name at each use and null when there is no such child, which is why
    // callers test the pointer before asking whether it is visible.
    static QWidget *sectionsOf(const SkillDetailView *view)
    {
        return view->findChild<QWidget *>(u"skill.sections"_s);
    }

    // Reads the text in the title bar itself. view->title() is what the page reports, and the two
    // are compared separately because one could change without the other.
    static QString screenTitle(const SkillDetailView *view)
    {
        return view->screen()->bar()->titleLabel()->text();
    }

    std::unique_ptr<SkillDetailView> page;
    // Views that go into the stack are made with plain new and are not stored in page, so the two
    // members do not both claim the same widget.
    std::unique_ptr<PageStack> stack;
};

struct FailureCase
{
    const char *name;
    L::Language language;
    int status;
    QByteArray body;
    QString expected;
};
class SkillDetailFailure : public SkillDetailPage, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(SkillDetailFailure, SaysWhyInPlaceOfTheSections)
{
    const FailureCase &row = GetParam();
    // Set before the page is opened, so that the failure is worded in the row's language.
    L::setCurrent(row.language);
    standin().answer(itemPath(u"sk_x"_s), row.status, row.body);
    SkillDetailView *view = open(u"sk_x"_s);
    ASSERT_TRUE(settled(view));
    EXPECT_EQ(view->failure(), row.expected);
    // The page keeps the reason and its screen displays it, and both have to carry the same words.
    EXPECT_EQ(view->screen()->failure(), row.expected);
    EXPECT_FALSE(view->payload());
    // No reply has ever succeeded, so there is no skill title to show and the fallback stands.
    EXPECT_EQ(screenTitle(view), SkillDetailView::untitled());
}

// What the rows settle is which part of a reply becomes the message. A readable detail is shown as
// it is, even beside a known error code. A detail that is itself the code not_found is translated,
// even under status 410 with another error. With no body the status is all there is. A 200 whose
// body does not decode is a failure too, and carries the decoder's description.
INSTANTIATE_TEST_SUITE_P(Rows, SkillDetailFailure,
    testing::Values(FailureCase {"notFound", L::Language::En, 404, R"({"error": "not_found"})",
                        u"That skill is no longer on the shelf."_s},
        FailureCase {"notFoundHebrew", L::Language::He, 404, R"({"error": "not_found"})",
            u"הכישור הזה כבר לא על המדף."_s},
        FailureCase {"detailWinsOverTheCode", L::Language::En, 404,
            R"({"error": "not_found", "detail": "Folded into its pattern."})", u"Folded into its pattern."_s},
        FailureCase {"reasonIsWhatCounts", L::Language::En, 410,
            R"({"error": "gone", "detail": "not_found"})", u"That skill is no longer on the shelf."_s},
        FailureCase {"statusWithoutBody", L::Language::En, 500, "", u"HTTP 500"_s},
        FailureCase {"shape", L::Language::En, 200, R"({"neighbours": [{"title": "x", "score": 0.5}]})",
            u"The server answered in an unexpected shape: missing neighbours.0.id"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SkillDetailPage, TitleIsSkillUntilTheFirstReplyThenTheSkills)
{
    // Holds one reply back for 250 ms, so the checks on the loading state run before it can
    // arrive.
    standin().delay(itemPath(u"sk_sparse"_s), 250, 1);
    SkillDetailView *view = open(u"sk_sparse"_s);
    EXPECT_TRUE(view->loading());
    EXPECT_EQ(view->title(), u"Skill"_s);
    EXPECT_EQ(screenTitle(view), u"Skill"_s);
    ASSERT_TRUE(settled(view));
    // The sparse reply has an empty title, and the page says so rather than "Skill".
    EXPECT_EQ(view->failure(), QString());
    EXPECT_EQ(screenTitle(view), QString());
    // Everything but the head is left out when the reply has nothing for it; no empty cards are
    // drawn.
    EXPECT_EQ(view->sections(), QStringList {u"skill.head"_s});
    const QStringList texts = shownTexts(sectionsOf(view));
    EXPECT_TRUE(texts.contains(u"Minted  · updated  · 0 reflections"_s));
    EXPECT_EQ(shownPills(sectionsOf(view)),
        (QStringList {u"0 pulls"_s, u"0 wins"_s, u"0 strikes"_s, u"Held by the read gate"_s}));
}

TEST_F(SkillDetailPage, ADemoSkillShowsItsSectionsInOrder)
{
    SkillDetailView *view = open(demoSkill);
    ASSERT_TRUE(settled(view));
    ASSERT_TRUE(view->payload());
    EXPECT_EQ(view->failure(), QString());
    // The list is compared in order, so moving a section on the page means changing it here as
    // well.
    EXPECT_EQ(view->sections(),
        (QStringList {u"skill.head"_s, u"skill.when"_s, u"skill.steps"_s, u"skill.pattern"_s,
            u"skill.maintainer"_s, u"skill.near"_s, u"skill.keywords"_s, u"skill.examples"_s}));
    EXPECT_EQ(screenTitle(view), view->payload()->skill.title);
    // Without this the comparison above would also pass if both titles were empty.
    EXPECT_FALSE(view->payload()->skill.title.isEmpty());
}

TEST_F(SkillDetailPage, MaintainerWithOnlyADateAndANumberedWorkaround)
{
    // The maintainer entry has neither a problem text nor anything else besides its date and three
    // steps, so each line the card shows must come from one of those two.
    standin().answer(itemPath(u"sk_m"_s), 200,
        R"({"maintainer": {"written_at": "2026-03-01", "workaround": ["a", "b", "c"]},
            "pattern": {"title": "P", "summary": ""}})");
    SkillDetailView *view = open(u"sk_m"_s);
    ASSERT_TRUE(settled(view));
    auto *card = view->findChild<QWidget *>(u"skill.maintainer"_s);
    ASSERT_TRUE(card);
    // The number and the text of a step are separate labels, hence "1" then "a". The date closes
    // the card, although it comes first in the JSON.
    EXPECT_EQ(shownTexts(card),
        (QStringList {u"What the wiki maintainer wrote"_s, u"The workaround"_s, u"1"_s, u"a"_s, u"2"_s,
            u"b"_s, u"3"_s, u"c"_s, u"Written 2026-03-01"_s}));
    // An empty cluster summary draws no line.
    auto *pattern = view->findChild<QWidget *>(u"skill.pattern"_s);
    ASSERT_TRUE(pattern);
    EXPECT_EQ(shownTexts(pattern), (QStringList {u"Its cluster"_s, u"P"_s}));
}

TEST_F(SkillDetailPage, FailedRefreshHidesTheSectionsUntilASuccess)
{
    SkillDetailView *view = open(demoSkill);
    ASSERT_TRUE(settled(view));
    // Makes sure there is something to hide; otherwise the check after the failed refresh would
    // prove nothing.
    ASSERT_TRUE(sectionsOf(view) && sectionsOf(view)->isVisible());
    const QString title = view->title();

    standin().answer(itemPath(demoSkill), 500, "", "application/json", 1);
    run(view->screen()->refresh());
    EXPECT_EQ(view->failure(), u"HTTP 500"_s);
    EXPECT_TRUE(view->payload()); // kept, behind the failure
    EXPECT_FALSE(sectionsOf(view) && sectionsOf(view)->isVisible());
    // The title comes from the payload that was kept, so a failed refresh does not turn a known
    // skill back into "Skill".
    EXPECT_EQ(view->title(), title);

    run(view->screen()->refresh());
    EXPECT_EQ(view->failure(), QString());
    ASSERT_TRUE(sectionsOf(view));
    EXPECT_TRUE(sectionsOf(view)->isVisible());
}

// Two loads in flight (the showing's and a refresh): the older one finishing last changes nothing.
TEST_F(SkillDetailPage, OlderLoadFinishingLastPublishesNothing)
{
    const QString path = itemPath(u"sk_race"_s);
    // Created before the page so that both replies are counted from the start.
    const RepliesReceived replies;
    // Ten minutes is far longer than the test runs: the first reply is in effect held until
    // releaseHeld() lets it go. The two answers below are handed out in order, one to each
    // request.
    standin().delay(path, 600000, 1);
    standin().answer(path, 200, R"({"skill": {"title": "Older"}})", "application/json", 1);
    standin().answer(path, 200, R"({"skill": {"title": "Newer"}})", "application/json", 1);
    SkillDetailView *view = open(u"sk_race"_s); // the showing's load takes the slow, older answer
    // The first request must have reached the service before the second load begins, or the second
    // could be given the "Older" answer and the order under test would be reversed.
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 1; }));
    run(view->load());
    EXPECT_EQ(view->title(), u"Newer"_s);
    standin().releaseHeld(); // the older answer arrives now
    // Waits until both replies are back at the client. Checking the title any sooner would pass
    // simply because the older reply had not yet had its chance to overwrite it.
    ASSERT_TRUE(replies.waitFor(path, 2));
    EXPECT_EQ(standin().count(path), 2);
    EXPECT_EQ(view->title(), u"Newer"_s);
    EXPECT_EQ(screenTitle(view), u"Newer"_s);
}

// Off screen the showing's load is cancelled: its answer is dropped, and the next showing loads.
TEST_F(SkillDetailPage, LoadOfAPageTakenOffScreenPublishesNothing)
{
    const QString path = itemPath(u"sk_away"_s);
    const RepliesReceived replies;
    standin().delay(path, 600000, 1);
    // Given without a limit, so the request made after the page returns gets the same answer.
    standin().answer(path, 200, R"({"skill": {"title": "Away"}})");
    SkillDetailView *view = open(u"sk_away"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 1; }));
    // Hidden while its request is still held, so the cancellation comes before the reply.
    view->hide();
    standin().releaseHeld();
    // The reply does arrive; the missing payload below is therefore the page's doing and not the
    // result of looking too early.
    ASSERT_TRUE(replies.waitFor(path));
    EXPECT_FALSE(view->payload());
    view->show();
    // The dropped reply may stand in the page memo and show first; the showing still loads.
    ASSERT_TRUE(waitUntil([&] { return view->payload().has_value() && standin().count(path) == 2; }));
    EXPECT_EQ(view->title(), u"Away"_s);
}

struct SegmentCase
{
    const char *name;
    QString id;
    QString sentAs; // the path's last segment on the wire
};
class SkillDetailSegment : public SkillDetailPage, public testing::WithParamInterface<SegmentCase>
{
};

TEST_P(SkillDetailSegment, IdReachesTheServiceAsOneSegment)
{
    const SegmentCase &row = GetParam();
    // Written out rather than taken from itemPath, so a mistake in the page's own encoding cannot
    // hide on both sides of the comparison.
    const QString path = u"webapi/skills/item/"_s + row.sentAs;
    EXPECT_EQ(itemPath(row.id), path);
    standin().answer(path, 200, R"({"skill": {"title": "Reached"}})");
    SkillDetailView *view = open(row.id);
    ASSERT_TRUE(settled(view));
    EXPECT_EQ(view->failure(), QString());
    EXPECT_EQ(view->title(), u"Reached"_s);
    // Exactly one request at the encoded path. A slash sent bare would have split the id in two
    // and gone to another address.
    EXPECT_EQ(standin().count(path), 1);
}

// Each id holds a character with a meaning of its own in a URL. In "../skills/overview" the dots
// stay and the slashes become %2F, so nothing is left for path resolution to climb. The percent
// sign must itself become %25, or the id would be decoded into something else.
INSTANTIATE_TEST_SUITE_P(Rows, SkillDetailSegment,
    testing::Values(SegmentCase {"slash", u"a/b"_s, u"a%2Fb"_s},
        SegmentCase {"query", u"a?b=1"_s, u"a%3Fb%3D1"_s}, SegmentCase {"fragment", u"a#b"_s, u"a%23b"_s},
        SegmentCase {"dotsInside", u"../skills/overview"_s, u"..%2Fskills%2Foverview"_s},
        SegmentCase {"percent", u"100%"_s, u"100%25"_s}),
    [](const auto &row) { return std::string(row.param.name); });

class SkillDetailRefused : public SkillDetailPage, public testing::WithParamInterface<const char *>
{
};

TEST_P(SkillDetailRefused, IdThatCannotBeAPathSendsNothing)
{
    // Attached before the page is opened, so that a request sent straight away would be seen.
    QSignalSpy requests(&standin(), &Standin::requestSeen);
    SkillDetailView *view = open(QString::fromUtf8(GetParam()));
    ASSERT_TRUE(settled(view));
    EXPECT_EQ(view->failure(), u"That skill is no longer on the shelf."_s);
    EXPECT_EQ(view->screen()->failure(), u"That skill is no longer on the shelf."_s);
    quietAfter(standin(), 0); // a request sent after the page's reaches the service after them
    // The signed-in setup may send requests of its own, so only those to the skills service count
    // against the page.
    for (const QList<QVariant> &request : std::as_const(requests))
        EXPECT_FALSE(request.at(0).toString().startsWith(u"webapi/skills"_s))
            << request.at(0).toString().toStdString();
}

// An empty id would address the list and not an item, and "." and ".." are path steps that
// percent-encoding leaves as they are. The names are built from the index, because googletest
// allows no dots or empty strings in them.
INSTANTIATE_TEST_SUITE_P(Rows, SkillDetailRefused, testing::Values("", ".", ".."), [](const auto &row) {
    return row.index == 0 ? std::string("empty") : "dots" + std::to_string(row.index);
});

TEST_F(SkillDetailPage, RelativesPushTheirPagesInTurn)
{
    // The second neighbour is the skill itself and has no score, which covers both a
    // self-reference and the 0.00 pill.
    standin().answer(itemPath(u"sk_a"_s), 200,
        R"({"skill": {"title": "A"}, "neighbours": [{"id": "sk_b", "title": "B", "score": 0.8749},
            {"id": "sk_a", "title": "A again"}]})");
    standin().answer(itemPath(u"sk_b"_s), 200,
        R"({"skill": {"title": "B"}, "neighbours": [{"id": "sk_a", "title": "A", "score": 1}]})");
    auto *root = new SkillDetailView(u"sk_a"_s);
    stack = std::make_unique<PageStack>(root, u"Skills"_s, u"skills"_s);
    stack->resize(420, 800);
    stack->show();
    ASSERT_TRUE(settled(root));
    EXPECT_EQ(shownPills(root->findChild<QWidget *>(u"skill.near"_s)), (QStringList {u"0.87"_s, u"0.00"_s}));

    auto *toB = root->findChild<QAbstractButton *>(u"skill.near.sk_b"_s);
    ASSERT_TRUE(toB);
    toB->click();
    // The depth counts pushed pages and not the root, so the first push makes it 1.
    ASSERT_EQ(stack->depth(), 1);
    auto *b = qobject_cast<SkillDetailView *>(stack->current());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->id(), u"sk_b"_s);
    ASSERT_TRUE(settled(b));
    EXPECT_EQ(b->title(), u"B"_s); // the page heads itself with the skill's name once it is known

    // And from there on again, back to the first skill as a page of its own.
    auto *toA = b->findChild<QAbstractButton *>(u"skill.near.sk_a"_s);
    ASSERT_TRUE(toA);
    toA->click();
    ASSERT_EQ(stack->depth(), 2);
    auto *again = qobject_cast<SkillDetailView *>(stack->current());
    // The same id gets a new page on top; the stack does not go back to the root that already
    // shows it.
    ASSERT_TRUE(again && again != root);
    ASSERT_TRUE(settled(again));
    EXPECT_EQ(again->title(), u"A"_s);

    // Coming back loads the page below once more.
    const int before = standin().count(itemPath(u"sk_b"_s));
    // The count was taken just before, since b had already loaded once when it was first shown.
    // Popping shows b again, and being shown is what starts a load.
    stack->pop();
    EXPECT_TRUE(waitUntil([&] { return standin().count(itemPath(u"sk_b"_s)) == before + 1; }));
}

TEST_F(SkillDetailPage, HugeReplyStillShowsThePage)
{
    const QString line = u"A message that taught the skill, written at some length. "_s;
    QJsonArray examples;
    // Each message comes to 52383 characters: 2097152 / 40 is 52428, and the 57-character line
    // fits into that 919 times. Forty of them make about 2.09 million bytes, just over the size
    // asserted below.
    for (int i = 0; i < 40; ++i)
        examples.append(line.repeated(2 * 1024 * 1024 / 40 / line.size()));
    const QByteArray body = QJsonDocument(
        QJsonObject {{u"skill"_s, QJsonObject {{u"title"_s, u"Big"_s}, {u"examples"_s, examples}}}})
                                .toJson(QJsonDocument::Compact);
    ASSERT_GT(body.size(), 2000000);
    standin().answer(itemPath(u"sk_big"_s), 200, body);
    SkillDetailView *view = open(u"sk_big"_s);
    // Decoding and laying out this much takes longer than an ordinary reply, hence the longer
    // limit.
    ASSERT_TRUE(waitUntil([view] { return !view->loading(); }, patientMs));
    EXPECT_EQ(view->title(), u"Big"_s);
    EXPECT_TRUE(view->sections().contains(u"skill.examples"_s));
    // Each message is shown cut, so laying the page out stays quick.
    const QStringList texts = shownTexts(view->findChild<QWidget *>(u"skill.examples"_s));
    // One heading and forty messages: the texts are shortened, but no message is dropped.
    ASSERT_EQ(texts.size(), 41);
    EXPECT_LT(texts.last().size(), 5000);
    EXPECT_TRUE(texts.last().endsWith(u'…'));
}

// ---- screenshots

class SkillDetailShots : public SkillDetailPage, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(SkillDetailShots, ADemoSkill)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"skill-detail"_s);
    auto *root = new SkillDetailView(demoSkill);
    // An empty widget serves as the root, so that the detail page is photographed as a pushed
    // page.
    stack = std::make_unique<PageStack>(new QWidget, u"Skills"_s, u"skills"_s);
    stack->resize(420, 1500);
    stack->show();
    stack->push(root, root->title(), u"skill"_s);
    ASSERT_TRUE(settled(root));
    shots.save(*stack, u"page"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, SkillDetailShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace skill_detail_test
