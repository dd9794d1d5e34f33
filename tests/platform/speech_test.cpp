/*
 * Checks which started, finished and cancelled reports a speaker makes and when, first with a fake
 * voice that the test ends by hand, then with the flite engine where it is installed. speak queues
 * a text and returns its number, counted from 1 for each speaker; the reports follow from the
 * event loop, and Reports keeps them as strings to compare. On the fake a text stays under way
 * until finish, fail or stopNow. The fake has to be set before the speaker is made and outlive it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextToSpeech>

#include <memory>

#include "platform/speech.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// What a speaker reported, in order: "started 1", "finished 1", ...
class Reports
{
public:
    explicit Reports(Speaker &speaker)
    {
        // m_context is the receiver of all three connections, so they end with this object and no
        // lambda runs on a destroyed Reports. The speaker may go first; the list then just stops
        // growing.
        QObject::connect(&speaker, &Speaker::started, &m_context, [this](int n) { add(u"started"_s, n); });
        QObject::connect(&speaker, &Speaker::finished, &m_context, [this](int n) { add(u"finished"_s, n); });
        QObject::connect(
            &speaker, &Speaker::cancelled, &m_context, [this](int n) { add(u"cancelled"_s, n); });
    }
    const QStringList &all() const { return m_all; }
    // Looks through the whole list, so a report that came earlier counts at once. Otherwise it
    // runs the event loop for up to 5000 ms and returns false if the report never comes.
    bool waitFor(const QString &report)
    {
        return QTest::qWaitFor([&] { return m_all.contains(report); }, 5000);
    }

private:
    void add(const QString &what, int number) { m_all.append(what + u' ' + QString::number(number)); }

    QObject m_context;
    QStringList m_all;
};

// Lets every event already posted run, and what those post in turn.
void settle()
{
    // A fixed number of rounds instead of a wait, because the callers use it to show that nothing
    // more happens, and there is no report to wait for.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

class FakeVoice : public testing::Test
{
protected:
    void SetUp() override
    {
        Speaker::setFakeForTesting(&m_fake);
        m_speaker = std::make_unique<Speaker>();
    }
    void TearDown() override
    {
        // A test that has already deleted its speaker leaves a null pointer, on which reset does
        // nothing.
        m_speaker.reset(); // before the fake it speaks through
        Speaker::setFakeForTesting(nullptr);
    }

    Speaker::Fake m_fake;
    std::unique_ptr<Speaker> m_speaker;
};

TEST_F(FakeVoice, QueuedTextsPlayInOrder)
{
    Reports reports(*m_speaker);
    EXPECT_EQ(m_speaker->speak(u"One"_s, u"en"_s), 1);
    EXPECT_EQ(m_speaker->speak(u"Два"_s, u"ru"_s), 2);
    EXPECT_EQ(m_speaker->speak(u"שלוש"_s, u"he"_s), 3);
    // Already true before the event loop has run: queued texts count as speaking.
    EXPECT_TRUE(m_speaker->speaking());
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(reports.waitFor(u"started %1"_s.arg(n)));
        // Gives a text that starts too early the time to show up; without this the count below
        // could pass before the mistake happens.
        settle();
        EXPECT_EQ(m_fake.spoken.size(), n); // the next waits for this one
        m_fake.finish();
        ASSERT_TRUE(reports.waitFor(u"finished %1"_s.arg(n)));
    }
    settle();
    EXPECT_EQ(reports.all(),
        QStringList({u"started 1"_s, u"finished 1"_s, u"started 2"_s, u"finished 2"_s, u"started 3"_s,
            u"finished 3"_s}));
    EXPECT_EQ(m_fake.spoken, QStringList({u"One"_s, u"Два"_s, u"שלוש"_s}));
    EXPECT_FALSE(m_speaker->speaking());
}

// Callers count what is under way after speak() returns: a report made inside it would come first.
TEST_F(FakeVoice, EmptyTextEndsAtOnceButNotInsideSpeak)
{
    Reports reports(*m_speaker);
    // Whitespace alone counts as empty too. Both texts still take a number and report started and
    // finished, but the fake is never handed them.
    m_speaker->speak(u""_s, u"en"_s);
    m_speaker->speak(u"  \n"_s, u"en"_s);
    EXPECT_TRUE(reports.all().isEmpty());
    ASSERT_TRUE(reports.waitFor(u"finished 2"_s));
    EXPECT_EQ(reports.all(), QStringList({u"started 1"_s, u"finished 1"_s, u"started 2"_s, u"finished 2"_s}));
    EXPECT_TRUE(m_fake.spoken.isEmpty());
    EXPECT_FALSE(m_speaker->speaking());
}

TEST_F(FakeVoice, StopNowCancelsTheCurrentAndTheWaitingOnesLater)
{
    Reports reports(*m_speaker);
    QSignalSpy cancelled(m_speaker.get(), &Speaker::cancelled);
    m_speaker->speak(u"One"_s, u"en"_s);
    m_speaker->speak(u"Two"_s, u"en"_s);
    m_speaker->speak(u"Three"_s, u"en"_s);
    ASSERT_TRUE(reports.waitFor(u"started 1"_s));
    // speaking() changes at once, while the three reports wait for the event loop: one for the
    // text under way and two for texts that never started, which get no started report.
    m_speaker->stopNow();
    EXPECT_FALSE(m_speaker->speaking());
    EXPECT_EQ(cancelled.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled.count() == 3; }, 5000));
    settle();
    EXPECT_EQ(
        reports.all(), QStringList({u"started 1"_s, u"cancelled 1"_s, u"cancelled 2"_s, u"cancelled 3"_s}));
    EXPECT_EQ(m_fake.spoken, QStringList({u"One"_s}));

    // What is said after a stop plays as usual; a finish() meant for the stopped one changes nothing.
    m_fake.finish();
    // Numbers go on after a stop instead of beginning again, so a late report of an old text
    // cannot be taken for one of the new text.
    EXPECT_EQ(m_speaker->speak(u"Four"_s, u"en"_s), 4);
    ASSERT_TRUE(reports.waitFor(u"started 4"_s));
    m_fake.finish();
    ASSERT_TRUE(reports.waitFor(u"finished 4"_s));
    EXPECT_EQ(m_fake.spoken, QStringList({u"One"_s, u"Four"_s}));
    EXPECT_EQ(reports.all().count(u"finished 4"_s), 1);
}

TEST_F(FakeVoice, FailureCancelsOneAndGoesOn)
{
    Reports reports(*m_speaker);
    m_speaker->speak(u"One"_s, u"en"_s);
    m_speaker->speak(u"Two"_s, u"en"_s);
    ASSERT_TRUE(reports.waitFor(u"started 1"_s));
    // A failure is reported as cancelled, and the queue moves on to the next text without another
    // call to speak.
    m_fake.fail();
    ASSERT_TRUE(reports.waitFor(u"started 2"_s));
    m_fake.finish();
    ASSERT_TRUE(reports.waitFor(u"finished 2"_s));
    EXPECT_EQ(
        reports.all(), QStringList({u"started 1"_s, u"cancelled 1"_s, u"started 2"_s, u"finished 2"_s}));
    EXPECT_EQ(m_fake.spoken, QStringList({u"One"_s, u"Two"_s}));
}

TEST_F(FakeVoice, SpeakerDeletedWithTextsQueuedFallsSilent)
{
    Reports reports(*m_speaker);
    m_speaker->speak(u"One"_s, u"en"_s);
    m_speaker->speak(u"Two"_s, u"en"_s);
    ASSERT_TRUE(reports.waitFor(u"started 1"_s));
    m_fake.finish(); // its reports and the start of "Two" are posted, not yet delivered
    m_speaker->speak(u"Three"_s, u"en"_s);
    m_speaker.reset();
    settle();
    // No speaker is left, so both calls must find nothing to end.
    m_fake.finish();
    m_fake.fail();
    settle();
    // The end of "One" was still undelivered when the speaker went, so not even "finished 1" may
    // arrive.
    EXPECT_EQ(reports.all(), QStringList({u"started 1"_s}));
    EXPECT_EQ(m_fake.spoken, QStringList({u"One"_s}));
}

// Two speakers on one fake: finish() ends what each is saying, each reporting its own numbers.
TEST_F(FakeVoice, EverySpeakerHasItsOwnQueue)
{
    Speaker other;
    Reports mine(*m_speaker);
    Reports theirs(other);
    m_speaker->speak(u"Mine"_s, u"en"_s);
    other.speak(u"Theirs"_s, u"en"_s);
    other.speak(u"Theirs again"_s, u"en"_s);
    ASSERT_TRUE(mine.waitFor(u"started 1"_s));
    ASSERT_TRUE(theirs.waitFor(u"started 1"_s));
    m_fake.finish();
    ASSERT_TRUE(theirs.waitFor(u"started 2"_s));
    // The one finish() ended "Mine" and "Theirs" alike. This speaker has nothing left, while the
    // other has moved on to its second text and is still speaking.
    EXPECT_EQ(mine.all(), QStringList({u"started 1"_s, u"finished 1"_s}));
    EXPECT_FALSE(m_speaker->speaking());
    EXPECT_TRUE(other.speaking());
}

TEST_F(FakeVoice, VoicesOfTheirOwnAndTheVolumeOfEachUtterance)
{
    m_fake.voices = {u"en"_s};
    // A voice listed by language alone serves its regions, so "en" covers en-US. An empty locale
    // matches no voice.
    EXPECT_TRUE(m_speaker->hasVoice(u"en-US"_s));
    EXPECT_FALSE(m_speaker->hasVoice(u"he-IL"_s));
    EXPECT_FALSE(m_speaker->hasVoice(QString()));
    Reports reports(*m_speaker);
    const int silent = m_speaker->speak(u"a"_s, u"en"_s, 0.0);
    // The fake takes volume 0.0 as an ordinary utterance that has to be finished by hand, so the
    // volume it was given can be checked.
    ASSERT_TRUE(reports.waitFor(u"started %1"_s.arg(silent)));
    m_fake.finish();
    const int loud = m_speaker->speak(u"b"_s, u"en"_s);
    ASSERT_TRUE(reports.waitFor(u"started %1"_s.arg(loud)));
    // The second call leaves the volume out, which means 1.0.
    EXPECT_EQ(m_fake.volumes, (QList<double> {0.0, 1.0}));
}

// The desktop synthesizer has no volume: a silent warm-up is never handed to it and ends at once.
TEST(RealVoice, ASilentUtteranceEndsAtOnceUnheard)
{
    if (!QTextToSpeech::availableEngines().contains(u"flite"_s))
        GTEST_SKIP() << "flite is not installed";
    Speaker speaker;
    Reports reports(speaker);
    EXPECT_TRUE(speaker.hasVoice(u"en-US"_s));
    const int silent = speaker.speak(u"a"_s, u"en"_s, 0.0);
    EXPECT_TRUE(reports.waitFor(u"finished %1"_s.arg(silent)));
}

TEST(RealVoice, HelloEndsOneWayOrTheOther)
{
    if (!QTextToSpeech::availableEngines().contains(u"flite"_s))
        GTEST_SKIP() << "flite is not installed";
    Speaker speaker;
    Reports reports(speaker);
    const int hello = speaker.speak(u"Hello"_s, u"en"_s);
    // Without a sound device the synthesizer fails to play, and that must end as cancelled.
    const bool ended = QTest::qWaitFor(
        [&] {
            return reports.all().contains(u"finished %1"_s.arg(hello))
                || reports.all().contains(u"cancelled %1"_s.arg(hello));
        },
        10000);
    EXPECT_TRUE(ended) << reports.all().join(u", "_s).toStdString();
    EXPECT_FALSE(speaker.speaking());

    // Cut off while the synthesizer has it, the next text still gets its turn and ends.
    const int cut = speaker.speak(u"This is cut off"_s, u"en"_s);
    // Lets the text reach the synthesizer before the stop; otherwise it would be cancelled while
    // still queued.
    settle();
    speaker.stopNow();
    const int next = speaker.speak(u"Goodbye"_s, u"en"_s);
    const bool nextEnded = QTest::qWaitFor(
        [&] {
            return reports.all().contains(u"finished %1"_s.arg(next))
                || reports.all().contains(u"cancelled %1"_s.arg(next));
        },
        10000);
    EXPECT_TRUE(nextEnded) << reports.all().join(u", "_s).toStdString();
    EXPECT_TRUE(reports.all().contains(u"cancelled %1"_s.arg(cut)));
}

} // namespace
