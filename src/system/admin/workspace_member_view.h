#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <stop_token>

#include "core/chat_records.h"
#include "net/feed.h"
#include "system/admin/admin_records.h"

class Act;
class Placeholder;
class QLabel;
class QScrollArea;
class ToneButton;
class QVBoxLayout;

namespace workspace_member_view {
class MessageColumn;
}

// What one workspace member wrote and what the agent answered, newest at the bottom, with earlier
// pages fetched on request. It only reads: the newest page through a Feed that never polls, each
// earlier page through one page fetch at a time. A scope that cannot stand as one path segment
// sends nothing, and the page says there are no messages.
class WorkspaceMemberView : public QWidget
{
    Q_OBJECT
public:
    using Message = WorkspaceTranscript::Message;

    WorkspaceMemberView(QString scope, QString name, QWidget *parent = nullptr);
    ~WorkspaceMemberView() override;

    // The path of a page of the member's messages: the newest, or those before `before`; none for
    // a scope refused as a path segment.
    static std::optional<QString> path(const QString &scope, std::optional<qint64> before = std::nullopt);
    // The address of a file when it lies under the console's own files once its dot segments are
    // resolved; none for any other, a scheme or a host included.
    static std::optional<QString> adminFile(const QString &url);
    // The files of a message that are shown, as chat attachments fetched from their own address.
    static QList<ChatAttachment> attachments(const Message &message);

    // The earlier pages, then the newest page: what the list shows, oldest first.
    QList<Message> rows() const;
    bool more() const;
    QString who() const;
    const QList<Message> &older() const { return m_older; }
    const std::optional<bool> &olderMore() const { return m_olderMore; }
    // Null when the scope was refused.
    const Feed<WorkspaceTranscript> *feed() const { return m_feed.get(); }
    const Act &act() const { return *m_act; }
    QScrollArea *scroller() const { return m_scroll; }
    // The row of the message known by its sequence number while it is built, for tests.
    QWidget *rowOf(qint64 seq) const;

    // The button's action: fetches the page before the oldest message shown, merges it and keeps
    // the reader on the message that was at the top.
    void earlier();
    // Takes in an earlier page: only messages not shown yet, above the others, and brings the
    // message `anchor` to the top of the view.
    void merge(const WorkspaceTranscript &page, qint64 anchor);

Q_SIGNALS:
    // The list took in an earlier page.
    void merged();
    // The view scrolled to the newest message after a load.
    void settledAtBottom();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> loadFirst(std::stop_token stop);
    QCoro::Task<> fetchEarlier(qint64 before, qint64 anchor);
    QCoro::Task<> scrollLater(double seconds, qint64 seq, bool top);
    void render();
    void scrollTo(qint64 seq, bool top);
    void settleLayout();
    int rowTop(int row) const;
    void keepAnchor();
    void restoreAnchor();

    QString m_scope;
    QString m_name;
    std::unique_ptr<Feed<WorkspaceTranscript>> m_feed;
    Act *m_act;
    QList<Message> m_older;
    std::optional<bool> m_olderMore;
    std::stop_source m_showing;
    // The message at the top of the view and how far below the view's top it starts.
    std::optional<std::pair<qint64, int>> m_anchor;
    bool m_atBottom = false;
    bool m_restoring = false;

    QScrollArea *m_scroll;
    QWidget *m_content;
    QWidget *m_spinner;
    Placeholder *m_placeholder;
    ToneButton *m_earlier;
    QWidget *m_earlierSpinner;
    QLabel *m_failure;
    workspace_member_view::MessageColumn *m_column;
};
