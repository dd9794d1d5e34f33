/*
 * Checks the line under a user's message that the server has not confirmed: its state, text,
 * button and next redraw time. A fixture fixes the current time and builds pending turns of a
 * given age, and the tests pass both to DeliveryStatus::line() and compare the result. Language
 * and upload progress are shared by the whole process, so the fixture resets them around each
 * test. The last tests follow the line's own redraw times to see that a button appears soon
 * enough.
 */
#include <gtest/gtest.h>

#include "chat/store/chat_background_transfer.h"
#include "chat/timeline/delivery_status.h"
#include "chat/store/upload_meter.h"
#include "core/clock.h"
#include "core/lang.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace delivery_status_test_file {

namespace {

using DeliveryStatus::Action;
using DeliveryStatus::Case;

const QString turnId = u"turn-7"_s;
// Stored in the turn as it is; the upload meter is addressed by a key derived from it through
// ChatBackgroundTransfer::key().
const QString uploadId = u"acct:upload:file-1"_s;

ChatMessage unconfirmed()
{
    ChatMessage message;
    message.role = u"user"_s;
    // Zero marks the message as not yet confirmed; with a number such as 12 it has no delivery
    // line.
    message.seq = 0;
    message.text = u"hello"_s;
    message.clientRequestId = turnId;
    return message;
}

class DeliveryLine : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tests compare English text unless they choose another language, so a language left
        // over from elsewhere would break them.
        L::setCurrent(L::Language::En);
        UploadMeter::shared().resetForTesting();
        // Read once and used for both the turn's age and the `now` passed to line(), so time spent
        // running the test cannot push a case over a threshold.
        m_now = Clock::shared().now();
    }
    void TearDown() override
    {
        UploadMeter::shared().resetForTesting();
        L::setCurrent(L::Language::En);
    }

    // A turn made `age` seconds ago whose upload last reported progress just now when `moving`.
    ChatStore::PendingTurn turn(double age, bool moving = false) const
    {
        ChatStore::PendingTurn turn;
        turn.created = m_now - age;
        turn.uploads.insert(u"file-1"_s, uploadId);
        // Although the method is const, this writes to the shared meter. The progress stays there
        // for later calls until the fixture resets it.
        if (moving)
            UploadMeter::shared().report(ChatBackgroundTransfer::key(uploadId), 100'000, 1'000'000);
        return turn;
    }

    double m_now = 0;
};

struct StatusCase
{
    const char *name;
    QString error;
    bool online;
    bool processing;
    double age;
    // Seconds since processing began, counted apart from the age of the turn and ignored when
    // `processing` is false.
    double processingAge;
    bool moving;
    Case status;
    QString text;
    Action action;
    QString actionText;
};
// A failing row shows its name, not the bytes of its fields.
void PrintTo(const StatusCase &row, std::ostream *out)
{
    *out << row.name;
}
class StatusRows : public DeliveryLine, public testing::WithParamInterface<StatusCase>
{
};

TEST_P(StatusRows, ShowsTheFirstCaseThatHoldsAndItsButton)
{
    const StatusCase &row = GetParam();
    ChatStore::PendingTurn pending = turn(row.age, row.moving);
    pending.error = row.error;
    pending.online = row.online;
    pending.processing = row.processing;
    // The start of processing has its own clock: a turn 300 seconds old that has been processed
    // for 89 seconds is still below the 90-second threshold.
    pending.processingSince = row.processing ? m_now - row.processingAge : 0;

    const std::optional<DeliveryStatus::Line> line = DeliveryStatus::line(pending, unconfirmed(), m_now);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->status, row.status);
    EXPECT_EQ(line->text, row.text);
    EXPECT_EQ(line->action, row.action);
    EXPECT_EQ(line->actionText, row.actionText);
    // Sending again and processing again share one identifier, built from the turn id. Retry and
    // lines without a button are expected to have an empty one.
    const bool resends = row.action == Action::SendAgain || row.action == Action::ProcessAgain;
    EXPECT_EQ(line->actionIdentifier, resends ? u"chat.pending.resend.turn-7"_s : QString());
}

const QString failedText = u"Could not send. Your message is saved on this device."_s;
const QString processingText = u"Received, processing your message…"_s;
const QString notAnsweringText = u"The server is not answering. Saved on device, sending again by itself."_s;
const QString sendingText = u"Sending… Saved on device"_s;
const QString waitingText = u"Saved on device, waiting to send"_s;

// An error comes first, even over 120 seconds of processing, and offers Retry at once. Processing
// comes next, online or not, and gets its button at 90 seconds. Otherwise a turn waits when
// offline and is being sent when online, with a button from 45 seconds on. An upload that is still
// moving holds that button back: at 60 seconds there is none.
INSTANTIATE_TEST_SUITE_P(Rows, StatusRows,
    testing::Values(StatusCase {"sendingAt44", {}, true, false, 44, 0, false, Case::Sending, sendingText,
                        Action::None, {}},
        StatusCase {"notAnsweringAt45", {}, true, false, 45, 0, false, Case::NotAnswering, notAnsweringText,
            Action::SendAgain, u"Send again"_s},
        StatusCase {
            "offlineAt44", {}, false, false, 44, 0, false, Case::Waiting, waitingText, Action::None, {}},
        StatusCase {"offlineAt45StillOffersSendAgain", {}, false, false, 45, 0, false, Case::Waiting,
            waitingText, Action::SendAgain, u"Send again"_s},
        StatusCase {
            "uploadMovingAt60", {}, true, false, 60, 0, true, Case::Sending, sendingText, Action::None, {}},
        StatusCase {"uploadMovingOfflineAt60", {}, false, false, 60, 0, true, Case::Waiting, waitingText,
            Action::None, {}},
        StatusCase {"processingAt89", {}, true, true, 300, 89, false, Case::Processing, processingText,
            Action::None, {}},
        StatusCase {"processingAt90", {}, true, true, 300, 90, false, Case::Processing, processingText,
            Action::ProcessAgain, u"Process again"_s},
        StatusCase {"processingWhileOffline", {}, false, true, 300, 10, false, Case::Processing,
            processingText, Action::None, {}},
        StatusCase {"errorWinsOverProcessing", u"HTTP 500"_s, true, true, 300, 120, false, Case::Failed,
            failedText, Action::Retry, u"Retry"_s},
        StatusCase {"errorRetryAtOnce", u"HTTP 500"_s, true, false, 1, 0, false, Case::Failed, failedText,
            Action::Retry, u"Retry"_s},
        StatusCase {"errorWhileMovingOffline", u"timeout"_s, false, false, 60, 0, true, Case::Failed,
            failedText, Action::Retry, u"Retry"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct LanguageCase
{
    const char *name;
    L::Language language;
    QString error;
    bool online;
    bool processing;
    // Used for both the turn and its processing, so a value of 90 reaches the processing
    // threshold.
    double age;
    QString text;
    QString actionText;
};
void PrintTo(const LanguageCase &row, std::ostream *out)
{
    *out << row.name;
}
class LanguageRows : public DeliveryLine, public testing::WithParamInterface<LanguageCase>
{
};

TEST_P(LanguageRows, SpeaksTheInterfaceLanguage)
{
    const LanguageCase &row = GetParam();
    // Must come before line() is called, since the returned line already holds its text in the
    // current language.
    L::setCurrent(row.language);
    ChatStore::PendingTurn pending = turn(row.age);
    pending.error = row.error;
    pending.online = row.online;
    pending.processing = row.processing;
    pending.processingSince = m_now - row.age;

    const std::optional<DeliveryStatus::Line> line = DeliveryStatus::line(pending, unconfirmed(), m_now);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, row.text);
    EXPECT_EQ(line->actionText, row.actionText);
}

// The ages sit on the thresholds where a button text is wanted, 45 for sending again and 90 for
// processing again. At 1 second there is none unless the turn failed. The error "x" does not
// appear in the expected text.
INSTANTIATE_TEST_SUITE_P(Rows, LanguageRows,
    testing::Values(LanguageCase {"hebrewFailed", L::Language::He, u"x"_s, true, false, 1,
                        u"השליחה לא הצליחה. ההודעה שמורה במכשיר."_s, u"ניסיון נוסף"_s},
        LanguageCase {"russianFailed", L::Language::Ru, u"x"_s, true, false, 1,
            u"Не удалось отправить. Сообщение сохранено на устройстве."_s, u"Повторить"_s},
        LanguageCase {"hebrewProcessAgain", L::Language::He, {}, true, true, 90,
            u"התקבלה בשרת, מעבד את ההודעה…"_s, u"עבד שוב"_s},
        LanguageCase {"russianProcessAgain", L::Language::Ru, {}, true, true, 90,
            u"Получено, обрабатываю сообщение…"_s, u"Обработать снова"_s},
        LanguageCase {"hebrewNotAnswering", L::Language::He, {}, true, false, 45,
            u"השרת לא עונה כרגע. ההודעה שמורה ונשלחת שוב לבד."_s, u"שלח שוב"_s},
        LanguageCase {"russianNotAnswering", L::Language::Ru, {}, true, false, 45,
            u"Сервер не отвечает. Сохранено, отправится само."_s, u"Отправить снова"_s},
        LanguageCase {"hebrewSending", L::Language::He, {}, true, false, 1, u"שולח… נשמר במכשיר"_s, {}},
        LanguageCase {"russianSending", L::Language::Ru, {}, true, false, 1,
            u"Отправка… Сохранено на устройстве"_s, {}},
        LanguageCase {
            "hebrewWaiting", L::Language::He, {}, false, false, 1, u"נשמר במכשיר, ממתין לשליחה"_s, {}},
        LanguageCase {
            "russianWaiting", L::Language::Ru, {}, false, false, 1, u"Сохранено, ожидает отправки"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(DeliveryLine, OnlyTheUsersUnconfirmedMessagesHaveALine)
{
    // The two messages differ from the unconfirmed one in a single field, the number or the role.
    // The turn is 50 seconds old, so a line with a button would show if that field were ignored.
    ChatMessage confirmed = unconfirmed();
    confirmed.seq = 12;
    ChatMessage agents = unconfirmed();
    agents.role = u"assistant"_s;
    EXPECT_FALSE(DeliveryStatus::line(turn(50), confirmed, m_now));
    EXPECT_FALSE(DeliveryStatus::line(turn(50), agents, m_now));
}

TEST_F(DeliveryLine, NamesTheTurnOrElseTheMessage)
{
    const auto withTurn = DeliveryStatus::line(turn(50), unconfirmed(), m_now);
    ASSERT_TRUE(withTurn);
    EXPECT_EQ(withTurn->identifier, u"chat.pending.turn-7"_s);
    EXPECT_EQ(withTurn->turnId, turnId);

    // No turn id: the line still has a name, and its button hands the store nothing to act on.
    ChatMessage orphan = unconfirmed();
    // Without a request id, both identifiers fall back to the message's own id, while turnId stays
    // empty.
    orphan.clientRequestId.reset();
    const auto withoutTurn = DeliveryStatus::line(turn(50), orphan, m_now);
    ASSERT_TRUE(withoutTurn);
    EXPECT_EQ(withoutTurn->identifier, u"chat.pending."_s + orphan.id());
    EXPECT_EQ(withoutTurn->actionIdentifier, u"chat.pending.resend."_s + orphan.id());
    EXPECT_EQ(withoutTurn->turnId, std::nullopt);
}

// Following the line's own redraws, each threshold shows within 5 seconds of being crossed.
TEST_F(DeliveryLine, ThresholdsShowWithinOneRedraw)
{
    struct Threshold
    {
        bool processing;
        double at;
        Action action;
    };
    for (const Threshold &threshold :
        {Threshold {false, 45, Action::SendAgain}, Threshold {true, 90, Action::ProcessAgain}}) {
        // Both clocks start at m_now, so `now - m_now` below is the waiting time for either
        // threshold.
        ChatStore::PendingTurn pending = turn(0);
        pending.processing = threshold.processing;
        pending.processingSince = m_now;
        double now = m_now + 0.7; // drawn at an odd moment, not on a whole second
        std::optional<DeliveryStatus::Line> line;
        // The bound keeps a line that never offers its button from looping forever; the checks
        // after the loop then fail.
        for (int redraws = 0; redraws < 100; ++redraws) {
            line = DeliveryStatus::line(pending, unconfirmed(), now);
            if (!line || line->action != Action::None || !line->redrawAt)
                break;
            // A redraw time at or before `now` would ask for a redraw again and again without time
            // moving on.
            EXPECT_GT(*line->redrawAt, now);
            now = *line->redrawAt;
        }
        ASSERT_TRUE(line);
        EXPECT_EQ(line->action, threshold.action);
        // The button must not come early, and at most one redraw interval late: with an interval
        // of 5 seconds, between 45 and 50 for sending again.
        EXPECT_GE(now - m_now, threshold.at);
        EXPECT_LE(now - m_now, threshold.at + DeliveryStatus::redrawEvery);
    }
}

TEST_F(DeliveryLine, AFailedTurnNeedsNoTimedRedraw)
{
    // The turn is only 1 second old, so both thresholds still lie ahead. A failed line offers
    // Retry from the start, so it does not wait for either and asks for no redraw.
    ChatStore::PendingTurn pending = turn(1);
    pending.error = u"HTTP 500"_s;
    const auto line = DeliveryStatus::line(pending, unconfirmed(), m_now);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->redrawAt, std::nullopt);
}

} // namespace

} // namespace delivery_status_test_file
