#pragma once

#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>

#include <QCoroTask>

#include <atomic>
#include <functional>
#include <memory>

#include "core/chat_records.h"
#include "core/chat_scope.h"
#include "core/newest_stamp.h"
#include "chat/store/pending_load.h"

class ChatHistory;
class ChatLanes;

// How one conversation comes in: its transcript on this device, the first page from the
// service (an opening while another still loads waits for that one), the paging of a long chat
// and the refreshes after it. Main thread only.
class ChatLoading final : public QObject
{
    Q_OBJECT
public:
    // What the loading reads and changes of the store that holds it.
    struct Host
    {
        const ChatScope &scope;
        const QString &account;
        ChatHistory &history;
        ChatLanes &lanes;
        std::function<QString()> conversation;
        // Takes a page of messages in; false (with the banner set) for a page of another chat.
        std::function<bool(const MessagesFeed &page, bool replacing)> absorb;
        std::function<void(bool)> setConnected;
        std::function<void(const QString &)> setBanner;
        std::function<QCoro::Task<>()> drain;
    };

    explicit ChatLoading(Host host, QObject *parent = nullptr);
    ~ChatLoading() override;

    // Nothing can be shown yet.
    bool loading() const { return m_loading; }
    void setLoading(bool loading);

    // The first load of an opening of a chat that shows nothing: the transcript, then the first
    // page and every page after it. An opening meanwhile waits for this one rather than load the
    // whole chat beside it.
    QCoro::Task<> loadFirst();
    // The incremental fetch every trigger calls; calls during a run fold into one follow-up.
    QCoro::Task<> refresh();
    // Shows the transcript's newest messages at once and has a worker decode the whole file; the
    // cursor moves only once the whole file is in.
    void hydrate();
    // Returns once the transcript is in (or the store was reset meanwhile).
    QCoro::Task<> transcriptLoaded();
    // A replacing page holds the service's whole chat: a transcript still decoding is older.
    void dropTranscriptReads() { m_transcriptReads.drop(); }
    // The newest messages of the page of the first load that waits under `wish`, decoded early;
    // see ChatStore::showFirstPage.
    void takeFirstPage(quint64 wish, QList<ChatMessage> newest);
    // The wish under which the first load waits for its newest messages; 0 when none does.
    quint64 firstPageWish() const { return m_firstPageWish; }
    // Forgets every load under way and goes back to loading.
    void reset();
    // The worker's decoding, if one runs, gives up: nobody takes what it would give.
    void stopTranscriptRead();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load();
    QCoro::Task<> runRefresh();
    QCoro::Task<> followUpRefresh(std::shared_ptr<QPromise<void>> done);
    // The page of the messages path, from the given cursors.
    // With a `firstPageWish`, the page's newest messages come early under that wish.
    QCoro::Task<std::shared_ptr<const MessagesFeed>> fetch(QString path, quint64 firstPageWish = 0);
    // The first page shown goes again: its whole page did not come in (the messages the store has
    // not taken in leave the list).
    void withdrawFirstPage();
    QCoro::Task<> hydrateRest(QString file, NewestStamp::Ticket ticket, PendingLoad::Token load);
    void endTranscriptLoad();

    Host m_host;
    bool m_loading = true;
    bool m_refreshing = false;
    bool m_refreshPending = false;
    std::shared_ptr<QPromise<void>> m_followUp; // resolved when the folded follow-up has run
    // Follow-ups handed to the next turn of the event loop. Held here, not by the queued call: a
    // call still queued as the application goes is destroyed under Qt's lock of the posted events,
    // and a promise dropped there posts its cancellation under that same lock and never returns.
    QList<std::shared_ptr<QPromise<void>>> m_followUpsDue;
    // The worker's decoding of the whole transcript, while it runs; its ticket, which a reset or a
    // replacing page takes back.
    PendingLoad m_transcriptLoad;
    // The first load of an opening, which a second opening meanwhile waits for.
    PendingLoad m_firstLoad;
    // The first load's fetch of the whole chat would take the newest messages of its page early,
    // under this wish (0: none is wanted); those shown, until the whole page is taken in or refused.
    quint64 m_firstPageWish = 0;
    bool m_firstPageShown = false;
    int m_fetching = 0; // pages of the messages path on their way
    bool m_moreToFetch = false; // the last refresh stopped at its most pages, with more to come
    NewestStamp m_transcriptReads;
    std::shared_ptr<std::atomic_bool> m_transcriptStop;
};
