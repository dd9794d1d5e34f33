#pragma once

#include <QHash>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <deque>
#include <optional>
#include <utility>

#include "work/gallery/gallery_kind.h"
#include "work/records/project_app_records.h"

// The gallery of one project's app, shared by every gallery screen of that app. The app screen
// sets the gallery it has; the model answers the screens' queries, addresses the media and
// exchanges verdicts with the service. Main thread only.
class GalleryModel : public QObject
{
    Q_OBJECT
public:
    explicit GalleryModel(qint64 projectId, QObject *parent = nullptr);

    qint64 projectId() const { return m_projectId; }
    const ProjectGallery &gallery() const { return m_gallery; }
    void setGallery(ProjectGallery gallery);
    // The text of the last failed verdict; empty when none.
    const QString &failure() const { return m_failure; }

    // The gallery's title, or "Gallery" when it has none.
    QString title() const;

    // Computed afresh from the gallery on every call. Where ids repeat, the first item wins.
    // The items of a shelf of one kind, in the gallery's order.
    QList<ProjectGallery::Item> items(const QString &shelf, GalleryKind kind) const;
    // The kinds, in their fixed order, that have an item on the shelf.
    QList<GalleryKind> kinds(const QString &shelf) const;
    // The shelf's approved items, then all its items (of any kind word).
    std::pair<int, int> approved(const QString &shelf) const;
    // The first item with that id; none when there is none.
    std::optional<ProjectGallery::Item> item(qint64 id) const;
    // The status of the first item with that id; empty when there is none.
    QString status(qint64 id) const;

    // The service-relative media path of an item or of its thumbnail.
    QString path(qint64 id, bool thumb) const;
    // The request that streams an item's full medium, signed with the session cookie and the
    // user agent; none without a session.
    std::optional<QNetworkRequest> asset(qint64 id) const;
    // Fetches the item's full medium into a file of its own in the private scratch folder and
    // gives that file's location. Throws API::Unauthorized, API::Failed, API::TransportError,
    // or GalleryModel::FileError.
    // `purpose` names the folder: "gallery-share" for a copy handed to the user, "gallery-play" for
    // the copy a player reads, so that neither replaces the other's file.
    QCoro::Task<QUrl> download(ProjectGallery::Item item, QString purpose = QStringLiteral("gallery-share"));
    // Gives a verdict ("approved", "rejected"), or withdraws it when the item already has that
    // verdict. Returns at once; the item shows the new status meanwhile.
    void mark(qint64 id, const QString &verdict);

    // The local file could not be prepared or written.
    class FileError : public std::exception
    {
    public:
        explicit FileError(QString message);
        QString message;
        const char *what() const noexcept override { return m_what.c_str(); }

    private:
        std::string m_what;
    };

    // The file name a download is saved under: the suggested name with "/" made "-", or, when
    // that is empty or has no dot, the item's title (or "file") with ".jpg" or ".mp4"; made safe
    // and short by FileNames::safe. Each download goes into a fresh folder: no file is ever looked
    // up by this name.
    static QString fileName(const QString &suggested, const ProjectGallery::Item &item);

Q_SIGNALS:
    void changed();

private:
    // The verdicts of one item still to be sent, in the order given, and the status the service
    // last confirmed (or had before the first of them).
    struct Verdicts
    {
        QString confirmed;
        std::deque<QString> waiting;
    };

    const ProjectGallery::Item *find(qint64 id) const;
    void setStatus(qint64 id, const QString &status);
    void setFailure(const QString &failure);
    QCoro::Task<> send(qint64 id);

    qint64 m_projectId;
    ProjectGallery m_gallery;
    QString m_failure;
    QHash<qint64, Verdicts> m_verdicts;
};
