#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <stop_token>

#include "net/feed.h"
#include "work/files/project_chat_context.h"

class QWidget;

// The chat context of one project as its chat screen and context sheet show it: the last known
// context (from the page memo at once), the text of the last failed load or file download, the
// bar's line and symbol, the reload and the 2 s polling while files are being prepared, and the
// opening of one file. Main thread only; lives as long as its chat screen.
class ProjectContextState : public QObject
{
    Q_OBJECT
public:
    // Starts from the context remembered in memory for the signed-in user; no disk or network.
    explicit ProjectContextState(qint64 projectId, QObject *parent = nullptr);

    static QString path(qint64 projectId);

    qint64 projectId() const { return m_projectId; }
    const std::optional<ProjectChatContext> &context() const { return m_context; }
    const QString &contextError() const { return m_contextError; }

    // The bar's line, first matching rule: an error, no context, the service update, preparing,
    // error, partial, complete, else sources available.
    QString contextLabel() const;
    // "checkmark.circle" for a ready context whose runtime is not waiting, else
    // "doc.text.magnifyingglass".
    QString contextIcon() const;

    // One load: the disk copy first while no context is held, then the service. A failure keeps
    // the context and sets the error text; a good load clears it.
    QCoro::Task<> loadContext();
    // Loads, then while the context says "preparing": every 2 s another load, ending at another
    // status, a failed reload or `stop`.
    QCoro::Task<> follow(std::stop_token stop);
    // Downloads the file into the private scratch folder (one folder per project and file) and
    // opens it over `window`: images and text in the app, allow-listed documents on the desktop.
    // A failure sets the error text; never throws.
    QCoro::Task<> open(ProjectChatContext::File file, QWidget *window);

    // Tests: the copy last written for the viewer.
    const QString &lastOpened() const { return m_lastOpened; }

Q_SIGNALS:
    void changed();

private:
    void setContext(std::optional<ProjectChatContext> context);
    void setContextError(const QString &error);
    void settle(bool fetched);

    qint64 m_projectId;
    Feed<ProjectChatContextReply> m_feed;
    std::optional<ProjectChatContext> m_context;
    QString m_contextError;
    QString m_lastOpened;
};
