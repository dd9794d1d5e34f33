/*
 * Feeds JSON literals through the SkillsOverview and SkillPattern decoders into SkillClusters and
 * checks what comes out: which patterns it keeps, which bubbles its map holds and which widgets
 * appear with it. The widget tests share a fixture that builds the section, finds its parts by
 * object name and turns bubble centres into click points, so that a tap travels through the map to
 * openCluster() or the openSkill signal. The filter, card and evidence tests call static functions
 * and build no section. Language and layout direction are process-wide, so the fixtures put them
 * back after a test. The last suite draws a larger data set and saves pictures when QV_SHOTS_DIR
 * is set.
 */
#include "knowledge/skills/skill_clusters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "core/decode.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "support/printers.h"
#include "support/shots.h"
#include "support/shown_texts.h"

using namespace Qt::StringLiterals;

namespace skill_clusters_test {

namespace {

// Goes through the real decoder rather than filling the struct by hand, so a field left out of a
// literal gets whatever value the decoder gives an absent field.
SkillsOverview decoded(const QByteArray &json)
{
    return SkillsOverview::decode(Json::parse(json));
}

// Two clusters with members, one lone pattern, and a skill listed twice in the graph.
const QByteArray twoClusters = R"({
    "graph":{"nodes":[
        {"id":"draft-reply","label":"Draft the reply","reuse":4},
        {"id":"draft-reply","label":"Second copy","reuse":0,"status":"demoted"},
        {"id":"file-invoice","label":"File the invoice","reuse":0},
        {"id":"book-room","label":"Book a room","reuse":7}]},
    "patterns":[
        {"id":"mail","title":"Answering mail","summary":"Replies that follow a thread.","status":"established",
         "members":["draft-reply","file-invoice","chase-vendor"],"member_count":3,"member_reuse":11,
         "may_mint":true,"maintainer":true,"workaround":false,"signals":9,"evidence":4,"wins":3,"strikes":1},
        {"id":"solo","title":"Alone","members":["book-room"],"member_count":1},
        {"id":"rooms","title":"Rooms","status":"candidate","members":["book-room","draft-reply"],"member_count":2}]})";

// Owns the section for one test. The open, card and evidence suites derive from it too, the last
// two mainly for the language reset, as they never call make().
class SkillClustersTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The widget goes first, so it is no longer alive when language and direction change under
        // it.
        section.reset();
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Must stay void, because ASSERT_TRUE returns without a value. A failed assert leaves this
    // function but does not by itself end the calling test.
    void make(const QByteArray &json = twoClusters)
    {
        section = std::make_unique<SkillClusters>();
        section->setOverview(decoded(json));
        // The overview has to be set before this line, since the height comes from the size hint
        // of the filled section.
        section->resize(440, section->sizeHint().height());
        section->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(section.get()));
    }

    ClusterMap *map() const { return section->findChild<ClusterMap *>(u"skills.map.canvas"_s); }

    // Bubble centres are kept unzoomed, while a click needs widget coordinates, so the zoom is
    // applied about the middle of the map. With a map 400 wide, zoom 1.5 and a centre at x 300,
    // the click lands at (300 - 200) * 1.5 + 200 = 350. An unknown id records a failure and yields
    // the point (0, 0). Ask again after each tap, because opening or closing a star changes the
    // bubbles.
    QPoint pointOf(const QString &id) const
    {
        ClusterMap *shown = map();
        const QPointF c(shown->width() / 2.0, shown->height() / 2.0);
        for (const ClusterMap::Bubble &bubble : shown->bubbles())
            if (bubble.id == id)
                return ((bubble.center - c) * shown->zoom() + c).toPoint();
        ADD_FAILURE() << "no bubble " << id.toStdString();
        return {};
    }

    // isVisibleTo() asks whether the button would show along with the section, so the answer does
    // not depend on the section being on screen. A button that does not exist counts as not shown.
    bool backShown() const
    {
        auto *back = section->findChild<QAbstractButton *>(u"skills.map.all"_s);
        return back && back->isVisibleTo(section.get());
    }

    // Finds a widget by existence, hidden or not. A test that expects null therefore needs the
    // card or legend to be out of the section's tree, not merely invisible.
    QWidget *below(const QString &name) const { return section->findChild<QWidget *>(name); }

    // Null until make() runs; the helpers above dereference it unchecked.
    std::unique_ptr<SkillClusters> section;
};

// ---- what the map is fed

struct ClustersCase
{
    // Becomes part of the gtest test name, so it must be unique in its suite and hold nothing but
    // letters, digits and underscores.
    const char *name;
    // A whole JSON array, spliced in as the value of "patterns".
    QByteArray patterns;
    QStringList kept;
};

class SkillClustersKept : public testing::TestWithParam<ClustersCase>
{
};

// The count that decides is member_count, not the length of the members list: the row with two
// members and no count is dropped. In the last row z (2) and a (30) stay and m (1) goes, giving z,
// a, which is neither alphabetical nor by size.
TEST_P(SkillClustersKept, OnlyPatternsOfMoreThanOneMemberInServerOrder)
{
    const SkillsOverview overview = decoded(R"({"patterns":)" + GetParam().patterns + "}");
    QStringList ids;
    for (const SkillPattern &pattern : SkillClusters::clusters(overview))
        ids.append(pattern.id);
    EXPECT_EQ(ids, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Rows, SkillClustersKept,
    testing::Values(ClustersCase {"none", "[]", {}},
        ClustersCase {
            "oneAndZeroAreNoClusters", R"([{"id":"a","member_count":1},{"id":"b","member_count":0}])", {}},
        ClustersCase {"missingCountIsZero", R"([{"id":"a","members":["x","y"]}])", {}},
        ClustersCase {"negative", R"([{"id":"a","member_count":-4}])", {}},
        ClustersCase {"serverOrderKept",
            R"([{"id":"z","member_count":2},{"id":"m","member_count":1},{"id":"a","member_count":30}])",
            {u"z"_s, u"a"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SkillClustersTest, TheFirstOfTwoNodesWithOneIdNamesAndColoursTheMember)
{
    const ClusterMap::Labels labels = SkillClusters::labels(decoded(twoClusters));
    EXPECT_EQ(labels.value(u"draft-reply"_s).label, u"Draft the reply"_s);

    make();
    section->setOpenCluster(u"mail"_s);
    const QList<ClusterMap::Bubble> bubbles = map()->bubbles();
    // The middle bubble plus the three members of "mail", in the order of its members list: 1 is
    // draft-reply, 2 is file-invoice, 3 is chase-vendor. The size check must be fatal, as the
    // lines below index into the list.
    ASSERT_EQ(bubbles.size(), 4);
    EXPECT_EQ(bubbles[1].label, u"Draft the reply"_s);
    EXPECT_EQ(bubbles[1].tone, Skins::current().accent); // the second copy would be pink
    // A member the graph does not know is named by its id.
    EXPECT_EQ(bubbles[3].label, u"chase vendor"_s);
}

// ---- open states

struct OpenCase
{
    const char *name;
    // Handed to setOpenCluster() as it is, whether or not a cluster has that id.
    QString open;
    // True when the id names a pattern of more than one member; the legend is then expected to be
    // gone, and otherwise to be there.
    bool card;
};

class SkillClustersOpen : public SkillClustersTest, public testing::WithParamInterface<OpenCase>
{
};

// Two separate rules meet here. The back button follows the text alone, while card and star need
// that text to match a cluster. So "solo" and "gone" show the button together with the legend and
// the spiral.
TEST_P(SkillClustersOpen, CardOnlyForAClusterButtonForAnyOpenText)
{
    const OpenCase &row = GetParam();
    make();
    section->setOpenCluster(row.open);
    EXPECT_EQ(backShown(), !row.open.isEmpty());
    EXPECT_EQ(below(u"skills.map.cluster"_s) != nullptr, row.card);
    EXPECT_EQ(below(u"skills.map.legend"_s) != nullptr, !row.card);
    if (row.card) { // the card is the open cluster's, by its title
        const auto *title
            = below(u"skills.map.cluster"_s)->findChild<QLabel *>(u"skills.map.cluster.title"_s);
        ASSERT_TRUE(title);
        // Removes the invisible Unicode direction isolates that the label's text may carry, so
        // that plain words are compared. "Rooms" can be a literal because a single row expects a
        // card.
        EXPECT_EQ(title->text().remove(QRegularExpression(u"[\u2066-\u2069]"_s)), u"Rooms"_s);
    }
    // A star has its middle first; anything else shows the spiral of the two clusters.
    const QList<ClusterMap::Bubble> bubbles = map()->bubbles();
    // Guards the first() call below, which is not allowed on an empty list.
    ASSERT_FALSE(bubbles.isEmpty());
    // The middle of a star carries the pattern id with "p:" in front, as in "p:mail"; in the
    // spiral the same cluster is plain "mail".
    EXPECT_EQ(bubbles.first().id.startsWith(u"p:"_s), row.card);

    // The button is not expected to show in the row with no text, so there is nothing to click.
    if (!row.open.isEmpty()) {
        QTest::mouseClick(section->findChild<QAbstractButton *>(u"skills.map.all"_s), Qt::LeftButton);
        EXPECT_EQ(section->openCluster(), QString());
        EXPECT_FALSE(backShown());
        EXPECT_NE(below(u"skills.map.legend"_s), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SkillClustersOpen,
    testing::Values(OpenCase {"none", QString(), false}, OpenCase {"aCluster", u"rooms"_s, true},
        // One member: not a cluster, so it cannot be the open one.
        OpenCase {"aLonePattern", u"solo"_s, false},
        // Dropped by a reload: the spiral shows, and the button still leads back.
        OpenCase {"gone", u"gone"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// Three taps on one canvas take three routes: a cluster in the spiral opens its star, a member
// emits openSkill and the middle closes the star again. The spy is attached before the first tap,
// so its size of 1 after the second also shows that opening a star emits nothing.
TEST_F(SkillClustersTest, TapsOpenTheStarPickASkillAndCloseIt)
{
    make();
    QSignalSpy skills(section.get(), &SkillClusters::openSkill);
    QTest::mouseClick(map(), Qt::LeftButton, {}, pointOf(u"mail"_s));
    EXPECT_EQ(section->openCluster(), u"mail"_s);
    EXPECT_TRUE(backShown());
    ASSERT_NE(below(u"skills.map.cluster"_s), nullptr);

    QTest::mouseClick(map(), Qt::LeftButton, {}, pointOf(u"file-invoice"_s));
    ASSERT_EQ(skills.size(), 1);
    EXPECT_EQ(skills[0][0].toString(), u"file-invoice"_s);

    QTest::mouseClick(map(), Qt::LeftButton, {}, pointOf(u"p:mail"_s));
    EXPECT_EQ(section->openCluster(), QString());
    EXPECT_NE(below(u"skills.map.legend"_s), nullptr);
}

// The dashboard hands over each reloaded overview; the star a skill was opened from must stay.
TEST_F(SkillClustersTest, AStarStaysOpenWithItsZoomOnReturnFromASkillPage)
{
    make();
    // Calls the handler directly instead of faking touch events. The zoom is set before the star
    // opens, so the check at the end covers both the opening and the reload. pointOf() allows for
    // it in the taps between.
    map()->pinchEnded(1.5);
    QTest::mouseClick(map(), Qt::LeftButton, {}, pointOf(u"mail"_s));
    ASSERT_EQ(section->openCluster(), u"mail"_s);
    QSignalSpy skills(section.get(), &SkillClusters::openSkill);
    QTest::mouseClick(map(), Qt::LeftButton, {}, pointOf(u"draft-reply"_s));
    ASSERT_EQ(skills.size(), 1);

    // Back from the skill's page: the page reloads the overview, now with more members counted.
    QByteArray reloaded = twoClusters;
    // replace() changes each match, but "mail" is the one pattern with a count of 3. The new
    // number must reach the card as "5 skills", which shows that the card was rebuilt and not just
    // left standing.
    reloaded.replace(R"("member_count":3)", R"("member_count":5)");
    // The overview arrives while the section is hidden, so the open id and the zoom have to
    // survive without the widget being on screen.
    section->hide();
    section->setOverview(decoded(reloaded));
    section->show();
    EXPECT_EQ(section->openCluster(), u"mail"_s);
    EXPECT_EQ(map()->open(), u"mail"_s);
    EXPECT_DOUBLE_EQ(map()->zoom(), 1.5);
    EXPECT_EQ(map()->bubbles().first().id, u"p:mail"_s);
    ASSERT_NE(below(u"skills.map.cluster"_s), nullptr);
    EXPECT_TRUE(shownPills(below(u"skills.map.cluster"_s)).contains(u"5 skills"_s));
}

TEST_F(SkillClustersTest, NoPageIsAnEmptyMapWithTheLegend)
{
    make("{}");
    EXPECT_TRUE(map()->bubbles().isEmpty());
    EXPECT_FALSE(backShown());
    QWidget *legend = below(u"skills.map.legend"_s);
    ASSERT_NE(legend, nullptr);
    const QStringList texts = shownTexts(legend);
    // mid() copes with a list shorter than three, so a missing entry fails the comparison instead
    // of reading past the end.
    EXPECT_EQ(texts.mid(0, 3), (QStringList {u"Established"_s, u"Candidate"_s, u"Unproven"_s}));
    EXPECT_TRUE(texts.contains(
        u"Every bubble is a cluster, sized by how many skills it holds. Tap one to open it."_s));
    // A tap on nothing changes nothing.
    QTest::mouseClick(map(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(section->openCluster(), QString());
}

// ---- the cluster card

struct CardCase
{
    const char *name;
    QByteArray pattern;
    QStringList lines; // the labels, top to bottom
    // Pill texts in order: status, number of members, pulls.
    QStringList counts;
    // Pill texts in order: the gate, then the written page and the workaround, which are left out
    // when their flags are not set.
    QStringList marks;
};

class SkillClustersCard : public SkillClustersTest, public testing::WithParamInterface<CardCase>
{
};

TEST_P(SkillClustersCard, TitleSummaryPillsAndEvidence)
{
    const CardCase &row = GetParam();
    const SkillPattern pattern = SkillPattern::decode(Json::parse(row.pattern));
    // The card has no section to belong to here, so the test owns it and deletes it.
    std::unique_ptr<QWidget> card(SkillClusters::clusterCard(pattern));
    auto *column = qobject_cast<QVBoxLayout *>(card->layout());
    ASSERT_TRUE(column);
    QStringList lines;
    // Looks at the column's direct items only. The pill rows are containers and not labels, so the
    // cast gives null and their texts stay out of the list.
    for (int i = 0; i < column->count(); ++i)
        if (auto *label = qobject_cast<QLabel *>(column->itemAt(i)->widget()))
            lines.append(label->text().remove(QRegularExpression(u"[\u2066-\u2069]"_s)));
    EXPECT_EQ(lines, row.lines);
    // The summary, when absent, leaves no gap: the pills follow the title.
    EXPECT_EQ(column->itemAt(row.lines.size() == 4 ? 2 : 1)->widget()->objectName(),
        u"skills.map.cluster.counts"_s);
    EXPECT_EQ(shownPills(card->findChild<QWidget *>(u"skills.map.cluster.counts"_s)), row.counts);
    EXPECT_EQ(shownPills(card->findChild<QWidget *>(u"skills.map.cluster.marks"_s)), row.marks);
}

const QString cardHint = u"Tap a skill around the centre to open it."_s;

// The bare row pins the defaults: no status reads "Unproven", absent numbers read 0, and without
// may_mint the gate mark is still there as "Below the gate". The evidence line also covers the
// plural: "1 strike" but "0 strikes".
INSTANTIATE_TEST_SUITE_P(Rows, SkillClustersCard,
    testing::Values(
        CardCase {"everything",
            R"({"title":"Answering mail","summary":"Replies that follow a thread.","status":"established",
                "member_count":12,"member_reuse":40,"may_mint":true,"maintainer":true,"workaround":true,
                "signals":9,"evidence":4,"wins":3,"strikes":1})",
            {u"Answering mail"_s, u"Replies that follow a thread."_s,
                u"Seen 9 times across 4 days · 3 wins · 1 strike"_s, cardHint},
            {u"Established"_s, u"12 skills"_s, u"40 pulls"_s},
            {u"Passes the gate"_s, u"Page written"_s, u"Has a workaround"_s}},
        CardCase {"bare", R"({"title":"Rooms","member_count":2})",
            {u"Rooms"_s, u"Seen 0 times across 0 days · 0 wins · 0 strikes"_s, cardHint},
            {u"Unproven"_s, u"2 skills"_s, u"0 pulls"_s}, {u"Below the gate"_s}},
        CardCase {"candidateWithAWorkaround",
            R"({"title":"Rooms","status":"candidate","member_count":2,"workaround":true})",
            {u"Rooms"_s, u"Seen 0 times across 0 days · 0 wins · 0 strikes"_s, cardHint},
            {u"Candidate"_s, u"2 skills"_s, u"0 pulls"_s}, {u"Below the gate"_s, u"Has a workaround"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

struct EvidenceCase
{
    const char *name;
    L::Language language;
    QString line;
};

class SkillClustersEvidence : public SkillClustersTest, public testing::WithParamInterface<EvidenceCase>
{
};

// The values 9, 4, 3 and 1 all differ, so two swapped numbers would show. The Hebrew row spells
// the single strike as a word without a digit, and the Russian one puts each number after a label,
// so it needs no plural forms.
TEST_P(SkillClustersEvidence, FourNumbersInOneOrderInEveryLanguage)
{
    // Has to come before evidenceLine(), which words its text in the current language.
    L::setCurrent(GetParam().language);
    const SkillPattern pattern
        = SkillPattern::decode(Json::parse(R"({"signals":9,"evidence":4,"wins":3,"strikes":1})"));
    EXPECT_EQ(SkillClusters::evidenceLine(pattern), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Rows, SkillClustersEvidence,
    testing::Values(
        EvidenceCase {"english", L::Language::En, u"Seen 9 times across 4 days · 3 wins · 1 strike"_s},
        EvidenceCase {"hebrew", L::Language::He, u"נראה 9 פעמים לאורך 4 ימים · 3 הצלחות · פסילה אחת"_s},
        EvidenceCase {"russian", L::Language::Ru, u"Замечен: 9 · дней: 4 · побед: 3 · промахов: 1"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- how it looks

class SkillClustersShots : public testing::TestWithParam<ShotCase>
{
protected:
    // The page is local to the test body and already destroyed here, so these resets touch no live
    // widget of the test.
    void TearDown() override
    {
        Defaults::remove(u"qv.appearance"_s);
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Appearance::resetForTesting();
        // A default-built palette sets no colours of its own, which gives the application its
        // standard ones back.
        QApplication::setPalette(QPalette());
    }
    QTemporaryDir m_scratch;
};

// Builds 15 skills and 14 clusters as JSON text, with fixed formulas in place of random numbers so
// that pictures from two runs can be compared. The second loop indexes titles, so its limit must
// not exceed the number of titles.
QByteArray manyClusters()
{
    QByteArray nodes;
    QByteArray patterns;
    const char *titles[] = {"Answering mail", "Booking travel", "Month-end invoices", "Calendar clashes",
        "Vendor follow-ups", "Weekly report", "Expense claims", "Hiring loop", "Release notes", "Board deck",
        "Customer refunds", "Contract renewals", "Security review", "Team offsite"};
    for (int i = 0; i < 15; ++i) {
        if (i)
            nodes += ',';
        nodes += QStringLiteral(R"({"id":"skill-%1","label":"Skill number %1","reuse":%2%3})")
                     .arg(i)
                     .arg(i % 4)
                     .arg(i == 5 ? QStringLiteral(R"(,"status":"demoted")") : QString())
                     .toUtf8();
    }
    for (int p = 0; p < 14; ++p) {
        if (p)
            patterns += ',';
        QByteArray members;
        // Cluster 0 holds all 15 skills. The others get 2 to 12: p = 1 gives 2 + 5 = 7, p = 2
        // gives 2 + 10 = 12, p = 11 gives 2 + 0 = 2. At least 2 keeps each one a cluster, and at
        // most 15 means each member has a node in the graph.
        const int count = p == 0 ? 15 : 2 + (p * 5) % 11;
        for (int m = 0; m < count; ++m)
            members += (m ? ",\"skill-" : "\"skill-") + QByteArray::number(m) + '"';
        // Each arg() fills the lowest marker left, so the calls must follow the order %1 to %7. A
        // text put in early must not itself contain a percent sign with a digit, or a later call
        // would fill that instead.
        patterns += QStringLiteral(
            R"({"id":"p%1","title":"%2","summary":"When work turns to this, these skills come out together.","status":"%3","members":[%4],"member_count":%5,"member_reuse":%6,"may_mint":%7,"maintainer":true,"signals":12,"evidence":5,"wins":4,"strikes":1})")
                        .arg(p)
                        .arg(QString::fromUtf8(titles[p]))
                        .arg(p % 3 == 0      ? u"established"_s
                                : p % 3 == 1 ? u"candidate"_s
                                             : u"new"_s)
                        .arg(QString::fromUtf8(members))
                        .arg(count)
                        .arg(p * 7)
                        .arg(p % 2 == 0 ? u"true"_s : u"false"_s)
                        .toUtf8();
    }
    return R"({"graph":{"nodes":[)" + nodes + R"(]},"patterns":[)" + patterns + "]}";
}

TEST_P(SkillClustersShots, SpiralAndStar)
{
    // An ordinary run skips here, before any window is made.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"skill-clusters"_s, m_scratch.path());
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Skins::current().shell.resolve());
    page.setPalette(palette);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(14, 12, 14, 12);
    // Created without a parent; addWidget() below hands it to the page, which deletes it when the
    // test ends.
    auto *section = new SkillClusters;
    section->setOverview(decoded(manyClusters()));
    column->addWidget(section);
    // Takes up the spare height, so the section stays at the top of the page.
    column->addStretch();
    page.resize(460, 620);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    shots.save(page, u"spiral"_s);
    // p0 has the most members, so this picture shows the fullest star in the data.
    section->setOpenCluster(u"p0"_s);
    shots.save(page, u"star"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, SkillClustersShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace skill_clusters_test
