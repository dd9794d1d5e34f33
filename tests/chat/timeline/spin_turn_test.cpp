#include <QAbstractButton>
#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "chat/search/chat_around_view.h"
#include "chat/store/voice_player.h"
#include "chat/timeline/remote_image_view.h"
#include "chat/timeline/spin_turn.h"
#include "chat/timeline/voice_bar.h"
#include "kit/motion.h"
#include "kit/spinner.h"
#include "support/frames_pass.h"
#include "support/printers.h"
#include "chat/chat_list_fixture.h"

using namespace Qt::StringLiterals;

namespace spin_turn_test_file {

namespace {

class SpinTurns;

// Long enough that a reply held back never comes while a test runs.
constexpr int held = 3'600'000;

// A painted control in its busy state: the window it stands in and the clock of its spinner.
struct Busy
{
    QWidget *window = nullptr;
    SpinTurn *turn = nullptr;
};

struct SpinCase
{
    const char *name;
    std::function<Busy(SpinTurns &)> make;
};

class SpinTurns : public ChatListTest, public testing::WithParamInterface<SpinCase>
{
public:
    void SetUp() override
    {
        ChatListTest::SetUp();
        Motion::setReduced(false);
        VoicePlayer::shared().resetForTesting();
    }
    void TearDown() override
    {
        m_owned.reset();
        VoicePlayer::shared().resetForTesting();
        Motion::setReduced(false);
        ChatListTest::TearDown();
    }

    // A file that the service is slow to send, drawn as a widget.
    Busy fileOnItsWay()
    {
        signIn();
        standin().delay(u"webapi/files/f-slow"_s, held);
        m_owned = std::make_unique<QWidget>();
        auto *view
            = new RemoteImageView(store(), {u"f-slow"_s, {}, {}, std::nullopt, std::nullopt}, m_owned.get());
        view->resize(340, 60);
        m_owned->show();
        return {m_owned.get(), view->findChild<SpinTurn *>()};
    }

    // The voice bar's toggle while the player fetches the audio.
    Busy voiceToggle()
    {
        signIn();
        ChatMessage message;
        message.seq = 3;
        message.role = u"assistant"_s;
        message.voiceFile = u"note.ogg"_s;
        VoicePlayer::shared().showForTesting(message.id(), store().scope(), VoicePlayer::Phase::Loading);
        m_owned = std::make_unique<VoiceBar>(message, store());
        m_owned->resize(VoiceBar::preferredWidth, VoiceBar::heightFor(VoiceBar::preferredWidth));
        m_owned->show();
        return {m_owned.get(), m_owned->findChild<SpinTurn *>()};
    }

    // The "Earlier messages" capsule while the earlier page is on its way.
    Busy pagingCapsule()
    {
        signIn();
        const QString around = u"webapi/messages/around"_s;
        QJsonArray messages;
        for (qint64 seq = 40; seq <= 60; ++seq)
            messages.append(said(seq, u"user"_s, u"row %1"_s.arg(seq)));
        standin().setPage(around,
            QJsonDocument(
                QJsonObject {{u"messages"_s, messages}, {u"has_earlier"_s, true}, {u"has_later"_s, false}})
                .toJson(QJsonDocument::Compact));
        auto page = std::make_unique<ChatAroundView>(store(), 50, std::nullopt);
        page->resize(520, 600);
        page->show();
        EXPECT_TRUE(waitUntil([&] { return !page->rows().isEmpty() && !page->paging(); }));
        standin().delay(around, held);
        auto *earlier = page->findChild<QAbstractButton *>(u"around.earlier"_s);
        earlier->click();
        SpinTurn *turn = earlier->findChild<SpinTurn *>();
        m_owned = std::move(page);
        return {m_owned.get(), turn};
    }

    // A message's file on its way in the painted chat list.
    Busy chatList()
    {
        standin().delay(u"webapi/files/f-list"_s, held);
        const QJsonArray files {QJsonObject {{u"file_id"_s, u"f-list"_s}, {u"name"_s, u"plan.pdf"_s}}};
        ChatView &view = open({said(1, u"assistant"_s, u"A file"_s, {{u"attachments"_s, files}})});
        return {&view, list().viewport()->findChild<SpinTurn *>()};
    }

    std::unique_ptr<QWidget> m_owned;
};

// A spinner drawn inside a painted control costs nothing while nobody can see it, stands still for
// a reader who asked for less motion, and picks up again the moment either changes.
TEST_P(SpinTurns, OnlyWhileShownAndMotionAllowed)
{
    const Busy busy = GetParam().make(*this);
    ASSERT_TRUE(busy.window && busy.turn);
    ASSERT_TRUE(waitUntil([&] { return busy.turn->isTurning(); }));
    const int before = busy.turn->step();
    EXPECT_TRUE(waitUntil([&] { return busy.turn->step() != before; }));

    busy.window->hide();
    EXPECT_FALSE(busy.turn->isTurning()) << "hidden";
    busy.window->show();
    EXPECT_TRUE(waitUntil([&] { return busy.turn->isTurning(); })) << "shown again";

    Motion::setReduced(true);
    EXPECT_FALSE(busy.turn->isTurning()) << "reduce motion while turning";
    const int still = busy.turn->step();
    framesPass(Spinner::turnEveryMs, 2);
    EXPECT_EQ(busy.turn->step(), still);

    Motion::setReduced(false);
    EXPECT_TRUE(busy.turn->isTurning());
}

INSTANTIATE_TEST_SUITE_P(Controls, SpinTurns,
    testing::Values(SpinCase {"fileOnItsWay", [](SpinTurns &test) { return test.fileOnItsWay(); }},
        SpinCase {"voiceToggle", [](SpinTurns &test) { return test.voiceToggle(); }},
        SpinCase {"pagingCapsule", [](SpinTurns &test) { return test.pagingCapsule(); }},
        SpinCase {"chatList", [](SpinTurns &test) { return test.chatList(); }}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace spin_turn_test_file
