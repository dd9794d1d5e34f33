#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"

// One change that went into a build: the work of one task.
struct BuildChange
{
    std::optional<qint64> taskId; // task_id
    std::optional<QString> headline; // one line, may hold markup
    std::optional<QString> report; // Markdown
    std::optional<QString> request; // what the user asked for, may hold markup
    std::optional<double> at; // seconds since 1970

    // Tells changes apart on screen: "42-1.5", "-1-0.0" without a task or a time.
    QString id() const;

    static constexpr const char *decodeName = "BuildChange";
    static BuildChange decode(const Json &json);

    bool operator==(const BuildChange &) const = default;
};

// One build the service shipped.
struct BuildEntry
{
    qint64 build = 0; // also the row's identity
    std::optional<double> shippedAt; // shipped_at, seconds since 1970
    std::optional<QStringList> labels; // short notes, always left to right
    std::optional<QString> url; // the build's install page
    std::optional<QList<qint64>> taskIds; // task_ids
    std::optional<QList<BuildChange>> changes; // in the service's order

    qint64 id() const { return build; }
    QList<BuildChange> changeList() const { return changes.value_or(QList<BuildChange>()); }
    // The row's note for a build without changes: its first label when that has text.
    std::optional<QString> firstLabel() const;

    static constexpr const char *decodeName = "BuildEntry";
    static BuildEntry decode(const Json &json);

    bool operator==(const BuildEntry &) const = default;
};

// The reply of webapi/builds, decoded strictly: one bad field fails the whole reply.
struct BuildLogPayload
{
    std::optional<qint64> count;
    std::optional<qint64> latest;
    std::optional<QList<BuildEntry>> builds; // newest first, as the service lists them

    QList<BuildEntry> entries() const { return builds.value_or(QList<BuildEntry>()); }

    static constexpr const char *decodeName = "BuildLogPayload";
    static BuildLogPayload decode(const Json &json);

    bool operator==(const BuildLogPayload &) const = default;
};

// The texts the build log and a build's page share, worded when asked.
namespace BuildText {

QString title();
QString build(qint64 number);
QString onThisPhone();
QString noReport();
// The running app's build number: the build's number as text, read by `parsedBuild`.
qint64 installed();
// An optional sign and decimal digits, nothing else, within 64 bits; anything else is 0.
qint64 parsedBuild(const QString &text);
// "and 2 more" under the first three changes.
QString more(qsizetype hidden);

} // namespace BuildText
