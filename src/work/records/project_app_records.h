#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

#include "core/decode.h"
#include "core/health_view.h"
#include "core/project_checklist.h"
#include "kit/tone.h"
#include "work/records/project_records.h"

// The media gallery of a project app; empty (no title, shelves or items) before anything is loaded
// and when an app has none.
struct ProjectGallery
{
    // One shelf, identified by its key, which items name in `grp`.
    struct Shelf
    {
        QString key;
        QString title;
        // Empty for none.
        QString subtitle;
        // The item whose thumbnail is the cover; none for no cover picture.
        std::optional<qint64> cover;
        // Kept as sent; the screens count the items themselves.
        std::optional<QMap<QString, qint64>> counts;

        static constexpr const char *decodeName = "ProjectGallery.Shelf";
        static Shelf decode(const Json &json);

        bool operator==(const Shelf &) const = default;
    };

    // One medium, identified by its id within the project.
    struct Item
    {
        qint64 id = 0;
        // The shelf's key; empty for an item on no shelf.
        QString grp;
        // A kind's wire word; any other word belongs to no kind.
        QString kind;
        QString title;
        QString note;
        // "approved", "rejected" or "new"; any other word counts as no verdict.
        QString status;
        // Seconds; 0 when none was given or it does not apply.
        double duration = 0;
        bool thumb = false;

        static constexpr const char *decodeName = "ProjectGallery.Item";
        static Item decode(const Json &json);

        bool operator==(const Item &) const = default;
    };

    // Empty for the built-in heading.
    QString title;
    QList<Shelf> groups;
    QList<Item> items;

    static constexpr const char *decodeName = "ProjectGallery";
    static ProjectGallery decode(const Json &json);

    bool operator==(const ProjectGallery &) const = default;
};

// The pages the agent built for a project, in tab order, and the project's gallery.
struct ProjectApp
{
    using Checklist = ProjectChecklist;

    struct Page
    {
        // The tab key and the page's segment in its action paths.
        QString slug;
        QString title;
        QString subtitle;
        QString icon;
        // The project Markdown of the page.
        QString bodyMd;
        // 0 when not set.
        double updatedAt = 0;
        // A project file the page presents.
        std::optional<ProjectRow::File> file;
        // Only on a checklist page.
        std::optional<Checklist> checklist;
        // Only on a Health page: the summary the Health panel starts from.
        std::optional<HealthView> health;

        static constexpr const char *decodeName = "ProjectApp.Page";
        static Page decode(const Json &json);

        bool operator==(const Page &) const = default;
    };

    QString title;
    QString subtitle;
    QList<Page> pages;
    std::optional<ProjectGallery> gallery;

    static constexpr const char *decodeName = "ProjectApp";
    static ProjectApp decode(const Json &json);

    bool operator==(const ProjectApp &) const = default;
};

// The project app page webapi/projects/<id>/app: no app is no value, not a failure.
struct ProjectAppResponse
{
    std::optional<ProjectApp> app;

    static constexpr const char *decodeName = "ProjectAppResponse";
    static ProjectAppResponse decode(const Json &json);

    bool operator==(const ProjectAppResponse &) const = default;
};

// The reply of a checklist action of an app page (tick, finish, target).
struct ProjectChecklistReply
{
    std::optional<ProjectApp::Checklist> checklist;

    static constexpr const char *decodeName = "ProjectChecklistReply";
    static ProjectChecklistReply decode(const Json &json);

    bool operator==(const ProjectChecklistReply &) const = default;
};

// One report of the updates inbox. Times are seconds since 1970.
struct UpdateReport
{
    // The automation or check that made the report.
    struct Source
    {
        QString id;
        QString name;
        QString schedule;

        static constexpr const char *decodeName = "UpdateReport.Source";
        static Source decode(const Json &json);

        bool operator==(const Source &) const = default;
    };

    // A decision the report asks of the user.
    struct Action
    {
        // What is to be decided, such as "workspace_approval".
        QString kind;
        QString id;
        // "pending" while it waits; "approved" or "declined" once decided.
        QString state;
        std::optional<double> decidedAt;
        std::optional<QString> member;

        static constexpr const char *decodeName = "UpdateReport.Action";
        static Action decode(const Json &json);

        bool operator==(const Action &) const = default;
    };

    // How the state of a report's action shows: its label, colour and symbol name.
    struct Verdict
    {
        QString label;
        Tone tone;
        QString symbol;

        bool operator==(const Verdict &) const = default;
    };

    // Grows with newer reports.
    qint64 id = 0;
    QString section;
    QString category;
    QString title;
    QString body;
    Source source;
    std::optional<qint64> projectId;
    QString status;
    double createdAt = 0;
    std::optional<Action> action;

    // The report as the service now has it, through the page of reports older than id + 1; no
    // value when that page does not hold it. Failures of the fetch or of its decoding are thrown.
    static QCoro::Task<std::optional<UpdateReport>> fetch(qint64 id);
    // The display name of a category key (compared exactly); "General" for any other key.
    static QString categoryName(const QString &category);
    // The look of an action's state: green "Approved", pink "Declined", else the translated state
    // word in the skin's dim colour with a clock.
    static Verdict verdict(const QString &state);
    // The direction the report is written in: the lean of the plain text of the body's first 480
    // characters (the title's when the body is empty), left to right when it has no letters.
    Qt::LayoutDirection layout() const;

    static constexpr const char *decodeName = "UpdateReport";
    static UpdateReport decode(const Json &json);

    bool operator==(const UpdateReport &) const = default;
};

// A page of webapi/updates, newest first.
struct UpdatesResponse
{
    QList<UpdateReport> updates;
    // The category keys the inbox offers in its type filter.
    QStringList categories;
    // The `before` of the next, older page; none when there is none.
    std::optional<qint64> nextBefore;

    static constexpr const char *decodeName = "UpdatesResponse";
    static UpdatesResponse decode(const Json &json);

    bool operator==(const UpdatesResponse &) const = default;
};

// The reply of a decision on a report.
struct UpdateDecided
{
    UpdateReport::Action action;

    static constexpr const char *decodeName = "UpdateDecided";
    static UpdateDecided decode(const Json &json);

    bool operator==(const UpdateDecided &) const = default;
};

size_t qHash(const ProjectGallery::Shelf &shelf, size_t seed = 0) noexcept;
size_t qHash(const ProjectGallery::Item &item, size_t seed = 0) noexcept;
size_t qHash(const ProjectGallery &gallery, size_t seed = 0) noexcept;
size_t qHash(const ProjectApp::Page &page, size_t seed = 0) noexcept;
size_t qHash(const ProjectApp &app, size_t seed = 0) noexcept;
size_t qHash(const UpdateReport::Source &source, size_t seed = 0) noexcept;
size_t qHash(const UpdateReport::Action &action, size_t seed = 0) noexcept;
size_t qHash(const UpdateReport &report, size_t seed = 0) noexcept;
