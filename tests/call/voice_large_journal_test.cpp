/*
 * Measures what the voice page costs the main thread when the texts of its journal add up to about
 * a megabyte. The test fetches the demo journal, sets the provider, grows the reply and puts it
 * back under the same path, and only then builds a CallView that loads it. It runs once per
 * provider row. The fixture resets the shared tuning and audio session before and after, so that
 * no run depends on what another left there.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStackedWidget>

#include <memory>
#include <string>

#include "app/session.h"
#include "call/call.h"
#include "call/call_view.h"
#include "call/voice_tuning.h"
#include "core/clock.h"
#include "core/lang.h"
#include "net/api.h"
#include "platform/audio_session.h"
#include "support/large_reply.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace voice_large_journal_test {

namespace {

const QString journalPath = u"webapi/voice-live/journal"_s;

struct ProviderCase
{
    const char *name;
    const char *provider; // the journal's choice, whose voice the page names
};

class VoiceLargeJournal : public SignedInTest, public testing::WithParamInterface<ProviderCase>
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        Clock::shared().setScale(1.0);
        // The owner sees the memory card too.
        signInOwner();
        VoiceTuning::shared().resetForTesting();
        AudioSession::shared().resetForTesting();
    }
    void TearDown() override
    {
        // The window goes first. Deferred deletes are then delivered by hand, since plain event
        // processing can leave them pending, so objects given to deleteLater are gone before the
        // shared audio session and tuning are reset.
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AudioSession::shared().resetForTesting();
        VoiceTuning::shared().resetForTesting();
        SignedInTest::TearDown();
    }

    std::unique_ptr<QStackedWidget> m_window;
};

// Every text of the journal a megabyte long between them: the page once wrapped whole texts of
// it in its labels, over a second of the main thread before its first paint.
TEST_P(VoiceLargeJournal, EveryTextLongCostsTheMainThreadLittle)
{
    QJsonObject journal = QJsonDocument::fromJson(run(API::fetch(journalPath))).object();
    ASSERT_FALSE(journal.isEmpty());
    journal[u"selected_provider"_s] = QString::fromLatin1(GetParam().provider);
    const QByteArray demo = QJsonDocument(journal).toJson(QJsonDocument::Compact);
    standin().setPage(journalPath, large_reply::grown(demo, 1024 * 1024, large_reply::Shape::AllStrings));
    // Started once the reply is grown, so preparing it is not charged to the page.
    const ThreadClock clock;
    m_window = std::make_unique<QStackedWidget>();
    auto *view = new CallView(ChatScope {});
    m_window->addWidget(view);
    m_window->resize(420, 1500);
    m_window->show();
    ASSERT_TRUE(waitUntil([&] { return view->call() && view->call()->state().availabilityChecked; }));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(m_window->grab().isNull());
    const qint64 spent = clock.elapsed();
    RecordProperty("main_thread_ms", int(spent));
    const QString &status = view->call()->state().memoryStatus;
    // Guards the test itself: with a short message the time budget and the label limits would pass
    // without proving anything.
    ASSERT_GT(status.size(), 100000);
    auto *shown = view->findChild<QLabel *>(u"voice.memory.result"_s);
    ASSERT_TRUE(shown);
    // chopped(1) leaves out the label's last character, which may mark the cut instead of
    // belonging to the message.
    EXPECT_TRUE(status.startsWith(shown->text().chopped(1))) << "the card shows the message's beginning";
    for (const QLabel *label : view->findChildren<QLabel *>())
        EXPECT_LT(label->text().size(), 10000) << label->objectName().toStdString();
    EXPECT_LT(spent, 450);
    if (journal.value(u"selected_provider"_s) == u"gemini"_s) {
        auto *voice = view->findChild<QLabel *>(u"voice.voiceSelection"_s);
        ASSERT_TRUE(voice);
        EXPECT_TRUE(view->call()->state().voice.startsWith(voice->text().chopped(1)));
    }
}

INSTANTIATE_TEST_SUITE_P(Providers, VoiceLargeJournal,
    testing::Values(ProviderCase {"OwnVoice", "openai"}, ProviderCase {"ChosenVoice", "gemini"}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace voice_large_journal_test
