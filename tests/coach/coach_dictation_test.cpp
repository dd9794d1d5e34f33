/*
 * Tests the on-device dictation by itself: audio goes in through hear(), texts come from a fake
 * recogniser, and partial texts, sentences and giving up come out through three callbacks the
 * fixture records. The dictation works in numbered runs; a cut run waits in closing() for its
 * final text, and sentences are handed on in the order of the cuts. A huge time scale holds off
 * its periodic clock, so tests shift the shared clock and call tick() themselves. The last tests
 * cover the loudness measure and the noise floor.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "coach/coach_dictation.h"
#include "core/clock.h"
#include "platform/speech_recognizer.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace coach_dictation_test {

// 16 kHz mono s16le: `frames` frames of one value, 1 being 32,768 (kept at 32,767).
qint16 sampleOf(double value)
{
    // 1.0 would be 32,768, one more than qint16 holds, and would wrap to -32,768; the cap makes it
    // 32,767. 0.25 gives exactly 8,192.
    return qint16(std::min(std::lround(value * 32768), 32767L));
}

QByteArray pcm(int frames, double value)
{
    QByteArray bytes(frames * 2, '\0');
    const qint16 sample = sampleOf(value);
    for (int frame = 0; frame < frames; ++frame)
        std::memcpy(bytes.data() + frame * 2, &sample, sizeof sample);
    return bytes;
}

class CoachDictationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SpeechRecognizer::setFakeForTesting(&fake);
        // Its own 0.1 s clock would take 100 real seconds: the tests tick by hand.
        Clock::shared().setScale(1000);
        dictation = run(CoachDictation::make(u"en"_s));
        ASSERT_TRUE(dictation);
        dictation->partial = [this](const QString &text) { partials.append(text); };
        dictation->sentence = [this](const QString &text) { sentences.append(text); };
        dictation->failed = [this] { ++failedCalls; };
    }
    void TearDown() override
    {
        dictation.reset();
        Clock::shared().shift(-shifted);
        Clock::shared().setScale(1.0);
        SpeechRecognizer::setFakeForTesting(nullptr);
    }
    int current() const { return fake.requests() - 1; }
    // Results reach the dictation through the event loop, as a recogniser's do.
    void answer(int request, const QString &text, bool final = false, bool error = false)
    {
        fake.answer(request, text, final, error);
        QCoreApplication::sendPostedEvents();
    }
    void hears(const QString &text) { answer(current(), text); }
    void later(double seconds)
    {
        Clock::shared().shift(seconds);
        shifted += seconds;
    }
    // A quiet room first, so that speech stands out of the floor.
    void quietRoom()
    {
        // 0.0005 x 32768 rounds to 16, a level of about 0.00049, and the floor drops to it at the
        // first chunk. sound() at 0.3 is then far above three times the floor.
        for (int i = 0; i < 3; ++i)
            dictation->hear(pcm(1600, 0.0005));
    }
    void sound() { dictation->hear(pcm(1600, 0.3)); }

    SpeechRecognizer::Fake fake;
    std::unique_ptr<CoachDictation> dictation;
    QStringList partials;
    QStringList sentences;
    int failedCalls = 0;
    double shifted = 0;
};

TEST_F(CoachDictationTest, MakeMapsTheLanguageAndAnswersNoneWhenTheDeviceCannot)
{
    EXPECT_EQ(CoachDictation::localeOf(u"he"_s), u"he-IL"_s);
    EXPECT_EQ(CoachDictation::localeOf(u"ru"_s), u"ru-RU"_s);
    EXPECT_EQ(CoachDictation::localeOf(u"fr"_s), u"en-US"_s);
    EXPECT_EQ(run(CoachDictation::make(u"he"_s))->locale(), u"he-IL"_s);
    fake.locales = {u"en-US"_s};
    EXPECT_FALSE(run(CoachDictation::make(u"ru"_s)));
    fake.locales.append(u"ru-RU"_s);
    fake.allowed = false;
    EXPECT_FALSE(run(CoachDictation::make(u"ru"_s)));
    SpeechRecognizer::setFakeForTesting(nullptr);
    EXPECT_FALSE(run(CoachDictation::make(u"en"_s))); // no on-device recogniser on this desktop
    SpeechRecognizer::setFakeForTesting(&fake);
    // The asks are the fixture's en-US, then he-IL, then ru-RU twice: a missing locale and a
    // recogniser that is not allowed both get as far as asking. The call made while no recogniser
    // was set leaves no trace.
    EXPECT_EQ(fake.asked, (QStringList {u"en-US"_s, u"he-IL"_s, u"ru-RU"_s, u"ru-RU"_s}));
}

// When a run with text is cut into a sentence.
struct CutCase
{
    const char *name;
    int characters;
    bool sound; // sound goes on until the tick
    double after; // seconds without a change of the text
    bool cut;
};

class DictationCuts : public CoachDictationTest, public testing::WithParamInterface<CutCase>
{
};

TEST_P(DictationCuts, ByPauseTimeAndLength)
{
    quietRoom();
    dictation->start();
    hears(QString(GetParam().characters, u'w'));
    later(GetParam().after);
    // Sound comes after the shift, so it is heard at the moment of the tick and the room does not
    // count as quiet.
    if (GetParam().sound)
        sound();
    const qint64 run = dictation->run();
    dictation->tick();
    EXPECT_EQ(dictation->closing().size(), GetParam().cut ? 1 : 0);
    // A cut raises the run number by one. Its request is ended, not cancelled, so the final text
    // can still come.
    EXPECT_EQ(dictation->run(), GetParam().cut ? run + 1 : run);
    if (GetParam().cut) {
        EXPECT_TRUE(dictation->text().isEmpty());
        EXPECT_TRUE(fake.ended(0)); // the cut run is asked for its final text
    }
}

// Three ways to a cut: a text unchanged for 0.55 s in a quiet room, for 2 s while sound goes on,
// or 320 characters long with no wait. The rows stand on both sides of these limits: 0.5 and 0.56,
// 1.9 and 2.0, 319 and 320.
INSTANTIATE_TEST_SUITE_P(Cuts, DictationCuts,
    testing::Values(CutCase {"quiet_room_past_0_55", 5, false, 0.56, true},
        CutCase {"quiet_room_before_0_55", 5, false, 0.5, false},
        CutCase {"sound_goes_on_at_0_55", 5, true, 0.55, false},
        CutCase {"sound_goes_on_at_1_9", 5, true, 1.9, false},
        CutCase {"sound_goes_on_at_2", 5, true, 2.0, true},
        CutCase {"chars_320_while_words_come", 320, true, 0, true},
        CutCase {"chars_319_while_words_come", 319, true, 0, false},
        CutCase {"chars_100000", 100000, true, 0, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CoachDictationTest, AWhitespaceSentenceIsNotHandedOnButTheLineIsRefreshed)
{
    dictation->start();
    answer(current(), u"  \n "_s, true);
    EXPECT_TRUE(sentences.isEmpty());
    // The raw text shows first as a partial; the empty one then clears the line. A final of blanks
    // counts as no failure.
    EXPECT_EQ(partials, (QStringList {u"  \n "_s, QString()}));
    EXPECT_EQ(dictation->failures(), 0);
}

TEST_F(CoachDictationTest, TwoCutRunsGoOnInOrderWhenTheSecondFinalComesFirst)
{
    dictation->start();
    hears(u"first one"_s);
    dictation->finish();
    hears(u"second one"_s);
    dictation->finish();
    answer(1, u"Second one."_s, true);
    EXPECT_TRUE(sentences.isEmpty()); // the first waits for its final, and the second behind it
    answer(0, u"First one."_s, true);
    EXPECT_EQ(sentences, (QStringList {u"First one."_s, u"Second one."_s}));
    EXPECT_TRUE(dictation->closing().isEmpty());
}

TEST_F(CoachDictationTest, AFinalAfterTheWaitIsIgnoredAndTheLastTextWentOn)
{
    dictation->start();
    hears(u"no final for me"_s);
    dictation->finish();
    // 1.1 s is inside the wait and 1.1 + 0.11 = 1.21 s past it. The second tick hands on the last
    // partial text and cancels the request; taking the late final too would give the sentence
    // twice.
    later(1.1);
    dictation->tick();
    EXPECT_TRUE(sentences.isEmpty());
    later(0.11);
    dictation->tick();
    EXPECT_EQ(sentences, (QStringList {u"no final for me"_s}));
    EXPECT_TRUE(fake.cancelled(0));
    answer(0, u"No final for me, after all."_s, true);
    EXPECT_EQ(sentences, (QStringList {u"no final for me"_s}));
}

TEST_F(CoachDictationTest, HandBackGivesEveryTextInOrderAndNothingWhenNothingWasHeard)
{
    dictation->start();
    dictation->handBack();
    EXPECT_TRUE(sentences.isEmpty());
    EXPECT_FALSE(dictation->running());

    dictation->start();
    hears(u"one"_s);
    dictation->finish();
    hears(u"two"_s);
    dictation->finish();
    hears(u" three "_s);
    // Does not wait for finals: the two cut runs go out with their last texts, then the current
    // one, trimmed of its blanks.
    dictation->handBack();
    EXPECT_EQ(sentences, (QStringList {u"one"_s, u"two"_s, u"three"_s}));
    EXPECT_FALSE(dictation->running());
    EXPECT_TRUE(dictation->text().isEmpty());
    EXPECT_EQ(partials.last(), QString());
    answer(0, u"one, late"_s, true); // stopped: results of every run are ignored
    EXPECT_EQ(sentences.size(), 3);
}

TEST_F(CoachDictationTest, FiveQuickErrorsInFreshEmptyRunsGiveUpOnce)
{
    dictation->start();
    // The first four errors each start a fresh run; the fifth ends the dictation and calls failed
    // once. The sixth, below, meets a stopped dictation and changes nothing.
    for (int i = 0; i < 5; ++i)
        answer(current(), QString(), false, true);
    EXPECT_EQ(failedCalls, 1);
    EXPECT_FALSE(dictation->running());
    const int requests = fake.requests();
    answer(current(), QString(), false, true);
    EXPECT_EQ(failedCalls, 1);
    EXPECT_EQ(fake.requests(), requests);
}

TEST_F(CoachDictationTest, AnErrorAfterTextHandsTheTextOnAsASentence)
{
    dictation->start();
    answer(current(), QString(), false, true);
    EXPECT_EQ(dictation->failures(), 1);
    hears(u"before it broke"_s);
    answer(current(), QString(), false, true);
    // An error after heard text is not a quick failure: the text is kept as a sentence and the
    // count goes from 1 back to 0.
    EXPECT_EQ(sentences, (QStringList {u"before it broke"_s}));
    EXPECT_EQ(dictation->failures(), 0);
    // An empty run that lasted 2 s is no quick failure either.
    later(2.0);
    answer(current(), QString(), false, true);
    EXPECT_EQ(dictation->failures(), 0);
    EXPECT_TRUE(dictation->running());
}

// The 20 s rule for a run without words.
struct RestartCase
{
    const char *name;
    double soundAgo; // seconds before the tick that sound was last heard; < 0 never
    double runAge;
    bool restarted;
};

class DictationRestarts : public CoachDictationTest, public testing::WithParamInterface<RestartCase>
{
};

TEST_P(DictationRestarts, OnlyWhenSoundWasHeardLately)
{
    quietRoom();
    dictation->start();
    // The two shifts add up to runAge with the sound between them: for 20.1 and 1, 19.1 s pass,
    // sound is heard, then 1 s more passes. A soundAgo of -1 counts as 0 here, so the 60 s pass in
    // one shift.
    later(GetParam().runAge - std::max(GetParam().soundAgo, 0.0));
    if (GetParam().soundAgo >= 0)
        sound();
    later(std::max(GetParam().soundAgo, 0.0));
    const int requests = fake.requests();
    dictation->tick();
    EXPECT_EQ(dictation->failures(), GetParam().restarted ? 1 : 0);
    EXPECT_EQ(fake.requests(), GetParam().restarted ? requests + 1 : requests);
    EXPECT_EQ(fake.cancelled(0), GetParam().restarted);
}

// A restart needs a run older than 20 s and sound less than 5 s ago. In a silent room a run
// without words is no sign of a stall, so 60 s change nothing.
INSTANTIATE_TEST_SUITE_P(Restarts, DictationRestarts,
    testing::Values(RestartCase {"sound_1s_ago_after_20_1s", 1, 20.1, true},
        RestartCase {"sound_4_9s_ago", 4.9, 20.1, true}, RestartCase {"sound_5s_ago", 5.0, 20.1, false},
        RestartCase {"sound_but_run_at_20s", 1, 19.9, false}, RestartCase {"silence_for_60s", -1, 60, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CoachDictationTest, FiveStalledRunsGiveUpOnceAndSilenceNever)
{
    quietRoom();
    dictation->start();
    for (int i = 0; i < 5; ++i) {
        later(20.5);
        sound();
        dictation->tick();
    }
    EXPECT_EQ(failedCalls, 1);
    EXPECT_FALSE(dictation->running());
}

TEST_F(CoachDictationTest, StartWhileRunningAddsNoClockAndKeepsTheFailures)
{
    // The clock sleeps for tickEvery, and at this scale that sleep does not end during the test,
    // so the number of such sleeps is the number of clocks started.
    int clocks = 0;
    const ClockWatch clockWatch([&](double seconds) {
        if (seconds == CoachDictation::tickEvery)
            ++clocks;
    });
    dictation->start();
    answer(current(), QString(), false, true);
    const int requests = fake.requests();
    dictation->start();
    EXPECT_EQ(clocks, 1);
    EXPECT_EQ(dictation->failures(), 1);
    EXPECT_EQ(fake.requests(), requests);
}

TEST_F(CoachDictationTest, ResultsOfAnOldRunNotWaitingChangeNothing)
{
    dictation->start();
    answer(current(), u"done"_s, true); // run 1 over; run 2 begins
    hears(u"now"_s);
    const QStringList before = partials;
    // Request 0 has given its final and is not in closing(), so neither a partial, a second final
    // nor an error from it may touch run 2.
    answer(0, u"something else"_s);
    answer(0, u"something else"_s, true);
    answer(0, QString(), false, true);
    EXPECT_EQ(partials, before);
    EXPECT_EQ(dictation->text(), u"now"_s);
    EXPECT_EQ(sentences, (QStringList {u"done"_s}));
    EXPECT_EQ(dictation->failures(), 0);
}

TEST_F(CoachDictationTest, AFloodOfResultsKeepsTheNewestAndLosesNoSentence)
{
    dictation->start();
    // Calls the fake directly, without the event loop in between, so 5,000 texts of 1 to 400
    // characters and the final pile up before delivery. The final must survive whatever is
    // skipped.
    for (int i = 1; i <= 5000; ++i)
        fake.answer(current(), QString(i % 400 + 1, u'a'));
    fake.answer(current(), u"last words"_s, true);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(sentences, (QStringList {u"last words"_s}));
    EXPECT_TRUE(dictation->text().isEmpty());
}

TEST_F(CoachDictationTest, TheAudioThreadFeedsWhileTheMainThreadCutsAndStops)
{
    std::atomic<bool> done = false;
    // The callable may outlive the dictation: the thread goes on calling it after the reset below,
    // and the main thread calls it once more.
    auto ears = dictation->ears();
    std::thread audio([&] {
        const QByteArray chunk = pcm(1600, 0.2);
        const QByteArray empty;
        while (!done) {
            ears(chunk);
            ears(empty);
        }
    });
    for (int round = 0; round < 200; ++round) {
        dictation->start();
        dictation->finish();
        if (round % 2)
            dictation->handBack();
        else
            dictation->stop();
    }
    dictation->start();
    // EXPECT, not ASSERT: returning before join() would destroy a joinable std::thread, and that
    // ends the process.
    EXPECT_TRUE(waitUntil([&] { return fake.appended(current()) > 0; }));
    const int requests = fake.requests();
    dictation.reset(); // the thread keeps its ears; they hear nothing any more
    ears(pcm(10, 0.1));
    done = true;
    audio.join();
    EXPECT_EQ(fake.requests(), requests);
}

// The level of one chunk: every fourth frame, divided by how many were read.
struct LevelCase
{
    const char *name;
    QByteArray chunk;
    float level;
};

class DictationLevels : public testing::TestWithParam<LevelCase>
{
};

TEST_P(DictationLevels, SampleEveryFourthFrame)
{
    EXPECT_NEAR(CoachDictation::level(GetParam().chunk), GetParam().level, 1e-6);
}

QByteArray everyFourth(int frames, double read, double skipped)
{
    QByteArray bytes = pcm(frames, skipped);
    const qint16 sample = sampleOf(read);
    for (int frame = 0; frame < frames; frame += 4)
        std::memcpy(bytes.data() + frame * 2, &sample, sizeof sample);
    return bytes;
}

// Of five frames, 0 and 4 are read: 0.5 + 0.5 over 2 is 0.5, while dividing by 5 would give 0.2.
// The bytes 00 80 are -32,768 in little-endian order, whose magnitude does not fit in qint16. Less
// than one frame gives 0, not a division by zero.
INSTANTIATE_TEST_SUITE_P(Levels, DictationLevels,
    testing::Values(LevelCase {"no_frames", QByteArray(), 0.0F},
        LevelCase {"half_a_frame", QByteArray(1, '\x7f'), 0.0F},
        LevelCase {"only_the_read_frames_count", everyFourth(1600, 0.25, 1.0), 0.25F},
        LevelCase {"five_frames_read_two", everyFourth(5, 0.5, 1.0), 0.5F},
        LevelCase {"full_negative_scale", QByteArray::fromHex("0080"), 1.0F}),
    [](const auto &row) { return std::string(row.param.name); });

// The noise floor after a row of levels, and whether the last counted as loud.
struct FloorCase
{
    const char *name;
    QList<double> levels;
    float floor;
    bool loud;
};

class DictationFloor : public CoachDictationTest, public testing::WithParamInterface<FloorCase>
{
};

TEST_P(DictationFloor, DropsAtOnceAndRisesOnePercent)
{
    for (double level : GetParam().levels)
        dictation->hear(pcm(1600, level));
    EXPECT_NEAR(dictation->floor(), GetParam().floor, 1e-6);
    EXPECT_EQ(dictation->loudAt() > Clock::shared().now() - 1, GetParam().loud);
}

// The floor falls to a lower level at once and rises by at most 1% a chunk: 0.125 x 1.01 x 1.01 =
// 0.1275125. Loud needs more than three times the floor: 1/128 rises to 0.0078906, threefold
// 0.02367, with 0.0238 over it and 0.0234 under. It also needs a least level: above a floor of
// 0.00049 both 0.0028 and 0.0032 are more than threefold, yet 0.0028 is not loud.
INSTANTIATE_TEST_SUITE_P(Floors, DictationFloor,
    testing::Values(FloorCase {"drops_at_once", {0.25}, 0.25F, false},
        FloorCase {"rises_one_percent", {0.25, 0.5}, 0.2525F, false},
        FloorCase {"rises_twice", {0.125, 0.3, 0.3}, 0.1275125F, false},
        FloorCase {"above_three_times", {1.0 / 128, 0.0238}, 0.0078906F, true},
        FloorCase {"under_three_times", {1.0 / 128, 0.0234}, 0.0078906F, false},
        FloorCase {"under_the_least_loudness", {1.0 / 2048, 0.0028}, 0.00049316F, false},
        FloorCase {"over_the_least_loudness", {1.0 / 2048, 0.0032}, 0.00049316F, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace coach_dictation_test
