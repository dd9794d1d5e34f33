/*
 * Checks that no recognizer is made on this desktop without a fake, and that a fake lets a test
 * follow each request and answer it by hand. make is a task and goes through run, while results
 * come back through the callback given to recognize. The fake lives on the test's stack and is
 * taken out before the end, after which the recognizer must still accept calls.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

#include "core/clock.h"
#include "platform/speech_recognizer.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace speech_recognizer_test {

TEST(SpeechRecognizerTest, ThisDesktopHasNoOnDeviceRecogniser)
{
    for (const QString &locale : {u"en-US"_s, u"he-IL"_s, u"ru-RU"_s})
        EXPECT_FALSE(run(SpeechRecognizer::make(locale))) << locale.toStdString();
}

TEST(SpeechRecognizerTest, TheFakeRecordsRequestsAndAnswersThemNowOrLater)
{
    SpeechRecognizer::Fake fake;
    fake.askFor = 0.05;
    SpeechRecognizer::setFakeForTesting(&fake);
    std::unique_ptr<SpeechRecognizer> recognizer = run(SpeechRecognizer::make(u"he-IL"_s));
    ASSERT_TRUE(recognizer);
    EXPECT_EQ(recognizer->locale(), u"he-IL"_s);
    EXPECT_FALSE(run(SpeechRecognizer::make(u"fr-FR"_s)));

    QList<SpeechRecognizer::Result> heard;
    std::shared_ptr<SpeechRecognizer::Request> request
        = recognizer->recognize([&](const SpeechRecognizer::Result &result) { heard.append(result); });
    request->append(QByteArray(3200, '\1'));
    request->append(QByteArray(10, '\1'));
    EXPECT_EQ(fake.requests(), 1);
    // Counted in bytes over both calls: 3200 + 10 = 3210.
    EXPECT_EQ(fake.appended(0), 3210);
    EXPECT_EQ(fake.appends(0), 2);
    fake.answer(0, u"שלום"_s);
    // Without a delay the answer arrives inside fake.answer, so nothing is waited for here.
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.first().text, u"שלום"_s);
    EXPECT_FALSE(heard.first().final);
    request->endAudio();
    request->cancel();
    EXPECT_TRUE(fake.ended(0));
    EXPECT_TRUE(fake.cancelled(0));
    fake.answer(0, u"שלום לך"_s, true, false, 0.02); // late, after the cancel, as a platform's can be
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
    EXPECT_TRUE(heard.last().final);
    fake.answer(5, u"nobody"_s); // no such request
    EXPECT_EQ(heard.size(), 2);

    fake.allowed = false;
    EXPECT_FALSE(run(SpeechRecognizer::make(u"en-US"_s)));
    SpeechRecognizer::setFakeForTesting(nullptr);
    // A recogniser that outlives its fake starts requests that hear nothing.
    std::shared_ptr<SpeechRecognizer::Request> deaf = recognizer->recognize([&](const auto &) { FAIL(); });
    deaf->append(QByteArray(4, '\0'));
    deaf->endAudio();
    // Still the one request from before: the fake no longer sees what is started after its
    // removal.
    EXPECT_EQ(fake.requests(), 1);
}

} // namespace speech_recognizer_test
