#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"

// How far the service has prepared a project's files and records for the agent of its chat, as
// webapi/projects/<id>/chat-context reports it. Absent or null fields take their fallbacks; a
// value of the wrong kind anywhere fails the whole reply.
struct ProjectChatContext
{
    struct Counts
    {
        qint64 sources = 0;
        qint64 ready = 0;

        static constexpr const char *decodeName = "ProjectChatContext.Counts";
        static Counts decode(const Json &json);
        bool operator==(const Counts &) const = default;
    };
    // One project file; 0 or less: it cannot be opened.
    struct File
    {
        qint64 id = 0;
        QString name;
        QString status; // "ready", else it needs attention
        QString detail; // an English sentence, see localizedDetail
        QStringList limitations;

        static constexpr const char *decodeName = "ProjectChatContext.File";
        static File decode(const Json &json);
        bool operator==(const File &) const = default;
    };
    // One source of any kind; those of kind "file" stand for the files.
    struct Source
    {
        QString id;
        QString name;
        QString kind;
        QString status;
        QString detail;

        static constexpr const char *decodeName = "ProjectChatContext.Source";
        static Source decode(const Json &json);
        bool operator==(const Source &) const = default;
    };

    std::optional<Counts> counts;
    std::optional<bool> runtimeReady; // false: the chat waits for a service update
    QString status; // "preparing", "error", "partial", "ready" or another word
    QString mode; // "complete", "selected" or another word
    QString summary;
    QString revision;
    QList<File> files;
    QList<Source> sources;

    static constexpr const char *decodeName = "ProjectChatContext";
    static ProjectChatContext decode(const Json &json);
    bool operator==(const ProjectChatContext &) const = default;

    // The summary line in the interface language: the counts when the service sent them, else
    // its own summary as sent.
    QString localizedSummary() const;
    // A detail or limitation sentence that the service sends in English, in the interface
    // language; a sentence it does not know stays as sent.
    static QString localizedDetail(const QString &text);
};

// The reply of webapi/projects/<id>/chat-context: JSON null is no context yet.
struct ProjectChatContextReply
{
    std::optional<ProjectChatContext> context;

    static constexpr const char *decodeName = "ProjectChatContextReply";
    static ProjectChatContextReply decode(const Json &json);
    bool operator==(const ProjectChatContextReply &) const = default;
};

// A reply of JSON null is a value here, not the missing record the kit refuses.
template <> struct Coder<ProjectChatContextReply>
{
    static ProjectChatContextReply decode(const Json &json) { return ProjectChatContextReply::decode(json); }
    static ProjectChatContextReply fallback() { return {}; }
    static QString name() { return QString::fromLatin1(ProjectChatContextReply::decodeName); }
};
