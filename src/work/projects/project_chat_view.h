#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

#include "core/chat_scope.h"
#include "work/records/project_chat_link.h"

class ChatStore;
class ChatView;
class ProjectContextState;
class QAbstractButton;
class QLabel;
class SymbolView;

// The chat of one project: the shared chat screen over the project's own store, with the
// favourite projects link and a title that opens the project app in its bar, a context bar under
// it (how far the project's files are prepared for the agent; opens the context sheet) with the
// voice call link, read marks for the project inbox while the user actually looks at the chat,
// and a task to continue handed to the store once per screen.
class ProjectChatView : public QWidget
{
    Q_OBJECT
public:
    using Continuing = ProjectChatLink::Continuing;

    // Builds the screen without network or disk work.
    ProjectChatView(
        qint64 projectId, QString title, std::optional<Continuing> continuing, QWidget *parent = nullptr);
    ~ProjectChatView() override;

    // Pushes a project's chat onto the page stack that holds `from`; nothing without one. The
    // opener work's install() gives ProjectChatLink.
    static void openOver(
        QWidget *from, qint64 projectId, const QString &title, std::optional<Continuing> continuing);

    qint64 projectId() const { return m_projectId; }
    const QString &title() const { return m_title; }
    bool viewing() const { return m_viewing; }
    bool continued() const { return m_continued; }
    ChatStore &store() const { return *m_store; }
    ChatView &chat() const { return *m_chat; }
    ProjectContextState &context() const { return *m_context; }

    // Raises the project's read mark to the newest message of the agent, only while the screen is
    // shown, the window active and the store not loading.
    void markMessagesRead();
    // Opens the context sheet.
    void showContext();

    static QString voiceCallLabel();
    static QString appLabel();

    // The call screen for a chat scope and title, installed by the call feature; until then the
    // link opens a page saying it is not available yet.
    using CallPage = std::function<QWidget *(ChatScope scope, QString title)>;
    static void setCallPage(CallPage make);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void renderBar();
    void openCall();
    void openApp();
    static QCoro::Task<> arrive(QPointer<ProjectChatView> self);

    qint64 m_projectId;
    QString m_title;
    std::optional<Continuing> m_continuing;
    bool m_continued = false;
    bool m_viewing = false;
    ChatStore *m_store;
    ChatView *m_chat;
    ProjectContextState *m_context;
    bool m_active; // the window is the active one
    std::stop_source m_following;

    QAbstractButton *m_contextButton;
    SymbolView *m_contextIcon;
    QLabel *m_contextText;
};
