/*
 * Turns plain message objects into the JSON page a chat store loads, then runs a real ChatView
 * over that store so tests can inspect rows and painted controls. A test builds messages with
 * said(), hands them to open(), and then looks rows up by message id through indexOf() and
 * control(). The store, session, hooks, language and looks are shared by the process, so TearDown
 * puts them back for the next test.
 */
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>

#include <algorithm>
#include <memory>
#include <optional>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/skins.h"
#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/surface.h"
#include "chat/timeline/bubble_delegate.h"
#include "chat/timeline/chat_list_model.h"
#include "chat/store/chat_store.h"
#include "chat/chat_view.h"
#include "chat/store/transcript.h"
#include "support/run_task.h"
#include "support/standin_test.h"

// A message as the service sends it.
inline QJsonObject said(qint64 seq, const QString &role, const QString &text, QJsonObject more = {})
{
    // The time grows with seq, so higher numbers are also later: seq 5 is created at 1700000005.0.
    QJsonObject message {{QStringLiteral("seq"), seq}, {QStringLiteral("role"), role},
        {QStringLiteral("kind"), QStringLiteral("text")}, {QStringLiteral("text"), text},
        {QStringLiteral("created_at"), 1700000000.0 + seq}};
    // Inserting replaces a value already under that key, so a test can override kind or created_at
    // as well as add fields.
    for (auto it = more.begin(); it != more.end(); ++it)
        message.insert(it.key(), it.value());
    return message;
}

// The messages page that holds them.
inline QByteArray pageOf(const QList<QJsonObject> &messages)
{
    QJsonArray list;
    qint64 cursor = 0;
    for (const QJsonObject &message : messages) {
        list.append(message);
        // The cursor is the highest seq, not the last one: 3, 9, 4 gives 9, and an empty page
        // gives 0.
        cursor = std::max<qint64>(cursor, message.value(QStringLiteral("seq")).toInteger());
    }
    return QJsonDocument(QJsonObject {{QStringLiteral("ok"), true}, {QStringLiteral("messages"), list},
                             {QStringLiteral("cursor"), cursor}})
        .toJson(QJsonDocument::Compact);
}

// A signed-in chat screen over messages the test gives, and its painted controls.
class ChatListTest : public StandinTest
{
protected:
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        ChatStore::resetForTesting();
    }
    void TearDown() override
    {
        // The view was built on the store, so it goes before the store is reset.
        m_view.reset();
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        Surface::uninstall(Surface::Chat);
        ShellHooks::resetForTesting();
        Session::resetForTesting();
        Defaults::remove(QStringLiteral("qv.lang"));
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        StandinTest::TearDown();
    }

    ChatStore &store() { return ChatStore::shared(); }

    ChatView &open(const QList<QJsonObject> &messages, QSize size = {520, 700})
    {
        // The page must be in place before the store opens, and the view is built over messages
        // already loaded. A second call replaces the view, so a reference returned earlier no
        // longer holds.
        signIn();
        standin().setPage(QStringLiteral("webapi/messages"), pageOf(messages));
        run(store().open());
        m_view = std::make_unique<ChatView>(store());
        shaping(*m_view);
        m_view->resize(size);
        m_view->show();
        QCoreApplication::processEvents();
        return *m_view;
    }
    // What a fixture sets on a new view before it shows.
    virtual void shaping(ChatView &) { }

    QListView &list() { return *m_view->list(); }
    QModelIndex indexOf(const QString &id) { return m_view->model()->index(m_view->model()->rowOf(id)); }

    // Needs open() first, as m_view is null until then. The first match is returned as a copy; no
    // match gives nullopt.
    std::optional<BubbleDelegate::Control> control(const QString &id, const QString &identifier)
    {
        for (const BubbleDelegate::Control &candidate : m_view->delegate()->controls(indexOf(id))) {
            if (candidate.identifier == identifier)
                return candidate;
        }
        return std::nullopt;
    }

    std::unique_ptr<ChatView> m_view;
};
