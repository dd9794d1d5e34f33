/*
 * Checks what the learning loops screen derives from its payload: sentences, tones, request paths,
 * estimates and the list of sections on show. Static helpers are called directly, and where a
 * widget is also built, its layout or its children, found by object name, must agree with them.
 * Building widgets needs a running QApplication. Language and device locale are process-wide, so
 * tests that change them share a fixture that resets both.
 */
#include "decisions/suggestion_card.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/device_region.h"
#include "core/lang.h"
#include "decisions/cards/rux_estimate.h"
#include "decisions/cards/rux_switch_card.h"
#include "decisions/records/rux_flip.h"
#include "decisions/cards/guide_card.h"
#include "decisions/learning_loops_view.h"
#include "decisions/rux_code_system_card.h"
#include "kit/ink.h"
#include "kit/on_off_switch.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

namespace suggestion_cards_test {

namespace {

// Unicode isolates: text opened by lri or rli and closed by pdi is laid out on its own and cannot
// reorder the sentence around it. The expected strings need the pair in full, or they differ from
// the result by an invisible character.
const QChar lri(0x2066);
const QChar rli(0x2067);
const QChar pdi(0x2069);

LearningLoopsPayload::Suggestion suggestionOf(const QString &id)
{
    LearningLoopsPayload::Suggestion out;
    out.id = id;
    return out;
}

class Language : public testing::Test
{
protected:
    // Both settings outlive the test that made them. Without this, a Hebrew row would break the
    // expected English of the tests after it, and a fixed locale would stay in force for later
    // number formatting.
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        DeviceRegion::setLocaleForTesting(std::nullopt);
    }
};

// ---- failure lines

struct FailureCase
{
    const char *name;
    L::Language language;
    QString reason;
    QString line;
};

class FailureLine : public Language, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(FailureLine, SaysTheKnownReasonsAndKeepsASentenceInItsOwnDirection)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(LearningLoopsView::failureLine(GetParam().reason), GetParam().line);
}

// A known word gives a translated line, an empty reason gives the general one, and other text is
// kept and isolated. The direction comes from the text, not the language: "Quota reached" gets lri
// in Hebrew, and the Hebrew sentence gets rli in English although it ends in a Latin word.
// building_he opens with a right-to-left mark because its first letter is Latin, which could
// otherwise turn the line left to right.
INSTANTIATE_TEST_SUITE_P(Reasons, FailureLine,
    testing::Values(FailureCase {"building", L::Language::En, u"already_building"_s,
                        u"Palivondra is already building this"_s},
        FailureCase {
            "building_he", L::Language::He, u"already_building"_s, u"\u200FPalivondra כבר בונה את זה"_s},
        FailureCase {"chat", L::Language::En, u"chat_unavailable"_s,
            u"Chat is unavailable right now, try again in a moment"_s},
        FailureCase {"chat_ru", L::Language::Ru, u"chat_unavailable"_s,
            u"Чат сейчас недоступен, попробуйте чуть позже"_s},
        FailureCase {"none", L::Language::En, QString(), u"That did not go through, try again"_s},
        FailureCase {"none_he", L::Language::He, QString(), u"לא הצלחתי, נסה שוב"_s},
        FailureCase {"latin", L::Language::He, u"Quota reached"_s, lri + u"Quota reached"_s + pdi},
        FailureCase {"hebrew", L::Language::En, u"המכסה נגמרה, quota"_s, rli + u"המכסה נגמרה, quota"_s + pdi},
        // Case matters: only the exact word is the known reason.
        FailureCase {"case", L::Language::En, u"Already_Building"_s, lri + u"Already_Building"_s + pdi}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- sources

struct SourceCase
{
    const char *name;
    std::optional<QString> word;
    QString phrase;
    bool green;
};

class SourceWord : public Language, public testing::WithParamInterface<SourceCase>
{
};

TEST_P(SourceWord, NamesWhoRaisedItInItsTone)
{
    EXPECT_EQ(LearningLoopsView::source(GetParam().word), GetParam().phrase);
    const Tone expected = GetParam().green ? Ink::green() : Skins::current().accent2;
    EXPECT_EQ(LearningLoopsView::sourceTone(GetParam().word).resolve(), expected.resolve());
}

// Only the exact lower-case "owner" is green and reads as the user's own request; "Owner" takes
// the same fallback phrase as a missing word.
INSTANTIATE_TEST_SUITE_P(Words, SourceWord,
    testing::Values(SourceCase {"owner", u"owner"_s, u"You asked"_s, true},
        SourceCase {"router", u"router"_s, u"Spotted by the router"_s, false},
        SourceCase {"davivoravar", u"davivoravar"_s, u"From shipwithrux"_s, false},
        SourceCase {"other", u"Owner"_s, u"Suggested by Palivondra"_s, false},
        SourceCase {"missing", std::nullopt, u"Suggested by Palivondra"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Language, SourceWordsInHebrewAndRussian)
{
    L::setCurrent(L::Language::He);
    EXPECT_EQ(LearningLoopsView::source(u"owner"_s), u"ביקשת"_s);
    EXPECT_EQ(LearningLoopsView::source(std::nullopt), u"הוצע על ידי Palivondra"_s);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(LearningLoopsView::source(u"router"_s), u"Замечено маршрутизатором"_s);
}

// ---- confidence

struct ConfidenceCase
{
    const char *name;
    std::optional<double> fraction;
    std::optional<QString> shown;
    std::optional<QString> spoken;
};

class Confidence : public Language, public testing::WithParamInterface<ConfidenceCase>
{
};

TEST_P(Confidence, ShowsAWholePercentAndSpeaksTheNearest)
{
    DeviceRegion::setLocaleForTesting(QLocale(u"en_US"_s));
    EXPECT_EQ(SuggestionCard::confidence(GetParam().fraction), GetParam().shown);
    EXPECT_EQ(SuggestionCard::spokenConfidence(GetParam().fraction), GetParam().spoken);
}

// 0.875 is exact in binary, so the half case really is 87.5, and both texts say 88. NaN and 1e300
// have no whole number to convert to, and such a conversion is undefined in C++, so both texts
// have to be absent.
INSTANTIATE_TEST_SUITE_P(Values, Confidence,
    testing::Values(ConfidenceCase {"below_half", 0.874, u"87%"_s, u"Confidence 87 percent"_s},
        ConfidenceCase {"half", 0.875, u"88%"_s, u"Confidence 88 percent"_s},
        ConfidenceCase {"whole", 1.0, u"100%"_s, u"Confidence 100 percent"_s},
        ConfidenceCase {"missing", std::nullopt, std::nullopt, std::nullopt},
        // Past what a whole percentage holds: nothing said, the card is still drawn.
        ConfidenceCase {"huge", 1e300, std::nullopt, std::nullopt},
        ConfidenceCase {"nan", std::nan(""), std::nullopt, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Language, ConfidenceIsSpokenInHebrew)
{
    L::setCurrent(L::Language::He);
    EXPECT_EQ(SuggestionCard::spokenConfidence(0.874), u"ביטחון 87 אחוז"_s);
}

// ---- headline, build label, inspiration, path

struct HeadlineCase
{
    const char *name;
    std::optional<QString> title;
    std::optional<QString> request;
    QString headline;
};

class Headline : public testing::TestWithParam<HeadlineCase>
{
};

TEST_P(Headline, TitleElseRequestElseNothing)
{
    LearningLoopsPayload::Suggestion suggestion;
    suggestion.id = u"s"_s;
    suggestion.title = GetParam().title;
    suggestion.request = GetParam().request;
    EXPECT_EQ(suggestion.headline(), GetParam().headline);
}

// An empty title counts as missing, so empty_title falls through to the request, whose line break
// is kept. When both are missing the headline is empty text.
INSTANTIATE_TEST_SUITE_P(Fields, Headline,
    testing::Values(HeadlineCase {"title", u"Refund check"_s, u"check refunds"_s, u"Refund check"_s},
        HeadlineCase {
            "empty_title", u""_s, u"Sort the tickets\nby urgency"_s, u"Sort the tickets\nby urgency"_s},
        HeadlineCase {"empty_request", std::nullopt, u""_s, u""_s},
        HeadlineCase {"neither", std::nullopt, std::nullopt, u""_s}),
    [](const auto &row) { return std::string(row.param.name); });

// In English the label reads the same with and without a buildUrl. Hebrew tells them apart: with
// one it says to build "it", without one it says to build "a system", so the label there depends
// on the suggestion as well as the language.
TEST_F(Language, TheHebrewBuildLabelNamesWhatIsBuilt)
{
    LearningLoopsPayload::Suggestion with = suggestionOf(u"s"_s);
    with.buildUrl = u"https://builds.example/1"_s;
    const LearningLoopsPayload::Suggestion without = suggestionOf(u"t"_s);
    EXPECT_EQ(SuggestionCard::buildLabel(with), u"Build it"_s);
    EXPECT_EQ(SuggestionCard::buildLabel(without), u"Build it"_s);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(SuggestionCard::buildLabel(with), u"בנה את זה"_s);
    EXPECT_EQ(SuggestionCard::buildLabel(without), u"בנה מערכת"_s);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(SuggestionCard::buildLabel(without), u"Построить"_s);
}

struct LinkCase
{
    const char *name;
    QString address;
    bool shown;
};

class Inspiration : public testing::TestWithParam<LinkCase>
{
};

// The helper and the card are held to the same expectation, because the card must have a link
// exactly when the helper gives an address. The callback does nothing since no button is pressed
// here.
TEST_P(Inspiration, OnlyAWebAddressWithAHostBecomesALink)
{
    LearningLoopsPayload::Suggestion suggestion = suggestionOf(u"s"_s);
    suggestion.buildUrl = GetParam().address;
    EXPECT_EQ(SuggestionCard::inspiration(suggestion).has_value(), GetParam().shown);
    SuggestionCard card(suggestion, [](const QString &, const QString &) {});
    EXPECT_EQ(card.link() != nullptr, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Addresses, Inspiration,
    testing::Values(LinkCase {"https", u"https://builds.example/rux/77"_s, true},
        LinkCase {"http", u"http://builds.example"_s, true},
        LinkCase {"file", u"file:///etc/passwd"_s, false},
        LinkCase {"javascript", u"javascript:alert(1)"_s, false},
        LinkCase {"custom", u"shipit://install/77"_s, false},
        LinkCase {"mail", u"mailto:a@b.example"_s, false}, LinkCase {"no_host", u"https:///path"_s, false},
        LinkCase {"words", u"not an address"_s, false}, LinkCase {"empty", u""_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SuggestionLink, LabelIsTheBuildsTitleElseItsAddress)
{
    LearningLoopsPayload::Suggestion suggestion = suggestionOf(u"s"_s);
    suggestion.buildUrl = u"https://builds.example/1"_s;
    EXPECT_EQ(SuggestionCard::linkLabel(suggestion),
        u"Inspired by: "_s + lri + u"https://builds.example/1"_s + pdi);
    suggestion.buildTitle = u"Refund check v1"_s;
    EXPECT_EQ(SuggestionCard::linkLabel(suggestion), u"Inspired by: "_s + lri + u"Refund check v1"_s + pdi);
}

struct PathCase
{
    const char *name;
    QString id;
    std::optional<QString> path;
};

class SuggestionPath : public testing::TestWithParam<PathCase>
{
};

TEST_P(SuggestionPath, TheIdIsOneSegmentOrNothingIsSent)
{
    EXPECT_EQ(LearningLoopsView::suggestionPath(GetParam().id), GetParam().path);
}

// The slashes in "a/../../switch" become %2F, so the dots stay inside one segment and cannot climb
// out of the suggestions path. A bare "." or ".." has nothing to encode and would be resolved as a
// path step, and an empty id would leave the path ending at the collection, so these three give no
// path at all.
INSTANTIATE_TEST_SUITE_P(Ids, SuggestionPath,
    testing::Values(PathCase {"plain", u"s-refunds"_s, u"webapi/learning-loops/suggestions/s-refunds"_s},
        PathCase {"space", u"s-weekly report"_s, u"webapi/learning-loops/suggestions/s-weekly%20report"_s},
        PathCase {"slash", u"a/../../switch"_s, u"webapi/learning-loops/suggestions/a%2F..%2F..%2Fswitch"_s},
        PathCase {"query", u"a?b#c"_s, u"webapi/learning-loops/suggestions/a%3Fb%23c"_s},
        PathCase {"dotdot", u".."_s, std::nullopt}, PathCase {"dot", u"."_s, std::nullopt},
        PathCase {"empty", u""_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the estimate

RuxCostEstimate estimate(std::optional<double> total, std::optional<double> system2 = std::nullopt)
{
    RuxCostEstimate cost;
    cost.costDayUsd = total;
    cost.system2DayUsd = system2;
    // Fixed at half a dollar whatever total is asked for, so the parts add up only in a row chosen
    // for it, such as 0.50 + 0.02 = 0.52.
    cost.ruxDayUsd = 0.5;
    return cost;
}

struct EstimateCase
{
    const char *name;
    std::optional<RuxCostEstimate> cost;
    QStringList line;
    qsizetype tiles; // 0: the card says the cost is being calculated
    bool sentence;
};

class Estimate : public Language, public testing::WithParamInterface<EstimateCase>
{
};

TEST_P(Estimate, CalculatedOnlyWithADailyTotalAndSystem2OnlyAboveZero)
{
    EXPECT_EQ(RuxEstimateLine::rows(GetParam().cost), GetParam().line);
    RuxEstimateLine line(GetParam().cost);
    EXPECT_EQ(line.layout()->count() == 0, GetParam().line.isEmpty()); // nothing drawn, no room taken
    RuxEstimateCard card(GetParam().cost);
    EXPECT_EQ(card.objectName(), u"learning-loop.estimate"_s);
    // Pending has to be handled first: the "absent" row holds no cost, and the checks below
    // dereference it.
    if (GetParam().tiles == 0) {
        EXPECT_NE(card.findChild<QLabel *>(u"learning-loop.estimate.pending"_s), nullptr);
        EXPECT_EQ(card.findChild<QWidget *>(u"learning-loop.estimate.tiles"_s), nullptr);
        return;
    }
    EXPECT_EQ(RuxEstimateCard::tiles(*GetParam().cost).size(), GetParam().tiles);
    EXPECT_EQ(RuxEstimateCard::system2Sentence(*GetParam().cost).has_value(), GetParam().sentence);
    EXPECT_EQ(card.findChild<QLabel *>(u"learning-loop.estimate.system2"_s) != nullptr, GetParam().sentence);
}

INSTANTIATE_TEST_SUITE_P(Costs, Estimate,
    testing::Values(EstimateCase {"absent", std::nullopt, {}, 0, false},
        EstimateCase {"no_total", estimate(std::nullopt, 0.2), {}, 0, false},
        EstimateCase {"zero", estimate(0), {u"\u2248 "_s + lri + u"$0.00"_s + pdi + u" a day · calculated"_s},
            3, false},
        EstimateCase {"negative", estimate(-2),
            {u"\u2248 "_s + lri + u"-$2.00"_s + pdi + u" a day · calculated"_s}, 3, false},
        EstimateCase {"system2_zero", estimate(0.52, 0),
            {u"\u2248 "_s + lri + u"$0.52"_s + pdi + u" a day · calculated"_s}, 3, false},
        EstimateCase {"system2_negative", estimate(0.52, -0.1),
            {u"\u2248 "_s + lri + u"$0.52"_s + pdi + u" a day · calculated"_s}, 3, false},
        EstimateCase {"system2", estimate(0.52, 0.02),
            {u"\u2248 "_s + lri + u"$0.52"_s + pdi + u" a day · calculated"_s,
                u"Rux "_s + lri + u"$0.50"_s + pdi + u" + System 2 "_s + lri + u"$0.02"_s + pdi},
            4, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Language, TheEquationShowsTheServicesFactorsAndAMissingPriceAsZero)
{
    DeviceRegion::setLocaleForTesting(QLocale(u"en_US"_s));
    RuxCostEstimate cost;
    cost.costDayUsd = 0;
    // Just the total is set, and the equation does not use it for its result: the day's amount
    // comes from ruxDayUsd, so it reads "Not measured" here. The missing price is the one factor
    // written as an amount, $0.000.
    EXPECT_EQ(RuxEstimateCard::equation(cost),
        u"How: Not measured decisions a day × Not measured tokens a decision × "_s + lri + u"$0.000"_s + pdi
            + u" per million Rux tokens = Not measured a day."_s);
    // Each number is rounded in its own way: 9.99 to one decimal gives 10.0, 1200 gives 1.2K and
    // the price keeps three decimals. The product, 9.99 × 1200 × 3 / 1,000,000, is about 0.036, so
    // an expected $7.00 can only come from the figure that was sent.
    cost.decisionsDay = 9.99;
    cost.tokensDecision = 1200;
    cost.pricePerMtok = 3;
    cost.ruxDayUsd = 7; // not the product: shown as sent
    EXPECT_EQ(RuxEstimateCard::equation(cost),
        u"How: 10.0 decisions a day × 1.2K tokens a decision × "_s + lri + u"$3.000"_s + pdi
            + u" per million Rux tokens = "_s + lri + u"$7.00"_s + pdi + u" a day."_s);
    L::setCurrent(L::Language::He);
    EXPECT_TRUE(RuxEstimateCard::equation(cost).startsWith(u"החישוב: 10.0 החלטות ביום × "_s));
    // The daily row reads costDayUsd, still 0, and not the 7 in ruxDayUsd.
    EXPECT_EQ(
        RuxEstimateLine::rows(cost).first(), u"\u2248 "_s + lri + u"$0.00"_s + pdi + u" ליום · מחושב"_s);
}

// ---- the code system card

LearningLoop system(const QString &name)
{
    LearningLoop out;
    out.name = name;
    return out;
}

// The name stands in for an empty title and is isolated by its own direction, as a title is: lri
// for "commit-tagger", rli for the Hebrew one.
TEST_F(Language, ACodeSystemCardFallsBackToItsNameAndCountsAMissingSwitchAsOn)
{
    LearningLoop bare = system(u"commit-tagger"_s);
    bare.title = u""_s;
    EXPECT_EQ(RuxCodeSystemCard::title(bare), lri + u"commit-tagger"_s + pdi);
    bare.title = u"מתייג"_s;
    EXPECT_EQ(RuxCodeSystemCard::title(bare), rli + u"מתייג"_s + pdi);
    bare.title.reset();
    // Passed by address into the flip, so it is declared before the card and is destroyed after
    // it.
    QObject list;
    RuxCodeSystemCard card(bare,
        RuxFlip::list(
            bare.name, RuxSystemAction::switchWrite, [] {}, &list));
    EXPECT_EQ(card.objectName(), u"learning-loops.system.commit-tagger"_s);
    // No switch state was set on the loop, so the card must start as on. The kind and project
    // children are missing because their values are.
    EXPECT_TRUE(card.onOff()->control()->isOn());
    EXPECT_EQ(card.findChild<QWidget *>(u"learning-loops.system.kind"_s), nullptr);
    EXPECT_EQ(card.findChild<QLabel *>(u"learning-loops.system.project"_s), nullptr);
}

struct ProjectCase
{
    const char *name;
    L::Language language;
    std::optional<QString> project;
    std::optional<QString> line;
};

class ProjectLine : public Language, public testing::WithParamInterface<ProjectCase>
{
};

TEST_P(ProjectLine, NamesTheProjectInItsOwnDirection)
{
    L::setCurrent(GetParam().language);
    LearningLoop inside = system(u"labeler"_s);
    inside.project = GetParam().project;
    EXPECT_EQ(RuxCodeSystemCard::projectLine(inside), GetParam().line);
}

// Only a truly empty project is dropped. Two spaces are kept as sent, and with no letter to set a
// direction they are isolated left to right.
INSTANTIATE_TEST_SUITE_P(Projects, ProjectLine,
    testing::Values(
        ProjectCase {"latin", L::Language::En, u"web"_s, u"In project: "_s + lri + u"web"_s + pdi},
        ProjectCase {"hebrew", L::Language::He, u"אתר"_s, u"בפרויקט: "_s + rli + u"אתר"_s + pdi},
        ProjectCase {"russian", L::Language::Ru, u"web"_s, u"В проекте: "_s + lri + u"web"_s + pdi},
        ProjectCase {"empty", L::Language::En, u""_s, std::nullopt},
        ProjectCase {"spaces", L::Language::En, u"  "_s, u"In project: "_s + lri + u"  "_s + pdi},
        ProjectCase {"none", L::Language::En, std::nullopt, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(CodeSystemKind, ThePillsToneFollowsTheKind)
{
    EXPECT_EQ(RuxCodeSystemCard::kindTone(u"savings"_s).resolve(), Ink::green().resolve());
    EXPECT_EQ(RuxCodeSystemCard::kindTone(u"decision"_s).resolve(), Skins::current().accent2.resolve());
    EXPECT_EQ(RuxCodeSystemCard::kindTone(std::nullopt).resolve(), Skins::current().accent.resolve());
}

// ---- the manual and store cards

TEST_F(Language, TheManualAndStoreDetailsCountWhatIsMissingAsZero)
{
    // With nothing set, the count reads 0 and the sentence stops after "Updated ", trailing space
    // included.
    LearningLoopsPayload::Manual manual;
    EXPECT_EQ(GuideCard::manualDetail(manual), u"0 rules every new Rux system is built by. Updated "_s);
    manual.updated = u"2026-12-01"_s;
    EXPECT_EQ(
        GuideCard::manualDetail(manual), u"0 rules every new Rux system is built by. Updated 2026-12-01"_s);
    manual.rules = 12;
    L::setCurrent(L::Language::He);
    // Hebrew isolates the date so that its digits and hyphens keep their order in a right-to-left
    // line; the English sentence above holds it bare.
    EXPECT_EQ(GuideCard::manualDetail(manual),
        u"12 כללים שכל מערכת Rux חדשה נבנית לפיהם. עודכן "_s + lri + u"2026-12-01"_s + pdi);
    L::setCurrent(L::Language::En);
    LearningLoopsPayload::Store store;
    store.count = 12;
    EXPECT_EQ(GuideCard::storeDetail(store),
        u"12 systems in 0 topics. Pick one, say what it is for, and Palivondra installs it for you."_s);
    L::setCurrent(L::Language::Ru);
    EXPECT_TRUE(GuideCard::storeDetail(store).startsWith(u"12 систем в 0 темах."_s));
}

} // namespace

} // namespace suggestion_cards_test

namespace suggestion_cards_test {

namespace {

// ---- which of the new sections show

struct ListedCase
{
    const char *name;
    bool owner;
    std::function<void(LearningLoopsPayload &)> change;
    // Ids of suggestions, not names of sections.
    QSet<QString> hidden;
    QStringList expected; // the sections between "hero" and "systems"
};

class ListedSections : public testing::TestWithParam<ListedCase>
{
};

TEST_P(ListedSections, ShowByWhoAsksWhatThePageHoldsAndWhatIsHidden)
{
    LearningLoopsPayload page;
    page.loops << system(u"a"_s);
    GetParam().change(page);
    QStringList keys = LearningLoopsView::sections(page, GetParam().owner, GetParam().hidden);
    ASSERT_GE(keys.size(), 4);
    // Cuts off the first key and the last two: with five keys, as for manual_owner, mid(1, 2)
    // keeps the second and third. The size check above guarantees that at least one key is left,
    // and each row expects "sort" among them.
    EXPECT_EQ(keys.mid(1, keys.size() - 3), GetParam().expected);
}

// The unnamed namespace reopened above is the same one as before, so suggestionOf and system are
// still in reach.
LearningLoopsPayload::Suggestion suggested(const QString &id)
{
    return suggestionOf(id);
}

// The manual shows to an owner only, while the store depends on a count above zero, and a missing
// count is treated as zero. Suggestions keep their section while at least one is not hidden: with
// x hidden, y still holds it open. An empty system2Systems list adds no section.
INSTANTIATE_TEST_SUITE_P(Pages, ListedSections,
    testing::Values(
        ListedCase {"manual_owner", true, [](auto &p) { p.manual = LearningLoopsPayload::Manual(); }, {},
            {u"manual"_s, u"sort"_s}},
        ListedCase {"manual_member", false, [](auto &p) { p.manual = LearningLoopsPayload::Manual(); }, {},
            {u"sort"_s}},
        ListedCase {"store_counted", false,
            [](auto &p) {
                p.store = LearningLoopsPayload::Store();
                p.store->count = 1;
            },
            {}, {u"store"_s, u"sort"_s}},
        ListedCase {"store_zero", true,
            [](auto &p) {
                p.store = LearningLoopsPayload::Store();
                p.store->count = 0;
            },
            {}, {u"sort"_s}},
        ListedCase {"store_uncounted", true, [](auto &p) { p.store = LearningLoopsPayload::Store(); }, {},
            {u"sort"_s}},
        ListedCase {"suggestions", false,
            [](auto &p) {
                p.suggestions = QList {suggested(u"x"_s), suggested(u"y"_s)};
            },
            {u"x"_s}, {u"suggestions"_s, u"sort"_s}},
        ListedCase {"suggestions_all_hidden", false,
            [](auto &p) { p.suggestions = QList {suggested(u"x"_s)}; }, {u"x"_s}, {u"sort"_s}},
        ListedCase {"installs_only", false, [](auto &p) { p.storeInstalls = QList {suggested(u"i"_s)}; }, {},
            {u"sort"_s, u"installs"_s}},
        ListedCase {"empty_project_is_inside", false,
            [](auto &p) {
                LearningLoop inside = system(u"c"_s);
                // Present but empty still counts as having a project here, although the card shows
                // no project line for it.
                inside.project = u""_s;
                p.codeSystems = QList {inside};
            },
            {}, {u"sort"_s, u"projects"_s}},
        ListedCase {"both_kinds", false,
            [](auto &p) {
                LearningLoop inside = system(u"c"_s);
                inside.project = u"web"_s;
                // d has no project and opens "installs" even without store installs; c has one and
                // opens "projects".
                p.codeSystems = QList {system(u"d"_s), inside};
                p.system2Systems = QList {system(u"e"_s)};
            },
            {}, {u"sort"_s, u"installs"_s, u"projects"_s, u"system2-systems"_s}},
        ListedCase {"system2_none", false, [](auto &p) { p.system2Systems = QList<LearningLoop>(); }, {},
            {u"sort"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(CodeSystemSplit, KeepsTheServicesOrderWithinEachPart)
{
    LearningLoopsPayload page;
    LearningLoop web = system(u"web"_s);
    web.project = u"w"_s;
    LearningLoop blank = system(u"blank"_s);
    blank.project = u""_s;
    // The names are out of alphabetical order in both parts, so sorting them would fail the test:
    // the parts would read a, b and blank, web. Having a project is judged by presence, so blank
    // lands inside with web.
    page.codeSystems = QList {system(u"b"_s), web, system(u"a"_s), blank};
    QStringList outside;
    for (const LearningLoop &loop : LearningLoopsView::codeSystems(page, false))
        outside << loop.name;
    QStringList inside;
    for (const LearningLoop &loop : LearningLoopsView::codeSystems(page, true))
        inside << loop.name;
    EXPECT_EQ(outside, (QStringList {u"b"_s, u"a"_s}));
    EXPECT_EQ(inside, (QStringList {u"web"_s, u"blank"_s}));
}

} // namespace

} // namespace suggestion_cards_test
