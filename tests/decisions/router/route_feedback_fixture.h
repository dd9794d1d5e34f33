#pragma once

// What the route feedback tests share: a chat of route cards shown to the owner, with the thumbs
// installed, and a recorder the test drives that keeps a real file while it records.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/lang.h"
#include "app/session.h"
#include "net/api.h"
#include "standin/chat/chat_state.h"
#include "app/recorder.h"
#include "chat/timeline/route_thumbs.h"
#include "decisions/router/route_note_sheet.h"
#include "decisions/router/route_vote.h"
#include "chat/chat_list_fixture.h"

namespace route_feedback {

// Starts when told to, records into a file of its own and stops with the take it is given.
class FakeRecorder final : public Recorder
{
public:
    static inline bool grant = true;
    static inline std::optional<Take> take;
    static inline int cancels = 0;
    static inline QString folder;
    static inline QString lastFile;
    static inline int made = 0;

    QCoro::Task<bool> start() override
    {
        co_await Clock::shared().sleep(0.02);
        if (!grant)
            co_return false;
        lastFile = QDir(folder).filePath(QStringLiteral("note-%1.wav").arg(++made));
        QFile file(lastFile);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(8000, '\0'));
        setRecording(true);
        setLevel(0.4f);
        co_return true;
    }
    std::optional<Take> stop() override
    {
        QFile::remove(lastFile);
        setRecording(false);
        setLevel(0);
        return take;
    }
    void cancel() override
    {
        ++cancels;
        QFile::remove(lastFile);
        setRecording(false);
        setLevel(0);
    }
};

// The route cards the tests rate, by seq.
inline QList<QJsonObject> cards()
{
    return {
        said(1, QStringLiteral("user"), QStringLiteral("Split this into tasks, please.")),
        said(2, QStringLiteral("assistant"),
            QStringLiteral("🧭 מקבילי · medium\nפוצל ל-3 משימות")),
        said(3, QStringLiteral("assistant"), QStringLiteral("🧭 מסלול מהיר · low"),
            {{QStringLiteral("route_vote"), QStringLiteral("up")}}),
        said(4, QStringLiteral("assistant"),
            QStringLiteral("🧭 המשך משימה · medium\nממשיך את #482")),
        said(5, QStringLiteral("assistant"), QStringLiteral("Two meetings today.")),
        said(12, QStringLiteral("assistant"), QStringLiteral("🧭 ראשי · high")),
    };
}

class RouteFeedbackTest : public ChatListTest
{
protected:
    void SetUp() override
    {
        ChatListTest::SetUp();
        RouteVote::install();
        FakeRecorder::grant = true;
        FakeRecorder::take = Recorder::Take {QByteArray(6000, 'w'), 0.5f};
        FakeRecorder::cancels = 0;
        FakeRecorder::folder = dataFolder();
        FakeRecorder::lastFile.clear();
        Recorder::setMaker([] { return std::make_unique<FakeRecorder>(); });
    }
    void TearDown() override
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<RouteNoteSheet *>(top))
                delete top;
        }
        Recorder::setMaker({});
        RouteThumbs::hooks() = {};
        ChatListTest::TearDown();
    }

    // The chat of cards() on screen, signed in as `user` with the session knowing its role.
    ChatView &openAs(const QString &user, const QList<QJsonObject> &messages = cards())
    {
        // The session reads the account's role from the service; holding no cookie of its own (the
        // fixture's link holds it), it ends by refusing, with the role taken.
        const L::Language language = L::current();
        signIn(user);
        try {
            run(Session::shared().refresh());
        } catch (const API::Unauthorized &) { }
        L::setCurrent(language);
        // In the stand-in's own chat, so that a vote it takes is what the next page shows.
        ChatState &chats = standin().state<ChatState>();
        chats.clear(user, ChatState::mainChat.toString());
        for (const QJsonObject &each : messages)
            chats.append(user, ChatState::mainChat.toString(), each);
        // A chat of a megabyte's cards is read and ordered on this thread: the open may take a
        // crowded machine longer than a plain wait allows.
        run(store().open(), std::chrono::milliseconds(60000));
        // A list read that ends after a refused vote clears its banner: the banners shown count.
        m_banners.clear();
        QObject::connect(&store(), &ChatStore::changed, &m_bannerWatch, [this] {
            if (m_banners.isEmpty() || m_banners.last() != store().banner())
                m_banners.append(store().banner());
        });
        m_view = std::make_unique<ChatView>(store());
        m_view->resize(520, 900);
        m_view->show();
        QCoreApplication::processEvents();
        return *m_view;
    }

    const ChatMessage *message(qint64 seq)
    {
        for (const ChatMessage &held : store().messages()) {
            if (held.seq == seq)
                return &held;
        }
        return nullptr;
    }

    // The sheet on card `seq` for `vote`, opened by its thumb.
    RouteNoteSheet *sheetOn(qint64 seq, const QString &vote)
    {
        const ChatMessage *card = message(seq);
        if (!card)
            return nullptr;
        ChatMessage unvoted = *card;
        unvoted.routeVote.reset();
        RouteNoteSheet *sheet = RouteVote::tap(unvoted, vote, store(), m_view.get());
        if (sheet)
            waitUntil([sheet] { return sheet->isVisible(); });
        return sheet;
    }

    template <typename W = QAbstractButton> static W *find(QWidget *sheet, const QString &name)
    {
        return sheet ? sheet->findChild<W *>(name) : nullptr;
    }
    static bool click(QWidget *sheet, const QString &name)
    {
        auto *button = find(sheet, name);
        if (!button)
            return false;
        button->click();
        return true;
    }

    static QJsonObject bodyOf(const Standin::Seen &seen)
    {
        return QJsonDocument::fromJson(seen.body).object();
    }

    // Every banner the chat showed since the page opened, in order.
    QStringList m_banners;
    QObject m_bannerWatch;
};

} // namespace route_feedback
