/*
 * Builds project cards from hand-filled rows and checks what they show: texts, pill order, the
 * title's side, the bar's fill and redrawing in place. Most checks find a card's children by
 * object name and gather them into one value, which is compared with an expected one. The title
 * and bar tests show the card and measure its pixels instead. Language and layout direction belong
 * to the whole application, so tests that change them put back English and left-to-right. The last
 * test lays sample cards in a window and saves pictures when a folder is named in the environment.
 */
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "core/lang.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "work/projects/project_card.h"
#include "work/draws_in.h"
#include "support/printers.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace project_card_test_file {

namespace {

// Runs with the interface in `language`, and back in English afterwards.
struct Speaking
{
    explicit Speaking(L::Language language) { L::setCurrent(language); }
    // Goes back to English whatever was set before, so two of these must not be nested: the inner
    // one would end the outer one's language early.
    ~Speaking() { L::setCurrent(L::Language::En); }
};

// Fields not set here keep the defaults of `ProjectRow`, which the "titleOnly" case relies on. The
// default title is also the one the row tests expect.
ProjectRow titled(const QString &title = u"Spring school fair"_s)
{
    ProjectRow row;
    row.id = 12;
    row.title = title;
    return row;
}

// An empty `owner` leaves `team.owner` unset, which is how the card comes to say "Shared with
// you". For the role "owner" the card adds one to `members`: 2 reads "Team of 3", 0 shows no pill,
// and the largest qint64 stays as it is, since adding one would overflow.
ProjectTeam team(const QString &role, qint64 members, const QString &owner = QString())
{
    ProjectTeam team;
    team.role = role;
    team.memberCount = members;
    if (!owner.isEmpty())
        team.owner = CollabPerson {u"owner"_s, owner};
    return team;
}

// The arguments are not in the order the pills appear: counts(3, 2, 1) shows "1 running now", "3
// on us", "2 on you". With all three at zero, "0 on us" still stands alone.
ProjectRow::Counts counts(qint64 agentOpen, qint64 userOpen, qint64 running)
{
    ProjectRow::Counts counts;
    counts.agentOpen = agentOpen;
    counts.userOpen = userOpen;
    counts.running = running;
    counts.done = 40; // never shown
    return counts;
}

// What a card shows, row by row; none where a row takes no room.
struct Shown
{
    // The defaults describe a bare card, so a case names just the parts it expects. The milestone
    // and countdown texts are plain strings because their row is there in every case.
    std::optional<QString> status = {};
    std::optional<QString> summary = {};
    std::optional<QString> team = {};
    QString milestones = {};
    QString countdown = {};
    bool amber = false;
    std::optional<QString> stalled = {};
    std::optional<QString> update = {};
    std::optional<QStringList> pills = {};
};

// Searches all descendants and gives null unless both the name and the type match, so a widget
// that changes its class is no longer found.
template <typename T> T *part(const ProjectCard &card, const QString &name)
{
    return card.findChild<T *>(name);
}

// A missing pill and a hidden one give the same result. `isVisibleTo` asks whether the pill would
// show if the card did; `isVisible` would be false for every part here, as the row tests never
// show the card.
std::optional<QString> pillShown(const ProjectCard &card, const QString &name)
{
    auto *pill = part<Pill>(card, name);
    if (!pill || !pill->isVisibleTo(&card))
        return std::nullopt;
    return pill->text();
}

std::optional<QString> textShown(const ProjectCard &card, const QString &name)
{
    auto *text = part<DirectedText>(card, name);
    if (!text || !text->isVisibleTo(&card))
        return std::nullopt;
    return text->raw();
}

// The title as the card shows it: a plain label, so that it can keep to the interface's side.
std::optional<QString> titleShown(const ProjectCard &card)
{
    auto *title = part<QLabel>(card, u"project.card.title"_s);
    if (!title || !title->isVisibleTo(&card))
        return std::nullopt;
    return title->text();
}

// The milestone, countdown, stalled and counts widgets must exist under these names in every card,
// even when hidden, because they are used without a null check. The other parts may be absent and
// then come back as nullopt.
Shown shownBy(const ProjectCard &card)
{
    Shown shown;
    shown.status = pillShown(card, u"project.card.status"_s);
    shown.summary = textShown(card, u"project.card.summary"_s);
    shown.team = pillShown(card, u"project.card.team"_s);
    shown.milestones = part<QLabel>(card, u"project.card.milestones"_s)->text();
    auto *countdown = part<QLabel>(card, u"project.card.countdown"_s);
    shown.countdown = countdown->text();
    // The colour is read from the label's palette, so no painting is needed to tell whether the
    // countdown is amber.
    shown.amber = countdown->palette().color(QPalette::WindowText) == Ink::amber().resolve();
    auto *stalled = part<QWidget>(card, u"project.card.stalled"_s);
    // The stalled row is a container, and its text is taken from the first label found inside it.
    if (stalled->isVisibleTo(&card))
        shown.stalled = stalled->findChild<QLabel *>()->text();
    shown.update = textShown(card, u"project.card.update"_s);
    // A hidden row leaves `pills` at nullopt, while a visible row without pills would give an
    // empty list; the two compare as different.
    if (part<QWidget>(card, u"project.card.counts"_s)->isVisibleTo(&card)) {
        QStringList pills;
        // The order of these names sets the order of the list, so the comparison says which pills
        // show and not where they stand in the layout.
        for (const auto &name :
            {u"project.card.running"_s, u"project.card.onUs"_s, u"project.card.onYou"_s}) {
            if (const auto text = pillShown(card, name))
                pills.append(*text);
        }
        shown.pills = pills;
    }
    return shown;
}

// ---- the rows

struct CardCase
{
    // Becomes part of the test's name, so it must be unique within the suite and made of letters
    // and digits.
    const char *name;
    std::function<void(ProjectRow &)> fill;
    Shown shown;
};
class ProjectCardRows : public testing::TestWithParam<CardCase>
{
};

// Each part is compared on its own, so a failure names the part that differs and the remaining
// ones are still checked. No case changes the title, which is why it is expected as a constant.
TEST_P(ProjectCardRows, ShowWhatTheFieldsSay)
{
    ProjectRow row = titled();
    GetParam().fill(row);
    const ProjectCard card(row);
    const Shown shown = shownBy(card);
    const Shown &expected = GetParam().shown;
    EXPECT_EQ(titleShown(card), u"Spring school fair"_s);
    EXPECT_EQ(shown.status, expected.status);
    EXPECT_EQ(shown.summary, expected.summary);
    EXPECT_EQ(shown.team, expected.team);
    EXPECT_EQ(shown.milestones, expected.milestones);
    EXPECT_EQ(shown.countdown, expected.countdown);
    EXPECT_EQ(shown.amber, expected.amber);
    EXPECT_EQ(shown.stalled, expected.stalled);
    EXPECT_EQ(shown.update, expected.update);
    EXPECT_EQ(shown.pills, expected.pills);
}

// Each case changes a few fields and expects the rest of the card to stay as in "titleOnly", so a
// field that leaks into another row fails too. A progress of 150 is written out as "150%" although
// the bar stops at full. 5400 seconds read "1h 30m", and a countdown that is not a number falls
// back to "Not scheduled".
INSTANTIATE_TEST_SUITE_P(Rows, ProjectCardRows,
    testing::Values(
        // Every lenient field at its fallback: the header and the milestone row only.
        CardCase {"titleOnly", [](ProjectRow &) {},
            Shown {.milestones = u"0% of milestones"_s, .countdown = u"Not scheduled"_s}},
        CardCase {"statusAndSummary",
            [](ProjectRow &row) {
                row.status = u"active"_s;
                row.summary = u"Stalls, volunteers and the raffle."_s;
            },
            Shown {.status = u"active"_s,
                .summary = u"Stalls, volunteers and the raffle."_s,
                .milestones = u"0% of milestones"_s,
                .countdown = u"Not scheduled"_s}},
        CardCase {"ownerAlone", [](ProjectRow &row) { row.team = team(u"owner"_s, 0); },
            Shown {.milestones = u"0% of milestones"_s, .countdown = u"Not scheduled"_s}},
        CardCase {"ownerWithTwo", [](ProjectRow &row) { row.team = team(u"owner"_s, 2); },
            Shown {.team = u"Team of 3"_s,
                .milestones = u"0% of milestones"_s,
                .countdown = u"Not scheduled"_s}},
        CardCase {"teamBeyondCounting",
            [](ProjectRow &row) { row.team = team(u"owner"_s, std::numeric_limits<qint64>::max()); },
            Shown {.team = u"Team of 9223372036854775807"_s,
                .milestones = u"0% of milestones"_s,
                .countdown = u"Not scheduled"_s}},
        CardCase {"sharedByDana", [](ProjectRow &row) { row.team = team(u"member"_s, 4, u"Dana"_s); },
            Shown {.team = u"Shared by Dana"_s,
                .milestones = u"0% of milestones"_s,
                .countdown = u"Not scheduled"_s}},
        CardCase {"sharedByNobodyNamed", [](ProjectRow &row) { row.team = team(u"member"_s, 0); },
            Shown {.team = u"Shared with you"_s,
                .milestones = u"0% of milestones"_s,
                .countdown = u"Not scheduled"_s}},
        CardCase {"pastTheWhole", [](ProjectRow &row) { row.milestoneProgress = 150; },
            Shown {.milestones = u"150% of milestones"_s, .countdown = u"Not scheduled"_s}},
        CardCase {"overdue",
            [](ProjectRow &row) {
                // Two fields work together here: the flag says the update is late, and the
                // negative seconds say by how much. -7200 reads "2h 0m", without a minus sign.
                row.milestoneProgress = 40;
                row.updateOverdue = true;
                row.updateDueInSec = -7200;
            },
            Shown {.milestones = u"40% of milestones"_s,
                .countdown = u"Update overdue by 2h 0m"_s,
                .amber = true}},
        CardCase {"dueLater", [](ProjectRow &row) { row.updateDueInSec = 5400; },
            Shown {.milestones = u"0% of milestones"_s, .countdown = u"Next update in 1h 30m"_s}},
        CardCase {"countdownNotANumber", [](ProjectRow &row) { row.updateDueInSec = std::nan(""); },
            Shown {.milestones = u"0% of milestones"_s, .countdown = u"Not scheduled"_s}},
        CardCase {"stalledWithoutDate", [](ProjectRow &row) { row.stalled = true; },
            Shown {.milestones = u"0% of milestones"_s,
                .countdown = u"Not scheduled"_s,
                .stalled = u"Nothing has moved here since "_s}},
        CardCase {"stalledSince",
            [](ProjectRow &row) {
                row.stalled = true;
                // Noon keeps the date at 15 March in time zones less than twelve hours from UTC;
                // midnight UTC would already be 14 March anywhere to the west.
                row.lastProgressAt = 1710460800 + 12 * 3600; // noon, 15 March 2024 UTC
            },
            Shown {.milestones = u"0% of milestones"_s,
                .countdown = u"Not scheduled"_s,
                .stalled = u"Nothing has moved here since 15 Mar 2024"_s}},
        CardCase {"movedButNotStalled", [](ProjectRow &row) { row.lastProgressAt = 1710460800; },
            Shown {.milestones = u"0% of milestones"_s, .countdown = u"Not scheduled"_s}},
        CardCase {"latestUpdate",
            [](ProjectRow &row) {
                // Just the digest's text is expected on the card. An empty digest, in the next
                // case, takes no row at all.
                row.lastUpdate = ProjectRow::Digest {u"Booked the hall."_s, u"ok"_s, 1};
            },
            Shown {.milestones = u"0% of milestones"_s,
                .countdown = u"Not scheduled"_s,
                .update = u"Booked the hall."_s}},
        CardCase {"emptyLatestUpdate", [](ProjectRow &row) { row.lastUpdate = ProjectRow::Digest {}; },
            Shown {.milestones = u"0% of milestones"_s, .countdown = u"Not scheduled"_s}},
        CardCase {"countsAllZero", [](ProjectRow &row) { row.actionCounts = counts(0, 0, 0); },
            Shown {.milestones = u"0% of milestones"_s,
                .countdown = u"Not scheduled"_s,
                .pills = QStringList {u"0 on us"_s}}},
        CardCase {"countsAll", [](ProjectRow &row) { row.actionCounts = counts(3, 2, 1); },
            Shown {.milestones = u"0% of milestones"_s,
                .countdown = u"Not scheduled"_s,
                .pills = QStringList {u"1 running now"_s, u"3 on us"_s, u"2 on you"_s}}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- languages

TEST(ProjectCardLanguages, HebrewAndRussianTexts)
{
    // Mixes both scripts in one title, while the expected texts below come from the interface's
    // language.
    ProjectRow row = titled(u"יריד האביב – Spring fair"_s);
    row.status = u"active"_s;
    row.milestoneProgress = 60;
    row.stalled = true;
    row.team = team(u"owner"_s, 1);
    row.actionCounts = counts(2, 1, 3);
    {
        // The language is set before the card is built, and each block builds its own card, so no
        // text is left over from the other language.
        const Speaking hebrew(L::Language::He);
        const ProjectCard card(row);
        const Shown shown = shownBy(card);
        EXPECT_EQ(shown.status, u"פעיל"_s);
        EXPECT_EQ(shown.team, u"צוות של 2"_s);
        EXPECT_EQ(shown.milestones, u"60% אבני דרך"_s);
        // The text ends in a space because `lastProgressAt` is unset and no date follows.
        EXPECT_EQ(shown.stalled, u"שום דבר לא זז כאן מאז "_s);
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas in the list would split the macro's arguments.
        EXPECT_EQ(shown.pills, (QStringList {u"3 רצות עכשיו"_s, u"2 עלינו"_s, u"1 עליך"_s}));
    }
    {
        const Speaking russian(L::Language::Ru);
        // Changing the role to member turns the pill from the size of the team into who shared the
        // project.
        row.team = team(u"member"_s, 0, u"Дана"_s);
        const ProjectCard card(row);
        const Shown shown = shownBy(card);
        EXPECT_EQ(shown.team, u"Открыл(а) Дана"_s);
        EXPECT_EQ(shown.milestones, u"60% вех"_s);
        EXPECT_EQ(shown.stalled, u"Здесь ничего не двигалось с "_s);
        EXPECT_EQ(shown.pills, (QStringList {u"3 выполняется"_s, u"2 на нас"_s, u"1 на вас"_s}));
    }
}

// ---- the title's side

struct SideCase
{
    const char *name;
    L::Language language;
    QString title;
};
class ProjectCardTitleSide : public testing::TestWithParam<SideCase>
{
protected:
    // Runs even when an ASSERT leaves the test early, so a failing Hebrew case does not turn the
    // following tests right-to-left.
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

// A Latin title in a Hebrew card went to the left, away from the status beside it, and a Hebrew
// title in an English card to the right.
TEST_P(ProjectCardTitleSide, KeepsToTheInterfacesSideWhateverItsScript)
{
    // The language and the layout direction are two separate settings; both are made before the
    // card is built, as they would be in a running interface.
    const bool rtl = GetParam().language == L::Language::He;
    L::setCurrent(GetParam().language);
    QGuiApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    ProjectRow row = titled(GetParam().title);
    row.status = u"active"_s;
    ProjectCard card(row);
    // `heightForWidth` gives -1 for a widget whose height does not depend on its width; the size
    // hint is used then.
    card.resize(420, card.heightForWidth(420) > 0 ? card.heightForWidth(420) : card.sizeHint().height());
    card.show();
    auto *title = part<QWidget>(card, u"project.card.title"_s);
    ASSERT_TRUE(title);
    // Without spare width the text would reach both edges of its box, and the check below would
    // pass on either side.
    ASSERT_GT(title->width(), title->fontMetrics().horizontalAdvance(GetParam().title) + 40); // room to stray
    const QImage image = title->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The ground is what most of the title's box shows; the text is what leans to the text colour.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    // Picks the most frequent colour, which is the background as long as the letters cover less
    // than half of the box.
    const QColor ground(
        std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](const auto &a, const auto &b) {
            return a.second < b.second;
        })->first);
    const QColor ink = Skins::current().text.resolve();
    // Sums the differences of the three channels, from 0 for equal colours to 765 between black
    // and white.
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor seen = image.pixelColor(x, y);
            // Letter edges are blended, so a pixel counts as text when it is nearer to the ink.
            // With black on white, a grey of 100 is 300 from the ink and 465 from the ground and
            // counts; a grey of 200 is 600 and 165 and does not.
            if (distance(seen, ink) < distance(seen, ground)) {
                // `first` is set once and `last` moves with each column that has ink. One such
                // pixel is enough, hence the break to the next column.
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    // Still -1 if no text was painted, which would otherwise pass the left-to-right check.
    ASSERT_GE(first, 0);
    // Both branches allow three empty columns at the edge. In a box 200 wide, the last column is
    // 199 and the text must reach 196; from the left it must start by column 3.
    if (rtl)
        EXPECT_GE(last, image.width() - 4);
    else
        EXPECT_LE(first, 3);
    // And on the side of the status, which stands after it in reading order.
    auto *status = part<Pill>(card, u"project.card.status"_s);
    // One comparison serves both directions: the status is to the right of the title in English
    // and must not be in Hebrew.
    EXPECT_EQ(status->x() > title->x(), !rtl);
}

// Pairs each script with each interface language. Where the two agree, the text would start on the
// right side by itself; the mixed pairs are the ones that show the interface decides.
INSTANTIATE_TEST_SUITE_P(Titles, ProjectCardTitleSide,
    testing::Values(SideCase {"latinInHebrew", L::Language::He, u"MetaTrader 4 setup"_s},
        SideCase {"hebrewInHebrew", L::Language::He, u"מעבר דירה"_s},
        SideCase {"hebrewInEnglish", L::Language::En, u"מעבר דירה"_s},
        SideCase {"latinInEnglish", L::Language::En, u"Moving house"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the bar

struct BarCase
{
    // `low` and `high` bound the green part of the bar, both included, as a share from 0 to 1.
    const char *name;
    qint64 progress;
    double low;
    double high;
};
class ProjectCardBar : public testing::TestWithParam<BarCase>
{
};

TEST_P(ProjectCardBar, FillsItsShareAndNeverMore)
{
    ProjectRow row = titled();
    row.milestoneProgress = GetParam().progress;
    ProjectCard card(row);
    // The bar is measured by its pixels, so the card needs a real size and has to be shown first.
    card.resize(400, card.sizeHint().height());
    card.show();
    auto *bar = part<QWidget>(card, u"project.card.bar"_s);
    ASSERT_TRUE(bar);
    const double share = greenShare(*bar);
    EXPECT_GE(share, GetParam().low);
    EXPECT_LE(share, GetParam().high);
}

// Progress below 0 must look empty and above 100 full. The bounds for 50 and 100 leave room for
// rounding at the bar's ends. The two qint64 limits catch arithmetic done before the value is
// brought into range: multiplying either by a width would overflow.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectCardBar,
    testing::Values(BarCase {"none", 0, 0.0, 0.0}, BarCase {"half", 50, 0.45, 0.55},
        BarCase {"whole", 100, 0.97, 1.0}, BarCase {"pastTheWhole", 150, 0.97, 1.0},
        BarCase {"negative", -30, 0.0, 0.0}, BarCase {"huge", std::numeric_limits<qint64>::max(), 0.97, 1.0},
        BarCase {"hugeNegative", std::numeric_limits<qint64>::min(), 0.0, 0.0}),
    [](const auto &row) { return std::string(row.param.name); });

// Goes from a bare row to a full one and back on the same card. The way back matters as much: rows
// that appeared for the second value must be hidden again, not left with old text.
TEST(ProjectCardValue, AnotherValueRedrawsInPlace)
{
    ProjectCard card(titled());
    ProjectRow later = titled(u"Autumn fair"_s);
    later.stalled = true;
    later.actionCounts = counts(1, 0, 0);
    card.setProject(later);
    EXPECT_EQ(titleShown(card), u"Autumn fair"_s);
    EXPECT_TRUE(shownBy(card).stalled.has_value());
    EXPECT_EQ(shownBy(card).pills, QStringList {u"1 on us"_s});
    card.setProject(titled());
    EXPECT_FALSE(shownBy(card).stalled.has_value());
    EXPECT_FALSE(shownBy(card).pills.has_value());
}

// ---- how it looks

QList<ProjectRow> showcase(bool hebrew)
{
    // Five rows that between them cover the card's looks: everything filled in, overdue, stalled,
    // shared and finished. The Hebrew set has the same fields, so pictures of both languages can
    // be compared card by card.
    QList<ProjectRow> rows;
    ProjectRow active = titled(hebrew ? u"יריד האביב של בית הספר"_s : u"Spring school fair"_s);
    active.status = u"active"_s;
    active.summary = hebrew ? u"דוכנים, מתנדבים והגרלה ליריד של 12 באפריל."_s
                            : u"Stalls, volunteers and the raffle for the 12 April fair."_s;
    active.team = team(u"owner"_s, 2);
    active.milestoneProgress = 60;
    active.updateDueInSec = 5400;
    active.lastUpdate
        = ProjectRow::Digest {hebrew ? u"האולם הוזמן; חסרים שני מתנדבים לדוכן האפייה."_s
                                     : u"Booked the hall; two more volunteers needed for the bake stall."_s,
            u"ok"_s, 1};
    active.actionCounts = counts(3, 2, 1);
    rows.append(active);

    ProjectRow overdue = titled(hebrew ? u"החזר מס 2025"_s : u"Tax return 2025"_s);
    overdue.status = u"active"_s;
    overdue.milestoneProgress = 20;
    // Two days and three hours late, -183600 seconds, to show a countdown that runs to days.
    overdue.updateDueInSec = -2 * 86400.0 - 3 * 3600.0;
    overdue.updateOverdue = true;
    overdue.actionCounts = counts(0, 4, 0);
    rows.append(overdue);

    ProjectRow stalled = titled(hebrew ? u"שיפוץ המטבח – Kitchen"_s : u"Kitchen renovation"_s);
    stalled.status = u"paused"_s;
    stalled.milestoneProgress = 35;
    stalled.stalled = true;
    stalled.lastProgressAt = 1710460800;
    rows.append(stalled);

    ProjectRow shared = titled(hebrew ? u"טיול משפחתי לצפון"_s : u"Family trip north"_s);
    shared.status = u"active"_s;
    shared.team = team(u"member"_s, 3, hebrew ? u"דנה"_s : u"Dana"_s);
    // Past the whole on purpose, so that the picture has a full bar beside "150%".
    shared.milestoneProgress = 150;
    shared.updateDueInSec = 3 * 86400.0;
    shared.actionCounts = counts(0, 0, 0);
    rows.append(shared);

    ProjectRow archived = titled(hebrew ? u"מעבר דירה"_s : u"Moving house"_s);
    archived.status = u"archived"_s;
    archived.milestoneProgress = 100;
    rows.append(archived);
    return rows;
}

// Takes the parameter through `WithParamInterface` because `StandinTest` already brings in
// `testing::Test`; `TestWithParam` would add it a second time.
class ProjectCardShots : public StandinTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        StandinTest::TearDown();
    }
};

TEST_P(ProjectCardShots, Grab)
{
    // A variable that is set but empty also skips the test.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const ShellStyled styled; // stock controls as the app draws them
    const Shots shots(GetParam(), u"projectCard"_s, dataFolder() + u"/shots"_s);
    QWidget window;
    window.setLayoutDirection(QGuiApplication::layoutDirection());
    window.setAutoFillBackground(true);
    // The window owns the layout and the cards, so they are destroyed with it at the end of the
    // test.
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    for (const ProjectRow &row : showcase(GetParam().language == L::Language::He))
        column->addWidget(new ProjectCard(row, &window));
    // Takes up the spare height below the cards, which would otherwise be spread among them.
    column->addStretch(1);
    window.resize(460, 980);
    window.show();
    shots.save(window, u"cards"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ProjectCardShots,
    testing::Values(ShotCase {"enDay", L::Language::En, false}, ShotCase {"enNight", L::Language::En, true},
        ShotCase {"heDay", L::Language::He, false}, ShotCase {"heNight", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_card_test_file
