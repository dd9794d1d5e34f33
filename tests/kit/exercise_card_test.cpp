/*
 * Checks an exercise card from the outside: a test fills a Values struct, hands it to the card and
 * looks at the controls, words, calls and pixels that result. Clicks come back through the
 * callbacks in those values, and the card's done state waits for setValues. Pictures arrive
 * through a static media hook that must be installed before a card is shown; the fake one keeps
 * its requests, so a test can answer late, with no picture, or after the card is gone. The hook,
 * language, appearance and layout direction outlive a single card, so the fixtures put them back.
 * The last suite saves pictures for a person to look at and judges no pixels itself.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/exercise_card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "support/colours.h"
#include "support/printers.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;

namespace {

using Target = ProjectChecklist::Target;

const QString videoId = u"dQw4w9WgXcQ"_s;
const QUrl photoUrl(u"https://pictures.test/plank.jpg"_s);

// The ordinal matters beyond order: it ends the object names of the controls, so task 7 has its
// mark under "project.app.check.7". Leaving out video and image gives a task with no picture at
// all.
ProjectTask task(
    int ordinal, std::optional<QString> video = std::nullopt, std::optional<QUrl> image = std::nullopt)
{
    ProjectTask made;
    made.ordinal = ordinal;
    made.title = u"Push-ups"_s;
    made.detail = u"3 sets, slow"_s;
    made.videoId = std::move(video);
    made.imageUrl = std::move(image);
    return made;
}

// Serves both as the fake hook's answer and as the expected address, so the tests compare against
// one rule.
QUrl stillOf(const QString &id)
{
    return QUrl(u"https://stills.test/vi/"_s + id + u"/hqdefault.jpg"_s);
}

// What the media hook was asked for; the test answers when it likes.
struct FakeMedia
{
    struct Ask
    {
        QUrl url;
        QSize area;
        // Kept so that the test can deliver the picture at a moment of its choosing, even after
        // the card that asked has been destroyed.
        std::function<void(QImage)> done;
    };
    // In the order of asking: after a change of video, index 0 is the old request and index 1 the
    // new one.
    std::vector<Ask> asks;

    // The hook keeps a pointer to this object, so the object has to outlive the cards that may ask
    // through it. Tests declare it before the card, which is therefore destroyed first, and the
    // fixture's teardown removes the hook afterwards.
    void install()
    {
        ExerciseCard::Media media;
        media.still = [](const QString &id) { return stillOf(id); };
        // The object pointer that comes with a request is ignored here. The fake therefore never
        // holds back an answer for a dead card, and the callback has to cope with that by itself.
        media.load
            = [this](const QUrl &url, QSize area, QPointer<QObject>, std::function<void(QImage)> done) {
                  asks.push_back(Ask {url, area, std::move(done)});
              };
        ExerciseCard::setMedia(media);
    }
};

QImage filled(const QColor &colour, QSize size = QSize(120, 90))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Searches the whole rendered widget, children included, and stops at the first close pixel. It
// tells that a colour occurs, not where or how much of it.
bool holdsColour(QWidget &widget, const QColor &want)
{
    const QImage image = widget.grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            // Faint pixels are passed over, since their colour counts for little in what is seen
            // and could match by chance.
            if (seen.alpha() >= 96 && distance(seen, want) < 40)
                return true;
        }
    }
    return false;
}

// How far round the colour wheel a pixel of the widget is from green, in degrees; a faint tint
// over a pale ground still carries the hue it was tinted with.
int hueFromGreen(QWidget &widget, QPoint at)
{
    // Qt gives a hue of -1 for a colour without one, which the check below must catch before any
    // subtraction.
    const int seen = widget.grab().toImage().pixelColor(at).hue();
    const int green = Ink::green().resolve().hue();
    if (seen < 0)
        return 180; // grey: no hue at all
    // Hues wrap at 360, so the shorter way round counts: 350 and 10 differ by 340 when subtracted
    // but lie only 20 apart. The result stays between 0 and 180.
    const int apart = std::abs(seen - green) % 360;
    return std::min(apart, 360 - apart);
}

// Gives its tests the same starting state and leaves none of their changes behind. The
// parameterised suites below build on it too, apart from the picture-saving one, which has its own
// teardown.
class ExerciseCardTest : public testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        // Drops the hook, which may still point at a FakeMedia that lived inside the finished
        // test.
        ExerciseCard::setMedia({});
        Defaults::remove(u"qv.lang"_s);
        Defaults::remove(u"qv.appearance"_s);
        L::setCurrent(L::Language::En);
        Appearance::resetForTesting();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

// ---- the chip's words

struct ChipCase
{
    const char *name;
    QStringList names;
    // Amount first, then rounds. An empty target and one of two zeros must read alike, as the
    // invitation to set one.
    std::optional<Target> target;
    QString text;
    bool hasTarget;
};

using rows::PrintTo; // a failing row prints as its name

// Takes the parameter interface rather than TestWithParam, because the latter brings its own
// testing::Test base and the fixture already has one.
class ExerciseChip : public ExerciseCardTest, public testing::WithParamInterface<ChipCase>
{
};

TEST_P(ExerciseChip, ReadsTheTargetInTheCountersNames)
{
    const ChipCase &row = GetParam();
    ExerciseCard::Values values;
    values.task = task(0);
    values.names = row.names;
    values.target = row.target;
    // Without an edit action there would be no chip, and so no words to check.
    values.edit = [] {};
    ExerciseCard card(values);
    EXPECT_EQ(card.chipText(), row.text);
    EXPECT_EQ(card.hasTarget(), row.hasTarget);
    ASSERT_TRUE(card.chipButton());
    EXPECT_EQ(card.chipButton()->accessibleName(), row.text);
}

// The first name belongs to the amount and the second to the rounds; further names appear only in
// the invitation.
const QStringList two {u"reps"_s, u"rounds"_s};
const QStringList one {u"reps"_s};

// A single round is left out when there is an amount, so {12, 1} reads "12 reps", but {0, 1} has
// nothing else to show and reads "1 rounds". The names are used exactly as given, with no singular
// form. When both numbers are zero the chip falls back to the names joined after a plus sign, and
// hasTarget is false.
INSTANTIATE_TEST_SUITE_P(Rows, ExerciseChip,
    testing::Values(ChipCase {"amountAndRounds", two, Target {12, 3}, u"12 reps × 3 rounds"_s, true},
        ChipCase {"oneRoundShowsTheAmountAlone", two, Target {12, 1}, u"12 reps"_s, true},
        ChipCase {"oneRoundWithoutAmount", two, Target {0, 1}, u"1 rounds"_s, true},
        ChipCase {"roundsAlone", two, Target {0, 3}, u"3 rounds"_s, true},
        ChipCase {"zeroTargetIsNoTarget", two, Target {0, 0}, u"+ reps · rounds"_s, false},
        ChipCase {"noTarget", two, std::nullopt, u"+ reps · rounds"_s, false},
        // With one counter the rounds have no name: the number and its blank stand alone.
        ChipCase {"oneNameRoundsAlone", one, Target {0, 3}, u"3 "_s, true},
        ChipCase {"oneNameBoth", one, Target {12, 3}, u"12 reps × 3 "_s, true},
        ChipCase {"oneNameNoTarget", one, std::nullopt, u"+ reps"_s, false},
        ChipCase {"threeNamesJoined", {u"reps"_s, u"rounds"_s, u"kg"_s}, std::nullopt,
            u"+ reps · rounds · kg"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- which controls there are

struct ControlCase
{
    const char *name;
    std::optional<QString> video;
    std::optional<QUrl> image;
    // These three flags say whether the card is handed the callback at all. Leaving a callback
    // empty is how an owner says that an action is not available.
    bool toggle;
    bool watch;
    bool edit;
    QStringList names;
    std::optional<Target> target;
    // What shows.
    bool still;
    // No row expects both a still and a photo: a video takes precedence over an image.
    bool photo;
    bool chip;
};

class ExerciseControls : public ExerciseCardTest, public testing::WithParamInterface<ControlCase>
{
};

// The photo: the one picture-sized widget that is no button.
std::vector<QWidget *> photos(QWidget &card)
{
    std::vector<QWidget *> found;
    for (QWidget *child : card.findChildren<QWidget *>()) {
        // The still button has the same size as the photo, so size alone would count it as well;
        // the cast tells them apart.
        if (child->size() == ExerciseCard::pictureSize && !qobject_cast<QAbstractButton *>(child))
            found.push_back(child);
    }
    return found;
}

// Looks up each control twice, by object name and through the card's accessor, and wants the same
// object or null from both. That ties the names to the accessors, so renaming a control or
// returning a stale pointer shows up here.
TEST_P(ExerciseControls, ShowAndEnableWhatTheValuesAllow)
{
    const ControlCase &row = GetParam();
    ExerciseCard::Values values;
    values.task = task(7, row.video, row.image);
    if (row.toggle)
        values.toggle = [] {};
    if (row.watch)
        values.watch = [] {};
    if (row.edit)
        values.edit = [] {};
    values.names = row.names;
    values.target = row.target;
    ExerciseCard card(values);
    // The height depends on the width, as the text wraps, so it is asked for at the very width the
    // card is given.
    card.resize(420, card.heightForWidth(420));
    card.show();

    auto *mark = card.findChild<QAbstractButton *>(u"project.app.check.7"_s);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark, card.markControl());
    EXPECT_EQ(mark->isEnabled(), row.toggle);
    // The square is larger than the circle drawn in it; the click rows further down rely on its
    // corners taking taps.
    EXPECT_EQ(mark->size(), QSize(48, 48));

    auto *still = card.findChild<QAbstractButton *>(u"project.app.video.7"_s);
    EXPECT_EQ(bool(still), row.still);
    EXPECT_EQ(card.stillButton(), still);
    if (still) {
        // A missing watch action disables the still but does not hide it, whereas a missing edit
        // action removes the chip altogether.
        EXPECT_EQ(still->isEnabled(), row.watch);
        EXPECT_EQ(still->accessibleName(), u"Watch the exercise"_s);
        EXPECT_EQ(still->size(), ExerciseCard::pictureSize);
    }

    const auto found = photos(card);
    // Has to be fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(found.size(), row.photo ? 1u : 0u);
    if (row.photo) {
        // Neither tapped nor announced.
        EXPECT_TRUE(found.front()->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_TRUE(found.front()->accessibleName().isEmpty());
        EXPECT_EQ(found.front()->focusPolicy(), Qt::NoFocus);
    }

    auto *chip = card.findChild<QAbstractButton *>(u"project.app.amount.7"_s);
    EXPECT_EQ(bool(chip), row.chip);
    EXPECT_EQ(card.chipButton(), chip);
    // The words go with the chip: even a card with a target of 12 by 3 returns an empty text when
    // it has no edit action or no names.
    EXPECT_EQ(card.chipText().isEmpty(), !row.chip);
}

const Target twelveByThree {12, 3};

// After the two media columns come toggle, watch, edit, names and target, and the last three flags
// are the expected still, photo and chip. The chip needs both an edit action and names; the two
// final rows take away one of them each while keeping the target, to show that a target alone does
// not bring it back.
INSTANTIATE_TEST_SUITE_P(Rows, ExerciseControls,
    testing::Values(ControlCase {"videoAndImageShowTheStillOnly", videoId, photoUrl, true, true, true, two,
                        twelveByThree, true, false, true},
        ControlCase {"stillWithoutWatchIsDisabled", videoId, std::nullopt, true, false, true, two,
            std::nullopt, true, false, true},
        ControlCase {"imageOnlyShowsAPhoto", std::nullopt, photoUrl, true, true, true, two, std::nullopt,
            false, true, true},
        ControlCase {
            "noMedia", std::nullopt, std::nullopt, true, true, true, two, std::nullopt, false, false, true},
        ControlCase {"markWithoutToggleIsDisabled", std::nullopt, std::nullopt, false, false, false, {},
            std::nullopt, false, false, false},
        ControlCase {"noChipWithoutEditEvenWithATarget", videoId, std::nullopt, true, true, false, two,
            twelveByThree, true, false, false},
        ControlCase {"noChipWithoutNamesEvenWithATarget", videoId, std::nullopt, true, true, true, {},
            twelveByThree, true, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ExerciseCardTest, ControlsComeAndGoWithNewValues)
{
    ExerciseCard::Values values;
    values.task = task(2, videoId);
    values.names = two;
    values.edit = [] {};
    values.watch = [] {};
    ExerciseCard card(values);
    card.show();
    ASSERT_TRUE(card.stillButton() && card.chipButton());

    values.task = task(3, std::nullopt, photoUrl);
    // The names stay as they were, so the chip can only vanish because of the missing action.
    values.edit = nullptr;
    card.setValues(values);
    EXPECT_FALSE(card.stillButton());
    // Searched under the old ordinal, and without returning to the event loop first. A replaced
    // button must therefore be out of the card's children as soon as setValues returns, even if
    // its deletion comes later.
    EXPECT_FALSE(card.findChild<QAbstractButton *>(u"project.app.video.2"_s));
    EXPECT_FALSE(card.chipButton());
    EXPECT_FALSE(card.findChild<QAbstractButton *>(u"project.app.amount.2"_s));
    EXPECT_EQ(photos(card).size(), 1u);
    EXPECT_TRUE(card.findChild<QAbstractButton *>(u"project.app.check.3"_s));
}

// ---- what a click calls

struct ClickCase
{
    const char *name;
    // Holds a pointer to one of the card's accessors. The control is looked up in the test, once
    // the row's card exists.
    std::function<QAbstractButton *(const ExerciseCard &)> control;
    QPoint at; // from the control's top left; (-1, -1) for its centre
    int toggles;
    int watches;
    int edits;
};

class ExerciseClicks : public ExerciseCardTest, public testing::WithParamInterface<ClickCase>
{
};

TEST_P(ExerciseClicks, EachControlCallsItsOwnAction)
{
    const ClickCase &row = GetParam();
    // The callbacks refer to these counters, so they are declared before the card and outlive it.
    // All three are compared in every row, which also catches a click that sets off a second
    // action.
    int toggles = 0;
    int watches = 0;
    int edits = 0;
    ExerciseCard::Values values;
    values.task = task(1, videoId);
    values.toggle = [&] { ++toggles; };
    values.watch = [&] { ++watches; };
    values.edit = [&] { ++edits; };
    values.names = two;
    ExerciseCard card(values);
    card.resize(420, card.heightForWidth(420));
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    QAbstractButton *control = row.control(card);
    ASSERT_TRUE(control);
    // The pair (-1, -1) is a marker and lies outside the control, so it cannot be mistaken for a
    // real click position.
    const QPoint at = row.at == QPoint(-1, -1) ? control->rect().center() : row.at;
    QTest::mouseClick(control, Qt::LeftButton, {}, at);
    EXPECT_EQ(toggles, row.toggles);
    EXPECT_EQ(watches, row.watches);
    EXPECT_EQ(edits, row.edits);
    // The card keeps nothing: it waits for its owner's new values.
    EXPECT_FALSE(card.values().done);
}

// The corner rows lie 22 points from the centre (24, 24) along both axes, about 31 in a straight
// line, while the circle's radius is 18. They fail if the mark takes clicks only where it is
// painted.
INSTANTIATE_TEST_SUITE_P(Rows, ExerciseClicks,
    testing::Values(ClickCase {"markCentre", &ExerciseCard::markControl, QPoint(-1, -1), 1, 0, 0},
        // Outside the 36-point circle, inside the 48-point square.
        ClickCase {"markCorner", &ExerciseCard::markControl, QPoint(2, 2), 1, 0, 0},
        ClickCase {"markFarCorner", &ExerciseCard::markControl, QPoint(46, 46), 1, 0, 0},
        ClickCase {"still", &ExerciseCard::stillButton, QPoint(-1, -1), 0, 1, 0},
        ClickCase {"chip", &ExerciseCard::chipButton, QPoint(-1, -1), 0, 0, 1}),
    [](const auto &row) { return std::string(row.param.name); });

// A tap whose action hands the card new values (a new toggle, no chip) must not pull the running
// action out from under itself.
TEST_F(ExerciseCardTest, AnActionMayReplaceTheValuesItCameFrom)
{
    int toggles = 0;
    ExerciseCard::Values values;
    values.task = task(4);
    values.names = two;
    // The action needs the card and the card needs the action, so the pointer is filled in after
    // construction. It is null until then, which is fine because the action runs only on the
    // click.
    ExerciseCard *card = nullptr;
    std::function<void()> edit = [&] {
        ExerciseCard::Values next = card->values();
        // This is the delicate step: the function being cleared is the one now running. If the
        // card destroyed its callable or the clicked chip during setValues, the rest of the click
        // would run on freed memory.
        next.edit = nullptr;
        next.done = true;
        // Refers to the test's own counter and to nothing local to the running action, so it can
        // still be called after that action has returned.
        next.toggle = [&toggles] { ++toggles; };
        card->setValues(next);
    };
    values.edit = edit;
    ExerciseCard shown(values);
    card = &shown;
    shown.show();
    QTest::mouseClick(shown.chipButton(), Qt::LeftButton);
    EXPECT_FALSE(shown.chipButton());
    QTest::mouseClick(shown.markControl(), Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    // Deletions asked for with deleteLater normally wait for the event loop. Running them here,
    // while the card is alive, makes a wrong or double deletion show up in this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- names read by screen readers

struct SpokenCase
{
    const char *name;
    // Applies to the card's own words only; the task's title and detail stay as the task gives
    // them.
    L::Language language;
    bool done;
    QString mark;
    QString still;
};

class ExerciseSpoken : public ExerciseCardTest, public testing::WithParamInterface<SpokenCase>
{
};

TEST_P(ExerciseSpoken, MarkSaysWhetherTheTaskIsDone)
{
    const SpokenCase &row = GetParam();
    // Set before the card is built, so that its names are made in the row's language from the
    // start.
    L::setCurrent(row.language);
    ExerciseCard::Values values;
    values.task = task(0, videoId);
    values.done = row.done;
    ExerciseCard card(values);
    EXPECT_EQ(card.markControl()->accessibleName(), row.mark);
    EXPECT_EQ(card.stillButton()->accessibleName(), row.still);
}

// Each language comes in a pair that differs only in the done flag. The mark's name must change
// between the two, and the still's must not.
INSTANTIATE_TEST_SUITE_P(Rows, ExerciseSpoken,
    testing::Values(
        SpokenCase {"englishOpen", L::Language::En, false, u"Mark done"_s, u"Watch the exercise"_s},
        SpokenCase {"englishDone", L::Language::En, true, u"Done"_s, u"Watch the exercise"_s},
        SpokenCase {"hebrewOpen", L::Language::He, false, u"סמן כבוצע"_s, u"צפייה בתרגיל"_s},
        SpokenCase {"hebrewDone", L::Language::He, true, u"בוצע"_s, u"צפייה בתרגיל"_s},
        SpokenCase {"russianOpen", L::Language::Ru, false, u"Отметить"_s, u"Смотреть упражнение"_s},
        SpokenCase {"russianDone", L::Language::Ru, true, u"Готово"_s, u"Смотреть упражнение"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- pictures

// A point of the still away from its play badge.
const QPoint stillEdge(6, 10);

TEST_F(ExerciseCardTest, StillIsAskedForWhenShownAndDrawnWhenItComes)
{
    FakeMedia media;
    media.install();
    ExerciseCard::Values values;
    // The task has an image as well, yet just one request is expected, for the video's still.
    values.task = task(0, videoId, photoUrl);
    ExerciseCard card(values);
    EXPECT_TRUE(media.asks.empty()); // nothing before it is on screen
    card.show();
    ASSERT_EQ(media.asks.size(), 1u);
    EXPECT_EQ(media.asks[0].url, stillOf(videoId));
    // Room for the still enlarged about its centre.
    EXPECT_GE(media.asks[0].area.width(), qRound(62 * 1.32));
    // Enlarging 62 by 86 by 1.32 gives 81.84 by 113.52, so the request must cover at least 82 by
    // 114.
    EXPECT_GE(media.asks[0].area.height(), qRound(86 * 1.32));

    QAbstractButton *still = card.stillButton();
    ASSERT_TRUE(still);
    // Until an answer comes the still is nearly black. Grabbing paints at once, so no turn of the
    // event loop is needed before or after the answer.
    EXPECT_LT(distance(still->grab().toImage().pixelColor(stillEdge), Qt::black), 30);
    media.asks[0].done(filled(Qt::red));
    EXPECT_LT(distance(still->grab().toImage().pixelColor(stillEdge), Qt::red), 30);
}

TEST_F(ExerciseCardTest, PictureThatCannotBeHadLeavesThePlaceholder)
{
    FakeMedia media;
    media.install();
    ExerciseCard::Values values;
    values.task = task(0, videoId);
    ExerciseCard card(values);
    card.show();
    ASSERT_EQ(media.asks.size(), 1u);
    // A null image is how the hook reports failure; it must not be drawn or replace the
    // placeholder.
    media.asks[0].done(QImage());
    EXPECT_LT(distance(card.stillButton()->grab().toImage().pixelColor(stillEdge), Qt::black), 30);
}

TEST_F(ExerciseCardTest, SameTaskAgainAsksNoMoreAndKeepsThePicture)
{
    FakeMedia media;
    media.install();
    ExerciseCard::Values values;
    values.task = task(0, videoId);
    ExerciseCard card(values);
    card.show();
    ASSERT_EQ(media.asks.size(), 1u);
    media.asks[0].done(filled(Qt::red));
    values.done = true; // a tick: new values, the same picture
    // Given twice, then hidden and shown again, because each of these could set off another
    // request if the card did not remember what it had already asked for.
    card.setValues(values);
    card.setValues(values);
    card.hide();
    card.show();
    EXPECT_EQ(media.asks.size(), 1u);
    // Full red at 0.6 over black comes to about 153, while the bare placeholder stays close to 0,
    // so a limit of 60 separates the two clearly.
    QImage seen = card.stillButton()->grab().toImage();
    // Drawn at 0.6 now, but still the picture, not black.
    EXPECT_GT(seen.pixelColor(stillEdge).red(), 60);
}

TEST_F(ExerciseCardTest, AnswerForAnAddressNoLongerShownIsDropped)
{
    FakeMedia media;
    media.install();
    ExerciseCard::Values values;
    values.task = task(0, videoId);
    ExerciseCard card(values);
    card.show();
    // The ordinal stays 0 and only the video changes, so the card has to tell the answers apart by
    // address and not by task number.
    values.task = task(0, u"aaaaaaaaaaa"_s);
    card.setValues(values);
    ASSERT_EQ(media.asks.size(), 2u);
    EXPECT_EQ(media.asks[1].url, stillOf(u"aaaaaaaaaaa"_s));
    media.asks[0].done(filled(Qt::red)); // the old still, late
    // Checks two things at once: the late answer was dropped, and the placeholder is back in place
    // for the new address.
    EXPECT_LT(distance(card.stillButton()->grab().toImage().pixelColor(stillEdge), Qt::black), 30);
    media.asks[1].done(filled(Qt::blue));
    EXPECT_LT(distance(card.stillButton()->grab().toImage().pixelColor(stillEdge), Qt::blue), 30);
}

TEST_F(ExerciseCardTest, PhotoIsAskedForByItsAddressAndWithoutAHookStaysAPlaceholder)
{
    ExerciseCard::Values values;
    values.task = task(0, std::nullopt, photoUrl);
    {
        // Kept in its own block so that this card is gone before the hook is installed and cannot
        // add a request of its own to the count.
        ExerciseCard bare(values);
        bare.show(); // no hook: nothing to ask, nothing breaks
        ASSERT_EQ(photos(bare).size(), 1u);
        const QColor raised = Skins::current().raised.resolve();
        // The middle of the 62 by 86 picture. A photo waits on the skin's raised tone, unlike the
        // still, which waits on black.
        EXPECT_LT(distance(photos(bare).front()->grab().toImage().pixelColor(31, 43), raised), 30);
    }
    FakeMedia media;
    media.install();
    ExerciseCard card(values);
    card.show();
    ASSERT_EQ(media.asks.size(), 1u);
    EXPECT_EQ(media.asks[0].url, photoUrl);
}

TEST_F(ExerciseCardTest, AnswerAfterTheCardIsGoneIsHarmless)
{
    FakeMedia media;
    media.install();
    ExerciseCard::Values values;
    values.task = task(0, videoId);
    {
        ExerciseCard card(values);
        card.show();
    }
    ASSERT_EQ(media.asks.size(), 1u);
    // There is nothing left to compare: the test passes if this call returns without touching the
    // destroyed card.
    media.asks[0].done(filled(Qt::red));
}

// ---- done

TEST_F(ExerciseCardTest, DoneCardIsGreenTintedAndItsTitleStruck)
{
    // Fixes the look, since the hue checks below need the faint tint to lie over a pale ground
    // whatever the system's setting.
    Appearance::pick(Appearance::Day);
    ExerciseCard::Values values;
    values.task = task(0);
    ExerciseCard open(values);
    values.done = true;
    ExerciseCard done(values);
    for (ExerciseCard *card : {&open, &done}) {
        card->resize(400, card->heightForWidth(400));
        card->show();
    }
    // Inside the border, in the padding.
    const QPoint ground(5, open.height() / 2);
    // The limits of 20 and 60 leave a wide band between them, so a slight change of tint does not
    // upset the test but a missing one does.
    EXPECT_LT(hueFromGreen(done, ground), 20);
    EXPECT_GT(hueFromGreen(open, ground), 60);

    const QColor strike = Ink::green().opacity(0.8).resolve();
    // Takes the first styled label found in each card, which has to be the title. Another such
    // label placed ahead of it would make the strike checks look at the wrong text.
    auto *openTitle = open.findChild<StyledLabel *>();
    auto *doneTitle = done.findChild<StyledLabel *>();
    ASSERT_TRUE(openTitle && doneTitle);
    // The open card is checked for the absence of the same green, so that a title or mark that is
    // green all the time cannot pass.
    EXPECT_FALSE(holdsColour(*openTitle, strike));
    EXPECT_TRUE(holdsColour(*doneTitle, strike));
    EXPECT_TRUE(holdsColour(*done.markControl(), Ink::green().resolve()));
    EXPECT_FALSE(holdsColour(*open.markControl(), Ink::green().resolve()));

    // Ticked in place: the same card turns green at once.
    open.setValues(values);
    // Read straight after setValues, with no wait in between, so the tint may not depend on an
    // animation or a later event.
    EXPECT_LT(hueFromGreen(open, ground), 20);
    EXPECT_EQ(open.markControl()->accessibleName(), u"Done"_s);
}

// ---- how it looks

class ExerciseShots : public testing::TestWithParam<ShotCase>
{
protected:
    // This suite does not use the shared fixture, so it does its own clean-up. It also puts back
    // the application's palette, which the shared reset leaves alone.
    void TearDown() override
    {
        ExerciseCard::setMedia({});
        Defaults::remove(u"qv.appearance"_s);
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Appearance::resetForTesting();
        QApplication::setPalette(QPalette());
    }
};

// A made-up picture: a sky over a floor with a figure, so that the fill and the crop show.
QImage scene(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x6f, 0xa8, 0xdc));
    sky.setColorAt(1, QColor(0xf4, 0xd0, 0x9c));
    // Covers the whole image first, because a new QImage holds undefined pixels until something is
    // painted on them.
    painter.fillRect(image.rect(), sky);
    // The floor starts two thirds down: in a picture 90 high it runs from 60 to the bottom.
    painter.fillRect(
        QRect(0, size.height() * 2 / 3, size.width(), size.height() / 3), QColor(0x5b, 0x4a, 0x3a));
    painter.setBrush(QColor(0x22, 0x22, 0x22));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(size.width() / 2, size.height() / 2), size.width() / 10, size.width() / 10);
    return image;
}

TEST_P(ExerciseShots, Cards)
{
    // Comes before anything is set up, so an ordinary run skips these tests without building a
    // window.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "set QV_SHOTS_DIR to look at the pictures";
    const Shots shots(GetParam(), u"exercise-card"_s, QString());
    ExerciseCard::Media media;
    media.still = [](const QString &id) { return stillOf(id); };
    // Answers within the request itself, so the pictures are in place before the page is saved.
    // The scene is 4 to 3, for example 164 by 123 for an area 82 wide, so that it has to be
    // cropped to fit the upright frame.
    media.load = [](const QUrl &, QSize area, QPointer<QObject>, std::function<void(QImage)> done) {
        done(scene(QSize(area.width() * 2, area.width() * 3 / 2)));
    };
    ExerciseCard::setMedia(media);

    // Adding the cards to its layout makes them children of the page, which deletes them when it
    // goes out of scope.
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Skins::current().shell.resolve());
    page.setPalette(palette);
    auto *layout = new QVBoxLayout(&page);
    layout->setSpacing(10);

    // The fullest card: video, every action and a target, with emphasis marks in the title and a
    // detail long enough to wrap.
    ExerciseCard::Values video;
    video.task = task(0, videoId);
    video.task.title = u"**Push-ups** with a *slow* way down"_s;
    video.task.detail = u"3 sets, keep the back straight and breathe out on the way up"_s;
    video.toggle = [] {};
    video.watch = [] {};
    video.edit = [] {};
    video.names = two;
    video.target = Target {12, 3};
    layout->addWidget(new ExerciseCard(video));

    ExerciseCard::Values photo;
    photo.task = task(1, std::nullopt, photoUrl);
    photo.task.title = u"Plank"_s;
    photo.task.detail = u"45 seconds, twice"_s;
    // Shows the done look together with a photo, and a chip that still invites because no target
    // is set.
    photo.done = true;
    photo.toggle = [] {};
    photo.edit = [] {};
    photo.names = two;
    layout->addWidget(new ExerciseCard(photo));

    // The barest card, with no picture, detail or action, so its mark is disabled and no chip
    // appears.
    ExerciseCard::Values plain;
    plain.task = task(2);
    plain.task.title = u"Drink a glass of water"_s;
    plain.task.detail.clear();
    layout->addWidget(new ExerciseCard(plain));

    // Puts right-to-left text into the same column, whatever language the look uses. The target
    // has no amount, so its chip shows the rounds alone.
    ExerciseCard::Values hebrew;
    hebrew.task = task(3, u"bbbbbbbbbbb"_s);
    hebrew.task.title = u"סקוואט"_s;
    hebrew.task.detail = u"20 חזרות, לאט ובשליטה"_s;
    hebrew.toggle = [] {};
    hebrew.watch = [] {};
    hebrew.edit = [] {};
    hebrew.names = {u"חזרות"_s, u"סבבים"_s};
    hebrew.target = Target {0, 3};
    layout->addWidget(new ExerciseCard(hebrew));
    // Takes up the spare height, so that the cards are not stretched to fill the page.
    layout->addStretch();

    page.resize(460, 520);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    shots.save(page, u"column"_s);
}

// Each look becomes a test of its own and yields one picture of the whole column.
INSTANTIATE_TEST_SUITE_P(Looks, ExerciseShots, testing::ValuesIn(everyLook()), shotName);

} // namespace
