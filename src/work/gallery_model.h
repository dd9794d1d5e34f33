#pragma once

#include <QObject>
#include <QString>

#include "work/project_app_records.h"

// The gallery of one project's app, as its tab shows it. The app screen sets the gallery it
// has; the model tells its views of every change.
class GalleryModel : public QObject
{
    Q_OBJECT
public:
    explicit GalleryModel(qint64 projectId, QObject *parent = nullptr);

    qint64 projectId() const { return m_projectId; }
    const ProjectGallery &gallery() const { return m_gallery; }
    void setGallery(ProjectGallery gallery);
    const QString &failure() const { return m_failure; }

    // The gallery's title, or "Gallery" when it has none.
    QString title() const;

Q_SIGNALS:
    void changed();

private:
    qint64 m_projectId;
    ProjectGallery m_gallery;
    QString m_failure;
};
